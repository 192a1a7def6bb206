/*
 * Keeps a page-to-device mapping, a world-to-page mapping for each axis and a clip box in a
 * PlotState, and turns drawing into numbered operations for the state's driver callback. Points
 * arrive in page coordinates through replaceable move and line routines. The default routines map
 * them to device units, clip them by outcodes and pass the segments to the dasher, which issues
 * move and draw operations. plotInit must run first, because it reads the page from the device and
 * resets mapping, clip, style and character size. Polyline and marker routines narrow the clip to
 * the viewport and restore it afterwards.
 */
#include "engine/graphics/plot/Plot2D.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace plot {

namespace {

void issue(PlotState& s, int op, double* x, double* y) {
    // Without a driver nothing happens, and the arrays keep the values the caller put in.
    if (s.driver != nullptr) s.driver(s.driverContext, op, x, y);
}

void issuePoint(PlotState& s, int op, double dx, double dy) {
    // Zero-filled arrays of eight, with the point in the first slot.
    double x[8] = {dx}, y[8] = {dy};
    issue(s, op, x, y);
}

// A device number as an int; NaN and values beyond the range give the nearest int.
int toInt(double v) {
    // Only NaN compares unequal to itself.
    if (!(v == v)) return 0;
    // Clamped before the cast, so 3e9 gives 2147483647 rather than an undefined conversion.
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Copied into dashTable rows 2 to 4 by plotInit. Each row lists the draw, gap, draw and gap
// lengths in device units.
constexpr double dashRows[3][4] = {{0.5, 0.5, 0.5, 0.5}, {0.25, 0.25, 0.25, 0.25}, {0.5, 0.25, 0.25, 0.25}};

// Where v lies on an axis, as a page coordinate. A linear window wider than the largest
// double has an infinite span; it is measured in halves from its limits, so every finite
// value of it lands inside the viewport.
double axisToPage(double v, int log, double origin, double span, double max, double viewOrigin, double viewSize) {
    // On a log axis, a value that is not positive is placed at exponent -100, far outside the
    // window.
    if (log) v = v > 0 ? std::log10(v) : -100;
    // With origin 0, span 10, viewport origin 1 and size 8, the value 5 maps to 5/10*8+1 = 5.
    if (std::isfinite(span)) return (v - origin) / span * viewSize + viewOrigin;
    // For limits -1e308 and 1e308 the span overflows, yet 0 still maps to the middle:
    // (0+5e307)/(5e307+5e307) = 0.5 of the viewport.
    return (v / 2 - origin / 2) / (max / 2 - origin / 2) * viewSize + viewOrigin;
}

double pageToAxis(double p, int log, double origin, double span, double max, double viewOrigin, double viewSize) {
    const double f = (p - viewOrigin) / viewSize;
    double v = f * span + origin;
    // Undoes the halved measure of axisToPage when the span is not finite.
    if (!std::isfinite(span)) v = 2 * (f * (max / 2 - origin / 2) + origin / 2);
    if (!log) return v;
    // Exponents of 38.53184 or more answer 3.402823e38 instead of calling pow.
    return v < 38.53184 ? std::pow(10.0, v) : 3.402823e38;
}

void setAxis(double min, double max, int log, double* origin, double* span) {
    if (log) {
        *origin = std::log10(min);
        *span = std::log10(max) - std::log10(min);
    } else {
        *origin = min;
        *span = max - min;
    }
}

}  // namespace

void plotInit(PlotState& s, double instance, int* status) {
    int result = 0;
    double x[8] = {}, y[8] = {};
    // The device is opened only once per state, with the instance in x[0]. Its answer becomes the
    // status reported at the end.
    if (!s.deviceOpened) {
        x[0] = instance;
        issue(s, opOpen, x, y);
        result = toInt(x[0]);
        s.deviceOpened = true;
    }
    // Cleared so that the device info answer is not mixed with what opOpen left behind.
    std::fill(std::begin(x), std::end(x), 0.0);
    issue(s, opDeviceInfo, x, y);
    // A zero device id means no device answered. The status is 2 and the state is left as it was.
    if (x[0] == 0) {
        if (status != nullptr) *status = 2;
        return;
    }
    s.deviceId = x[0];
    s.pageWidth = x[1];
    s.pageHeight = x[2];
    s.xResolution = x[3];
    s.yResolution = x[4];
    s.colorCount = toInt(x[5]);
    s.deviceFlags = toInt(x[6]);
    // The limits reach 0.499 of a pixel past the page, so a point rounding to the last pixel is
    // not clipped.
    s.xLimit = s.pageWidth + 0.499 / s.xResolution;
    s.yLimit = s.pageHeight + 0.499 / s.yResolution;
    s.xScale = s.yScale = 1;
    s.xOffset = s.yOffset = 0;
    s.rotationCos = 1;
    s.rotationSin = 0;
    s.clipXMin = 0;
    s.clipXMax = s.xLimit;
    s.clipYMin = 0;
    s.clipYMax = s.yLimit;
    s.currentX = s.currentY = 0;
    s.lastOutcode = 0;
    plotSetLineStyle(s, 1);
    // The default character size, 0.3, is snapped to whole steps of the device's resolution.
    s.charSize = plotQuantizeLength(s, 0.3);
    s.charAngle = 0;
    s.glyphUnit = s.charSize;
    s.textCos = 1;
    s.textSin = 0;
    // Only rows 2 to 4 are filled; style 1 draws solid and never reads the table.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i) s.dashTable[r + 2][i] = dashRows[r][i];
    // 0 when the device had already been opened by an earlier call.
    if (status != nullptr) *status = result;
}

double plotSelectWindow(PlotState& s, double window, double hold, double slot, const double placement[4]) {
    // Nine values for the driver: window, hold, left, top, width, height and slot. The driver's
    // answer comes back in x[0].
    double x[9] = {
        window, hold, 0, placement[0], placement[1], placement[2] - placement[0], placement[3] - placement[1], 0, slot};
    double y[9] = {};
    issue(s, opSelectWindow, x, y);
    return x[0];
}

void plotGetInput(PlotState& s, double window, double* x, double* y, double* mode, double* reserved) {
    // The mode is passed in dx[3]. The driver answers the code in dx[0] and the position in dx[1]
    // and dx[2].
    double dx[8] = {window, 0, 0, *mode}, dy[8] = {};
    issue(s, opGetInput, dx, dy);
    // A nonzero mode takes the position as the driver gives it. Zero converts it from device units
    // to page units.
    if (*mode != 0) {
        *x = dx[1];
        *y = dx[2];
    } else {
        plotDeviceToPage(s, dx[1], dx[2], x, y);
    }
    *mode = plotRoundToInt(dx[0]);
    if (reserved != nullptr) *reserved = 0;
}

namespace {

void clipFromDeviceRect(PlotState& s, double dx, double dy, double dw, double dh) {
    // Either sign of width or height gives an ordered box, clamped to 0 and the page limits.
    s.clipXMin = std::max(std::min(dx, dx + dw), 0.0);
    s.clipXMax = std::min(std::max(dx, dx + dw), s.xLimit);
    s.clipYMin = std::max(std::min(dy, dy + dh), 0.0);
    s.clipYMax = std::min(std::max(dy, dy + dh), s.yLimit);
}

}  // namespace

void plotSetPageMapping(PlotState& s, double x0, double x1, double y0, double y1, double dx, double dy, double dw,
                        double dh) {
    // For x0 = 0, x1 = 10, dx = 100 and dw = 500, the scale is 50 and the offset 100, so page x 2
    // lands at device 200.
    s.xScale = dw / (x1 - x0);
    s.yScale = dh / (y1 - y0);
    s.xOffset = dx - s.xScale * x0;
    s.yOffset = dy - s.yScale * y0;
    s.rotationCos = 1;
    s.rotationSin = 0;
    clipFromDeviceRect(s, dx, dy, dw, dh);
}

void plotSetPageMappingTurned(PlotState& s, double x0, double x1, double y0, double y1, double dx, double dy, double dw,
                              double dh) {
    // Turns the page a quarter. Page y runs along device x, with y0 at dx and y1 at dx+dw. Page x
    // runs along device y backwards, with x1 at dy and x0 at dy+dh.
    s.xScale = -dw / (y1 - y0);
    s.yScale = -dh / (x1 - x0);
    s.xOffset = s.xScale * y0 + dx;
    s.yOffset = dy - s.yScale * x1;
    s.rotationCos = 0;
    s.rotationSin = -1;
    clipFromDeviceRect(s, dx, dy, dw, dh);
}

double plotDeviceWidth(const PlotState& s) { return s.pageWidth; }
double plotDeviceHeight(const PlotState& s) { return s.pageHeight; }

void plotPageToDevice(const PlotState& s, double x, double y, double* dx, double* dy) {
    *dx = (s.rotationCos * x + s.rotationSin * y) * s.xScale + s.xOffset;
    *dy = (s.rotationCos * y - s.rotationSin * x) * s.yScale + s.yOffset;
}

void plotDeviceToPage(const PlotState& s, double dx, double dy, double* x, double* y) {
    // Inverse of plotPageToDevice. Scale is divided out first, then the rotation is undone.
    const double u = (dx - s.xOffset) / s.xScale, v = (dy - s.yOffset) / s.yScale;
    *x = s.rotationCos * u - s.rotationSin * v;
    *y = s.rotationCos * v + s.rotationSin * u;
}

void plotSetViewport(PlotState& s, double x0, double width, double y0, double height) {
    s.viewX = x0;
    s.viewWidth = width;
    s.viewY = y0;
    s.viewHeight = height;
}

double plotViewportHeight(const PlotState& s) { return s.viewHeight; }
void plotSetViewportHeight(PlotState& s, double height) { s.viewHeight = height; }

// Sets both axes; each keeps its own limits and log flag.
void plotSetWorld(PlotState& s, double xmin, double xmax, double ymin, double ymax, int xlog, int ylog) {
    plotSetWorldX(s, xmin, xmax, xlog);
    plotSetWorldY(s, ymin, ymax, ylog);
}

void plotSetWorldX(PlotState& s, double xmin, double xmax, int xlog) {
    s.worldXMin = xmin;
    s.worldXMax = xmax;
    s.xLog = xlog;
    setAxis(xmin, xmax, xlog, &s.worldX, &s.worldXSpan);
}

void plotSetWorldY(PlotState& s, double ymin, double ymax, int ylog) {
    s.worldYMin = ymin;
    s.worldYMax = ymax;
    s.yLog = ylog;
    setAxis(ymin, ymax, ylog, &s.worldY, &s.worldYSpan);
}

void plotGetWorldX(const PlotState& s, double* xmin, double* xmax) {
    *xmin = s.worldXMin;
    *xmax = s.worldXMax;
}

void plotWorldToPage(const PlotState& s, double x, double y, double* px, double* py) {
    *px = axisToPage(x, s.xLog, s.worldX, s.worldXSpan, s.worldXMax, s.viewX, s.viewWidth);
    *py = axisToPage(y, s.yLog, s.worldY, s.worldYSpan, s.worldYMax, s.viewY, s.viewHeight);
}

void plotPageToWorld(const PlotState& s, double px, double py, double* x, double* y) {
    *x = pageToAxis(px, s.xLog, s.worldX, s.worldXSpan, s.worldXMax, s.viewX, s.viewWidth);
    *y = pageToAxis(py, s.yLog, s.worldY, s.worldYSpan, s.worldYMax, s.viewY, s.viewHeight);
}

void plotMoveTo(PlotState& s, double x, double y) {
    // Goes through the replaceable routine and then remembers the page point as the current
    // position.
    s.moveTo(s, x, y);
    s.currentX = x;
    s.currentY = y;
}

void plotLineTo(PlotState& s, double x, double y) {
    s.lineTo(s, x, y);
    s.currentX = x;
    s.currentY = y;
}

PointFn plotSwapMoveTo(PlotState& s, PointFn routine) {
    PointFn old = s.moveTo;
    // A null routine puts back the default. The old routine is returned so the caller can restore
    // it.
    s.moveTo = routine != nullptr ? routine : plotDefaultMoveTo;
    return old;
}

PointFn plotSwapLineTo(PlotState& s, PointFn routine) {
    PointFn old = s.lineTo;
    s.lineTo = routine != nullptr ? routine : plotDefaultLineTo;
    return old;
}

void plotDefaultMoveTo(PlotState& s, double x, double y) {
    // The default move only records the device point and its outcode. It lifts the pen and
    // restarts the dash, and issues nothing.
    plotPageToDevice(s, x, y, &s.lastX, &s.lastY);
    s.lastOutcode = plotOutcode(s, s.lastX, s.lastY);
    s.penDown = 0;
    s.dashRestart = 1;
}

void plotDefaultLineTo(PlotState& s, double x, double y) {
    double dx = 0, dy = 0;
    plotPageToDevice(s, x, y, &dx, &dy);
    const int code = plotOutcode(s, dx, dy);
    // Clips the segment from the last device point, then makes the end point the new start.
    plotClipLine(s, s.lastX, s.lastY, dx, dy, s.lastOutcode, code);
    s.lastX = dx;
    s.lastY = dy;
    s.lastOutcode = code;
}

int plotOutcode(const PlotState& s, double dx, double dy) {
    int code = 0;
    // Bit 1 means left of xMin, 2 right of xMax, 4 below yMin and 8 above yMax.
    if (dx < s.clipXMin) code |= 1;
    if (dx > s.clipXMax) code |= 2;
    if (dy < s.clipYMin) code |= 4;
    if (dy > s.clipYMax) code |= 8;
    return code;
}

void plotClipLine(PlotState& s, double x0, double y0, double x1, double y1, int code0, int code1) {
    // Both ends beyond the same edge means nothing is drawn and the pen state is left alone.
    if ((code0 & code1) != 0) return;
    // A start outside the box means the drawn part must begin with a move and a fresh dash.
    if (code0 != 0) {
        s.penDown = 0;
        s.dashRestart = 1;
    }
    if (code0 == 0 && code1 == 0) {
        plotDashedLine(s, x0, y0, x1, y1);
        return;
    }
    const double dx = x1 - x0, dy = y1 - y0;
    const int codes = code0 | code1;
    const bool bothOutside = code0 != 0 && code1 != 0;
    bool haveFirst = false;
    double fx = 0, fy = 0;
    struct Edge {
        int bit;
        bool vertical;  // an x edge
        double value;
    } const edges[4] = {{1, true, s.clipXMin}, {2, true, s.clipXMax}, {4, false, s.clipYMin}, {8, false, s.clipYMax}};
    // Edges are tried in order, and a crossing counts only if it lies within the other axis's
    // range. With one end inside, the first valid crossing ends the clipped segment. With both
    // ends outside, the first two crossings bound it, and fewer than two draws nothing.
    for (const Edge& e : edges) {
        if ((codes & e.bit) == 0) continue;
        double cx = 0, cy = 0;
        if (e.vertical) {
            if (dx == 0) continue;
            cx = e.value;
            cy = (e.value - x0) / dx * dy + y0;
            // The negated test also rejects a NaN crossing.
            if (!(cy >= s.clipYMin && cy <= s.clipYMax)) continue;
        } else {
            if (dy == 0) continue;
            cy = e.value;
            cx = (e.value - y0) / dy * dx + x0;
            if (!(cx >= s.clipXMin && cx <= s.clipXMax)) continue;
        }
        if (!bothOutside) {
            if (code0 == 0)
                plotDashedLine(s, x0, y0, cx, cy);
            else
                plotDashedLine(s, cx, cy, x1, y1);
            return;
        }
        if (!haveFirst) {
            haveFirst = true;
            fx = cx;
            fy = cy;
            continue;
        }
        plotDashedLine(s, fx, fy, cx, cy);
        return;
    }
}

void plotDashedLine(PlotState& s, double x0, double y0, double x1, double y1) {
    // Styles other than 2 to 4 draw solid, moving first only while the pen is up.
    if (s.lineStyle < 2 || s.lineStyle > 4) {
        if (s.penDown == 0) issuePoint(s, opMove, x0, y0);
        issuePoint(s, opDraw, x1, y1);
        s.penDown = -1;
        return;
    }
    const double* row = s.dashTable[s.lineStyle];
    // A restart begins on the row's first length in phase 1, and odd phases draw.
    if (s.dashRestart) {
        s.dashPhase = 1;
        s.dashRemaining = row[0];
        s.dashRestart = 0;
        if (s.penDown == 0) issuePoint(s, opMove, x0, y0);
    }
    double sx = x0, sy = y0;
    double d = std::hypot(x1 - sx, y1 - sy);
    // Walks the segment in dash lengths, capped at maxDashSteps. From a restart with 0.5 lengths,
    // a segment of 1.2 draws to 0.5 and moves to 1.0, then ends drawing with 0.3 of the dash left.
    for (int steps = 0; d > s.dashRemaining && steps < maxDashSteps; ++steps) {
        const double t = s.dashRemaining / d;
        const double qx = sx + t * (x1 - sx), qy = sy + t * (y1 - sy);
        issuePoint(s, (s.dashPhase & 1) ? opDraw : opMove, qx, qy);
        // The phase cycles 1, 2, 3, 4, 1. A gap's end is issued as a move, so the next dash starts
        // at the right place.
        s.dashPhase = s.dashPhase % 4 + 1;
        s.dashRemaining = row[s.dashPhase - 1];
        sx = qx;
        sy = qy;
        d = std::hypot(x1 - sx, y1 - sy);
    }
    s.dashRemaining -= d;
    // Ending inside a gap records the pen as up. The dash carries on into the next segment without
    // a restart.
    if ((s.dashPhase & 1) == 0) {
        s.penDown = 0;
    } else {
        issuePoint(s, opDraw, x1, y1);
        s.penDown = -1;
    }
}

void plotSelectColor(PlotState& s, int index, int* status) {
    if (status != nullptr) *status = 0;
    // Device flag 4 allows colour index 0.
    const bool zeroAllowed = (s.deviceFlags & 4) != 0;
    // With 8 colours, 9 fails with -1. So does 0 unless the device allows it.
    if ((index == 0 && !zeroAllowed) || index > s.colorCount) {
        if (status != nullptr) *status = -1;
        return;
    }
    // A single colour device without index 0 is left alone, and the status stays 0.
    if (s.colorCount == 1 && !zeroAllowed) return;
    double x[8] = {static_cast<double>(index)}, y[8] = {};
    issue(s, opSetColor, x, y);
}

void plotSetLineStyle(PlotState& s, int style) {
    // Any other style falls back to 1, solid, and the next segment starts a fresh dash.
    s.lineStyle = style >= 1 && style <= 4 ? style : 1;
    s.dashRestart = 1;
}

void plotClipToViewport(PlotState& s, ClipSave* save) {
    // The caller's clip is saved before it is narrowed.
    if (save != nullptr) *save = ClipSave{s.clipXMin, s.clipXMax, s.clipYMin, s.clipYMax};
    double ax = 0, ay = 0, bx = 0, by = 0;
    plotPageToDevice(s, s.viewX, s.viewY, &ax, &ay);
    plotPageToDevice(s, s.viewX + s.viewWidth, s.viewY + s.viewHeight, &bx, &by);
    // The viewport's corners in device units become the clip box, clamped to the page.
    s.clipXMin = std::max(std::min(ax, bx), 0.0);
    s.clipXMax = std::min(std::max(ax, bx), s.xLimit);
    s.clipYMin = std::max(std::min(ay, by), 0.0);
    s.clipYMax = std::min(std::max(ay, by), s.yLimit);
}

void plotRestoreClip(PlotState& s, const ClipSave& save) {
    s.clipXMin = save.xMin;
    s.clipXMax = save.xMax;
    s.clipYMin = save.yMin;
    s.clipYMax = save.yMax;
}

namespace {

void worldMove(PlotState& s, double x, double y) {
    double px = 0, py = 0;
    plotWorldToPage(s, x, y, &px, &py);
    plotMoveTo(s, px, py);
}

void worldLine(PlotState& s, double x, double y) {
    double px = 0, py = 0;
    plotWorldToPage(s, x, y, &px, &py);
    plotLineTo(s, px, py);
}

// Evenly spaced. With x0 0, x1 10 and n 5, index 2 is at 5; a single point sits at x0.
double seriesX(double x0, double x1, int i, int n) { return n > 1 ? x0 + i * (x1 - x0) / (n - 1) : x0; }

}  // namespace

void plotPolylineY(PlotState& s, double x0, double x1, const double* y, int n) {
    if (y == nullptr || n <= 0) return;
    ClipSave save;
    // Clipped to the viewport while drawing; the caller's clip comes back afterwards.
    plotClipToViewport(s, &save);
    worldMove(s, x0, y[0]);
    for (int i = 1; i < n; ++i) worldLine(s, seriesX(x0, x1, i, n), y[i]);
    plotRestoreClip(s, save);
}

void plotPolylineYMarked(PlotState& s, double x0, double x1, const double* y, int n, int marker, double size, int k) {
    if (y == nullptr || n <= 0) return;
    plotPolylineY(s, x0, x1, y, n);
    // The line is drawn even without markers. No marker routine, or a marker number of 0 or less,
    // stops here.
    if (marker <= 0 || s.marker == nullptr) return;
    const int step = k > 0 ? k : 1;
    ClipSave save;
    plotClipToViewport(s, &save);
    const int style = s.lineStyle;
    // Markers are drawn solid, and the caller's style is put back afterwards.
    plotSetLineStyle(s, 1);
    // Marks every step-th point, starting with the first.
    for (int i = 0; i < n; i += step) {
        worldMove(s, seriesX(x0, x1, i, n), y[i]);
        s.marker(s, marker, size);
    }
    plotSetLineStyle(s, style);
    plotRestoreClip(s, save);
}

void plotPolylineXY(PlotState& s, const double* x, const double* y, int n) {
    if (x == nullptr || y == nullptr || n <= 0) return;
    ClipSave save;
    plotClipToViewport(s, &save);
    worldMove(s, x[0], y[0]);
    for (int i = 1; i < n; ++i) worldLine(s, x[i], y[i]);
    plotRestoreClip(s, save);
}

void plotMarkersXY(PlotState& s, const double* x, const double* y, int n, int marker, double size) {
    if (x == nullptr || y == nullptr || n <= 0) return;
    ClipSave save;
    plotClipToViewport(s, &save);
    for (int i = 0; i < n; ++i) {
        worldMove(s, x[i], y[i]);
        if (s.marker != nullptr) s.marker(s, marker, size);
    }
    plotRestoreClip(s, save);
}

void plotFillPolygon(PlotState& s, const double* x, const double* y, int n, double* dx, double* dy) {
    // Needs at least three points. dx and dy are the caller's buffers of n entries and receive the
    // device points.
    if (n < 3 || x == nullptr || y == nullptr || dx == nullptr || dy == nullptr) return;
    for (int i = 0; i < n; ++i) plotPageToDevice(s, x[i], y[i], &dx[i], &dy[i]);
    // The point count is carried in the operation number itself.
    issue(s, opPolygon + n, dx, dy);
}

void plotEndPicture(PlotState& s) {
    double x[8] = {}, y[8] = {};
    issue(s, opEndPicture, x, y);
}

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
double plotRoundToInt(double v) { return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }

double plotQuantizeLength(const PlotState& s, double length) {
    // With yResolution 8 and yScale 1 the step is 1, so a length of 10 gives trunc(2 + 0.25) = 2
    // steps, a length of 2.
    const double step = 8.0 / (s.yResolution * s.yScale);
    double n = std::trunc(length * 0.2 / step + 0.25);
    // Anything under one step, or NaN, becomes a single step.
    if (!(n >= 1)) n = 1;
    return n * step;
}

}  // namespace plot
