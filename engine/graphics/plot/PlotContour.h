#pragma once
// PlotContour - contour lines of a matrix of heights over a rectangular grid,
// drawn in world coordinates of the current window. Two tracers follow each
// contour cell by cell from a start edge, marking the grid edges they cross
// so no line is drawn twice: plotContourB draws plain lines, plotContourA
// writes each level's label along the straight stretches of its lines (the
// label machinery keeps a short run of points in the state's
// ContourLabelBuffer). plotContourLevels makes evenly spaced levels with short
// labels and band colours for the surface plots.
//
// Heights: the value at grid point (i, j) is z[j * ld + i], i = 0 .. nx - 1
// along x and j = 0 .. ny - 1 along y; grid point (i, j) lies at
// x = xmin + i / (nx - 1) * (xmax - xmin), y likewise. Callers holding a
// column-major matrix whose columns run along x make this layout with
// HeightGrid (engine/graphics).

#include <cstddef>

#include "engine/graphics/plot/PlotState.h"

namespace plot {

// Bytes of one level label; labels[] arrays hold one such text per level.
constexpr int contourLabelSize = ContourLabelBuffer::textSize;
// Grid points a tracer accepts; its visited flags take one byte each.
constexpr long long maxContourPoints = 100000000;

// What a tracer did: drew (possibly nothing, when no level crosses the grid),
// or refused a grid it cannot trace (fewer than 2 points either way, ld below
// nx, too many points, no heights, or no memory for its flags).
enum ContourResult : int {
    contourDrawn = 0,
    contourRefused = -1,
};

// The labelled tracer. colours may be null (the colour is then left as it
// is); styles and labels give each level's line style and its label text
// (contourLabelSize bytes per level).
int plotContourA(PlotState& s, const double* z, int ld, int nx, int ny, double xmin, double xmax, double ymin,
                 double ymax, int nlevels, const double* levels, const int* colours, const int* styles,
                 const char* labels, double labelSize, double spacing, double straightness);
// The plain tracer; with colourFlag nonzero level k (from 0) is drawn in colour k + 1.
int plotContourB(PlotState& s, const double* z, int ld, int nx, int ny, double xmin, double xmax, double ymin,
                 double ymax, int nlevels, const double* levels, int colourFlag);

// n levels evenly inside lo..hi (level k = lo + k (hi - lo) / (n + 1), k = 1 .. n) with
// "%0.1f" labels shortened near 0, +-0.4 and +-0.8, line styles 1 and n + 1 band colours
// running 2 .. the colour count and round again. colours holds n + 1 entries.
void plotContourLevels(const PlotState& s, int n, double* levels, char* labels, int* colours, int* styles, double lo,
                       double hi);

// The label machinery of plotContourA, on page points.
void plotContourLabelSetup(PlotState& s, const char* text, double size, double spacing, double straightness);
void plotContourStart(PlotState& s, double px, double py);
void plotContourAdd(PlotState& s, double px, double py);
void plotContourLabel(PlotState& s, double x0, double y0, double x1, double y1, const char* text, double size);

// Label forms of a level: two significant digits ("%.2g"), or one decimal ("%0.1f").
enum LevelForm : int {
    levelTwoDigits = 0,
    levelOneDecimal = 1,
};
// A level as a label text, written whole within size bytes ("NaN", "Inf" and "-Inf"
// for values that are not finite); a one-decimal text that would not fit is written
// with two significant digits instead.
void plotFormatLevel(double value, LevelForm form, char* buffer, size_t size);

// The sign of v: 1, -1, or 0 for zero and NaN.
int plotSign(double v);

}  // namespace plot
