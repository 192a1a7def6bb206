/*
 * Tests the surface-plot routines on a fake device: splitting facets into height bands, finding
 * the band of a height, drawing a whole surface with chosen parts, labelling a mesh plot and
 * labelling box edges. Band pieces reach the test through the keep callback, which appends each
 * piece to the shared pieces list, so each case clears that list first. The fixture swaps in a
 * message box hook in SetUp and restores the previous hook in TearDown. Refused views therefore
 * show up as recorded texts. Every drawing case also checks afterwards that the state's move, line
 * and fill routines are back to their defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "engine/graphics/plot/PlotAxes3D.h"
#include "engine/graphics/plot/PlotMesh.h"
#include "engine/graphics/plot/PlotSurface.h"
#include "engine/graphics/plot/PlotText.h"
#include "engine/graphics/plot/PlotView3D.h"
#include "platform/system/MessageBox.h"

using namespace plot;

namespace {

struct Piece {
    std::vector<double> x, y, z;
    int colour;
};
// Shared by every case and only ever appended to by keep, so each case must clear it before
// calling plotFacetBands.
std::vector<Piece> pieces;

// Has the callback signature that plotFacetBands takes, and copies the n points of each array so
// the record does not depend on the caller's buffers once the call returns.
void keep(PlotState&, const double* x, const double* y, const double* z, int n, int colour) {
    pieces.push_back(
        {std::vector<double>(x, x + n), std::vector<double>(y, y + n), std::vector<double>(z, z + n), colour});
}

// Shoelace formula, where j wraps to 0 for the last point to close the polygon, and fabs makes the
// result the same for either winding. For example, the triangle (0,0),(1,0),(0,1) sums 0 + 1 + 0 =
// 1, which gives an area of 0.5.
double area(const std::vector<double>& x, const std::vector<double>& y) {
    double a = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const size_t j = (i + 1) % x.size();
        a += x[i] * y[j] - x[j] * y[i];
    }
    return std::fabs(a) / 2;
}

class SurfaceTest : public PlotOnFakeDevice {
protected:
    void SetUp() override {
        PlotOnFakeDevice::SetUp();
        // Passes this as the context so the static hook can reach the fixture's boxes, and keeps
        // the previous slot for TearDown.
        previous = numora::setMessageBoxHook(&SurfaceTest::hook, this);
    }
    void TearDown() override { numora::setMessageBoxHook(previous); }
    // Returns OK as though the user confirmed, so the code under test carries on, and the box text
    // is only recorded.
    static int hook(void* context, const char* text, const char*, unsigned) {
        static_cast<SurfaceTest*>(context)->boxes.push_back(text);
        return numora::mbResultOk;
    }
    int polygons() const {
        int n = 0;
        for (const Issued& i : dev.ops) n += i.op > opPolygon;
        return n;
    }
    int count(int op) const {
        int n = 0;
        for (const Issued& i : dev.ops) n += i.op == op;
        return n;
    }
    // Applies after refusals too, because a refused surface must still leave no temporary routines
    // behind.
    void expectRoutinesRestored(const char* what) {
        EXPECT_EQ(s.moveTo, &plotDefaultMoveTo) << what;
        EXPECT_EQ(s.lineTo, &plotDefaultLineTo) << what;
        EXPECT_EQ(s.view3d.fill, nullptr) << what;
    }
    std::vector<std::string> boxes;
    numora::MessageBoxSlot previous;
};

}  // namespace

TEST_F(SurfaceTest, FacetsSplitIntoBandPiecesThatTileThem) {
    const double levels[2] = {1, 2};
    const int colours[3] = {7, 8, 9};
    struct Case {
        const char* what;
        std::vector<double> x, y, z;
        std::vector<int> colours;  // of the pieces, in order
    } cases[] = {
        {"inside one band: whole", {0, 1, 0}, {0, 0, 1}, {0.5, 0.6, 0.7}, {7}},
        {"across three bands", {0, 1, 0}, {0, 0, 1}, {0.5, 1.5, 2.5}, {7, 8, 9}},
        {"a quad across one level", {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 1.8, 1.8}, {7, 8}},
        {"a corner on a level", {0, 1, 0}, {0, 0, 1}, {1, 0, 1.5}, {7, 8}},
        {"an edge on a level", {0, 1, 0}, {0, 0, 1}, {1, 1, 1.5}, {8}},
        {"all on a level", {0, 1, 1, 0}, {0, 0, 1, 1}, {2, 2, 2, 2}, {8}},
        // A saddle goes as two triangles.
        {"a saddle", {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 1.5, 0, 1.5}, {7, 8, 7, 8}},
    };
    for (const Case& c : cases) {
        pieces.clear();
        plotFacetBands(s, c.x.data(), c.y.data(), c.z.data(), static_cast<int>(c.x.size()), levels, 2, colours, keep);
        ASSERT_EQ(pieces.size(), c.colours.size()) << c.what;
        double total = 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const Piece& p = pieces[k];
            EXPECT_EQ(p.colour, c.colours[k]) << c.what << " piece " << k;
            EXPECT_GE(p.x.size(), 3u) << c.what;
            // Every point of a piece lies within its band.
            const int band = p.colour - 6;
            // Colours 7, 8 and 9 are bands 1, 2 and 3. For example, colour 8 is band 2, so lo =
            // levels[0] = 1 and hi = levels[1] = 2. The first and last bands take ±1e300 as their
            // open ends.
            const double lo = band == 1 ? -1e300 : levels[band - 2], hi = band == 3 ? 1e300 : levels[band - 1];
            for (const double h : p.z) {
                EXPECT_GE(h, lo - 1e-12) << c.what << " piece " << k;
                EXPECT_LE(h, hi + 1e-12) << c.what << " piece " << k;
            }
            const double a = area(p.x, p.y);
            EXPECT_GT(a, 0) << c.what << " piece " << k;
            total += a;
        }
        // The piece areas must add up to the facet's own area, so the split neither loses part of
        // the facet nor counts a part twice.
        EXPECT_NEAR(total, area(c.x, c.y), 1e-12) << c.what;
    }
}

TEST_F(SurfaceTest, BandIndexOfAHeight) {
    const double levels[3] = {0, 1, 2};
    struct Case {
        double v;
        int band;
    } cases[] = {{-5, 1}, {0, 1}, {0.5, 2}, {1, 2}, {2, 3}, {2.5, 4}, {NAN, 4}};
    // A height equal to a level falls in the band below it (0 → 1, 1 → 2). A height above the last
    // level gives the level count plus one, and NaN gives that band too.
    for (const Case& c : cases) EXPECT_EQ(plotBandIndex(c.v, levels, 3), c.band) << c.v;
}

// Refused views (an eye inside the box or at its centre) must return -1, raise exactly one message
// box and issue no device ops.
TEST_F(SurfaceTest, PartsOfTheSurfaceAndRefusals) {
    // 4 by 3 grid, heights 0..3.
    const std::vector<double> z{0, 1, 2, 3, 1, 2, 3, 2, 0, 1, 1, 0};
    std::vector<int> work(12);
    const double levels[3] = {0.75, 1.5, 2.25};
    const int bands[4] = {2, 3, 4, 5};
    ViewBox box;
    box.xmin = 1, box.xmax = 4, box.ymin = 1, box.ymax = 3, box.zmin = 0, box.zmax = 3;
    box.width = 9.8, box.height = 9.8, box.x0 = 1, box.y0 = 0;
    struct Case {
        const char* what;
        double view[3];
        int parts;
        bool drawn;
        bool fills, lines;
    } cases[] = {
        {"frame, axes and bands (the filled surface)", {30, 135, 40}, 0x280, true, true, true},
        {"walls, floor map, outlines", {30, 135, 40}, 0x134, true, true, true},
        {"mesh lines only", {30, 135, 40}, 0x405, true, false, true},
        {"band-coloured mesh lines", {30, 135, 40}, 0x805, true, false, true},
        {"from below: no box parts", {30, 135, -40}, 0x194, true, false, false},
        {"an eye inside the box", {0.5, 135, 40}, 0x280, false, false, false},
        {"an eye at the centre", {0, 135, 40}, 0x2B0, false, false, false},
    };
    for (const Case& c : cases) {
        dev.ops.clear();
        boxes.clear();
        SurfaceRecord r;
        r.z = z.data();
        r.ld = 4;
        r.work = work.data();
        r.nx = 4;
        r.ny = 3;
        r.view = c.view;
        r.box = &box;
        r.parts = c.parts;
        // All four slots get the same levels and colours, so each part selected by a case finds
        // bands to draw with.
        for (int k = 0; k < 4; ++k) {
            r.bandColours[k] = bands;
            r.levelCounts[k] = 3;
            r.levels[k] = levels;
        }
        const int status = plotSurface3D(s, r);
        EXPECT_EQ(status, c.drawn ? 0 : -1) << c.what;
        EXPECT_EQ(polygons() > 0, c.fills) << c.what;
        EXPECT_EQ(count(opDraw) > 0, c.lines) << c.what;
        EXPECT_EQ(boxes.size(), c.drawn ? 0u : 1u) << c.what;
        if (!c.drawn) {
            EXPECT_TRUE(dev.ops.empty()) << c.what;
        }
        expectRoutinesRestored(c.what);
    }
}

// With a negative elevation only the mesh is drawn, so the draw count stays at or below the 7 mesh
// segments of a 3 by 2 grid.
TEST_F(SurfaceTest, TheMeshPlotLabelsItsNearEdgesOnlyWhenSeenFromAbove) {
    const std::vector<double> z{0, 1, 2, 1, 2, 3};
    std::vector<int> work(6);
    ViewBox box;
    box.xmin = 0, box.xmax = 1, box.ymin = 0, box.ymax = 1, box.zmin = 0, box.zmax = 3;
    box.xAspect = 1, box.yAspect = 1, box.width = 15, box.height = 10;
    struct Case {
        const char* what;
        double el;
        int flags;
        int minDraws, maxDraws;
    } cases[] = {
        // Mesh of 3 by 2: 7 segments. Box edges, ticks and labels come on top from above.
        {"from above, labelled", 40, 1, 60, 100000},
        {"from above, no labels", 40, 5, 8, 40},
        {"from below: the mesh only", -40, 1, 1, 7},
    };
    for (const Case& c : cases) {
        dev.ops.clear();
        const double view[3] = {30, 135, c.el};
        // The call must succeed for both elevations; only the amount of drawing differs.
        ASSERT_EQ(plotAxes3D(s, z.data(), 3, work.data(), 3, 2, view, box, "x", "y", "z", 0.3, c.flags), 0) << c.what;
        EXPECT_GE(count(opDraw), c.minDraws) << c.what;
        EXPECT_LE(count(opDraw), c.maxDraws) << c.what;
        expectRoutinesRestored(c.what);
    }
}

TEST_F(SurfaceTest, LabelsOfBoxEdgesAreBoundedTexts) {
    ViewBox box;
    const std::vector<double> z{0, 1, 1, 0};
    const double view[3] = {30, 135, 40};
    ASSERT_EQ(plotSetView3D(s, z.data(), 2, 2, 2, box, view), 0);
    s.view3d.labelWidth = 0.1;
    s.view3d.labelHeight = 0.1;
    // Each value draws the same strokes as its expected text at the same place.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.50"},         {-2, "-2.00"},        {1e10, "# TOO BIG #"},
                 {-1e9, "# TOO BIG #"}, {NAN, "# TOO BIG #"}, {9999999999.98, "9999999999.98"}};
    for (const Case& c : cases) {
        // Puts the label point at (5, 5), with savedX reset, so every case starts from the same
        // state.
        s.view3d.savedX = 0, s.view3d.lastX = 5, s.view3d.lastY = 5;
        dev.ops.clear();
        plotLabel3D(s, c.value, -0.5);
        const std::vector<Issued> got = dev.ops;
        dev.ops.clear();
        // Draws the reference text from a quarter of labelWidth to the right of (5, 5) and 0.05
        // below it, then requires plotLabel3D to issue strokes at the same points. Values too
        // large or NaN print as the overflow text.
        plotMoveTo(s, 5 + 0.25 * 0.1, 5 - 0.05);
        plotText(s, c.text);
        ASSERT_EQ(got.size(), dev.ops.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, dev.ops[i].x, 1e-12) << c.text;
            EXPECT_NEAR(got[i].y, dev.ops[i].y, 1e-12) << c.text;
        }
    }
}
