#include "engine/graphics/GraphWindowData.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/graphics/GraphNumbers.h"
#include "engine/graphics/GraphWindow.h"
#include "engine/graphics/PieceDevice.h"
#include "engine/graphics/PictureMimeData.h"
#include "platform/gdi/PainterContext.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/gdi/WmfRecorder.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/FileAccess.h"
#include "platform/system/ProfileLocation.h"
#include "platform/system/RegisteredMessages.h"
#include "platform/system/WindowMessages.h"

namespace {

std::array<GraphWindowData*, GraphWindowData::tableSize>& table() {
    static std::array<GraphWindowData*, GraphWindowData::tableSize> t{};
    return t;
}

}  // namespace

GraphWindowData* GraphWindowData::create(int32_t id, QWidget* surface, GraphWindow* graph) {
    if (id == 0 || surface == nullptr || find(id) != nullptr) return nullptr;
    for (GraphWindowData*& slot : table()) {
        if (slot != nullptr) continue;
        slot = new GraphWindowData(id, surface, graph);
        return slot;
    }
    return nullptr;  // all entries taken: the window stays blank
}

GraphWindowData* GraphWindowData::find(int32_t id) {
    if (id == 0) return nullptr;
    for (GraphWindowData* d : table())
        if (d != nullptr && d->id_ == id) return d;
    return nullptr;
}

GraphWindowData::GraphWindowData(int32_t id, QWidget* surface, GraphWindow* graph)
    : QObject(graph != nullptr ? static_cast<QObject*>(graph) : surface), id_(id), surface_(surface), graph_(graph) {
    surface->installEventFilter(this);
    if (graph != nullptr) graph->installEventFilter(this);
    // The window answers the registered message from whoever names its id (the graph
    // control); the record is looked up again on each message, never kept.
    numora::WindowMessages::setProcedure(id, [id](unsigned message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        GraphWindowData* d = find(id);
        if (d == nullptr || message != numora::RegisteredMessages::registerMessage(notifyMessage)) return 0;
        return static_cast<intptr_t>(d->notify(wParam, reinterpret_cast<const char*>(lParam)));
    });
    surface->update();
}

GraphWindowData::~GraphWindowData() {
    numora::WindowMessages::setProcedure(id_, {});
    for (GraphWindowData*& slot : table())
        if (slot == this) slot = nullptr;
    if (input_ != nullptr) {
        // A wait on a window that goes away ends without input.
        std::lock_guard<std::mutex> lock(input_->mutex);
        input_->closed = true;
        input_->finished = true;
        if (input_->loop != nullptr) input_->loop->quit();
        input_->done.notify_all();
    }
}

GraphRect GraphWindowData::client() const {
    if (surface_ == nullptr) return GraphRect{};
    return GraphRect{0, 0, surface_->width(), surface_->height()};
}

void GraphWindowData::setView(const GraphRect& view) {
    view_ = view;
    syncScrollBars();
    if (surface_ != nullptr) surface_->update();
}

void GraphWindowData::syncScrollBars() {
    if (graph_ != nullptr) graph_->setScrollBars(view_);
}

void GraphWindowData::clear() {
    pictures_.clear();
    painted_ = QImage();
    drawing_ = false;
    if (surface_ != nullptr) surface_->repaint();
}

void GraphWindowData::beginPicture(bool toTop) {
    drawing_ = true;
    view_ = GraphView::defaultRect();
    syncScrollBars();
    if (surface_ != nullptr) {
        surface_->update();
        if (toTop) {
            // To the top among its siblings: an MDI child as its frame in the area.
            QWidget* w = graph_ != nullptr ? static_cast<QWidget*>(graph_) : surface_.data();
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = sub;
            w->raise();
        }
    }
}

void GraphWindowData::endPicture(numora::WmfPicture picture) {
    pictures_.clear();
    pictures_.push_back(std::move(picture));
    painted_ = QImage();
    drawing_ = false;
    if (surface_ != nullptr) surface_->update();
}

void GraphWindowData::abandonPicture() {
    drawing_ = false;
    if (surface_ != nullptr) surface_->update();
}

void GraphWindowData::paint(QPainter& painter, const QSize& size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const GraphRect clientRect{0, 0, size.width(), size.height()};
    const GraphRect viewport = GraphView::mapRect(clientRect, view_, GraphView::defaultRect());
    numora::PainterContext dc(painter);
    dc.setMapMode(numora::gdiMapAnisotropic);
    dc.setWindowOrg(view_.left, view_.top);
    dc.setWindowExt(graph::clampToInt32(double(view_.width())), graph::clampToInt32(double(view_.height())));
    dc.setViewportOrg(viewport.left, viewport.top);
    dc.setViewportExt(graph::clampToInt32(double(viewport.width())), graph::clampToInt32(double(viewport.height())));
    playPictures(dc);
}

void GraphWindowData::playPictures(numora::DrawContext& dc) const {
    for (const numora::WmfPicture& picture : pictures_)
        if (!numora::WmfPlayer::play(picture, dc))
            numora::debugPrintf("DebugError: %s %s - %d\r\n", "PlayMetaFile error", "GSWIN", 1099);
}

void GraphWindowData::resetZoom() {
    if (view_ == GraphView::defaultRect()) return;
    setView(GraphView::defaultRect());
}

// A picture the graphics recorded is already what recording it again would give; only a
// picture from a file is played into a recording of its own.
numora::WmfPicture GraphWindowData::firstPictureAlone() const {
    if (!pictures_.empty() && pictures_.front().clean()) return pictures_.front();
    numora::WmfRecorder copy;
    if (!pictures_.empty()) numora::WmfPlayer::play(pictures_.front(), copy);
    return copy.takePicture();
}

int GraphWindowData::copyToClipboard() {
    resetZoom();
    try {
        // The metafile is the window's first picture, shared with the window; the bitmap is
        // the client area as it shows.
        numora::WmfPicture picture = firstPictureAlone();
        if (picture.empty()) return 1;
        const QSize size = surface_ != nullptr ? surface_->size() : QSize(1, 1);
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull()) return 1;
        {
            QPainter painter(&image);
            paint(painter, size);
        }
        auto mime = std::make_unique<PictureMimeData>(std::move(picture));
        mime->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(mime.release());
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// The printer comes from the user-wide profile's entry "device" of section
// "windows": "name,driver,port". A port naming a .pdf file prints into that file,
// written beside it first and put in its place only once the page is whole and every
// byte of it was written.
int GraphWindowData::print() {
    std::string setting = numora::readUserProfileString("windows", "device", ",,,");
    char* rest = setting.data();
    char* name = strtok_r(rest, ",", &rest);
    char* driver = name != nullptr ? strtok_r(nullptr, ", ", &rest) : nullptr;
    char* port = driver != nullptr ? strtok_r(nullptr, ", ", &rest) : nullptr;
    if (name == nullptr || driver == nullptr || port == nullptr) return 1;
    const std::string portText(port);
    const bool pdf = portText.size() > 4 && strcasecmp(portText.c_str() + portText.size() - 4, ".pdf") == 0;
    try {
        QPrinter printer;
        if (!pdf) {
            printer.setPrinterName(QString::fromLatin1(name));
            printer.setDocName(GraphWindow::className);
            return printer.isValid() ? printTo(printer, &printer) : 1;
        }
        // The page is the one a printer making a PDF file would give; the writer goes
        // through a device that sees whether each write reached the file.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const bool printed = numora::replaceFileBy(portText, [&](const numora::FilePiece& put) {
            PieceDevice device(put);
            QPdfWriter writer(&device);
            writer.setPageLayout(printer.pageLayout());
            writer.setResolution(printer.resolution());
            writer.setTitle(GraphWindow::className);
            return printTo(writer, nullptr) == 0 && device.finish();
        });
        return printed ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// What a printer needs to finish a page (its content packed and written out) is set aside
// while the page is drawn, and given to it when the page ends.
constexpr size_t printReserveBytes = size_t(48) << 20;

int GraphWindowData::printTo(QPagedPaintDevice& device, QPrinter* printer) {
    std::unique_ptr<char[]> reserve(new (std::nothrow) char[printReserveBytes]);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&device)) return 1;
    const QRect page = painter->viewport();
    bool drawn = false;
    try {
        // Everything is drawn, and the context done with the painter, before the page ends.
        numora::PainterContext dc(*painter);
        dc.setMapMode(numora::gdiMapAnisotropic);
        dc.setWindowExt(10000, 10000);
        dc.setViewportExt(page.width(), page.height());
        dc.setViewportOrg(0, 0);
        playPictures(dc);
        drawn = true;
    } catch (const std::bad_alloc&) {
        // A page that could not be drawn whole is not printed (a file is not kept).
        if (printer != nullptr) printer->abort();
    }
    reserve.reset();
    bool ended = false;
    try {
        ended = painter->end();
    } catch (const std::bad_alloc&) {
        // The painter's own end would try again as it goes and, failing there, end the
        // process: a painter that could not end is let go as it is.
        (void)painter.release();
        return 1;
    }
    return drawn && ended ? 0 : 1;
}

int GraphWindowData::writeMetafile(const std::string& path) const {
    try {
        // The pictures the graphics recorded go out as they lie; a picture from a file is
        // played into one recording with the others first.
        numora::WmfRecorder played;
        std::vector<numora::WmfPicture> replayed;
        const bool asTheyLie =
            std::all_of(pictures_.begin(), pictures_.end(), [](const numora::WmfPicture& p) { return p.clean(); });
        if (!asTheyLie) {
            for (const numora::WmfPicture& picture : pictures_) numora::WmfPlayer::play(picture, played);
            replayed.push_back(played.takePicture());
            if (replayed.front().empty()) return 1;
        }
        const std::vector<numora::WmfPicture>& out = asTheyLie ? pictures_ : replayed;
        const bool written = numora::replaceFileBy(
            path, [&out](const numora::FilePiece& put) { return numora::WmfRecorder::writeJoined(out, put); });
        return written ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

int GraphWindowData::addMetafile(const std::string& path) {
    std::string text;
    if (numora::readWholeFile(path, maxMetafileBytes, text) != numora::FileRead::Ok || text.empty()) return 1;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (!numora::WmfPlayer::check(bytes)) return 1;
    pictures_.push_back(numora::WmfPicture(std::move(bytes)));
    painted_ = QImage();
    if (surface_ != nullptr) surface_->update();
    return 0;
}

uintptr_t GraphWindowData::notify(uintptr_t wParam, const char* text) {
    const uintptr_t m = numora::RegisteredMessages::registerMessage(notifyMessage);
    switch (wParam - m) {
    case 0:
        return m;  // alive
    case 1:
        copyToClipboard();
        return 0;
    case 2:
        print();
        return 0;
    case 3:
        if (text != nullptr) writeMetafile(text);
        return 0;
    default:
        return 0;
    }
}

std::shared_ptr<GraphInputWait> GraphWindowData::startInput() {
    if (input_ == nullptr) input_ = std::make_shared<GraphInputWait>();
    if (surface_ != nullptr) {
        surface_->window()->raise();
        surface_->grabMouse(Qt::CrossCursor);
        surface_->grabKeyboard();
    }
    return input_;
}

void GraphWindowData::finishInput() {
    if (surface_ == nullptr) return;
    surface_->releaseMouse();
    surface_->releaseKeyboard();
}

bool GraphWindowData::endInput(int code, const QPoint& position) {
    if (input_ == nullptr) return false;
    std::shared_ptr<GraphInputWait> wait = std::move(input_);
    std::lock_guard<std::mutex> lock(wait->mutex);
    wait->code = code;
    wait->position = position;
    wait->finished = true;
    if (wait->loop != nullptr) wait->loop->quit();
    wait->done.notify_all();
    return true;
}

// The inverse of the painting map: the pictures draw the whole plane onto the
// viewport that the view gives the client area.
void GraphWindowData::locate(const QPoint& p, int32_t* lx, int32_t* ly, double* fx, double* fy) const {
    const GraphRect c = client();
    const GraphRect vp = GraphView::mapRect(c, view_, GraphView::defaultRect());
    const double w = vp.width() != 0 ? double(vp.width()) : 1, h = vp.height() != 0 ? double(vp.height()) : 1;
    *lx = graph::clampToInt32(std::round((p.x() - double(vp.left)) * 10000 / w));
    *ly = graph::clampToInt32(std::round(5000 - (p.y() - double(vp.top)) * 10000 / h));
    *fx = p.x() / (double(c.right) + 1);
    *fy = 1 - p.y() / (double(c.bottom) + 1);
}

bool GraphWindowData::eventFilter(QObject* watched, QEvent* event) {
    if (watched != surface_ && !(graph_ != nullptr && watched == graph_)) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Keys end a pending input and are swallowed otherwise.
        auto* key = static_cast<QKeyEvent*>(event);
        const QByteArray text = key->text().toLatin1();
        if (input_ != nullptr && !text.isEmpty() && surface_ != nullptr)
            endInput(static_cast<unsigned char>(text[0]), surface_->mapFromGlobal(QCursor::pos()));
        return true;
    }
    default:
        break;
    }
    if (watched != surface_) return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(surface_);
        const QSize size = surface_->size();
        const qreal ratio = surface_->devicePixelRatioF();
        if (painted_.isNull() || painted_.deviceIndependentSize().toSize() != size || paintedView_ != view_ ||
            painted_.devicePixelRatio() != ratio) {
            painted_ = QImage(size * ratio, QImage::Format_RGB32);
            if (!painted_.isNull()) {
                painted_.setDevicePixelRatio(ratio);
                QPainter image(&painted_);
                paint(image, size);
                paintedView_ = view_;
            }
        }
        if (painted_.isNull())
            paint(painter, size);  // no memory for the image: straight onto the window
        else
            painter.drawImage(QPoint(0, 0), painted_);
        if (dragging_) {
            // The band is the inverse of what lies under it.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(QRect(bandFirst_, bandSecond_).normalized(), Qt::white);
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton) {
            if (endInput(1, at)) return true;
            if (drawing_) return true;
            dragging_ = true;
            dragMoved_ = false;
            bandFirst_ = (mouse->modifiers() & Qt::ShiftModifier) ? QPoint(0, 0) : at;
            bandSecond_ = at;
            surface_->update();
        } else if (mouse->button() == Qt::RightButton) {
            if (endInput(2, at)) return true;
            if (!drawing_ && !dragging_) resetZoom();
        }
        return true;
    }
    case QEvent::MouseMove: {
        dragMoved_ = true;
        if (dragging_) {
            bandSecond_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            surface_->update();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !dragging_) return true;
        bandSecond_ = mouse->position().toPoint();
        const GraphRect drag{bandFirst_.x(), bandFirst_.y(), bandSecond_.x(), bandSecond_.y()};
        const GraphRect next = GraphView::zoomed(view_, client(), drag, dragMoved_);
        dragging_ = false;
        dragMoved_ = false;
        setView(next);
        return true;
    }
    default:
        return false;
    }
}

void GraphWindowData::cancelDrags() {
    for (GraphWindowData* d : table())
        if (d != nullptr && d->dragging_) {
            d->dragging_ = false;
            if (d->surface_ != nullptr) d->surface_->update();
        }
}
