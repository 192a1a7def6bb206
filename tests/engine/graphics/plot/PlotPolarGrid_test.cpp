#include <gtest/gtest.h>

#include <cmath>

#include "FakeDevice.h"
#include "engine/graphics/plot/PlotAxes.h"

namespace plot {

using PlotPolarGridTest = PlotOnFakeDevice;

// Ten circles out to the larger upper limit, each closed by 360 one-degree steps, in colour 6.
TEST_F(PlotPolarGridTest, TenCirclesAboutTheOrigin) {
    plotSetViewport(s, 2, 8, 1, 8);
    plotSetWorld(s, -5, 5, -5, 5, 0, 0);
    plotPolarGrid(s, -5, 4, -5, 5);
    ASSERT_FALSE(dev.ops.empty());
    EXPECT_EQ(dev.ops[0].op, opSetColor);
    EXPECT_EQ(dev.ops[0].x, 6);
    // Page point of the world origin and page units per world unit.
    double ox = 0, oy = 0, ux = 0, uy = 0;
    plotWorldToPage(s, 0, 0, &ox, &oy);
    plotWorldToPage(s, 1, 0, &ux, &uy);
    const double unit = ux - ox;
    int moves = 0, draws = 0;
    double largest = 0;
    for (const Issued& i : dev.strokes()) {
        (i.op == opMove ? moves : draws)++;
        largest = std::max(largest, std::hypot(i.x - ox, i.y - oy));
    }
    EXPECT_EQ(moves, 10);
    EXPECT_EQ(draws, 10 * 359);
    EXPECT_NEAR(largest, 5 * unit, 1e-9);
    // The first circle starts at one degree on radius 0.5.
    const Issued first = dev.strokes()[0];
    EXPECT_NEAR(first.x, ox + 0.5 * unit * std::cos(M_PI / 180), 1e-9);
    EXPECT_NEAR(first.y, oy + 0.5 * unit * std::sin(M_PI / 180), 1e-9);
}

TEST_F(PlotPolarGridTest, ARadiusThatIsNotANumberDrawsNothing) {
    plotSetViewport(s, 2, 8, 1, 8);
    plotSetWorld(s, -5, 5, -5, 5, 0, 0);
    for (double r : {NAN, INFINITY}) {
        dev.ops.clear();
        plotPolarGrid(s, -1, r, -1, 1);
        EXPECT_TRUE(dev.strokes().empty()) << r;
    }
}

}  // namespace plot
