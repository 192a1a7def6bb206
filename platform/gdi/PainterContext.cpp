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
QRgb rgbOf(uint32_t c) { return qRgb(gdiRed(c), gdiGreen(c), gdiBlue(c)); }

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

void PainterContext::applyBrush() { brushWaiting_ = true; }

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
    // A polygon within one device pixel, or within one column or one row of pixels (a
    // far-off cell of a fine surface, a band of it seen edge on), covers just the pixels it
    // spans with the outline of its thin solid pen: they are set as a strip of pixels, which
    // costs a fraction of a fill.
    const bool strip = copying_ && penStyle_ != penDot && thinPen() && left > -1e9 && right < 1e9 && top > -1e9 &&
                       bottom < 1e9 && (std::floor(left) == std::floor(right) || std::floor(top) == std::floor(bottom));
    if (strip) {
        pixels_.push_back(Pixel{QPoint(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top))),
                                QPoint(static_cast<int>(std::floor(right)), static_cast<int>(std::floor(bottom))),
                                rgbOf(objects_.currentPen().color)});
        if (pixels_.size() >= 65536) flushPixels();
    } else {
        flushPixels();
        syncPen();
        syncBrush();
        painter_.drawPolygon(scratch_.data(), count, Qt::OddEvenFill);
    }
    return true;
}

// The strips waiting, in the order they came. On a plain 32-bit image with nothing
// between a point and its pixel (no transform or clip, plain copying) they are written
// straight into the image, which is what the painter would do, at a fraction of the
// cost; otherwise each run of one colour is drawn in that colour, single pixels as points.
void PainterContext::flushPixels() {
    if (pixels_.empty()) return;
    auto* image = painter_.paintEngine() != nullptr && painter_.paintEngine()->type() == QPaintEngine::Raster
                      ? dynamic_cast<QImage*>(painter_.device())
                      : nullptr;
    const bool direct =
        image != nullptr &&
        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied) &&
        painter_.deviceTransform().isIdentity() && !painter_.hasClipping() &&
        painter_.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (direct) {
        const int w = image->width(), h = image->height();
        // The image is made its own once, not for every line written.
        uchar* const bits = image->bits();
        const qsizetype stride = image->bytesPerLine();
        for (const Pixel& p : pixels_) {
            // Only the part inside the image; a strip is one pixel wide or one high.
            const int x0 = std::max(p.first.x(), 0), x1 = std::min(p.last.x(), w - 1);
            const int y0 = std::max(p.first.y(), 0), y1 = std::min(p.last.y(), h - 1);
            const QRgb color = p.color | 0xFF000000u;
            for (int y = y0; y <= y1; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
                for (int x = x0; x <= x1; ++x) line[x] = color;
            }
        }
    } else {
        const QPen kept = painter_.pen();
        std::vector<QPoint> run;
        for (size_t i = 0; i < pixels_.size();) {
            const QColor color = QColor::fromRgb(pixels_[i].color);
            size_t j = i;
            run.clear();
            // Strips of one colour may go in any order: where they meet, the colour is the same.
            for (; j < pixels_.size() && pixels_[j].color == pixels_[i].color; ++j) {
                const Pixel& p = pixels_[j];
                if (p.first == p.last)
                    run.push_back(p.first);
                else
                    painter_.fillRect(QRect(p.first, p.last), color);
            }
            painter_.setPen(QPen(color, 0));
            painter_.drawPoints(run.data(), static_cast<int>(run.size()));
            i = j;
        }
        painter_.setPen(kept);
    }
    pixels_.clear();
}

}  // namespace numora
