/*
 * Keeps an open flag and an optional device-to-logical mapping, and routes every figure through
 * paint. paint opens a QPainter on the backing image for that one call and clips to the device
 * rectangle. It sets the same mapping on a GDI-style context, makes a one-pixel pen of the given
 * colour, style and mode, runs the drawing, then deletes the pen. A closed port draws nothing, so
 * open or setMapping must come first; coordinate conversion needs neither.
 */
#include "waveform/views/LinePort.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/PainterContext.h"
#include "waveform/ScreenPointArray.h"

namespace {

// The Qt colour as a packed GDI RGB value; alpha is dropped.
std::uint32_t gdiColour(QColor c) { return numora::gdiRgb(c.red(), c.green(), c.blue()); }

}  // namespace

LinePort::LinePort(QImage& image, QColor background) : image_(image), background_(background) {}

bool LinePort::open() {
    if (image_.isNull() || image_.width() < 1 || image_.height() < 1) return false;
    // Opening clears any mapping, so the port must be mapped again after each open.
    open_ = true;
    mapped_ = false;
    return true;
}

void LinePort::close() {
    open_ = false;
    mapped_ = false;
}

bool LinePort::setMapping(int x, int y, int w, int h, int lx, int ly, int lw, int lh) {
    // Checked before open, so a bad rectangle leaves the port's state as it was.
    if (w < 1 || h < 1 || lw < 1 || lh < 1) return false;
    if (!open()) return false;
    x_ = x, y_ = y, w_ = w, h_ = h;
    lx_ = lx, ly_ = ly, lw_ = lw, lh_ = lh;
    mapped_ = true;
    return true;
}

bool LinePort::mapWaveform(const Waveform& w) {
    const Waveform::Rect r = w.clientRect();
    // clientRect's right and bottom are passed as the width and height.
    return setMapping(r.left, r.top, r.right, r.bottom, 0, 0, Waveform::W, Waveform::H);
}

namespace {

// The logical coordinate of device coordinate d when [origin, origin + extent) maps onto
// [logicalOrigin, logicalOrigin + logicalExtent).
int logicalOf(int d, int origin, int extent, int logicalOrigin, int logicalExtent) {
    // floor rather than truncation keeps points left of or above the origin outside it: d − origin
    // = −1, extent 700, logical extent 500 gives −0.71, floored to −1 where truncation would give
    // 0.
    return int(std::floor(double(d - origin) * logicalExtent / extent)) + logicalOrigin;
}

}  // namespace

QPoint LinePort::toLogical(QPoint device) const {
    if (!mapped_) return device;
    return QPoint(logicalOf(device.x(), x_, w_, lx_, lw_), logicalOf(device.y(), y_, h_, ly_, lh_));
}

QPoint LinePort::waveformLogical(const Waveform& w, QPoint device) {
    const Waveform::Rect r = w.clientRect();
    // An empty client rectangle would divide by zero, so the device point is returned unchanged.
    if (r.right < 1 || r.bottom < 1) return device;
    return QPoint(logicalOf(device.x(), r.left, r.right, 0, Waveform::W),
                  logicalOf(device.y(), r.top, r.bottom, 0, Waveform::H));
}

QPointF LinePort::toDevice(double x, double y) const {
    if (!mapped_) return QPointF(x, y);
    // The inverse of logicalOf, unrounded; lw_ and lh_ are at least 1 once mapped.
    return QPointF((x - lx_) * w_ / lw_ + x_, (y - ly_) * h_ / lh_ + y_);
}

template <class Draw>
void LinePort::paint(QColor colour, int style, int mode, Draw draw) {
    if (!open_) return;
    QPainter painter(&image_);
    // The clip is set in device coordinates, before the context's mapping takes effect.
    if (mapped_) painter.setClipRect(QRect(x_, y_, w_, h_));
    numora::PainterContext dc(painter);
    if (mapped_) {
        dc.setMapMode(numora::gdiMapAnisotropic);
        dc.setWindowOrg(lx_, ly_);
        dc.setWindowExt(lw_, lh_);
        dc.setViewportOrg(x_, y_);
        dc.setViewportExt(w_, h_);
    }
    const int pen = dc.createPen(gdiColour(colour), 1);
    dc.selectObject(pen);
    dc.setPenStyle(style);
    dc.setRasterOp(mode);
    draw(dc, painter);
    dc.deleteObject(pen);
}

void LinePort::drawTrace(const ScreenPointArray* points, QColor colour, int style, int mode) {
    if (points == nullptr || points->usedCount() < 1) return;
    drawTraceRange(0, points->usedCount() - 1, points, colour, style, mode);
}

void LinePort::drawTraceRange(int first, int last, const ScreenPointArray* points, QColor colour, int style, int mode) {
    if (points == nullptr || points->usedCount() < 1) return;
    // Both ends are clamped into the used range, so indexes beyond it draw the part that exists.
    first = std::clamp(first, 0, points->usedCount() - 1);
    last = std::clamp(last, 0, points->usedCount() - 1);
    if (last <= first) return;
    // Through each point's extremes: a column of several samples is drawn from the one
    // reached first to the other, which holds the point's own y between them.
    std::vector<numora::GdiPoint> line;
    // Two vertices per point is the most any point adds.
    line.reserve(static_cast<std::size_t>(2 * (last - first + 1)));
    for (int i = first; i <= last; ++i) {
        std::int32_t x, y, from, to;
        points->point(i, x, y);
        points->extremes(i, from, to);
        line.push_back({x, from});
        if (to != from) line.push_back({x, to});
    }
    paint(colour, style, mode,
          [&](numora::PainterContext& dc, QPainter&) { dc.polyline(line.data(), int(line.size())); });
}

void LinePort::drawLine(int x1, int y1, int x2, int y2, QColor colour, int style, int mode) {
    const numora::GdiPoint line[2] = {{x1, y1}, {x2, y2}};
    paint(colour, style, mode, [&](numora::PainterContext& dc, QPainter&) { dc.polyline(line, 2); });
}

void LinePort::drawFrame(const QRect& r, QColor colour, int style, int mode) {
    // right and bottom are one past QRect's right() and bottom(), so the outline covers the full
    // width and height.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const numora::GdiPoint outline[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    paint(colour, style, mode, [&](numora::PainterContext& dc, QPainter&) { dc.polyline(outline, 5); });
}

QRect LinePort::deviceRect(double left, double top, double right, double bottom) const {
    const QPointF a = toDevice(std::min(left, right), std::min(top, bottom));
    const QPointF b = toDevice(std::max(left, right), std::max(top, bottom));
    const int x1 = int(std::lround(a.x())), y1 = int(std::lround(a.y()));
    const int x2 = int(std::lround(b.x())), y2 = int(std::lround(b.y()));
    // The corners were ordered before mapping, and both extents are positive, so width and height
    // are never negative.
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

void LinePort::invertRect(int left, int top, int right, int bottom) {
    const QRect r = deviceRect(left, top, right, bottom);
    // A rectangle that rounds to no pixels is skipped.
    if (r.width() < 1 || r.height() < 1) return;
    paint(Qt::black, solid, invert, [&](numora::PainterContext&, QPainter& p) { p.fillRect(r, Qt::black); });
}

void LinePort::eraseColumns(int firstTrace, int lastTrace, const Waveform& w) {
    auto columnOf = [&](int trace) {
        // A negative index gives column 0; an index past the points, or a point that cannot be
        // read, gives the last column.
        if (trace < 0) return 0;
        std::int32_t x, y;
        if (trace >= w.screenPointCount() || !w.screenPoint(trace, x, y)) return Waveform::W - 1;
        return int(x);
    };
    // The right edge is one past the last trace's column, so that column is erased too.
    const QRect r = deviceRect(columnOf(firstTrace), 0, columnOf(lastTrace) + 1, Waveform::H);
    paint(background_, solid, copy, [&](numora::PainterContext&, QPainter& p) { p.fillRect(r, background_); });
}

void LinePort::fillDevice(const QRect& device, QColor colour) {
    // Unlike paint, this needs no open port and ignores any mapping or clipping.
    if (image_.isNull()) return;
    QPainter p(&image_);
    p.fillRect(device, colour);
}
