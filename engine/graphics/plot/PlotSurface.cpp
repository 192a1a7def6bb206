/*
 * Draws the parts of a 3-D surface plot: a filled floor and walls, coloured height bands on the
 * floor and on the surface, floor contours, a frame, axes and mesh lines. plotSurface3D sets up
 * the view, then draws each part the record's flags select in a fixed order, switching the device
 * option and colour before each; PlotRoutineGuard objects restore the installed routines on every
 * way out. Band fills go through plotFacetBands, which splits a three- or four-corner facet into
 * one piece per band between consecutive levels and hands each piece to a fill routine:
 * world-plane fills for the floor, projected grid fills for the surface. The fill colour is cached
 * in the view state and reset to -1 before each band pass.
 */
#include "engine/graphics/plot/PlotSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotAxes3D.h"
#include "engine/graphics/plot/PlotContour.h"
#include "engine/graphics/plot/PlotMesh.h"
#include "engine/graphics/plot/PlotRoutineGuard.h"
#include "engine/graphics/plot/PlotView3D.h"
#include "platform/system/MessageBox.h"

namespace plot {

namespace {

// A facet of four corners clipped to a band keeps at most eight points.
constexpr int maxPiece = 12;

// A polygon of up to maxPiece corners in x, y and height. add drops a point whose x and y equal
// the previous point's (height is not compared), and drops points past maxPiece without notice.
struct Piece {
    double x[maxPiece], y[maxPiece], z[maxPiece];
    int n = 0;
    void add(double px, double py, double pz) {
        if (n > 0 && px == x[n - 1] && py == y[n - 1]) return;
        if (n < maxPiece) x[n] = px, y[n] = py, z[n] = pz, ++n;
    }
};

// Keeps the part of a piece above h (above true) or at or below h (above false).
Piece clip(const Piece& in, double h, bool above) {
    // Each edge i to j, wrapping back to the first corner, keeps its start when that start is
    // inside and adds the crossing point when the edge goes in or out: one pass of polygon
    // clipping against the height h.
    Piece out;
    // A corner exactly at h counts as below, matching plotBandIndex, where v <= level puts v in
    // the lower band.
    auto inside = [&](int i) { return above ? in.z[i] > h : in.z[i] <= h; };
    for (int i = 0; i < in.n; ++i) {
        const int j = (i + 1) % in.n;
        const bool a = inside(i), b = inside(j);
        if (a) out.add(in.x[i], in.y[i], in.z[i]);
        if (a != b) {
            double ox = 0, oy = 0, oz = 0;
            plotBandCrossing(in.x, in.y, in.z, i, j, h, &ox, &oy, &oz);
            out.add(ox, oy, oz);
        }
    }
    // The wrap edge can add a point equal to the first one; it is removed so the polygon does not
    // close on itself twice.
    if (out.n > 1 && out.x[0] == out.x[out.n - 1] && out.y[0] == out.y[out.n - 1]) --out.n;
    return out;
}

// The shoelace sum gives the signed area, positive for counter-clockwise corners; only whether it
// is zero is used.
double area(const Piece& p) {
    double a = 0;
    for (int i = 0; i < p.n; ++i) {
        const int j = (i + 1) % p.n;
        a += p.x[i] * p.y[j] - p.x[j] * p.y[i];
    }
    return a / 2;
}

void selectFillColour(PlotState& s, int colour) {
    // The fill colour is remembered so that a run of pieces in one band selects it once.
    // selectColour does not update this cache, so the band passes reset it to -1 before starting.
    if (colour == s.view3d.fillColour) return;
    s.view3d.fillColour = colour;
    int status = 0;
    plotSelectColor(s, colour, &status);
}

void selectColour(PlotState& s, int colour) {
    int status = 0;
    plotSelectColor(s, colour, &status);
}

void gridLine(PlotState& s, double gi, double gj, double z, int pen) { plotGridPoint3D(s, gi, gj, z, pen); }

// A tick: a line out and a move back.
void tick(PlotState& s, double gi, double gj, double z, double backI, double backJ, double backZ) {
    // The pen ends back at the base point, so the next line continues from the frame and not from
    // the tick's end.
    gridLine(s, gi, gj, z, 1);
    gridLine(s, backI, backJ, backZ, 0);
}

// The walls, their outlines and the frame are drawn only with the eye at or above the height of
// the view's centre.
bool eyeAbove(const PlotState& s) { return s.view3d.eye[2] >= s.view3d.centre[2]; }

double heightOr(const PlotState& s, int gi, int gj, double fallback) {
    const double h = plotGridHeight(s, gi, gj);
    return plotHeightValid(h) ? h : fallback;
}

void fillGridQuad(PlotState& s, const double gi[4], const double gj[4], const double z[4]) {
    double px[4], py[4], dx[4], dy[4];
    for (int k = 0; k < 4; ++k) plotGridToPage(s, gi[k], gj[k], z[k], &px[k], &py[k]);
    plotFill(s, px, py, 4, dx, dy);
}

}  // namespace

void plotBandCrossing(const double* x, const double* y, const double* z, int a, int b, double h, double* ox, double* oy,
                      double* oz) {
    // The crossing is found by linear interpolation of height along the edge from a to b: z[a] =
    // 2, z[b] = 6 and h = 3 give t = 0.25. A flat edge gives t = 0, the point a itself.
    const double dz = z[b] - z[a];
    const double t = dz != 0 ? (h - z[a]) / dz : 0;
    *ox = x[a] + t * (x[b] - x[a]);
    *oy = y[a] + t * (y[b] - y[a]);
    *oz = h;
}

void plotFacetBands(PlotState& s, const double* x, const double* y, const double* z, int n, const double* levels,
                    int nlevels, const int* colours, BandPieceFn piece) {
    // Only triangles and four-corner facets are handled; any other count draws nothing.
    if (n < 3 || n > 4 || nlevels < 0) return;
    // The bands start at the opposite extremes, so the corners alone set the lowest and highest
    // band the facet touches.
    int lowest = nlevels + 1, highest = 1;
    for (int i = 0; i < n; ++i) {
        const int b = plotBandIndex(z[i], levels, nlevels);
        lowest = std::min(lowest, b);
        highest = std::max(highest, b);
    }
    Piece whole;
    for (int i = 0; i < n; ++i) whole.x[i] = x[i], whole.y[i] = y[i], whole.z[i] = z[i];
    whole.n = n;
    // All corners in one band: the facet goes whole, in that band's colour.
    if (lowest == highest) {
        piece(s, whole.x, whole.y, whole.z, n, colours[lowest - 1]);
        return;
    }
    // A four-corner facet that is a saddle at some level would give overlapping pieces for the
    // two bands there; it goes as the two triangles on either side of its first diagonal.
    if (n == 4) {
        for (int k = 0; k < nlevels; ++k) {
            const double h = levels[k];
            const bool a0 = z[0] > h, a1 = z[1] > h, a2 = z[2] > h, a3 = z[3] > h;
            // Opposite corners on the same side of h with neighbouring corners on different sides
            // is the saddle case. The triangles are (0, 1, 2) and (0, 2, 3); having three corners,
            // they skip this test in the recursive call, so the recursion goes only one level
            // deep.
            if (a0 == a2 && a1 == a3 && a0 != a1) {
                const double x1[3] = {x[0], x[1], x[2]}, y1[3] = {y[0], y[1], y[2]}, z1[3] = {z[0], z[1], z[2]};
                const double x2[3] = {x[0], x[2], x[3]}, y2[3] = {y[0], y[2], y[3]}, z2[3] = {z[0], z[2], z[3]};
                plotFacetBands(s, x1, y1, z1, 3, levels, nlevels, colours, piece);
                plotFacetBands(s, x2, y2, z2, 3, levels, nlevels, colours, piece);
                return;
            }
        }
    }
    // With ascending levels, band k holds heights above levels[k - 2] up to levels[k - 1]; band 1
    // has no lower cut and band nlevels + 1 no upper cut. With levels {5} and a triangle of
    // heights 0, 10, 10, band 1 keeps the region around the low corner and band 2 the rest, the
    // two sharing the crossing points.
    for (int k = lowest; k <= highest; ++k) {
        Piece p = whole;
        if (k > 1) p = clip(p, levels[k - 2], true);
        // A piece left empty by the first cut is not cut again.
        if (k <= nlevels && p.n > 0) p = clip(p, levels[k - 1], false);
        // A corner lying on a level gives pieces without area; they are not drawn.
        if (p.n >= 3 && area(p) != 0) piece(s, p.x, p.y, p.z, p.n, colours[k - 1]);
    }
}

void plotFillWorld(PlotState& s, const double* x, const double* y, const double* z, int n, int colour) {
    (void)z;
    // Pieces with more corners than maxPiece do not fit the page arrays and are not drawn.
    if (n < 3 || n > maxPiece) return;
    selectFillColour(s, colour);
    double px[maxPiece], py[maxPiece], dx[maxPiece], dy[maxPiece];
    for (int i = 0; i < n; ++i) plotWorldToPage(s, x[i], y[i], &px[i], &py[i]);
    plotFill(s, px, py, n, dx, dy);
}

void plotFillGridPolygon(PlotState& s, const double* gi, const double* gj, const double* z, int n, int colour) {
    if (n < 3 || n > maxPiece) return;
    selectFillColour(s, colour);
    double px[maxPiece], py[maxPiece], dx[maxPiece], dy[maxPiece];
    // Surface pieces keep their heights: grid position and height go through the 3-D projection to
    // the page.
    for (int i = 0; i < n; ++i) plotGridToPage(s, gi[i], gj[i], z[i], &px[i], &py[i]);
    plotFill(s, px, py, n, dx, dy);
}

void plotMeshGrid(PlotState& s, const double* z, int ld, int nx, int ny, double x0, double x1, double y0, double y1,
                  int nlevels, const double* levels, const int* colours) {
    if (z == nullptr || nx < 2 || ny < 2 || ld < nx) return;
    // World positions step by sx = (x1 - x0) / (nx - 1) and sy likewise: x0 = 0, x1 = 10 and nx =
    // 6 put grid column 3 at x = 4.
    const double sx = (x1 - x0) / (nx - 1), sy = (y1 - y0) / (ny - 1);
    for (int gj = 1; gj < ny; ++gj)
        for (int gi = 1; gi < nx; ++gi) {
            // The corners go round the cell in order, so the filled polygon does not cross itself.
            const int ci[4] = {gi, gi, gi + 1, gi + 1}, cj[4] = {gj, gj + 1, gj + 1, gj};
            double fx[4], fy[4], fz[4];
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                // When the first two corners are both holes, at most two corners remain, too few
                // for a facet, so the cell is given up early.
                if (k >= 2 && n == 0) break;
                const double h = z[static_cast<long long>(cj[k] - 1) * ld + ci[k] - 1];
                if (!plotHeightValid(h)) continue;
                fx[n] = x0 + (ci[k] - 1) * sx;
                fy[n] = y0 + (cj[k] - 1) * sy;
                fz[n] = h;
                ++n;
            }
            // A cell with one hole becomes a triangle; cells with more holes are skipped.
            if (n >= 3) plotFacetBands(s, fx, fy, fz, n, levels, nlevels, colours, plotFillWorld);
        }
}

// Fills three faces of the box in order: the floor at zmin over the near-to-far grid range, then
// the wall standing at gj = farY, then the wall at gi = farX. Returns 1 without drawing when the
// eye is below the centre's height.
int plotWallFills(PlotState& s) {
    if (!eyeAbove(s)) return 1;
    const ViewState& v = s.view3d;
    const double A = v.nearX, B = v.farX, C = v.nearY, D = v.farY, lo = v.box.zmin, hi = v.box.zmax;
    {
        const double gi[4] = {B, A, A, B}, gj[4] = {D, D, C, C}, z[4] = {lo, lo, lo, lo};
        fillGridQuad(s, gi, gj, z);
    }
    {
        const double gi[4] = {B, B, A, A}, gj[4] = {D, D, D, D}, z[4] = {lo, hi, hi, lo};
        fillGridQuad(s, gi, gj, z);
    }
    {
        const double gi[4] = {B, B, B, B}, gj[4] = {D, C, C, D}, z[4] = {lo, lo, hi, hi};
        fillGridQuad(s, gi, gj, z);
    }
    return 0;
}

int plotWallOutlines(PlotState& s) {
    if (!eyeAbove(s)) return 1;
    const ViewState& v = s.view3d;
    const double A = v.nearX, B = v.farX, C = v.nearY, D = v.farY, lo = v.box.zmin, hi = v.box.zmax;
    const double faces[3][3][4] = {
        {{B, A, A, B}, {D, D, C, C}, {lo, lo, lo, lo}},
        {{B, B, A, A}, {D, D, D, D}, {lo, hi, hi, lo}},
        {{B, B, B, B}, {D, C, C, D}, {lo, lo, hi, hi}},
    };
    // Each face is a move to its first corner and four lines round and back to it.
    for (const auto& f : faces) {
        gridLine(s, f[0][0], f[1][0], f[2][0], 0);
        for (int k = 1; k <= 4; ++k) gridLine(s, f[0][k % 4], f[1][k % 4], f[2][k % 4], 1);
    }
    return 0;
}

// Draws the frame edges and their ticks as one run of moves and lines, each tick going out by
// tickX or tickY grid units and back. Returns 1 without drawing when the eye is below the centre's
// height.
int plotFrame3D(PlotState& s) {
    if (!eyeAbove(s)) return 1;
    const ViewState& v = s.view3d;
    const int A = v.nearX, B = v.farX, C = v.nearY, D = v.farY;
    const double ex = v.tickX, ey = v.tickY, lo = v.box.zmin, hi = v.box.zmax;
    gridLine(s, A, D, hi, 0);
    tick(s, A, D - ey, hi, A, D, hi);
    gridLine(s, A, D, lo, 1);
    tick(s, A, D - ey, lo, A, D, lo);
    tick(s, A + ex, D, lo, A, D, lo);
    gridLine(s, A, C + ey, lo, 1);
    // Corner edges rise from the floor to the surface's height at that corner; over a hole
    // heightOr gives the floor height, so the edge has no length.
    gridLine(s, A, C, heightOr(s, A, C, lo), 0);
    gridLine(s, A, C, lo, 1);
    tick(s, A + ex, C, lo, A, C, lo);
    gridLine(s, B, C, lo, 1);
    tick(s, B, C + ey, lo, B, C, lo);
    gridLine(s, B, C, heightOr(s, B, C, lo), 1);
    gridLine(s, A, D, lo, 0);
    gridLine(s, B, D, lo, 1);
    gridLine(s, B, C, lo, 1);
    gridLine(s, B, D, lo, 0);
    gridLine(s, B, D, heightOr(s, B, D, lo), 1);
    return 0;
}

namespace {

// Drawing on the floor plane: the 3-D move, line and fill routines (the caller's guard
// puts its own back) and the plane's window over the box's x and y ranges.
void useFloorPlane(PlotState& s) {
    plotSwapMoveTo(s, plotMoveTo3D);
    plotSwapLineTo(s, plotLineTo3D);
    plotSwapFill(s, plotFillPlane3D);
    const ViewState& v = s.view3d;
    const ViewBox& b = v.box;
    // The floor plane runs through three corners of the box floor, (xmin, ymin), (xmax, ymin) and
    // (xmin, ymax), all at zmin.
    const double P1[3] = {b.xmin, b.ymin, b.zmin}, P2[3] = {b.xmax, b.ymin, b.zmin}, P3[3] = {b.xmin, b.ymax, b.zmin};
    xy3dWn(s, P1, P2, P3, b.xmin, b.xmax, b.ymin, b.ymax);
    // The plane's world window spans the box's x and y ranges, so pieces given in box coordinates
    // land on the floor.
    plotSetPlaneWindow(s, b.xmin, b.ymin, b.xmax - b.xmin, b.ymax - b.ymin, b.xmin, b.xmax, b.ymin, b.ymax, 0, 0);
}

}  // namespace

void plotFloorBands(PlotState& s, int nlevels, const double* levels, const int* colours) {
    // The guard restores the caller's routines after useFloorPlane has replaced them.
    PlotRoutineGuard guard(s);
    useFloorPlane(s);
    const ViewState& v = s.view3d;
    const ViewBox& b = v.box;
    // -1 clears the fill colour cache, so the first band piece selects its colour even if other
    // colours were selected in between.
    s.view3d.fillColour = -1;
    plotMeshGrid(s, v.z, v.ld, v.nx, v.ny, b.xmin, b.xmax, b.ymin, b.ymax, nlevels, levels, colours);
}

void plotFloorContours(PlotState& s, const SurfaceRecord& r) {
    PlotRoutineGuard guard(s);
    useFloorPlane(s);
    const ViewState& v = s.view3d;
    const ViewBox& b = v.box;
    // Without line styles or labels there is nothing to trace; the guard still restores the
    // routines installed just above.
    if (r.contourStyles == nullptr || r.contourLabels == nullptr) return;
    // Floor contours use the second level set, with its count, and its band colours as the line
    // colours.
    plotContourA(s, v.z, v.ld, v.nx, v.ny, b.xmin, b.xmax, b.ymin, b.ymax, r.levelCounts[1], r.levels[1],
                 r.bandColours[1], r.contourStyles, r.contourLabels, r.contourLabelSize, r.contourSpacing,
                 r.contourStraightness);
}

void plotSurfaceBands(PlotState& s, int nlevels, const double* levels, const int* colours) {
    ViewState& v = s.view3d;
    v.fillColour = -1;
    // Facets are painted from the far side of the grid to the near side in both directions, so
    // nearer facets cover farther ones. With farX > nearX the walk starts at cell column nx - 1
    // and steps down to 1.
    const int stepI = v.farX > v.nearX ? -1 : 1, stepJ = v.farY > v.nearY ? -1 : 1;
    const int firstI = stepI < 0 ? v.nx - 1 : 1, firstJ = stepJ < 0 ? v.ny - 1 : 1;
    for (int a = 0, gi = firstI; a < v.nx - 1; ++a, gi += stepI)
        for (int c = 0, gj = firstJ; c < v.ny - 1; ++c, gj += stepJ) {
            const int ci[4] = {gi, gi, gi + 1, gi + 1}, cj[4] = {gj, gj + 1, gj + 1, gj};
            double fi[4], fj[4], fz[4];
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                const double h = plotGridHeight(s, ci[k], cj[k]);
                // Hole corners are left out, so a cell with one hole is filled as a triangle.
                if (!plotHeightValid(h)) continue;
                fi[n] = ci[k], fj[n] = cj[k], fz[n] = h;
                ++n;
            }
            if (n >= 3) plotFacetBands(s, fi, fj, fz, n, levels, nlevels, colours, plotFillGridPolygon);
        }
}

void plotSet3DStyle(PlotState& s, int colour) {
    // One colour for the plot title and for all nine colours of each of the three axes.
    s.titleColor = colour;
    for (auto& axis : s.axisColors)
        for (int& c : axis) c = colour;
}

int plotSurface3D(PlotState& s, const SurfaceRecord& r) {
    PlotRoutineGuard guard(s);
    // status stays -1 unless the view is set and plotBehindCamera reports 0, so a null box or a
    // failed view also ends in the message below and a return of -1.
    int status = -1;
    if (r.box != nullptr && plotSetView3D(s, r.z, r.ld, r.nx, r.ny, *r.box, r.view) == 0)
        plotBehindCamera(s, r.labelHeight, (r.parts & partNoAxes) == 0, &status);
    if (status != 0) {
        numora::showMessageBox("Part of surface is behind the\ncamera. Unable to plot. Sorry.", "Debug Window",
                               numora::mbOk | numora::mbIconExclamation);
        return -1;
    }
    // The parts are drawn in this fixed order, so what comes later lands over what came before:
    // fills first, mesh lines last.
    const int parts = r.parts;
    auto option = [&](double value) {
        // Fills pass 0 to plotDeviceOption; line parts pass their own entry of r.extension.
        int st = 0;
        plotDeviceOption(s, value, &st);
    };
    if (parts & partWallFills) {
        option(0);
        selectColour(s, r.colours[0]);
        plotWallFills(s);
    }
    // Level sets, level counts and band colours are indexed by part: 0 floor bands, 1 floor
    // contours, 2 surface bands, 3 band lines.
    if ((parts & partFloorBands) && r.bandColours[0] != nullptr) {
        option(0);
        plotFloorBands(s, r.levelCounts[0], r.levels[0], r.bandColours[0]);
    }
    if (parts & partFloorContours) {
        option(r.extension[0]);
        selectColour(s, r.colours[1]);
        plotFloorContours(s, r);
    }
    if (parts & partFrame) {
        option(r.extension[1]);
        selectColour(s, r.colours[2]);
        plotFrame3D(s);
    }
    if (parts & partWallOutlines) {
        option(r.extension[2]);
        selectColour(s, r.colours[3]);
        plotWallOutlines(s);
    }
    if (!(parts & partNoAxes)) {
        option(r.extension[3]);
        plotSurfaceAxes(s, r.xTitle, r.yTitle, r.zTitle, r.labelHeight, r.tickLength, *r.box);
    }
    if ((parts & partSurfaceBands) && r.bandColours[2] != nullptr) {
        option(0);
        plotSurfaceBands(s, r.levelCounts[2], r.levels[2], r.bandColours[2]);
    }
    if ((parts & (partMeshLines | partBandLines)) && r.work != nullptr) {
        // Sight codes are computed once into r.work, with rows of nx entries, and read by both
        // line parts, so work must hold nx * ny ints.
        plotSightCodes(s, r.work, r.nx, (parts & partHiddenLines) != 0, (parts & partUndersideHidden) != 0);
        if (parts & partMeshLines) {
            option(r.extension[4]);
            selectColour(s, r.colours[4]);
            plotMeshLines(s, r.work, r.nx);
        }
        if ((parts & partBandLines) && r.bandColours[3] != nullptr) {
            option(r.extension[5]);
            plotMeshBandLines(s, r.work, r.nx, r.levels[3], r.levelCounts[3], r.bandColours[3]);
        }
    }
    return 0;
}

}  // namespace plot
