/*
 * Sets up a perspective view of a height grid inside a box and maps grid and box points to the
 * page, all through s.view3d. plotSetView3D checks the grid and ranges, puts the eye on a sphere
 * about the box centre and builds the view rows with plotSetEye. plotBehindCamera, or
 * plotBehindCameraFit, must then project the box's tick points and every valid height to find the
 * picture's extent and scale, refusing when any point is behind the eye; only then are
 * plotBoxToPage and plotGridToPage meaningful. Separately, xy3dWn places a 2-D world window on a
 * plane in space, and the plane moveto, lineto and fill routines draw through it.
 */
#include "engine/graphics/plot/PlotView3D.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotText.h"
#include "platform/system/MessageBox.h"

namespace plot {

namespace {

// Operation code passed to the device driver by plotDeviceOption.
constexpr int opExtension = 100;
// Fill routines take this many points at most (a quad clipped to a band has eight).
constexpr int maxFillPoints = 16;

// A range the grid can step through: a flat one is widened about its value, one whose
// span is not a finite number is refused.
bool widenRange(double* lo, double* hi) {
    // Example: lo = hi = 5 gives span 0, which is within 5e-14, so both widen by 0.05 to
    // 4.95..5.05. Zero on both ends widens by 1 to -1..1. Reversed ends are swapped first.
    if (!std::isfinite(*lo) || !std::isfinite(*hi)) return false;
    if (*lo > *hi) std::swap(*lo, *hi);
    const double span = *hi - *lo;
    if (!std::isfinite(span)) return false;
    const double scale = std::max(std::fabs(*lo), std::fabs(*hi));
    if (span <= scale * 1e-14) {
        const double d = scale > 0 ? scale * 0.01 : 1;
        *lo -= d;
        *hi += d;
    }
    // Widening can still overflow near the largest double, so the new span is checked again.
    return std::isfinite(*hi - *lo);
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Screen point of a box point; false when it lies behind the eye or projects to no number.
bool project(const ViewState& v, double x, double y, double z, double* a, double* b) {
    // w is the depth along the view direction; !(w > 0) also refuses a NaN depth.
    const double p[3] = {x - v.eye[0], y - v.eye[1], z - v.eye[2]};
    const double w = dot(v.rowV, p);
    if (!(w > 0)) return false;
    *a = dot(v.rowA, p) / w;
    *b = dot(v.rowB, p) / w;
    return std::isfinite(*a) && std::isfinite(*b);
}

void widenExtent(double e[4], double a, double b) {
    e[0] = std::min(e[0], a);
    e[1] = std::max(e[1], a);
    e[2] = std::min(e[2], b);
    e[3] = std::max(e[3], b);
}

}  // namespace

// Answers -1 for a null grid or view, fewer than 2 points on a side, a row stride below nx, or too
// many points. Refusals before v.box is stored leave the view untouched.
int plotSetView3D(PlotState& s, const double* z, int ld, int nx, int ny, const ViewBox& box, const double view[3]) {
    ViewState& v = s.view3d;
    if (z == nullptr || view == nullptr || nx < 2 || ny < 2 || ld < nx ||
        static_cast<long long>(nx) * static_cast<long long>(ny) > maxGridPoints)
        return -1;
    ViewBox b = box;
    if (!widenRange(&b.zmin, &b.zmax)) return -1;
    // A nonzero aspect replaces the box's x range with the z range times the aspect: z 0..10 with
    // aspect 2 gives x 0..20.
    if (b.xAspect != 0) {
        b.xmin = b.zmin * b.xAspect;
        b.xmax = b.zmax * b.xAspect;
    }
    if (b.yAspect != 0) {
        b.ymin = b.zmin * b.yAspect;
        b.ymax = b.zmax * b.yAspect;
    }
    if (!widenRange(&b.xmin, &b.xmax) || !widenRange(&b.ymin, &b.ymax)) return -1;
    // The view is distance, azimuth from the x axis and elevation from the floor. With r 10 and
    // both angles 0, the eye sits 10 units along +x from the centre.
    const double r = view[0], az = view[1] * degreesToRadians, el = view[2] * degreesToRadians;
    if (!std::isfinite(r) || !std::isfinite(az) || !std::isfinite(el)) return -1;
    v.box = b;
    v.centre[0] = (b.xmin + b.xmax) / 2;
    v.centre[1] = (b.ymin + b.ymax) / 2;
    v.centre[2] = (b.zmin + b.zmax) / 2;
    v.eye[0] = v.centre[0] + r * std::cos(az) * std::cos(el);
    v.eye[1] = v.centre[1] + r * std::sin(az) * std::cos(el);
    v.eye[2] = v.centre[2] + r * std::sin(el);
    const double d[3] = {v.centre[0] - v.eye[0], v.centre[1] - v.eye[1], v.centre[2] - v.eye[2]};
    const double length = std::sqrt(dot(d, d));
    // An eye at the centre looks nowhere; it is refused rather than divided by.
    if (!(length > 0) || !std::isfinite(length)) return -1;
    // halfStep is half a device step on the finer axis; a missing resolution counts as 1.
    const double xr = s.xResolution > 0 ? s.xResolution : 1, yr = s.yResolution > 0 ? s.yResolution : 1;
    v.halfStep = std::min(0.5 / xr, 0.5 / yr);
    plotSetEye(s);
    v.z = z;
    v.ld = ld;
    v.nx = nx;
    v.ny = ny;
    v.fnx = nx;
    v.fny = ny;
    // nx and ny are at least 2, so these never divide by zero.
    v.dx = (b.xmax - b.xmin) / (nx - 1);
    v.dy = (b.ymax - b.ymin) / (ny - 1);
    v.zScale = 1;
    v.zOffset = 0;
    // The eye in 1-based grid coordinates: x 0..10 over 11 points with the eye at x 15 gives 16.
    v.eyeGrid[0] = (v.eye[0] - b.xmin) / (b.xmax - b.xmin) * (nx - 1) + 1;
    v.eyeGrid[1] = (v.eye[1] - b.ymin) / (b.ymax - b.ymin) * (ny - 1) + 1;
    v.eyeGrid[2] = v.eye[2];
    v.strokeOpen = false;
    return 0;
}

// rowV is the unit view direction, and rowA is horizontal and at right angles to it. rowB is at
// right angles to both, and its z part is never negative. A zero-length view leaves the rows
// unchanged.
void plotSetEye(PlotState& s) {
    ViewState& v = s.view3d;
    double V[3] = {v.centre[0] - v.eye[0], v.centre[1] - v.eye[1], v.centre[2] - v.eye[2]};
    const double length = std::sqrt(dot(V, V));
    if (!(length > 0)) return;
    for (double& c : V) c /= length;
    const double d = std::sqrt(V[0] * V[0] + V[1] * V[1]);
    if (d >= 0.001) {
        const double A[3] = {V[1] / d, -V[0] / d, 0}, B[3] = {-V[0] * V[2] / d, -V[1] * V[2] / d, d};
        std::copy(A, A + 3, v.rowA);
        std::copy(B, B + 3, v.rowB);
    } else {
        const double A[3] = {1, 0, 0}, B[3] = {0, V[2] > 0 ? -1.0 : 1.0, 0};
        std::copy(A, A + 3, v.rowA);
        std::copy(B, B + 3, v.rowB);
    }
    std::copy(V, V + 3, v.rowV);
}

// Only rotates p into the view axes: no eye offset and no perspective.
void plotRotate3D(const PlotState& s, const double p[3], double out[3]) {
    const ViewState& v = s.view3d;
    out[0] = dot(v.rowA, p);
    out[1] = dot(v.rowB, p);
    out[2] = dot(v.rowV, p);
}

// The point is relative to the eye, so the eye is added back before projecting. A point behind the
// eye sets status -1 and leaves the extent alone.
void plotExtendExtent(const PlotState& s, double px, double py, double pz, double extent[4], int* status) {
    const ViewState& v = s.view3d;
    double a = 0, b = 0;
    if (!project(v, px + v.eye[0], py + v.eye[1], pz + v.eye[2], &a, &b)) {
        *status = -1;
        return;
    }
    *status = 0;
    widenExtent(extent, a, b);
}

// gi 1 gives xmin and gi nx gives xmax.
double plotGridX(const PlotState& s, double gi) { return (gi - 1) * s.view3d.dx + s.view3d.box.xmin; }
double plotGridY(const PlotState& s, double gj) { return (gj - 1) * s.view3d.dy + s.view3d.box.ymin; }

double plotGridHeight(const PlotState& s, int gi, int gj) {
    const ViewState& v = s.view3d;
    // Computed in long long so a large grid does not overflow int.
    return v.z[static_cast<long long>(gj - 1) * v.ld + gi - 1];
}

void plotBehindCameraFit(PlotState& s, double labelHeight, double labelWidth, double marginX, double marginY,
                         int* status) {
    ViewState& v = s.view3d;
    v.labelHeight = labelHeight;
    v.labelWidth = labelWidth;
    // The near edge is the grid side the eye is on; ticks run 5 percent of the grid span outward
    // from it.
    v.nearX = v.nx, v.farX = 1, v.tickX = (v.nx - 1) * 0.05;
    v.nearY = v.ny, v.farY = 1, v.tickY = (v.ny - 1) * 0.05;
    if (v.eye[0] < v.centre[0]) v.nearX = 1, v.farX = v.nx, v.tickX = -v.tickX;
    if (v.eye[1] < v.centre[1]) v.nearY = 1, v.farY = v.ny, v.tickY = -v.tickY;
    double e[4] = {1e30, -1e30, 1e30, -1e30};
    bool behind = false;
    auto add = [&](double gi, double gj, double z) {
        double a = 0, b = 0;
        if (project(v, plotGridX(s, gi), plotGridY(s, gj), z, &a, &b))
            widenExtent(e, a, b);
        else
            behind = true;
    };
    const double A = v.nearX, B = v.farX, C = v.nearY, D = v.farY, ex = v.tickX, ey = v.tickY;
    const double zmin = v.box.zmin, zmax = v.box.zmax;
    // With the eye above the centre, the tick and label points on the floor, plus one top corner,
    // are added so the labels fit.
    if (v.eye[2] >= v.centre[2]) {
        add(A, D - ey, zmax);
        add(A, D - ey, zmin);
        add(A, C + ey, zmin);
        add(B, C + ey, zmin);
        add(A + ex, D, zmin);
        add(A + ex, C, zmin);
    }
    // Stops at the end of the row where the first behind point turns up, since one is enough to
    // refuse.
    for (int gj = 1; gj <= v.ny && !behind; ++gj)
        for (int gi = 1; gi <= v.nx; ++gi) {
            const double h = plotGridHeight(s, gi, gj);
            if (plotHeightValid(h)) add(gi, gj, h);
        }
    if (behind) {
        *status = -1;
        return;
    }
    // Nothing to project (every height a hole, eye below the box): a unit picture.
    if (e[0] > e[1]) e[0] = -1, e[1] = 1, e[2] = -1, e[3] = 1;
    const double w = e[1] - e[0], h = e[3] - e[2];
    double scale = 0;
    // Each axis scale fits the extent into the box minus its margin, and the smaller one wins.
    // Example: extent 2 by 1 in a 10 by 8 box with margins 1 gives 4.5 and 7, so scale 4.5, fitX
    // 0.5 and fitY 1.75. If neither is positive, the scale is 1.
    const double sx = w > 0 ? (v.box.width - marginX) / w : 0, sy = h > 0 ? (v.box.height - marginY) / h : 0;
    if (sx > 0 && std::isfinite(sx)) scale = sx;
    if (sy > 0 && std::isfinite(sy)) scale = scale > 0 ? std::min(scale, sy) : sy;
    if (!(scale > 0)) scale = 1;
    v.extXMin = e[0], v.extXMax = e[1], v.extYMin = e[2], v.extYMax = e[3];
    v.fitScale = scale;
    v.fitX = (v.box.width - scale * w) / 2;
    v.fitY = (v.box.height - scale * h) / 2;
    *status = 0;
}

void plotBehindCamera(PlotState& s, double labelHeight, bool withLabels, int* status) {
    double width = 0;
    if (s.view3d.eye[2] >= s.view3d.centre[2]) {
        plotSetTextSizeAngle(s, labelHeight, 0);
        width = plotTextAdvance(s, "0");
    }
    // The label width is measured only when the eye is above the centre; otherwise it stays 0.
    const double mw = withLabels ? 1.1 * width : 0, mh = withLabels ? 2 * labelHeight : 0;
    plotBehindCameraFit(s, labelHeight, width, mw, mh, status);
}

bool plotBoxToPage(const PlotState& s, double x, double y, double z, double* px, double* py) {
    const ViewState& v = s.view3d;
    double a = 0, b = 0;
    if (!project(v, x, y, z, &a, &b)) return false;
    *px = (a - v.extXMin) * v.fitScale + v.fitX + v.box.x0;
    *py = (b - v.extYMin) * v.fitScale + v.fitY + v.box.y0;
    return true;
}

void plotGridToPage(const PlotState& s, double gi, double gj, double z, double* px, double* py) {
    const ViewState& v = s.view3d;
    // zScale and zOffset are 1 and 0 from plotSetView3D.
    if (!plotBoxToPage(s, plotGridX(s, gi), plotGridY(s, gj), z * v.zScale + v.zOffset, px, py)) {
        // Only a point the behind test never saw can get here; it lands on the eye's axis.
        *px = v.box.x0 + v.box.width / 2;
        *py = v.box.y0 + v.box.height / 2;
    }
}

void plotGridPoint3D(PlotState& s, double gi, double gj, double z, int pen) {
    ViewState& v = s.view3d;
    double px = 0, py = 0;
    plotGridToPage(s, gi, gj, z, &px, &py);
    // Keeps the last two page points. A negative pen only records the point.
    v.savedX = v.lastX, v.savedY = v.lastY;
    v.lastX = px, v.lastY = py;
    if (pen == 0)
        plotMoveTo(s, px, py);
    else if (pen > 0)
        plotLineTo(s, px, py);
}

// Maps the window so that (x0, y0) lands on P1, (x1, y0) on P2 and (x0, y1) on P3. With x0 0, x1
// 10 and P2 - P1 = (5, 0, 0), planeU is (0.5, 0, 0). A zero or non-finite window shows a message
// box and keeps the previous plane.
void xy3dWn(PlotState& s, const double P1[3], const double P2[3], const double P3[3], double x0, double x1, double y0,
            double y1) {
    ViewState& v = s.view3d;
    const double wx = x1 - x0, wy = y1 - y0;
    if (!(wx != 0) || !(wy != 0) || !std::isfinite(wx) || !std::isfinite(wy)) {
        numora::showMessageBox("Error, zero window size in xy3dWn.", "Debug Window",
                               numora::mbOk | numora::mbIconExclamation);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        v.planeU[k] = (P2[k] - P1[k]) / wx;
        v.planeV[k] = (P3[k] - P1[k]) / wy;
        v.planeO[k] = P1[k] - x0 * v.planeU[k] - y0 * v.planeV[k];
    }
}

void plotPlaneToSpace(const PlotState& s, double x, double y, double* X, double* Y, double* Z) {
    const ViewState& v = s.view3d;
    *X = v.planeO[0] + x * v.planeU[0] + y * v.planeV[0];
    *Y = v.planeO[1] + x * v.planeU[1] + y * v.planeV[1];
    *Z = v.planeO[2] + x * v.planeU[2] + y * v.planeV[2];
}

void plotSetPlaneWindow(PlotState& s, double vx0, double vy0, double vw, double vh, double x0, double x1, double y0,
                        double y1, int xlog, int ylog) {
    // plotSetViewport takes the x start and width before the y pair.
    plotSetViewport(s, vx0, vw, vy0, vh);
    plotSetWorld(s, x0, x1, y0, y1, xlog, ylog);
}

void plotMoveTo3D(PlotState& s, double x, double y) {
    double X = 0, Y = 0, Z = 0, px = 0, py = 0;
    plotPlaneToSpace(s, x, y, &X, &Y, &Z);
    // A point behind the eye is skipped and draws nothing.
    if (plotBoxToPage(s, X, Y, Z, &px, &py)) plotDefaultMoveTo(s, px, py);
}

void plotLineTo3D(PlotState& s, double x, double y) {
    double X = 0, Y = 0, Z = 0, px = 0, py = 0;
    plotPlaneToSpace(s, x, y, &X, &Y, &Z);
    if (plotBoxToPage(s, X, Y, Z, &px, &py)) plotDefaultLineTo(s, px, py);
}

// Answers the previous routine so the caller can restore it; null means plotFillPolygon.
FillFn plotSwapFill(PlotState& s, FillFn routine) {
    const FillFn old = s.view3d.fill;
    s.view3d.fill = routine;
    return old;
}

void plotFill(PlotState& s, const double* x, const double* y, int n, double* dx, double* dy) {
    if (s.view3d.fill != nullptr)
        s.view3d.fill(s, x, y, n, dx, dy);
    else
        plotFillPolygon(s, x, y, n, dx, dy);
}

void plotFillPlane3D(PlotState& s, const double* x, const double* y, int n, double* dx, double* dy) {
    // Fewer than 3 or more than 16 points draw nothing, and one vertex behind the eye drops the
    // whole polygon.
    if (n < 3 || n > maxFillPoints) return;
    double px[maxFillPoints], py[maxFillPoints];
    for (int i = 0; i < n; ++i) {
        double X = 0, Y = 0, Z = 0;
        plotPlaneToSpace(s, x[i], y[i], &X, &Y, &Z);
        if (!plotBoxToPage(s, X, Y, Z, &px[i], &py[i])) return;
    }
    plotFillPolygon(s, px, py, n, dx, dy);
}

void plotDeviceOption(PlotState& s, double value, int* status) {
    // Without device flag 0x800, status is -1 and the driver is not called.
    if ((s.deviceFlags & 0x800) == 0) {
        if (status != nullptr) *status = -1;
        return;
    }
    if (status != nullptr) *status = 0;
    // The driver gets the value in x[0]; the other entries are zero.
    double x[8] = {value}, y[8] = {};
    if (s.driver != nullptr) s.driver(s.driverContext, opExtension, x, y);
}

}  // namespace plot
