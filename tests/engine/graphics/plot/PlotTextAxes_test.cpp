#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotAxes.h"
#include "engine/graphics/plot/PlotText.h"

using namespace plot;

namespace {

class PlotTextTest : public PlotOnFakeDevice {
protected:
    void expectStrokes(const std::vector<Issued>& expected, const char* what) {
        PlotOnFakeDevice::expectStrokes(expected, what, 1e-9);
    }
};

}  // namespace

// With a glyph unit of 1 page unit, glyph points are page offsets from the origin.
TEST_F(PlotTextTest, GlyphsAreStrokedFromTheCharacterOrigin) {
    plotSetTextSizeAngle(s, 12, 0);
    plotMoveTo(s, 1, 1);
    plotText(s, "A");
    // 'A' starts with its left leg drawn from the origin, without lifting the pen.
    expectStrokes({{opMove, 1, 1},
                   {opDraw, 1, 7},
                   {opDraw, 3, 9},
                   {opDraw, 5, 9},
                   {opDraw, 7, 7},
                   {opDraw, 7, 1},
                   {opMove, 1, 4},
                   {opDraw, 7, 4}},
                  "A");
    EXPECT_DOUBLE_EQ(s.currentX, 9.5);
    EXPECT_DOUBLE_EQ(s.currentY, 1);

    dev.ops.clear();
    plotSetTextSizeAngle(s, 6, 0);
    plotMoveTo(s, 2, 2);
    plotText(s, "1");
    expectStrokes({{opMove, 2.5, 5}, {opDraw, 3.5, 6}, {opDraw, 3.5, 2}, {opMove, 2.5, 2}, {opDraw, 4.5, 2}}, "1");
}

// Lower-case letters have glyphs of their own on the same grid: each draws other strokes
// than its capital, stays within x 0..6 and y -4..8 with its body lower than a capital's,
// and starts from the character origin only for b, h, k, m, n, r and x.
TEST_F(PlotTextTest, LowerCaseLettersHaveTheirOwnGlyphs) {
    auto strokesOf = [&](char c) {
        dev.ops.clear();
        plotSetTextSizeAngle(s, 12, 0);  // one glyph unit is one page unit
        plotMoveTo(s, 1, 1);
        plotText(s, std::string(1, c).c_str());
        std::vector<Issued> st = dev.strokes();
        for (Issued& i : st) i.x -= 1, i.y -= 1;  // glyph coordinates
        return st;
    };
    auto same = [](const std::vector<Issued>& a, const std::vector<Issued>& b) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].op != b[k].op || a[k].x != b[k].x || a[k].y != b[k].y) return false;
        return true;
    };
    const std::string fromOrigin = "bhkmnrx";
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::vector<Issued> lower = strokesOf(c), upper = strokesOf(char(c - 'a' + 'A'));
        EXPECT_FALSE(same(lower, upper)) << c;
        double top = -1e9, bottom = 1e9;
        size_t firstDraw = lower.size();
        for (size_t k = 0; k < lower.size(); ++k) {
            EXPECT_GE(lower[k].x, 0) << c;
            EXPECT_LE(lower[k].x, 6) << c;
            top = std::max(top, lower[k].y);
            bottom = std::min(bottom, lower[k].y);
            if (lower[k].op == opDraw && firstDraw == lower.size()) firstDraw = k;
        }
        ASSERT_LT(firstDraw, lower.size()) << c << " draws nothing";
        EXPECT_GE(bottom, -4) << c;
        EXPECT_LE(top, 8) << c;
        // The first line is drawn from where the pen stood: the origin exactly for the
        // letters that begin there.
        const Issued& from = lower[firstDraw - 1];
        EXPECT_EQ(from.x == 0 && from.y == 0, fromOrigin.find(c) != std::string::npos) << c;
        // Every letter's body is lower than a capital; only ascenders reach the capitals' height.
        if (std::string("acemnorsuvwxz").find(c) != std::string::npos) {
            EXPECT_LE(top, 5) << c;
        }
        if (std::string("gjpqy").find(c) != std::string::npos) {
            EXPECT_LT(bottom, 0) << c;
        }
    }
}

TEST_F(PlotTextTest, TextAdvancesAlongItsAngleAndBlanksDrawNothing) {
    struct Case {
        const char* text;
        double degrees;
        double dx, dy;  // where the pen ends, in glyph units
        bool ink;
    } cases[] = {
        {"AB", 0, 17, 0, true},       {"AB", 90, 0, 17, true},    {" ", 0, 8.5, 0, false},
        {"\x7f\x1f", 0, 17, 0, true}, {"\x80", 0, 8.5, 0, false}, {"", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        dev.ops.clear();
        plotSetTextSizeAngle(s, 0.6, c.degrees);
        plotMoveTo(s, 5, 5);
        plotText(s, c.text);
        EXPECT_NEAR(s.currentX, 5 + c.dx * 0.05, 1e-9) << c.text;
        EXPECT_NEAR(s.currentY, 5 + c.dy * 0.05, 1e-9) << c.text;
        EXPECT_EQ(!dev.strokes().empty(), c.ink) << c.text;
        EXPECT_EQ(s.lineStyle, 1);
    }
}

TEST_F(PlotTextTest, MarkersAreDrawnAroundTheCurrentPoint) {
    plotMoveTo(s, 5, 5);
    plotMarker(s, 2, 2.0);
    expectStrokes({{opMove, 4, 6}, {opDraw, 4, 4}, {opDraw, 6, 4}, {opDraw, 6, 6}, {opDraw, 4, 6}}, "square");
    EXPECT_DOUBLE_EQ(s.currentX, 5);
    EXPECT_DOUBLE_EQ(s.currentY, 5);

    // Every shape closes or ends where its table says, and stays within its size.
    const int points[12] = {4, 5, 5, 5, 2, 2, 2, 2, 4, 25, 13, 11};
    for (int k = 1; k <= 12; ++k) {
        dev.ops.clear();
        plotMoveTo(s, 5, 5);
        plotMarker(s, k, 1.0);
        const std::vector<Issued> st = dev.strokes();
        ASSERT_EQ(static_cast<int>(st.size()), points[k - 1]) << k;
        for (const Issued& i : st) {
            EXPECT_LE(std::fabs(i.x - 5), 0.67 + 1e-9) << k;
            EXPECT_LE(std::fabs(i.y - 5), 0.67 + 1e-9) << k;
        }
    }
    for (int k : {0, 13, -1}) {
        dev.ops.clear();
        plotMarker(s, k, 1.0);
        EXPECT_TRUE(dev.strokes().empty()) << k;
        EXPECT_DOUBLE_EQ(s.currentX, 5);
    }
}

TEST(PlotLabels, ScaledAndDecadeLabelsAreFormatted) {
    struct Case {
        long mantissa;
        int exponent;
        const char* text;
        int needsExponent;
    } cases[] = {
        {5, -2, "0.05", 0}, {25, -2, "0.25", 0}, {125, -2, "1.25", 0}, {5, -1, "0.5", 0}, {-15, -1, "-1.5", 0},
        {3, 2, "300", 0},   {7, 3, "7", 1},      {0, -2, "0", 0},      {-4, 0, "-4", 0},  {12, -5, "12", 1},
    };
    for (const Case& c : cases) {
        char buf[32];
        int needs = -1;
        plotFormatScaled(c.mantissa, c.exponent, buf, sizeof buf, &needs);
        EXPECT_STREQ(buf, c.text) << c.mantissa << "e" << c.exponent;
        EXPECT_EQ(needs, c.needsExponent) << c.mantissa << "e" << c.exponent;
    }
    const std::pair<int, const char*> decades[] = {{0, "1"},      {3, "1000"}, {4, "10000"}, {-1, ".1"},
                                                   {-4, ".0001"}, {5, "1E5"},  {-5, "1E-5"}};
    for (const auto& d : decades) {
        char buf[16];
        plotLogLabel(d.first, buf, sizeof buf);
        EXPECT_STREQ(buf, d.second) << d.first;
    }
    // A short buffer is never overrun.
    char small[4] = {'x', 'x', 'x', 'x'};
    plotFormatScaled(-123456, 0, small, 3, nullptr);
    EXPECT_STREQ(small, "-1");
}

TEST(PlotTicks, LinearTicksChooseRoundSteps) {
    struct Case {
        double a, b;
        int tight, keep;
        double lo, hi, first, last, step;
        int exponent;
    } cases[] = {
        {0, 1, 0, 0, 0, 1, 0, 10, 2, -1},
        // A zero range is first widened to +-0.05, then out to the ticks beyond.
        {0, 0, 0, 0, -0.06, 0.06, -6, 6, 2, -2},
        {5, 1, 0, 0, 5, 1, 50, 10, -5, -1},
        {0.13, 0.87, 0, 1, 0.13, 0.87, 2, 8, 1, -1},
        {1, 4, 1, 0, 1, 4, 10, 40, 5, -1},
        {0, 95, 0, 0, 0, 100, 0, 10, 2, 1},
        {-3, 7, 0, 0, -4, 8, -4, 8, 2, 0},
    };
    for (const Case& c : cases) {
        double lo = 0, hi = 0, first = 0, last = 0, step = 0;
        int e = 0;
        plotLinearTicks(c.a, c.b, 8, c.tight, c.keep, &lo, &hi, &first, &last, &step, &e);
        const std::string what = std::to_string(c.a) + ".." + std::to_string(c.b);
        EXPECT_NEAR(lo, c.lo, 1e-12) << what;
        EXPECT_NEAR(hi, c.hi, 1e-12) << what;
        EXPECT_NEAR(first, c.first, 1e-9) << what;
        EXPECT_NEAR(last, c.last, 1e-9) << what;
        EXPECT_NEAR(step, c.step, 1e-12) << what;
        EXPECT_EQ(e, c.exponent) << what;
    }
}

// Limits near the largest double: the range overflows, half of it does not. The axis
// still holds both limits, its ends and ticks are finite, and world points map inside the
// viewport.
TEST_F(PlotTextTest, RangesWiderThanADoubleStillHoldTheirData) {
    const double top = std::numeric_limits<double>::max();
    const struct {
        double a, b;
    } cases[] = {{-1e308, 1e308}, {-top, top}, {-1.7e308, 1.7e308}, {top, -top},     {1e308, 1.5e308}, {top, top},
                 {-top, -top},    {0, top},    {-top, 1},           {5e-324, 2e-323}};
    plotSetViewport(s, 2, 8, 1, 4);  // page x 2..10, y 1..5
    for (const auto& c : cases) {
        char what[64];
        std::snprintf(what, sizeof what, "%g..%g", c.a, c.b);
        const double low = std::min(c.a, c.b), high = std::max(c.a, c.b);
        for (int tight = 0; tight <= 1; ++tight) {
            double lo = 0, hi = 0, first = 0, last = 0, step = 0;
            int e = 0;
            plotLinearTicks(c.a, c.b, 8, tight, 0, &lo, &hi, &first, &last, &step, &e);
            ASSERT_TRUE(std::isfinite(lo) && std::isfinite(hi)) << what;
            if (c.b < c.a) std::swap(lo, hi), std::swap(first, last), step = -step;
            // An end on a tick may fall short of the data by a thousandth of the tick unit.
            const double p = std::pow(10.0, e);
            EXPECT_LE(lo, low + 0.001 * p) << what << " tight " << tight;
            EXPECT_GE(hi, high - 0.001 * p) << what << " tight " << tight;
            EXPECT_TRUE(std::isfinite(first * p) && std::isfinite(last * p) && step > 0) << what;
            EXPECT_GE(first * p, lo) << what;
            EXPECT_LE(last * p, hi) << what;
            const double ticks = (last - first) / step + 1;
            EXPECT_GE(ticks, 1) << what;
            EXPECT_LE(ticks, 9) << what;
        }
        // The world window maps both limits onto the viewport's edges and values between them
        // inside it.
        plotSetWorld(s, 0, 1, low, high, 0, 0);
        double px = 0, lowY = 0, highY = 0, midY = 0;
        plotWorldToPage(s, 0, low, &px, &lowY);
        plotWorldToPage(s, 0, high, &px, &highY);
        plotWorldToPage(s, 0, std::midpoint(low, high), &px, &midY);
        if (low < high) {
            EXPECT_NEAR(lowY, 1, 1e-9) << what;
            EXPECT_NEAR(highY, 5, 1e-9) << what;
            EXPECT_GT(midY, 1) << what;
            EXPECT_LT(midY, 5) << what;
            double back = 0, unused = 0;
            plotPageToWorld(s, 2, 5, &unused, &back);
            EXPECT_NEAR(back, high, 1e-15 * std::max(std::fabs(low), std::fabs(high))) << what;
        }
    }
}

// Equal limits of any finite size, the smallest denormals included, widen to an axis with
// at least two round ticks that holds the value.
TEST(PlotTicks, EqualAndTinyLimitsGetRoundTicks) {
    const double top = std::numeric_limits<double>::max();
    const double cases[][2] = {{5e-324, 5e-324},     {-5e-324, -5e-324}, {0, 5e-324}, {1e-310, 1e-310},
                               {2.2e-308, 2.2e-308}, {1e-300, 1e-300},   {7, 7},      {top, top},
                               {-top, -top},         {5e-324, -5e-324}};
    for (const auto& c : cases) {
        char what[64];
        std::snprintf(what, sizeof what, "%g..%g", c[0], c[1]);
        for (int tight = 0; tight <= 1; ++tight) {
            double lo = 0, hi = 0, first = 0, last = 0, step = 0;
            int e = 0;
            plotLinearTicks(c[0], c[1], 8, tight, 0, &lo, &hi, &first, &last, &step, &e);
            if (c[1] < c[0]) std::swap(lo, hi), std::swap(first, last), step = -step;
            ASSERT_TRUE(std::isfinite(lo) && std::isfinite(hi) && lo < hi) << what;
            EXPECT_LE(lo, std::min(c[0], c[1])) << what;
            EXPECT_GE(hi, std::max(c[0], c[1])) << what;
            const double p = std::pow(10.0, e);
            ASSERT_TRUE(step > 0 && p > 0 && std::isfinite(p)) << what;
            EXPECT_EQ(std::trunc(first / step), first / step) << what;
            const double ticks = (last - first) / step + 1;
            EXPECT_GE(ticks, 2) << what;
            EXPECT_LE(ticks, 9) << what;
        }
    }
}

TEST(PlotTicks, DecadeTicks) {
    struct Case {
        double a, b, lo, hi, step;
    } cases[] = {
        {1, 1000, 0, 3, 1}, {1e-20, 1e20, -20, 20, 5}, {1000, 1, 3, 0, -1}, {0, 100, -40, 5, 5}, {5, 5, 0, 1, 1},
    };
    for (const Case& c : cases) {
        double lo = 0, hi = 0, step = 0;
        plotLogTicks(c.a, c.b, 8, &lo, &hi, &step);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.a << ".." << c.b;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.a << ".." << c.b;
        EXPECT_DOUBLE_EQ(step, c.step) << c.a << ".." << c.b;
    }
}

TEST_F(PlotTextTest, PanesLeaveRoomForLabelsAndStayUpright) {
    // h = 0.4: character width 0.4 * 8.5 / 12; ticks inside (t < 0) take no margin.
    plotLayoutPane(s, 0, 100, 0, 50, 0.4, -0.2);
    EXPECT_NEAR(s.viewX, 0.8 + 6.25 * 0.4 * 8.5 / 12 + 0.25, 1e-12);
    EXPECT_NEAR(s.viewX + s.viewWidth, 15 - (6.25 * 0.5 * 0.4 * 8.5 / 12 + 0.25), 1e-12);
    EXPECT_NEAR(s.viewY, 2.15, 1e-12);
    EXPECT_NEAR(s.viewHeight, 5 - 1.05 - 2.15, 1e-12);
    // Ticks outside widen the left and bottom margins by the tick length.
    plotLayoutPane(s, 50, 100, 50, 100, 0.4, 0.3);
    EXPECT_NEAR(s.viewX, 7.5 + 0.8 + 6.25 * 0.4 * 8.5 / 12 + 0.3 + 0.25, 1e-12);
    EXPECT_NEAR(s.viewY, 5 + 1.7 + 0.3 + 0.25, 1e-12);
    EXPECT_GT(s.viewHeight, 0);
}

// Every stroke of a frame lands on the device page, with finite coordinates,
// for ordinary, reversed, degenerate, huge and decade limits.
TEST_F(PlotTextTest, FramesStayOnThePage) {
    struct Case {
        double x0, x1, y0, y1;
        int flags;
    } cases[] = {
        {0, 1, 0, 1, 0xF0},          {1, 4, -2, 8, 0xFC},       {5, 1, 3, -3, 0xF0},       {2, 2, 7, 7, 0xF0},
        {-1e300, 1e300, 0, 1, 0xF0}, {1, 1000, 1e-3, 10, 0xF3}, {0.13, 0.87, 0, 1, 0x1F0}, {0, 1, 0, 1, 0x1FFFF},
    };
    for (const Case& c : cases) {
        dev.ops.clear();
        plotSetPageMapping(s, 0, 15, 0, 10, 0, 0, 15, 10);
        plotLayoutPane(s, 0, 100, 0, 100, 0.35, -0.2);
        plotAxes2D(s, c.x0, c.x1, c.y0, c.y1, "x", "y", "Title", c.flags);
        int draws = 0;
        for (const Issued& i : dev.strokes()) {
            ASSERT_TRUE(std::isfinite(i.x) && std::isfinite(i.y)) << c.x0 << " " << c.flags;
            EXPECT_GE(i.x, 0);
            EXPECT_LE(i.x, s.xLimit);
            EXPECT_GE(i.y, 0);
            EXPECT_LE(i.y, s.yLimit);
            draws += i.op == opDraw;
        }
        EXPECT_GT(draws, 8) << c.x0 << " " << c.flags;
        EXPECT_EQ(s.lineStyle, 1);
    }
}

TEST_F(PlotTextTest, AFrameSetsTheWorldToItsTicks) {
    plotLayoutPane(s, 0, 100, 0, 100, 0.35, -0.2);
    plotAxes2D(s, 0.1, 0.93, 1, 4, " ", " ", " ", 0xF0);
    // x: tight, 0.1 is on a tick, 0.93 lies within 0.8 of a step past 0.9; y: on ticks.
    EXPECT_NEAR(s.worldXMin, 0.1, 1e-12);
    EXPECT_NEAR(s.worldXMax, 0.93, 1e-12);
    EXPECT_NEAR(s.worldYMin, 1, 1e-12);
    EXPECT_NEAR(s.worldYMax, 4, 1e-12);
    // Decade axes end in data units on whole decades.
    plotAxes2D(s, 2, 300, 1, 4, " ", " ", " ", 0xF1);
    EXPECT_NEAR(s.worldXMin, 1, 1e-12);
    EXPECT_NEAR(s.worldXMax, 1000, 1e-9);
    EXPECT_EQ(s.xLog, 1);
}
