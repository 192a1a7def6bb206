#pragma once
// PlotAxes3D - axes for the 3-D plots. A surface plot gets ordinary 2-D axes
// drawn on planes of its box through the projecting moveto and lineto, so
// ticks, labels and titles lie in perspective on the floor and the side wall.
// The mesh plot is self-contained: it sets up the view, refuses a surface
// behind the eye, draws the hidden-line mesh and labels the box edges nearest
// the viewer with the data limits.

#include "engine/graphics/plot/PlotState.h"

namespace plot {

// Flags of plotAxes3D.
enum MeshFlag : int {
    meshHiddenLines = 0x1,
    meshUndersideHidden = 0x2,
    meshNoLabels = 0x4,
};

// x and y axes on the floor, the z axis on the side wall at x minimum; box holds the data limits.
void plotSurfaceAxes(PlotState& s, const char* xtitle, const char* ytitle, const char* ztitle, double labelHeight,
                     double tickLength, const ViewBox& box);
// A vertical axis on the current plane; side < 0 at its low x limit, > 0 at its high one, 0 none.
void plotZAxis3D(PlotState& s, int side, double zlo, double zhi, const char* title, int flags);
// "%.2f" of value beside the last box point, away from the point drawn before it.
void plotLabel3D(PlotState& s, double value, double factor);
// The mesh plot: answers 0 when drawn, -1 when refused (nothing drawn). work holds nx by ny ints.
int plotAxes3D(PlotState& s, const double* z, int ld, int* work, int nx, int ny, const double view[3],
               const ViewBox& box, const char* xtitle, const char* ytitle, const char* ztitle, double labelSize,
               int flags);

}  // namespace plot
