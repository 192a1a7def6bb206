#include "platform/gdi/PainterContext.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>

namespace numora {

namespace {

QColor toColor(uint32_t c) { return QColor(gdiRed(c), gdiGreen(c), gdiBlue(c)); }

}  // namespace

// What was selected last stays with the painter, as when it was applied at once.
PainterContext::~PainterContext() {
    syncPen();
    syncBrush();
    flushPixels();
}

PainterContext::PainterContext(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    applyPen();
    applyBrush();
    syncPen();
    syncBrush();
}

// Only the anisotropic mode is ever set; other modes keep the current mapping.
void PainterContext::setMapMode(int) {}

void PainterContext::setWindowOrg(int x, int y) {
    windowOrgX_ = x;
    windowOrgY_ = y;
}

void PainterContext::setWindowExt(int x, int y) {
    // A zero extent would divide by zero; the platform refuses it too.
    if (x != 0) windowExtX_ = x;
    if (y != 0) windowExtY_ = y;
}

void PainterContext::setViewportOrg(int x, int y) {
    viewportOrgX_ = x;
    viewportOrgY_ = y;
}

void PainterContext::setViewportExt(int x, int y) {
    if (x != 0) viewportExtX_ = x;
    if (y != 0) viewportExtY_ = y;
}

QPointF PainterContext::toDevice(double x, double y) const {
    return QPointF((x - windowOrgX_) * viewportExtX_ / windowExtX_ + viewportOrgX_,
                   (y - windowOrgY_) * viewportExtY_ / windowExtY_ + viewportOrgY_);
}

int PainterContext::createPen(uint32_t color, int width) { return objects_.add(GdiObjectTable::pen, color, width); }

int PainterContext::createBrush(uint32_t color) { return objects_.add(GdiObjectTable::brush, color, 0); }

void PainterContext::selectObject(int index) {
    if (!objects_.select(index)) return;
    applyPen();
    applyBrush();
}

void PainterContext::deleteObject(int index) {
    if (!objects_.remove(index)) return;
    applyPen();
    applyBrush();
}

// The pen and brush are worked out when selected and handed to the painter only when
// something is drawn, and only when they differ from the painter's: a picture that
// changes colour for every small piece would spend most of its painting on the changes.
void PainterContext::applyPen() {
    const GdiObjectTable::Object& pen = objects_.currentPen();
    // A pen narrower than a device pixel draws one pixel wide.
    const double device = pen.width * std::fabs(viewportExtX_ / windowExtX_);
    pen_ = QPen(toColor(pen.color));
    pen_.setWidthF(device > 1.5 ? device : 0.0);
    if (penStyle_ == penDot) pen_.setStyle(Qt::DotLine);
    penWaiting_ = true;
}

void PainterContext::syncPen() {
    if (!penWaiting_) return;
    penWaiting_ = false;
    if (painter_.pen() == pen_) return;
    flushPixels();  // the pixels waiting were set with the painter's pen
    painter_.setPen(pen_);
}

void PainterContext::syncBrush() {
    if (!brushWaiting_) return;
    brushWaiting_ = false;
    if (painter_.brush() != brush_) painter_.setBrush(brush_);
}

void PainterContext::setRasterOp(int rop2) {
    flushPixels();
    syncPen();
    syncBrush();
    copying_ = rop2 != ropXorPen && rop2 != ropNot;
    switch (rop2) {
    case ropXorPen:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case ropNot:
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

void PainterContext::setPenStyle(int style) {
    penStyle_ = style;
    applyPen();
}

void PainterContext::applyBrush() {
    brush_ = QBrush(toColor(objects_.currentBrush().color));
    brushWaiting_ = true;
}

void PainterContext::polyline(const GdiPoint* points, int count) {
    if (points == nullptr || count < 2) return;
    syncPen();
    flushPixels();
    scratch_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) scratch_[i] = toDevice(points[i].x, points[i].y);
    painter_.drawPolyline(scratch_.data(), count);
}

bool PainterContext::polygon(const GdiPoint* points, int count) {
    if (points == nullptr || count < 2) return false;
    scratch_.resize(static_cast<size_t>(count));
    double left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < count; ++i) {
        const QPointF p = toDevice(points[i].x, points[i].y);
        scratch_[i] = p;
        if (i == 0) {
            left = right = p.x();
            top = bottom = p.y();
        } else {
            left = std::min(left, p.x()), right = std::max(right, p.x());
            top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
        }
    }
    const bool onePixel = copying_ && std::floor(left) == std::floor(right) && std::floor(top) == std::floor(bottom) &&
                          left > -1e9 && right < 1e9 && top > -1e9 && bottom < 1e9;
    // A polygon within one device pixel (a far-off cell of a fine surface) covers just
    // that pixel with its outline: it is set as a point, which costs a fraction of a fill.
    syncPen();
    if (onePixel) {
        // Pixels of one pen go out together, before anything else is drawn or changed.
        pixels_.push_back(QPoint(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top))));
        if (pixels_.size() >= 4096) flushPixels();
    } else {
        flushPixels();
        syncBrush();
        painter_.drawPolygon(scratch_.data(), count, Qt::OddEvenFill);
    }
    return true;
}

void PainterContext::flushPixels() {
    if (pixels_.empty()) return;
    painter_.drawPoints(pixels_.data(), static_cast<int>(pixels_.size()));
    pixels_.clear();
}

}  // namespace numora
