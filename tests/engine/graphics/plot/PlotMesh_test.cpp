#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FakeDevice.h"
#include "engine/graphics/plot/PlotMesh.h"
#include "engine/graphics/plot/PlotView3D.h"

using namespace plot;

namespace {

constexpr int N = 9;  // grid points each way

class MeshTest : public PlotOnFakeDevice {
protected:
    std::vector<double> z = std::vector<double>(N * N, 0.0);
    std::vector<int> work = std::vector<int>(N * N, 0);

    double& at(int gi, int gj) { return z[static_cast<size_t>((gj - 1) * N + gi - 1)]; }

    // Views the grid over x and y 0..8, heights 0..4, fitted into the whole page.
    void look(double r, double az, double el) {
        ViewBox b;
        b.xmin = 0, b.xmax = N - 1, b.ymin = 0, b.ymax = N - 1, b.zmin = 0, b.zmax = 4;
        b.width = 15, b.height = 10;
        const double v[3] = {r, az, el};
        ASSERT_EQ(plotSetView3D(s, z.data(), N, N, N, b, v), 0);
        int status = -1;
        plotBehindCamera(s, 0.1, false, &status);
        ASSERT_EQ(status, 0);
    }
    void draw(bool hidden, bool underside) {
        dev.ops.clear();
        plotSightCodes(s, work.data(), N, hidden, underside);
        plotMeshLines(s, work.data(), N);
    }
    int count(int op) const {
        int n = 0;
        for (const Issued& i : dev.ops) n += i.op == op;
        return n;
    }

    // Bilinear height of the grid at a box point; false outside the grid.
    bool surfaceAt(double x, double y, double* h) {
        const ViewState& v = s.view3d;
        const double gi = (x - v.box.xmin) / v.dx + 1, gj = (y - v.box.ymin) / v.dy + 1;
        if (!(gi >= 1 && gi <= N && gj >= 1 && gj <= N)) return false;
        const int i = std::min(static_cast<int>(gi), N - 1), j = std::min(static_cast<int>(gj), N - 1);
        const double fi = gi - i, fj = gj - j;
        *h = (1 - fi) * (1 - fj) * at(i, j) + fi * (1 - fj) * at(i + 1, j) + (1 - fi) * fj * at(i, j + 1) +
             fi * fj * at(i + 1, j + 1);
        return true;
    }
    // True when the sight line from a box point to the eye runs clearly under the surface.
    bool deeplyHidden(double x, double y, double h) {
        const ViewState& v = s.view3d;
        for (int k = 1; k <= 2000; ++k) {
            const double t = k / 2000.0;
            const double rx = x + t * (v.eye[0] - x), ry = y + t * (v.eye[1] - y), rz = h + t * (v.eye[2] - h);
            double surface = 0;
            if (surfaceAt(rx, ry, &surface) && surface - rz > 0.3) return true;
        }
        return false;
    }
    // Drawn page points that can only be points of the mesh a nearer face covers: every
    // grid edge whose projection passes through the point is found, the point on it taken
    // back into space, and counted when each such point is clearly hidden.
    int coveredSamples() {
        const ViewState& v = s.view3d;
        struct Edge {
            double gi0, gj0, gi1, gj1;
        };
        std::vector<Edge> edges;
        for (int j = 1; j <= N; ++j)
            for (int i = 1; i < N; ++i) edges.push_back({double(i), double(j), double(i + 1), double(j)});
        for (int i = 1; i <= N; ++i)
            for (int j = 1; j < N; ++j) edges.push_back({double(i), double(j), double(i), double(j + 1)});
        auto depth = [&](double gi, double gj, double h) {
            const double p[3] = {plotGridX(s, gi) - v.eye[0], plotGridY(s, gj) - v.eye[1], h - v.eye[2]};
            double r[3];
            plotRotate3D(s, p, r);
            return r[2];
        };
        int covered = 0;
        double px = 0, py = 0;
        for (const Issued& op : dev.ops) {
            if (op.op == opMove) {
                px = op.x, py = op.y;
                continue;
            }
            if (op.op != opDraw) continue;
            for (int k = 1; k <= 9; k += 2) {
                const double qx = px + (op.x - px) * k / 10, qy = py + (op.y - py) * k / 10;
                bool onSomeEdge = false, seen = false;
                for (const Edge& e : edges) {
                    const double h0 = at(int(e.gi0), int(e.gj0)), h1 = at(int(e.gi1), int(e.gj1));
                    double ax = 0, ay = 0, bx = 0, by = 0;
                    plotGridToPage(s, e.gi0, e.gj0, h0, &ax, &ay);
                    plotGridToPage(s, e.gi1, e.gj1, h1, &bx, &by);
                    const double lx = bx - ax, ly = by - ay, len2 = lx * lx + ly * ly;
                    if (len2 == 0) continue;
                    const double u = ((qx - ax) * lx + (qy - ay) * ly) / len2;
                    if (u < -1e-9 || u > 1 + 1e-9) continue;
                    const double ex = ax + u * lx - qx, ey = ay + u * ly - qy;
                    if (ex * ex + ey * ey > 1e-12) continue;
                    onSomeEdge = true;
                    // The screen fraction u of a projected segment is the fraction t in space
                    // weighted by the depths of its ends.
                    const double w0 = depth(e.gi0, e.gj0, h0), w1 = depth(e.gi1, e.gj1, h1);
                    const double t = u * w0 / (u * w0 + (1 - u) * w1);
                    const double gi = e.gi0 + t * (e.gi1 - e.gi0), gj = e.gj0 + t * (e.gj1 - e.gj0);
                    if (!deeplyHidden(plotGridX(s, gi), plotGridY(s, gj), h0 + t * (h1 - h0))) seen = true;
                }
                EXPECT_TRUE(onSomeEdge) << "a drawn point off the mesh at " << qx << "," << qy;
                if (onSomeEdge && !seen) ++covered;
            }
            px = op.x, py = op.y;
        }
        return covered;
    }
};

}  // namespace

TEST_F(MeshTest, NoDrawnSegmentLiesWhereANearerFaceCoversIt) {
    // A ridge across the middle row and a bump in front of it, seen from low: the ground
    // behind the ridge is covered, the ridge's far slope too. The walk compares the sight
    // line with the surface where it crosses grid lines, so a point counts as covered when
    // its sight line runs clearly (0.3, a tenth of the ridge) under the surface between them.
    for (int i = 1; i <= N; ++i) at(i, 5) = 4;
    at(3, 2) = 2;
    struct Case {
        const char* what;
        double r, az, el;
        int hiddenI, hiddenJ;  // a grid point on the ground the ridge covers
    } cases[] = {
        {"low, straight on", 40, -90, 12, 5, 7},
        {"low, a little turned", 40, -80, 15, 5, 7},
        {"from behind the ridge", 30, 90, 15, 5, 3},
        {"higher, close", 18, -90, 25, 5, 7},
    };
    for (const Case& c : cases) {
        look(c.r, c.az, c.el);
        draw(true, false);
        EXPECT_EQ(work[static_cast<size_t>((c.hiddenJ - 1) * N + c.hiddenI - 1)], 1) << c.what;
        const int drawn = count(opDraw);
        EXPECT_GT(drawn, 20) << c.what;
        EXPECT_EQ(coveredSamples(), 0) << c.what;
        // The check sees the fault: the same view drawn without removal draws covered lines.
        draw(false, false);
        EXPECT_GT(coveredSamples(), 0) << c.what;
    }
}

TEST_F(MeshTest, StrokesOfTheSerpentineWalk) {
    struct Case {
        const char* what;
        double el;
        bool hidden, underside;
        double hole;  // a height put at grid point (5, 5)
        int moves, draws;
    } cases[] = {
        // Every row and column one stroke: one move, then its lines.
        {"without removal every segment is drawn whole", 40, false, false, 0, 2 * N, 2 * N * (N - 1)},
        {"a flat grid seen from above is wholly visible", 40, true, false, 0, 2 * N, 2 * N * (N - 1)},
        {"seen from below it is too", -40, true, false, 0, 2 * N, 2 * N * (N - 1)},
        {"unless the underside counts as hidden", -40, true, true, 0, 0, 0},
        // A hole takes the four segments at it and splits its row and column.
        {"a hole that is no number", 40, true, false, NAN, 2 * N + 2, 2 * N * (N - 1) - 4},
        {"a hole of -1e30", 40, true, false, -1e30, 2 * N + 2, 2 * N * (N - 1) - 4},
        {"an infinite height", 40, false, false, INFINITY, 2 * N + 2, 2 * N * (N - 1) - 4},
    };
    for (const Case& c : cases) {
        std::fill(z.begin(), z.end(), 1.0);
        look(30, 135, c.el);
        at(5, 5) = c.hole;
        draw(c.hidden, c.underside);
        EXPECT_EQ(count(opMove), c.moves) << c.what;
        EXPECT_EQ(count(opDraw), c.draws) << c.what;
        s.view3d.undersideHidden = false;
    }
}

TEST_F(MeshTest, SightCodesOfPointsAroundAWall) {
    for (int i = 1; i <= N; ++i) at(i, 5) = 4;
    look(40, -90, 12);  // from the -y side, low
    struct Case {
        const char* what;
        double gi, gj, z;
        int code;
    } cases[] = {
        {"in front of the wall", 5, 2, 0, 1},        {"on the wall's top", 5, 5, 4, 1},
        {"at the foot behind it", 5, 7, 0, 0},       {"high above the ground behind it", 5, 7, 20, 1},
        {"under the ground in front", 5, 2, -1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(plotSightCode(s, c.gi, c.gj, c.z), c.code) << c.what;
}
