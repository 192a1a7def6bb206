#include "platform/gdi/PainterContext.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

namespace numora {

namespace {

QColor toColor(uint32_t c) { return QColor(gdiRed(c), gdiGreen(c), gdiBlue(c)); }

// Past this size a polygon's pixel arithmetic would leave the painter's own integer range.
constexpr int largestPlainImage = 8192;

}  // namespace

// What was selected last stays with the painter, as when it was applied at once; a painter
// that has ended takes nothing more.
PainterContext::~PainterContext() {
    if (!painter_.isActive()) return;
    syncPen();
    syncBrush();
}

PainterContext::PainterContext(QPainter& painter, SmallPolygons small)
    : painter_(painter), direct_(small == smallSetDirectly) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    applyPen();
    applyBrush();
    syncPen();
    syncBrush();
    image_ = plainImage();
}

QImage* PainterContext::plainImage() const {
    if (!direct_ || !painter_.isActive() || painter_.paintEngine() == nullptr ||
        painter_.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = dynamic_cast<QImage*>(painter_.device());
    if (image == nullptr || image->width() > largestPlainImage || image->height() > largestPlainImage) return nullptr;
    const bool plain =
        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied) &&
        painter_.deviceTransform().isIdentity() && !painter_.hasClipping() &&
        painter_.compositionMode() == QPainter::CompositionMode_SourceOver;
    return plain ? image : nullptr;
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

// The selected pen and brush are made and handed to the painter only when something is
// drawn with them, and only when they differ from the painter's: a picture that changes
// colour for every small piece would spend most of its painting on the changes. The
// mapping is set before anything is selected, so making them late changes nothing.
void PainterContext::applyPen() { penWaiting_ = true; }

bool PainterContext::thinPen() const {
    // A pen narrower than a device pixel draws one pixel wide.
    return objects_.currentPen().width * std::fabs(viewportExtX_ / windowExtX_) <= 1.5;
}

void PainterContext::syncPen() {
    if (!penWaiting_) return;
    penWaiting_ = false;
    const GdiObjectTable::Object& pen = objects_.currentPen();
    QPen p(toColor(pen.color));
    p.setWidthF(thinPen() ? 0.0 : pen.width * std::fabs(viewportExtX_ / windowExtX_));
    if (penStyle_ == penDot) p.setStyle(Qt::DotLine);
    if (painter_.pen() != p) painter_.setPen(p);
}

void PainterContext::syncBrush() {
    if (!brushWaiting_) return;
    brushWaiting_ = false;
    const QBrush b(toColor(objects_.currentBrush().color));
    if (painter_.brush() != b) painter_.setBrush(b);
}

void PainterContext::setRasterOp(int rop2) {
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
    image_ = plainImage();
}

void PainterContext::setPenStyle(int style) {
    penStyle_ = style;
    applyPen();
}

void PainterContext::applyBrush() { brushWaiting_ = true; }

PainterContext::Box PainterContext::mapPoints(const GdiPoint* points, int count) {
    scratch_.resize(static_cast<size_t>(count));
    Box box;
    for (int i = 0; i < count; ++i) {
        const QPointF p = toDevice(points[i].x, points[i].y);
        scratch_[i] = p;
        if (i == 0) {
            box = Box{p.x(), p.y(), p.x(), p.y()};
        } else {
            box.left = std::min(box.left, p.x()), box.right = std::max(box.right, p.x());
            box.top = std::min(box.top, p.y()), box.bottom = std::max(box.bottom, p.y());
        }
    }
    return box;
}

void PainterContext::polyline(const GdiPoint* points, int count) {
    if (points == nullptr || count < 2) return;
    syncPen();
    const Box box = mapPoints(points, count);
    // A line that lies within one pixel (a text's point in a small window) shows as the
    // painter's point at its middle: stepped, a closed one sets nothing and an open one
    // may set two pixels, and a point would vanish or look like a comma.
    if (copying_ && thinPen() && box.right - box.left < 1 && box.bottom - box.top < 1) {
        painter_.drawPoint(QPointF((box.left + box.right) / 2, (box.top + box.bottom) / 2));
        return;
    }
    painter_.drawPolyline(scratch_.data(), count);
}

bool PainterContext::polygon(const GdiPoint* points, int count) {
    if (points == nullptr || count < 2) return false;
    if (setPixels(scratch_.data(), count, mapPoints(points, count))) return true;
    syncPen();
    syncBrush();
    painter_.drawPolygon(scratch_.data(), count, Qt::OddEvenFill);
    return true;
}

// A polygon less than two pixels across one way (a far-off cell of a fine surface, a band
// of it seen edge on) is written straight into a plain image when it lies well inside it:
// its fill in the brush's colour, then its outline in the pen's, on the painter's pixels.
bool PainterContext::setPixels(const QPointF* points, int count, const Box& box) {
    // The cheap tests first: most polygons a painter is given are not small.
    if (image_ == nullptr || (box.right - box.left >= 2 && box.bottom - box.top >= 2)) return false;
    if (!copying_ || penStyle_ == penDot || !thinPen()) return false;
    // Two pixels clear of every edge: nothing of it is clipped.
    if (!(box.left >= 2 && box.top >= 2 && box.right <= image_->width() - 3 && box.bottom <= image_->height() - 3))
        return false;
    small_.trace(points, count);
    uchar* const bits = image_->bits();
    const qsizetype stride = image_->bytesPerLine();
    const GdiObjectTable::Object& brush = objects_.currentBrush();
    const QRgb fill = qRgb(gdiRed(brush.color), gdiGreen(brush.color), gdiBlue(brush.color));
    for (const AliasedPolygon::Span& s : small_.fill()) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + s.y * stride);
        std::fill(line + s.x0, line + s.x1 + 1, fill);
    }
    const GdiObjectTable::Object& pen = objects_.currentPen();
    const QRgb outline = qRgb(gdiRed(pen.color), gdiGreen(pen.color), gdiBlue(pen.color));
    for (const QPoint& p : small_.outline()) reinterpret_cast<QRgb*>(bits + p.y() * stride)[p.x()] = outline;
    return true;
}

}  // namespace numora
