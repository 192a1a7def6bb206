#pragma once
// PlotView3D - the perspective machinery of the 3-D plots: the data box with
// its aspect factors, the eye placed by distance, azimuth and elevation, the
// projection rows, the test that no point lies behind the eye with the fit of
// the projected picture into its page rectangle, grid points drawn in
// perspective, planes in space onto which ordinary 2-D drawing is mapped by
// projecting moveto and lineto routines, the replaceable fill routine and the
// device extension request issued before each 3-D part.
//
// Grid point (gi, gj), gi = 1 .. nx along x and gj = 1 .. ny along y, has its
// height at z[(gj - 1) * ld + gi - 1]: x is the contiguous storage index.

#include <cmath>

#include "engine/graphics/plot/PlotState.h"

namespace plot {

constexpr double degreesToRadians = 0.017453277777777776;

// Heights at or below this, and non-finite heights, are holes in the grid.
constexpr double missingHeight = -1e30;
inline bool plotHeightValid(double z) { return std::isfinite(z) && z > missingHeight; }

// Grids with more points than this are refused; work arrays stay well inside memory.
constexpr long long maxGridPoints = 1LL << 26;

// Copies the box (a degenerate range is widened), applies the aspect factors and places the
// eye. Answers 0, or -1 when the view cannot be set: too small a grid, a non-finite box or
// view, or an eye at the box centre.
int plotSetView3D(PlotState& s, const double* z, int ld, int nx, int ny, const ViewBox& box, const double view[3]);
void plotSetEye(PlotState& s);
void plotRotate3D(const PlotState& s, const double p[3], double out[3]);
// Projects an eye-relative point into the extent (xmin, xmax, ymin, ymax); status -1 when behind.
void plotExtendExtent(const PlotState& s, double px, double py, double pz, double extent[4], int* status);
// Sets the near and far edges, projects frame and grid points, and fits the picture.
void plotBehindCamera(PlotState& s, double labelHeight, bool withLabels, int* status);
// The same test with the label character width and the margins given (the mesh plot's fit).
void plotBehindCameraFit(PlotState& s, double labelHeight, double labelWidth, double marginX, double marginY,
                         int* status);

// Box coordinates of a grid position.
double plotGridX(const PlotState& s, double gi);
double plotGridY(const PlotState& s, double gj);
// The height of the grid at (gi, gj), integers within the grid.
double plotGridHeight(const PlotState& s, int gi, int gj);
// Page point of a box point; false (and nothing written) when it lies behind the eye.
bool plotBoxToPage(const PlotState& s, double x, double y, double z, double* px, double* py);
void plotGridToPage(const PlotState& s, double gi, double gj, double z, double* px, double* py);
// pen 0 moves, pen > 0 draws, pen < 0 only computes; the point becomes the last box point.
void plotGridPoint3D(PlotState& s, double gi, double gj, double z, int pen);

// The plane of 2-D drawing: (x0, y0) lands on P1, (x1, y0) on P2 and (x0, y1) on P3.
void xy3dWn(PlotState& s, const double P1[3], const double P2[3], const double P3[3], double x0, double x1, double y0,
            double y1);
void plotPlaneToSpace(const PlotState& s, double x, double y, double* X, double* Y, double* Z);
void plotSetPlaneWindow(PlotState& s, double vx0, double vy0, double vw, double vh, double x0, double x1, double y0,
                        double y1, int xlog, int ylog);
void plotMoveTo3D(PlotState& s, double x, double y);
void plotLineTo3D(PlotState& s, double x, double y);

FillFn plotSwapFill(PlotState& s, FillFn routine);
void plotFill(PlotState& s, const double* x, const double* y, int n, double* dx, double* dy);
void plotFillPlane3D(PlotState& s, const double* x, const double* y, int n, double* dx, double* dy);

// GD_EXTENSION with value when the device takes it; status -1 otherwise.
void plotDeviceOption(PlotState& s, double value, int* status);

}  // namespace plot
