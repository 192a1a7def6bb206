#include "engine/graphics/GraphDriver.h"

#include <cmath>
#include <new>

#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "engine/graphics/GraphWindowService.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/gdi/WmfRecorder.h"
#include "platform/system/DebugOutput.h"

using numora::DrawContext;
using numora::GdiPoint;

// The drawing state of a window while its picture is recorded.
struct GraphDriver::Drawing {
    GdiPoint points[graph::batchPoints];
    int count = 0;
    bool moved = false;
    bool open = false;
    numora::WmfRecorder metafile;
    DrawContext* screen = nullptr;  // null when the window shows the picture once ended
    int screenPen = -1, screenBrush = -1, metaPen = -1, metaBrush = -1;
    int32_t window = 0;

    // The same call on the screen and on the recording.
    template <typename F>
    void both(F f) {
        if (screen != nullptr) f(*screen);
        f(static_cast<DrawContext&>(metafile));
    }
};

GraphDriver::GraphDriver(GraphWindowService& windows, ModuleApi* services) : windows_(windows), services_(services) {}

// An engine that closes in the middle of a picture leaves its windows showing
// what was drawn, with nothing left waiting on it.
GraphDriver::~GraphDriver() {
    for (auto& [window, d] : drawings_) {
        flush(*d);
        numora::WmfPicture picture = d->metafile.takePicture();
        if (picture.empty())
            windows_.abandonPicture(window);
        else
            windows_.endPicture(window, std::move(picture));
    }
}

GraphDriver::Drawing* GraphDriver::currentDrawing() {
    auto it = drawings_.find(current_);
    return it == drawings_.end() ? nullptr : it->second.get();
}

void GraphDriver::operation(int op, double* x, double* y) {
    switch (op) {
    case graph::opOpen:
        // The window class needs no registration here; the device is simply open.
        if (x != nullptr) x[0] = 0;
        return;
    case graph::opSelectWindow:
        if (x != nullptr) selectWindow(x);
        return;
    case graph::opMove:
        if (x != nullptr && y != nullptr) moveTo(x[0], y[0]);
        return;
    case graph::opDraw:
        if (x != nullptr && y != nullptr) drawTo(x[0], y[0]);
        return;
    case graph::opEndPicture:
        endPicture();
        return;
    case graph::opDeviceInfo:
        if (x != nullptr) deviceInfo(x);
        return;
    case graph::opSetColor:
        if (x != nullptr) setColor(x[0]);
        return;
    case graph::opGetInput:
        if (x != nullptr) getInput(x);
        return;
    default:
        break;
    }
    // Operations 6 and 10 address a palette-entry block this system never makes;
    // 11, 12 and 100 are accepted with no effect.
    const int n = op - graph::opPolygon;
    if (n >= graph::polygonMin && n <= graph::polygonMax && x != nullptr && y != nullptr) polygon(n, x, y);
}

void GraphDriver::deviceInfo(double* x) const {
    x[0] = graph::deviceId;
    x[1] = graph::pageWidth;
    x[2] = graph::pageHeight;
    x[3] = graph::unitsAcross;
    x[4] = graph::unitsUp;
    x[5] = palette_.count();
    x[6] = graph::deviceFlags;
    x[7] = 1.0;
}

void GraphDriver::selectWindow(double* x) {
    const int32_t requested = graph::clampToInt32(x[0]);
    const bool hold = graph::clampToInt32(x[1]) != 0;
    const bool newWindow = graph::clampToInt32(x[2]) == 1;
    current_ = requested;
    if (current_ != 0 && windows_.isLiveWindow(current_) && !(newWindow && !hold)) {
        if (!hold) windows_.clearWindow(current_);
    } else if (services_ != nullptr && services_->graphWindow != nullptr) {
        int32_t answered = 0;
        services_->graphWindow(services_->context, 0, graph::clampToInt32(x[8]), &answered);
        windows_.clearDrag();
        current_ = answered;
        if (current_ == 0) {
            x[0] = 0;
            return;
        }
        if (windows_.hasRecord(current_))
            windows_.clearWindow(current_);
        else
            windows_.adoptHostWindow(current_);
    } else {
        current_ = windows_.createMdiChild(x[3], x[4], x[5], x[6]);
        if (current_ == 0) {
            x[0] = 0;
            return;
        }
    }
    beginPicture(current_);
    x[0] = current_;
}

void GraphDriver::beginPicture(int32_t window) {
    drawings_.erase(window);
    numora::WmfPicture first;
    if (!windows_.beginPicture(window, &first)) return;
    try {
        auto d = std::make_unique<Drawing>();
        d->window = window;
        // A held plot goes on from the previous picture: its records as they are when the
        // graphics recorded it, else played into the recording.
        if (!first.empty() && !d->metafile.continueFrom(first)) numora::WmfPlayer::play(first, d->metafile);
        d->screen = windows_.screenContext(window);
        d->both([](DrawContext& dc) {
            dc.setMapMode(numora::gdiMapAnisotropic);
            dc.setWindowOrg(graph::planeLeft, graph::planeTop);
            dc.setWindowExt(graph::planeRight - graph::planeLeft, graph::planeBottom - graph::planeTop);
        });
        drawings_[window] = std::move(d);
    } catch (const std::bad_alloc&) {
        // No memory to start the picture: the window keeps what it shows, nothing is drawn
        // into it, and the command fails as an allocation does.
        drawings_.erase(window);
        windows_.abandonPicture(window);
        if (services_ != nullptr && services_->raiseError != nullptr)
            services_->raiseError(services_->context, errorOperationFailed, nullptr);
    }
}

void GraphDriver::flush(Drawing& d) {
    if (d.count >= 2) d.both([&](DrawContext& dc) { dc.polyline(d.points, d.count); });
    d.count = 0;
}

void GraphDriver::endPicture() {
    Drawing* d = currentDrawing();
    if (d == nullptr) return;
    flush(*d);
    // Freeing the pens and brushes puts the default black pen and white brush back.
    if (d->screen != nullptr) {
        d->screen->deleteObject(d->screenPen);
        d->screen->deleteObject(d->screenBrush);
    }
    d->metafile.deleteObject(d->metaPen);
    d->metafile.deleteObject(d->metaBrush);
    numora::WmfPicture picture = d->metafile.takePicture();
    const int32_t window = d->window;
    drawings_.erase(window);
    if (!picture.empty()) {
        windows_.endPicture(window, std::move(picture));
        return;
    }
    // A picture that ran out of memory is dropped whole: the window goes on showing what
    // it showed before (a held plot's picture stays), and the command fails as an
    // allocation does.
    windows_.abandonPicture(window);
    if (services_ != nullptr && services_->raiseError != nullptr)
        services_->raiseError(services_->context, errorOperationFailed, nullptr);
}

void GraphDriver::moveTo(double x, double y) {
    Drawing* d = currentDrawing();
    if (d == nullptr || std::isnan(x) || std::isnan(y)) return;
    if (d->open && d->count > 0) flush(*d);
    d->points[d->count] = GdiPoint{graph::pageToLogicalX(x), graph::pageToLogicalY(y)};
    d->moved = true;
    d->open = false;
}

void GraphDriver::drawTo(double x, double y) {
    Drawing* d = currentDrawing();
    if (d == nullptr || std::isnan(x) || std::isnan(y)) return;
    if (d->moved) ++d->count;
    d->points[d->count++] = GdiPoint{graph::pageToLogicalX(x), graph::pageToLogicalY(y)};
    if (d->count == graph::batchPoints) {
        const GdiPoint last = d->points[d->count - 1];
        flush(*d);
        d->points[0] = last;
        d->count = 1;
    }
    d->open = true;
    d->moved = false;
}

void GraphDriver::setColor(double index) {
    Drawing* d = currentDrawing();
    if (d == nullptr) return;
    if (d->open && d->count > 0) {
        // The line goes on from its last point in the new colour.
        const GdiPoint last = d->points[d->count - 1];
        flush(*d);
        d->points[0] = last;
        d->count = 1;
    }
    const uint32_t color = palette_.colorOf(graph::clampToInt32(index));
    auto replace = [color](DrawContext& dc, int& pen, int& brush) {
        const int newPen = dc.createPen(color, 1);
        dc.selectObject(newPen);
        dc.deleteObject(pen);
        pen = newPen;
        const int newBrush = dc.createBrush(color);
        dc.selectObject(newBrush);
        dc.deleteObject(brush);
        brush = newBrush;
    };
    if (d->screen != nullptr) replace(*d->screen, d->screenPen, d->screenBrush);
    replace(d->metafile, d->metaPen, d->metaBrush);
}

void GraphDriver::polygon(int n, const double* x, const double* y) {
    Drawing* d = currentDrawing();
    if (d == nullptr) return;
    GdiPoint points[graph::polygonMax];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(x[i]) || std::isnan(y[i])) continue;  // a point that cannot be drawn is left out
        points[count++] = GdiPoint{graph::pageToLogicalX(x[i]), graph::pageToLogicalY(y[i])};
    }
    if (count < graph::polygonMin) return;
    if (d->screen != nullptr) d->screen->polygon(points, count);
    if (!d->metafile.polygon(points, count))
        numora::debugPrintf("DebugError: %s %s - %d\r\n", "Polygon error", "GSWIN", 1099);
}

void GraphDriver::getInput(double* x) {
    if (!windows_.hasRecord(current_)) return;
    current_ = graph::clampToInt32(x[0]);
    const bool fractions = graph::clampToInt32(x[3]) != 0;
    GraphInput input;
    if (!windows_.waitInput(current_, &input)) {
        // The window went away before any input: no key, no position.
        x[0] = x[1] = x[2] = 0;
        return;
    }
    x[0] = input.code;
    if (fractions) {
        x[1] = input.fractionX;
        x[2] = input.fractionY;
    } else {
        x[1] = graph::logicalToPageX(input.logicalX);
        x[2] = graph::logicalToPageY(input.logicalY);
    }
}
