#pragma once
// PlotMesh - mesh lines of a height grid seen in perspective, with the parts
// the surface itself hides left out. Every grid point gets a sight code by
// walking from it towards the eye over the grid lines; a mesh segment whose
// ends share a visible code is drawn whole, and one whose codes differ is cut
// where the code changes, found by bisection to half a device step. Holes in
// the grid (non-finite heights, or -1e30 and below) break the lines.

#include "engine/graphics/plot/PlotState.h"

namespace plot {

// The walk crosses at most one grid line per grid column and row; the bisection halves an
// interval at most this many times, enough to reach any device step from any segment.
constexpr int maxBisections = 64;

// 1 seen from above, -1 from below, 0 hidden; fractional grid positions are allowed.
int plotSightCode(const PlotState& s, double gi, double gj, double z);
// With hidden set stores code + 1 of every grid point (holes get 1, hidden), else 0 everywhere.
void plotSightCodes(PlotState& s, int* work, int workLd, bool hidden, bool undersideHidden);

// A mesh segment between two grid positions with their heights and codes.
struct MeshPoint {
    double gi = 0, gj = 0, z = 0;
    int code = 0;
};
void plotMeshSegment(PlotState& s, const MeshPoint& p1, const MeshPoint& p2);
// All mesh lines in the current colour, as one serpentine walk over rows, then columns.
void plotMeshLines(PlotState& s, const int* work, int workLd);
// The same walk, each piece in the colour of its height band; colour 1 at the end.
void plotMeshBandLines(PlotState& s, const int* work, int workLd, const double* levels, int nlevels,
                       const int* colours);

// The 1-based band of a height: the first level with v <= level, or n + 1.
int plotBandIndex(double v, const double* levels, int n);

}  // namespace plot
