#pragma once
// PlotSurface - a height matrix over a rectangular grid drawn as a surface in
// perspective. A part-flag word selects what is drawn: the filled floor and
// far walls, a height-band map on the floor, a frame with ticks, wall
// outlines, 3-D axes, the surface filled in height bands from back to front,
// and mesh lines with hidden parts removed, plain or coloured by band. A
// surface with any point behind the eye is refused with a message box and
// nothing drawn. Also here: the splitting of a facet into height bands.

#include "engine/graphics/plot/PlotState.h"

namespace plot {

// Part flags of plotSurface3D.
enum SurfacePart : int {
    partHiddenLines = 0x1,
    partUndersideHidden = 0x2,
    partNoAxes = 0x4,
    partWallFills = 0x10,
    partFloorBands = 0x20,
    partFloorContours = 0x40,
    partFrame = 0x80,
    partWallOutlines = 0x100,
    partSurfaceBands = 0x200,
    partMeshLines = 0x400,
    partBandLines = 0x800,
};

// What plotSurface3D draws. Heights: z[(gj - 1) * ld + gi - 1], x the contiguous index;
// work holds nx by ny ints with row stride nx.
struct SurfaceRecord {
    const double* z = nullptr;
    int ld = 0;
    int* work = nullptr;
    int nx = 0, ny = 0;
    const double* view = nullptr;
    const ViewBox* box = nullptr;
    const char* xTitle = " ";
    const char* yTitle = " ";
    const char* zTitle = " ";
    double labelHeight = 0.05, tickLength = 0.025;
    int parts = 0;
    // Device extension values for the floor contours, frame, wall outlines, axes, mesh and band lines.
    double extension[6] = {};
    // Colours of the wall fills, floor contours, frame, wall outlines and mesh lines.
    int colours[5] = {1, 1, 1, 1, 1};
    // Floor bands, floor contours, surface bands, band lines: colour lists (n + 1 each),
    // level counts and level lists.
    const int* bandColours[4] = {};
    int levelCounts[4] = {};
    const double* levels[4] = {};
    // Floor contours: each level's line style and label text (contourLabelSize bytes a
    // level), and the labels' size, spacing and straightness as the labelled tracer takes them.
    const int* contourStyles = nullptr;
    const char* contourLabels = nullptr;
    double contourLabelSize = 0.05, contourSpacing = 2.0, contourStraightness = 0.95;
};

// Labelled contour lines of the view's heights on the floor plane (the record's floor-contour part).
void plotFloorContours(PlotState& s, const SurfaceRecord& r);

// Answers 0 when drawn, -1 when refused (nothing drawn).
int plotSurface3D(PlotState& s, const SurfaceRecord& r);

// A band piece: points with their heights, and the colour of its band.
using BandPieceFn = void (*)(PlotState& s, const double* x, const double* y, const double* z, int n, int colour);

// Splits a facet of 3 or 4 corners into its band pieces, lowest band first; each piece holds
// the facet's points within its band (above level k - 1, up to and including level k), and
// the pieces cover the facet without overlapping. A four-corner facet that is a saddle at a
// level is split along its first diagonal, so a band may come in two pieces there.
void plotFacetBands(PlotState& s, const double* x, const double* y, const double* z, int n, const double* levels,
                    int nlevels, const int* colours, BandPieceFn piece);
// The point on the edge from corner a to corner b at height h.
void plotBandCrossing(const double* x, const double* y, const double* z, int a, int b, double h, double* ox, double* oy,
                      double* oz);
// The facets of a height grid in world units, band by band; heights at or below -1e30 leave holes.
void plotMeshGrid(PlotState& s, const double* z, int ld, int nx, int ny, double x0, double x1, double y0, double y1,
                  int nlevels, const double* levels, const int* colours);
void plotFillWorld(PlotState& s, const double* x, const double* y, const double* z, int n, int colour);
void plotFillGridPolygon(PlotState& s, const double* gi, const double* gj, const double* z, int n, int colour);

// The box parts; each draws nothing (and answers 1) when the eye is below the box centre.
int plotWallFills(PlotState& s);
int plotWallOutlines(PlotState& s);
int plotFrame3D(PlotState& s);
void plotFloorBands(PlotState& s, int nlevels, const double* levels, const int* colours);
void plotSurfaceBands(PlotState& s, int nlevels, const double* levels, const int* colours);

// Every axis colour becomes colour.
void plotSet3DStyle(PlotState& s, int colour);

}  // namespace plot
