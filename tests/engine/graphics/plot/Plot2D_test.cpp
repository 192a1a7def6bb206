/*
 * Tests the two-dimensional plotting library against the recording FakeDevice: opening and reading
 * the device description, clipping, dashes running across segments, colour and line-style
 * selection, series and polygon output, logarithmic world axes, page and device mappings, input
 * and window selection. Each test starts from a state opened by PlotOnFakeDevice with the opening
 * operations cleared. Most compare the recorded moves and draws with expected device coordinates
 * within 1e-12.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FakeDevice.h"
#include "engine/graphics/plot/Plot2D.h"

using namespace plot;

namespace {

class PlotTest : public PlotOnFakeDevice {
protected:
    // The tolerance is fixed tightly: the expected strokes are exact to within rounding.
    void expectStrokes(const std::vector<Issued>& expected, const char* what) {
        PlotOnFakeDevice::expectStrokes(expected, what, 1e-12);
    }
};

}  // namespace

TEST_F(PlotTest, OpeningTheDeviceReadsItsDescription) {
    // Each limit is the page size plus 0.499 of one device step: x gives 15 + 0.499 * 15 / 10000,
    // about 15.00075.
    EXPECT_DOUBLE_EQ(s.xLimit, 15 + 0.499 / (10000.0 / 15));
    EXPECT_DOUBLE_EQ(s.yLimit, 10 + 0.499 / 1000);
    EXPECT_EQ(s.colorCount, 12);
    EXPECT_EQ(s.lineStyle, 1);
    EXPECT_DOUBLE_EQ(s.dashTable[4][0], 0.5);
    EXPECT_DOUBLE_EQ(s.dashTable[4][1], 0.25);
    EXPECT_DOUBLE_EQ(s.charSize, plotQuantizeLength(s, 0.3));
    // The device is opened once; later calls only read the description again.
    int status = -1;
    plotInit(s, 7, &status);
    // After the second plotInit only one op is recorded, the description request, so the device is
    // not opened again.
    ASSERT_EQ(dev.ops.size(), 1u);
    EXPECT_EQ(dev.ops[0].op, opDeviceInfo);
    // A description that makes no sense gives no colours rather than undefined numbers.
    dev.colors = NAN;
    plotInit(s, 7, &status);
    EXPECT_EQ(s.colorCount, 0);
    dev.deviceId = 0;
    plotInit(s, 7, &status);
    EXPECT_EQ(status, 2);
}

TEST_F(PlotTest, ClippingToTheDeviceRectangle) {
    // With this mapping device x = 2 + x and device y = 2 + 0.6 y, so the inside case's end at 9,
    // 9 lands on 11, 7.4.
    plotSetPageMapping(s, 0, 10, 0, 10, 2, 2, 10, 6);  // clip x 2..12, y 2..8
    struct Case {
        const char* what;
        double x0, y0, x1, y1;  // page points; device = 2 + x, 2 + 0.6 y
        std::vector<Issued> strokes;
    } cases[] = {
        {"inside", 1, 1, 9, 9, {{opMove, 3, 2.6}, {opDraw, 11, 7.4}}},
        {"both beyond the same side", -5, 1, -1, 9, {}},
        {"leaving through x max", 5, 5, 15, 5, {{opMove, 7, 5}, {opDraw, 12, 5}}},
        {"entering through y min", 5, -5, 5, 5, {{opMove, 7, 2}, {opDraw, 7, 5}}},
        // Across the whole rectangle: drawn between the crossings in edge order,
        // x min before x max, so against the segment's direction.
        {"crossing from right to left", 12, 5, -2, 5, {{opMove, 2, 5}, {opDraw, 12, 5}}},
        {"passing a corner outside", -5, 12, 5, 25, {}},
    };
    for (const Case& c : cases) {
        // Cleared per case, so only the one segment's strokes are compared.
        dev.ops.clear();
        plotMoveTo(s, c.x0, c.y0);
        plotLineTo(s, c.x1, c.y1);
        expectStrokes(c.strokes, c.what);
    }
}

TEST_F(PlotTest, DashesRunOnAcrossSegmentsAndRestartAfterAMove) {
    // Trace: a dash from 1 to 1.25, a gap to 1.5, a dash cut at the segment's end 1.6 and carried
    // on to 1.75, then a gap that reaches past 1.9.
    plotSetLineStyle(s, 3);  // 0.25 on, 0.25 off
    plotMoveTo(s, 1, 1);
    plotLineTo(s, 1.6, 1);
    plotLineTo(s, 1.9, 1);
    expectStrokes({{opMove, 1, 1},
                   {opDraw, 1.25, 1},
                   {opMove, 1.5, 1},
                   {opDraw, 1.6, 1},  // the dash goes on into the next segment
                   {opDraw, 1.75, 1}},
                  "two segments");
    EXPECT_EQ(s.dashPhase, 4);  // ended inside a gap: the pen is up
    EXPECT_EQ(s.penDown, 0);
    // 30 lies beyond the x limit of about 15, so the segment is clipped.
    plotLineTo(s, 30, 1);  // leaves the clip rectangle
    const int phase = s.dashPhase;
    const double remaining = s.dashRemaining;
    // A segment wholly outside leaves the pattern where it was.
    plotLineTo(s, 40, 1);
    EXPECT_EQ(s.dashPhase, phase);
    EXPECT_EQ(s.dashRemaining, remaining);
    dev.ops.clear();
    plotMoveTo(s, 5, 5);
    plotLineTo(s, 5, 5.3);
    // After the move the pattern starts over: a dash from 5 to 5.25, then a gap up to 5.3.
    expectStrokes({{opMove, 5, 5}, {opDraw, 5, 5.25}}, "a move starts with a dash");
}

TEST_F(PlotTest, DashingStopsOnAbsurdSegments) {
    plotSetLineStyle(s, 2);
    // The clip rectangle is widened so that the huge segment is dashed rather than clipped away.
    s.clipXMax = s.clipYMax = 1e300;
    plotDashedLine(s, 0, 0, 1e12, 0);
    EXPECT_LE(dev.ops.size(), static_cast<size_t>(maxDashSteps) + 3);
    dev.ops.clear();
    plotDashedLine(s, 0, 0, INFINITY, 0);
    plotDashedLine(s, 0, 0, NAN, 0);
    // Infinite and NaN ends also stop within the step limit, one limit for each call.
    EXPECT_LE(dev.ops.size(), static_cast<size_t>(2 * maxDashSteps) + 6);
}

TEST_F(PlotTest, ColoursAndLineStyles) {
    struct Case {
        int flags, index, status;
        bool issued;
    } cases[] = {
        {0xD55, 0, 0, true},  // colour 0 allowed by flag 4
        {0xD51, 0, -1, false}, {0xD55, 12, 0, true}, {0xD55, 13, -1, false}, {0xD55, 5, 0, true},
    };
    // 0xD51 lacks the flag that allows colour 0, so index 0 is refused with -1; index 12 is the
    // last of the 12 colours and 13 is refused. A refused colour issues no op, and an issued one
    // carries the index in x.
    for (const Case& c : cases) {
        dev.ops.clear();
        s.deviceFlags = c.flags;
        int status = 99;
        plotSelectColor(s, c.index, &status);
        EXPECT_EQ(status, c.status) << c.index;
        EXPECT_EQ(dev.ops.size(), c.issued ? 1u : 0u) << c.index;
        if (c.issued) {
            EXPECT_EQ(dev.ops[0].x, c.index);
        }
    }
    // With one colour and no flags, selecting colour 1 succeeds but sends nothing to the device.
    s.colorCount = 1;
    s.deviceFlags = 0;
    dev.ops.clear();
    int status = 99;
    plotSelectColor(s, 1, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dev.ops.empty());
    // Styles outside the table leave the style at 1.
    for (int style : {0, 5, 7, -1}) {
        plotSetLineStyle(s, style);
        EXPECT_EQ(s.lineStyle, 1) << style;
    }
}

TEST_F(PlotTest, SeriesAndPolygons) {
    // With this viewport and world, device x = 1 + x and device y = 1 + 5 y: the single point x =
    // 2, y = 0.5 gives 3, 3.5, and 0 1 0 at x 0, 5, 10 gives the three strokes below.
    plotSetViewport(s, 1, 10, 1, 5);
    plotSetWorld(s, 0, 10, 0, 1, 0, 0);
    const double one[] = {0.5};
    plotPolylineY(s, 2, 4, one, 1);
    expectStrokes({}, "one point draws nothing");
    EXPECT_DOUBLE_EQ(s.currentX, 3);
    EXPECT_DOUBLE_EQ(s.currentY, 3.5);
    const double ys[] = {0, 1, 0};
    plotPolylineY(s, 0, 10, ys, 3);
    expectStrokes({{opMove, 1, 1}, {opDraw, 6, 6}, {opDraw, 11, 1}}, "three points");
    // The clip rectangle is the viewport's while the series draws, and put back after.
    EXPECT_DOUBLE_EQ(s.clipXMax, s.xLimit);

    dev.ops.clear();
    double px[3] = {1, 2, 3}, py[3] = {1, 2, 1}, dx[3], dy[3];
    // Two points fill nothing; three issue one op whose code is opPolygon + 3.
    plotFillPolygon(s, px, py, 2, dx, dy);
    EXPECT_TRUE(dev.ops.empty());
    plotFillPolygon(s, px, py, 3, dx, dy);
    ASSERT_EQ(dev.ops.size(), 1u);
    EXPECT_EQ(dev.ops[0].op, opPolygon + 3);
}

TEST_F(PlotTest, LogarithmicAxes) {
    plotSetViewport(s, 0, 10, 0, 10);
    // x is logarithmic from 1 to 1000 over the page 0 to 10, so 100, two decades of three, lands
    // at 6.667.
    plotSetWorld(s, 1, 1000, 0, 10, 1, 0);
    double px = 0, py = 0;
    plotWorldToPage(s, 100, 5, &px, &py);
    EXPECT_NEAR(px, 10.0 * 2 / 3, 1e-12);
    for (double bad : {0.0, -5.0}) {
        plotWorldToPage(s, bad, 5, &px, &py);
        // A non-positive x is placed as if its logarithm were -100: (-100 - 0) / 3 * 10, far off
        // the page.
        EXPECT_DOUBLE_EQ(px, (-100 - 0.0) / 3 * 10);
    }
    const double xs[] = {0, -5}, ys[] = {1, 2};
    plotPolylineXY(s, xs, ys, 2);
    expectStrokes({}, "points at log -100 are clipped away");
    double wx = 0, wy = 0;
    plotPageToWorld(s, 10.0 * 2 / 3, 5, &wx, &wy);
    EXPECT_NEAR(wx, 100, 1e-9);
    // A span of 1000 decades overflows, and the answer is capped at 3.402823e38.
    s.worldXSpan = 1000;  // far beyond: the largest float
    plotPageToWorld(s, 10, 5, &wx, &wy);
    EXPECT_EQ(wx, 3.402823e38);
}

TEST_F(PlotTest, MappingsAndInput) {
    // The mapping turns the page: page y sets device x and page x sets device y. Page 10, 5 gives
    // device x 1 + 8 * 5 / 5 = 9 and device y 1 + 12 * 0 / 10 = 1, and mapping back returns 10, 5.
    plotSetPageMappingTurned(s, 0, 10, 0, 5, 1, 1, 8, 12);
    double dx = 0, dy = 0;
    plotPageToDevice(s, 10, 5, &dx, &dy);
    EXPECT_DOUBLE_EQ(dx, 1 + 8 * (5 - 0) / 5.0);
    EXPECT_DOUBLE_EQ(dy, 1 + 12 * (10 - 10) / 10.0);
    double x = 0, y = 0;
    plotDeviceToPage(s, dx, dy, &x, &y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);

    struct Case {
        double code, expected;
    } rounding[] = {{1.5, 2}, {-1.5, -2}, {2.49, 2}, {-0.4, 0}, {113, 113}};
    // Page and device coincide here, so the device's 3, 4 comes back unchanged.
    plotSetPageMapping(s, 0, 15, 0, 10, 0, 0, 15, 10);
    for (const Case& c : rounding) {
        dev.inputCode = c.code;
        dev.inputX = 3;
        dev.inputY = 4;
        double mode = 0, reserved = 9;
        plotGetInput(s, 5, &x, &y, &mode, &reserved);
        EXPECT_EQ(mode, c.expected) << c.code;
        EXPECT_EQ(reserved, 0);
        EXPECT_DOUBLE_EQ(x, 3);
        EXPECT_DOUBLE_EQ(y, 4);
    }
    EXPECT_EQ(dev.ops.back().op, opGetInput);
    EXPECT_EQ(dev.ops.back().x, 5);
}

TEST_F(PlotTest, SelectWindowPassesThePlacement) {
    std::vector<double> seen;
    // The replacement driver records the nine numbers of a window selection and answers 42 to
    // every op, which plotSelectWindow returns.
    s.driver = [](void* context, int op, double* x, double*) {
        auto* out = static_cast<std::vector<double>*>(context);
        if (op == opSelectWindow) out->assign(x, x + 9);
        x[0] = 42;
    };
    s.driverContext = &seen;
    const double placement[4] = {100, 200, 4100, 6200};
    EXPECT_EQ(plotSelectWindow(s, 7, 1, 3, placement), 42);
    // The placement 100, 200, 4100, 6200 is passed as corner 100, 200 and size 4000 by 6000; 7, 1
    // and 3 go first, second and last.
    EXPECT_EQ(seen, (std::vector<double>{7, 1, 0, 100, 200, 4000, 6000, 0, 3}));
}
