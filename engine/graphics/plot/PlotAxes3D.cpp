/*
 * Draws the axes of the 3-D plots. plotSurfaceAxes swaps in the projecting moveto and lineto, sets
 * a floor plane at zmin, and runs the 2-D axes on it. It then sets a wall plane at the x minimum
 * and calls plotZAxis3D there, which takes its tick count from the viewport height. plotAxes3D
 * sets the view and runs plotBehindCameraFit, which must leave status 0; it then draws the mesh,
 * and unless the eye is below the box centre it draws posts and ticks on the near box edges, with
 * plotLabel3D values and the three titles. Each entry point holds a PlotRoutineGuard for its whole
 * run.
 */
#include "engine/graphics/plot/PlotAxes3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotAxes.h"
#include "engine/graphics/plot/PlotMesh.h"
#include "engine/graphics/plot/PlotRoutineGuard.h"
#include "engine/graphics/plot/PlotText.h"
#include "engine/graphics/plot/PlotView3D.h"
#include "platform/system/MessageBox.h"

namespace plot {

namespace {

void textAt(PlotState& s, double x, double y, const char* text) {
    plotMoveTo(s, x, y);
    plotText(s, text);
}

double lengthOf(const char* text) { return text != nullptr ? static_cast<double>(std::strlen(text)) : 0; }

// A title one label height below the middle of an edge; leftOfMiddle ends it 0.25 label
// widths left of the middle, otherwise it starts 0.25 widths right of it.
void edgeTitle(PlotState& s, double x0, double y0, double x1, double y1, const char* title, bool leftOfMiddle) {
    const ViewState& v = s.view3d;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2 - v.labelHeight;
    // For example, with the middle at 50, labelWidth 2 and a title advance of 10, the left case
    // starts at 39.5 and ends at 49.5; the other case starts at 50.5.
    const double x = leftOfMiddle ? mx - 0.25 * v.labelWidth - plotTextAdvance(s, title) : mx + 0.25 * v.labelWidth;
    textAt(s, x, my, title);
}

}  // namespace

void plotLabel3D(PlotState& s, double value, double factor) {
    const ViewState& v = s.view3d;
    char text[32];
    // Non-finite values and those outside the printable range get the fixed marker instead of
    // "%.2f", so the text always fits the 32-byte buffer.
    if (!std::isfinite(value) || value <= -999999999.99 || value >= 9999999999.99)
        std::snprintf(text, sizeof text, "%s", "# TOO BIG #");
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    // Width is counted as characters times labelWidth. For example, "12.50" drawn with savedX not
    // left of lastX starts 5.25 label widths left of lastX, so it ends a quarter width short of
    // the point.
    const double x =
        v.savedX < v.lastX ? v.lastX + 0.25 * v.labelWidth : v.lastX - (lengthOf(text) + 0.25) * v.labelWidth;
    // factor moves the text in label heights: -0.5 puts it below the point, 0.25 above it.
    textAt(s, x, v.lastY + factor * v.labelHeight, text);
}

void plotZAxis3D(PlotState& s, int side, double zlo, double zhi, const char* title, int flags) {
    if (side == 0) return;
    int maxCount = 10;
    if (s.labelHeight > 0) {
        // For example, a viewport height of 30 with label height 1 gives 10 ticks, and a height of
        // 6 gives 2. Non-finite results fall back to 10, and every result is clamped to 1..10.
        const double fit = std::trunc(plotViewportHeight(s) / (3 * s.labelHeight));
        maxCount = static_cast<int>(std::clamp(std::isfinite(fit) ? fit : 10.0, 1.0, 10.0));
    }
    double lo = 0, hi = 0, first = 0, last = 0, step = 0;
    int exponent = 0;
    // The bits tested here have the values of axesLogY, axesTightY, axesKeepLimits, axesNoYLabels
    // and axesGridY.
    const bool logAxis = (flags & 0x2) != 0;
    if (logAxis)
        plotLogTicks(zlo, zhi, maxCount, &lo, &hi, &step);
    else
        plotLinearTicks(zlo, zhi, maxCount, flags & 0x20, flags & 0x100, &lo, &hi, &first, &last, &step, &exponent);
    // World y becomes the tick limits; on a log axis these are decade exponents until the closing
    // reset restores the powers of ten.
    plotSetWorldY(s, lo, hi, 0);
    double wx0 = 0, wx1 = 0;
    plotGetWorldX(s, &wx0, &wx1);
    // A negative tick length points the ticks the other way on the low side.
    const double x = side < 0 ? wx0 : wx1, t = s.tickLength;
    const int labelFlags = ((flags & 0x400) ? 0 : labelsOn) | (side > 0 ? labelsOtherSide : 0);
    int widest = 3;
    if (logAxis)
        plotYTicksLog(s, x, side < 0 ? -t : t, lo, hi, step, labelFlags, &widest);
    else
        plotYTicksLinear(s, x, side < 0 ? -t : t, lo, hi, first, last, step, exponent, labelFlags, &widest);
    if (flags & 0x8) {
        // Linear first and last are in units of 10 to the exponent, so the grid scales them back;
        // log ticks are already in exponent space.
        const double p = logAxis ? 1 : std::pow(10.0, exponent);
        plotYGrid(s, 3, wx0, wx1, logAxis ? lo : first * p, logAxis ? hi : last * p, step * p);
    }
    plotYTitle(s, x, lo, hi, title, widest, labelFlags);
    if (logAxis) plotSetWorldY(s, std::pow(10.0, lo), std::pow(10.0, hi), 1);
}

void plotSurfaceAxes(PlotState& s, const char* xtitle, const char* ytitle, const char* ztitle, double labelHeight,
                     double tickLength, const ViewBox& box) {
    PlotRoutineGuard guard(s);
    // Every later moveto and lineto, including those inside plotAxes2D, goes through the 3-D
    // projection.
    plotSwapMoveTo(s, plotMoveTo3D);
    plotSwapLineTo(s, plotLineTo3D);
    const ViewBox& b = s.view3d.box;
    const double f1[3] = {b.xmin, b.ymin, b.zmin}, f2[3] = {b.xmax, b.ymin, b.zmin}, f3[3] = {b.xmin, b.ymax, b.zmin};
    xy3dWn(s, f1, f2, f3, b.xmin, b.xmax, b.ymin, b.ymax);
    plotSetLabelMetrics(s, labelHeight, tickLength);
    plotSetPlaneWindow(s, b.xmin, b.ymin, b.xmax - b.xmin, b.ymax - b.ymin, box.xmin, box.xmax, box.ymin, box.ymax, 0,
                       0);
    plotAxes2D(s, box.xmin, box.xmax, box.ymin, box.ymax, xtitle, ytitle, " ",
               axesYTitleReversed | axesKeepLimits | axesTightX | axesTightY);
    const double w1[3] = {b.xmin, b.ymax, b.zmin}, w2[3] = {b.xmin, b.ymin, b.zmin}, w3[3] = {b.xmin, b.ymax, b.zmax};
    xy3dWn(s, w1, w2, w3, b.ymin, b.ymax, b.zmin, b.zmax);
    plotSetLabelMetrics(s, labelHeight, tickLength);
    // The window maps the wall's horizontal extent from box.ymax down to box.ymin, so y runs
    // reversed on this plane.
    plotSetPlaneWindow(s, b.ymin, b.zmin, b.ymax - b.ymin, b.zmax - b.zmin, box.ymax, box.ymin, box.zmin, box.zmax, 0,
                       0);
    // 0x130 asks for a linear, tight axis with kept limits and labels on, and no grid.
    plotZAxis3D(s, -1, box.zmin, box.zmax, ztitle, 0x130);
}

int plotAxes3D(PlotState& s, const double* z, int ld, int* work, int nx, int ny, const double view[3],
               const ViewBox& box, const char* xtitle, const char* ytitle, const char* ztitle, double labelSize,
               int flags) {
    PlotRoutineGuard guard(s);
    const bool labels = (flags & meshNoLabels) == 0;
    const double w = 1.125 * labelSize;
    // status stays -1 unless work is given and the view is set, so either failure shows the
    // message and returns -1.
    int status = -1;
    if (work != nullptr && plotSetView3D(s, z, ld, nx, ny, box, view) == 0)
        plotBehindCameraFit(s, labelSize, w, labels ? 12.5 * w : 0, labels ? 2 * labelSize : 0, &status);
    if (status != 0) {
        numora::showMessageBox("Part of surface is behind the camera.\n unable to plot. Sorry.\n", "Debug Window",
                               numora::mbOk | numora::mbIconExclamation);
        return -1;
    }
    ViewState& v = s.view3d;
    plotSightCodes(s, work, nx, (flags & meshHiddenLines) != 0, (flags & meshUndersideHidden) != 0);
    plotMeshLines(s, work, nx);
    // With the eye below the box centre only the mesh is drawn, and the call still answers 0.
    if (v.eye[2] < v.centre[2]) return 0;

    plotSetTextSizeAngle(s, labelSize, 0);
    const int A = v.nearX, B = v.farX, C = v.nearY, D = v.farY;
    const double ex = v.tickX, ey = v.tickY, lo = v.box.zmin, hi = v.box.zmax;
    const double yAt[2] = {box.ymin, box.ymax}, xAt[2] = {box.xmin, box.xmax};
    // An edge index of 1 selects the minimum data limit; any other index selects the maximum.
    const double yD = yAt[D == 1 ? 0 : 1], yC = yAt[C == 1 ? 0 : 1], xA = xAt[A == 1 ? 0 : 1], xB = xAt[B == 1 ? 0 : 1];
    auto point = [&](double gi, double gj, double h, int pen) { plotGridPoint3D(s, gi, gj, h, pen); };
    auto label = [&](double value, double factor) {
        if (labels) plotLabel3D(s, value, factor);
    };
    auto height = [&](int gi, int gj) {
        const double h = plotGridHeight(s, gi, gj);
        // Invalid grid heights are replaced by zmin, so the post starts at the base.
        return plotHeightValid(h) ? h : lo;
    };
    // 1: the top of the near-left post.
    point(A, D, hi, 0);
    point(A, D - ey, hi, 1);
    label(box.zmax, -0.5);
    point(A, D, hi, 0);
    // 2: down the post; zmin and the z title.
    point(A, D, lo, 1);
    // This is read while lastY is still the foot of the post, before the tick stroke moves it.
    const double postBottomY = v.lastY;
    double postTopX = 0, postTopY = 0;
    plotGridToPage(s, A, D, hi, &postTopX, &postTopY);
    point(A, D - ey, lo, 1);
    label(box.zmin, 0.25);
    if (labels) {
        plotSetTextSizeAngle(s, labelSize, 90);
        const double middle = (postTopY + postBottomY) / 2;
        // The text is rotated 90 degrees and starts half its advance below the post's midpoint, so
        // it is centred on the post.
        textAt(s, v.lastX, middle - plotTextAdvance(s, ztitle) / 2, ztitle);
        // The angle goes back to 0 for the remaining edge labels.
        plotSetTextSizeAngle(s, labelSize, 0);
    }
    point(A, D, lo, 0);
    // 3: the near-left base edge.
    point(A + ex, D, lo, 1);
    label(yD, -0.5);
    point(A, D, lo, 0);
    double ax = 0, ay = 0, bx = 0, by = 0;
    plotGridToPage(s, A, D, lo, &ax, &ay);
    point(A, C + ey, lo, 1);
    label(xA, -0.5);
    plotGridToPage(s, A, C + ey, lo, &bx, &by);
    if (labels) edgeTitle(s, ax, ay, bx, by, ytitle, bx >= ax);
    // 4: the near post.
    point(A, C, height(A, C), 0);
    point(A, C, lo, 1);
    point(A + ex, C, lo, 1);
    label(yC, -0.5);
    point(A, C, lo, 0);
    // 5: the near-right base edge.
    point(B, C, lo, 1);
    plotGridToPage(s, A, C, lo, &ax, &ay);
    plotGridToPage(s, B, C, lo, &bx, &by);
    if (labels) edgeTitle(s, ax, ay, bx, by, xtitle, !(bx > ax));
    point(B, C, lo, 0);
    point(B, C + ey, lo, 1);
    label(xB, -0.5);
    point(B, C, lo, 0);
    // 6: up the right post.
    point(B, C, height(B, C), 1);
    return 0;
}

}  // namespace plot
