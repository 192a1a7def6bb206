/*
 * Draws the mesh lines of a height grid in perspective, leaving out the parts the surface hides.
 * Each grid point gets a sight code by stepping from it towards the eye across grid columns and
 * rows, comparing the line of sight with the interpolated surface height there; a change of side
 * on the way means the surface stands in front. plotSightCodes stores these codes in a caller's
 * work array, which plotMeshLines and plotMeshBandLines read back as they walk every row and then
 * every column in serpentine order, so it must run before either of them. Each step goes through
 * plotMeshSegment, which draws a segment whole, drops it, or bisects it to where its code changes.
 * strokeOpen in the view state lets consecutive pieces chain into one stroke until a hole, a
 * colour change or a hidden piece breaks it.
 */
#include "engine/graphics/plot/PlotMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotView3D.h"

namespace plot {

namespace {

// The surface height on grid column gi at fractional row y; false over a hole.
bool heightOnColumn(const PlotState& s, int gi, double y, double* h) {
    const int ny = s.view3d.ny;
    int j0 = static_cast<int>(std::floor(y));
    // Rows are clamped to 1 .. ny - 1 so that j0 + 1 is always a grid row; y = ny gives j0 = ny -
    // 1 and f = 1, landing on the last row. For y = 3.25, j0 = 3 and f = 0.25, so h lies a quarter
    // of the way from row 3 to row 4.
    j0 = std::clamp(j0, 1, ny - 1);
    const double f = y - j0;
    const double a = plotGridHeight(s, gi, j0);
    // A stop exactly on a grid row reads only that point, so a hole in the next row does not
    // matter there.
    if (f <= 0) {
        *h = a;
        return plotHeightValid(a);
    }
    const double b = plotGridHeight(s, gi, j0 + 1);
    if (f >= 1) {
        *h = b;
        return plotHeightValid(b);
    }
    // Between rows both ends must be heights; a hole at either end gives no surface here, and the
    // caller skips the stop.
    if (!plotHeightValid(a) || !plotHeightValid(b)) return false;
    *h = a + f * (b - a);
    return true;
}

// The same as heightOnColumn along grid row gj at fractional column x, clamped to columns 1 .. nx
// - 1.
bool heightOnRow(const PlotState& s, double x, int gj, double* h) {
    const int nx = s.view3d.nx;
    int i0 = static_cast<int>(std::floor(x));
    i0 = std::clamp(i0, 1, nx - 1);
    const double f = x - i0;
    const double a = plotGridHeight(s, i0, gj);
    if (f <= 0) {
        *h = a;
        return plotHeightValid(a);
    }
    const double b = plotGridHeight(s, i0 + 1, gj);
    if (f >= 1) {
        *h = b;
        return plotHeightValid(b);
    }
    if (!plotHeightValid(a) || !plotHeightValid(b)) return false;
    *h = a + f * (b - a);
    return true;
}

// Folds one stop of the walk into the code; false when the point turns out hidden.
bool fold(int* code, double sight, double surface) {
    // c is the side of the surface the line of sight is on at this stop, and a stop exactly on the
    // surface decides nothing. Once code holds a side, meeting the other side means the line of
    // sight passed through the surface between the point and the eye.
    const int c = sight > surface ? 1 : (sight < surface ? -1 : 0);
    if (c == 0) return true;
    if (*code == -c) return false;
    *code = c;
    return true;
}

void drawPiece(PlotState& s, const MeshPoint& a, const MeshPoint& b) {
    ViewState& v = s.view3d;
    // Only the first piece of a stroke moves to its start; later pieces continue from where the
    // pen stands, so a chain of pieces along a row draws as one line.
    if (!v.strokeOpen) plotGridPoint3D(s, a.gi, a.gj, a.z, 0);
    plotGridPoint3D(s, b.gi, b.gj, b.z, 1);
    v.strokeOpen = true;
}

int workCode(const int* work, int workLd, int gi, int gj) {
    // work holds code + 1, so 0, 1 and 2 read back as -1, 0 and 1. The 0 that plotSightCodes
    // writes with hidden off reads back as -1, a visible code, so plotMeshLines then draws every
    // segment whole.
    return work[static_cast<long long>(gj - 1) * workLd + gi - 1] - 1;
}

// The serpentine walk: rows, then columns from the column where the rows ended.
template <typename Step>
void serpentine(PlotState& s, Step step) {
    ViewState& v = s.view3d;
    const int nx = v.nx, ny = v.ny;
    bool forward = true;
    // Rows alternate direction: row 1 runs from column 1 to nx, row 2 from nx back to 1, and so
    // on. strokeOpen is cleared at the start of every row and column, so each line begins with a
    // move.
    for (int gj = 1; gj <= ny; ++gj, forward = !forward) {
        v.strokeOpen = false;
        for (int k = 1; k < nx; ++k) {
            const int i = forward ? k : nx - k + 1;
            step(i, gj, forward ? i + 1 : i - 1, gj);
        }
    }
    // The rows ended at the far side of the last row.
    const bool atHigh = (ny % 2) == 1;
    bool down = true;
    for (int c = 0; c < nx; ++c, down = !down) {
        // The first column walks down from row ny, where the rows left off, and later columns
        // alternate. With nx = 3 and ny = 2 the rows end at (1, 2), atHigh is false, and column 1
        // runs from (1, 2) to (1, 1).
        const int gi = atHigh ? nx - c : 1 + c;
        v.strokeOpen = false;
        for (int k = 1; k < ny; ++k) {
            const int j = down ? ny - k + 1 : k;
            step(gi, j, gi, down ? j - 1 : j + 1);
        }
    }
    v.strokeOpen = false;
}

}  // namespace

// The point is walked towards the eye, stopping first where the line of sight crosses each grid
// column and then each grid row. code gathers the side seen over both walks, so a switch between a
// column stop and a row stop also hides the point.
int plotSightCode(const PlotState& s, double gi, double gj, double z) {
    const ViewState& v = s.view3d;
    const double ex = v.eyeGrid[0], ey = v.eyeGrid[1], ez = v.eyeGrid[2];
    int code = 0;
    const double ddx = ex - gi, ddy = ey - gj;
    // The walk along x needs the eye at least one column away, which also keeps ddx from being
    // zero in the division below.
    if (std::fabs(ddx) >= 1) {
        const int step = ddx > 0 ? 1 : -1;
        // k is the first whole column strictly past gi towards the eye: gi = 2.5 with ex = 6 gives
        // ddx = 3.5, k = 3 and t = 0.5 / 3.5 = 1/7 of the way to the eye.
        int k = step > 0 ? static_cast<int>(std::floor(gi)) + 1 : static_cast<int>(std::ceil(gi)) - 1;
        // At most one stop per grid column.
        for (int n = 0; n < v.nx && k >= 1 && k <= v.nx; ++n, k += step) {
            const double t = (k - gi) / ddx;
            // Stops at or past the eye do not lie between the point and the eye; the negated test
            // also ends the walk on NaN.
            if (!(t < 1)) break;
            const double y = gj + t * ddy;
            if (!(y >= 1 && y <= v.ny)) continue;
            double surface = 0;
            if (!heightOnColumn(s, k, y, &surface)) continue;
            // The sight height is the point's height moved the fraction t of the way towards the
            // eye's height.
            if (!fold(&code, z + t * (ez - z), surface)) return 0;
        }
    }
    if (std::fabs(ddy) >= 1) {
        const int step = ddy > 0 ? 1 : -1;
        int k = step > 0 ? static_cast<int>(std::floor(gj)) + 1 : static_cast<int>(std::ceil(gj)) - 1;
        for (int n = 0; n < v.ny && k >= 1 && k <= v.ny; ++n, k += step) {
            const double t = (k - gj) / ddy;
            if (!(t < 1)) break;
            const double x = gi + t * ddx;
            if (!(x >= 1 && x <= v.nx)) continue;
            double surface = 0;
            if (!heightOnRow(s, x, k, &surface)) continue;
            if (!fold(&code, z + t * (ez - z), surface)) return 0;
        }
    }
    // When no stop decided a side, the point counts as seen from above if the eye is higher, and
    // from below otherwise.
    if (code == 0) code = ez > z ? 1 : -1;
    if (code == -1 && v.undersideHidden) code = 0;
    return code;
}

void plotSightCodes(PlotState& s, int* work, int workLd, bool hidden, bool undersideHidden) {
    ViewState& v = s.view3d;
    // undersideHidden is set before any code is computed, because plotSightCode reads it; with
    // hidden off it keeps its earlier value.
    if (hidden) v.undersideHidden = undersideHidden;
    for (int gj = 1; gj <= v.ny; ++gj)
        for (int gi = 1; gi <= v.nx; ++gi) {
            int& w = work[static_cast<long long>(gj - 1) * workLd + gi - 1];
            if (!hidden) {
                w = 0;
                continue;
            }
            const double h = plotGridHeight(s, gi, gj);
            // Holes store 1, which reads back as code 0, hidden.
            w = plotHeightValid(h) ? plotSightCode(s, gi, gj, h) + 1 : 1;
        }
}

void plotMeshSegment(PlotState& s, const MeshPoint& p1, const MeshPoint& p2) {
    ViewState& v = s.view3d;
    // The segment is drawn whole on its end codes alone; points between the ends are not tested.
    if (p1.code != 0 && (p1.code > 0) == (p2.code > 0) && p2.code != 0) {
        drawPiece(s, p1, p2);
        return;
    }
    // With both ends hidden the stroke is broken, so the next visible piece starts with a move.
    if (p1.code == 0 && p2.code == 0) {
        v.strokeOpen = false;
        return;
    }
    MeshPoint lo = p1, hi = p2;
    // lo always keeps p1's code and hi always holds a different one, so the change lies between
    // them. Halving stops once their page points are closer than halfStep in both x and y, on NaN,
    // or after maxBisections steps.
    for (int n = 0; n < maxBisections; ++n) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        plotGridToPage(s, lo.gi, lo.gj, lo.z, &ax, &ay);
        plotGridToPage(s, hi.gi, hi.gj, hi.z, &bx, &by);
        if (!(std::max(std::fabs(ax - bx), std::fabs(ay - by)) >= v.halfStep)) break;
        MeshPoint m;
        m.gi = (lo.gi + hi.gi) / 2;
        m.gj = (lo.gj + hi.gj) / 2;
        m.z = (lo.z + hi.z) / 2;
        m.code = plotSightCode(s, m.gi, m.gj, m.z);
        if (m.code == lo.code)
            lo = m;
        else
            hi = m;
    }
    // Visible from opposite sides: p1 to lo, then lines through hi to p2, so the gap of under
    // halfStep is bridged and the stroke stays unbroken.
    if (p1.code != 0 && p2.code != 0) {
        // Seen from opposite sides: cut at the change, both pieces drawn.
        drawPiece(s, p1, lo);
        plotGridPoint3D(s, hi.gi, hi.gj, hi.z, 1);
        plotGridPoint3D(s, p2.gi, p2.gj, p2.z, 1);
    } else if (p1.code != 0) {
        drawPiece(s, p1, lo);
        v.strokeOpen = false;
    } else {
        // Only p2 visible: the stroke is closed first so that drawPiece moves to hi, the first
        // point found with a code other than hidden, and draws on to p2.
        v.strokeOpen = false;
        drawPiece(s, hi, p2);
    }
}

void plotMeshLines(PlotState& s, const int* work, int workLd) {
    serpentine(s, [&](int i1, int j1, int i2, int j2) {
        const double h1 = plotGridHeight(s, i1, j1), h2 = plotGridHeight(s, i2, j2);
        // A hole at either end breaks the stroke instead of drawing to it.
        if (!plotHeightValid(h1) || !plotHeightValid(h2)) {
            s.view3d.strokeOpen = false;
            return;
        }
        plotMeshSegment(s, {double(i1), double(j1), h1, workCode(work, workLd, i1, j1)},
                        {double(i2), double(j2), h2, workCode(work, workLd, i2, j2)});
    });
}

// Levels are scanned in order, so with ascending levels band k holds heights above levels[k - 2]
// up to and including levels[k - 1]. Levels {0, 10} put -1 in band 1, 5 in band 2 and 20 in band
// 3; NaN fails every test and lands in band n + 1.
int plotBandIndex(double v, const double* levels, int n) {
    for (int k = 0; k < n; ++k)
        if (v <= levels[k]) return k + 1;
    return n + 1;
}

void plotMeshBandLines(PlotState& s, const int* work, int workLd, const double* levels, int nlevels,
                       const int* colours) {
    int selected = -1;
    std::vector<double> cuts;
    // select caches the colour and, on a change, breaks the stroke so that the piece in the new
    // colour starts with a move.
    auto select = [&](int colour) {
        if (colour == selected) return;
        selected = colour;
        s.view3d.strokeOpen = false;
        int status = 0;
        plotSelectColor(s, colour, &status);
    };
    serpentine(s, [&](int i1, int j1, int i2, int j2) {
        const double h1 = plotGridHeight(s, i1, j1), h2 = plotGridHeight(s, i2, j2);
        if (!plotHeightValid(h1) || !plotHeightValid(h2)) {
            s.view3d.strokeOpen = false;
            return;
        }
        cuts.clear();
        const double lo = std::min(h1, h2), hi = std::max(h1, h2);
        for (int k = 0; k < nlevels; ++k)
            if (levels[k] > lo && levels[k] < hi) cuts.push_back((levels[k] - h1) / (h2 - h1));
        std::sort(cuts.begin(), cuts.end());
        // The closing 1 makes the last piece run to the segment's far end.
        cuts.push_back(1);
        MeshPoint a{double(i1), double(j1), h1, workCode(work, workLd, i1, j1)};
        double ta = 0;
        for (const double t : cuts) {
            MeshPoint b;
            if (t >= 1) {
                b = {double(i2), double(j2), h2, workCode(work, workLd, i2, j2)};
            } else {
                b.gi = i1 + t * (i2 - i1);
                b.gj = j1 + t * (j2 - j1);
                b.z = h1 + t * (h2 - h1);
                // A cut point falls between grid points, so its sight code is computed afresh
                // rather than read from work.
                b.code = plotSightCode(s, b.gi, b.gj, b.z);
            }
            // The colour comes from the height halfway along the piece, which lies strictly inside
            // one band, so colours needs nlevels + 1 entries. h1 = 0, h2 = 10 and levels {5} give
            // cuts {0.5, 1}, piece middles 2.5 and 7.5, bands 1 and 2, and so colours[0] and
            // colours[1].
            const double mid = h1 + (ta + t) / 2 * (h2 - h1);
            select(colours[plotBandIndex(mid, levels, nlevels) - 1]);
            plotMeshSegment(s, a, b);
            a = b;
            ta = t;
        }
    });
    int status = 0;
    plotSelectColor(s, 1, &status);
}

}  // namespace plot
