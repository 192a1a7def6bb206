#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotContour.h"

using namespace plot;

namespace {

// A grid of heights in the tracers' layout: z[j * nx + i], i along x.
struct Surface {
    const char* what;
    int nx, ny;
    std::function<double(int, int)> height;

    std::vector<double> values() const {
        std::vector<double> z(static_cast<size_t>(nx) * ny);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) z[static_cast<size_t>(j) * nx + i] = height(i, j);
        return z;
    }
};

// A cone with its peak of height 1 on the middle grid point and slope 1 per grid step.
Surface cone(const char* what, int nx, int ny) {
    const double ci = (nx - 1) / 2, cj = (ny - 1) / 2;
    return {what, nx, ny, [ci, cj](int i, int j) { return 1 - std::hypot(i - ci, j - cj); }};
}

// One polyline as the device received it, in the colour selected before it.
struct Line {
    int colour;
    std::vector<double> x, y;  // device = page here
};

class ContourTest : public PlotOnFakeDevice {
protected:
    // The world 0..10 by 0..5 fills the page rectangle 2..12 by 2..7.
    void SetUp() override {
        PlotOnFakeDevice::SetUp();
        plotSetPageMapping(s, 0, 15, 0, 10, 0, 0, 15, 10);
        plotSetViewport(s, 2, 10, 2, 5);
        plotSetWorld(s, 0, 10, 0, 5, 0, 0);
    }

    std::vector<Line> lines() const {
        std::vector<Line> out;
        int colour = 0;
        for (const Issued& op : dev.ops) {
            if (op.op == opSetColor) colour = static_cast<int>(op.x);
            // A move to where the last line ended continues it (the labelled tracer draws
            // the run it holds as it goes, piece by piece).
            const bool continues = !out.empty() && out.back().colour == colour && out.back().x.back() == op.x &&
                                   out.back().y.back() == op.y;
            if (op.op == opMove && !continues) out.push_back({colour, {op.x}, {op.y}});
            if (op.op == opDraw && !out.empty()) {
                out.back().x.push_back(op.x);
                out.back().y.push_back(op.y);
            }
        }
        return out;
    }

    // A drawn page point back in grid coordinates of an nx by ny grid over the world.
    void toGrid(double px, double py, int nx, int ny, double* gi, double* gj) const {
        double x = 0, y = 0;
        plotPageToWorld(s, px, py, &x, &y);
        *gi = x / 10 * (nx - 1);
        *gj = y / 5 * (ny - 1);
    }

    // The height at a point on a grid edge, interpolated along the edge; NaN off the edges.
    static double onEdge(const Surface& f, const std::vector<double>& z, double gi, double gj) {
        const double ri = std::round(gi), rj = std::round(gj);
        auto at = [&](int i, int j) { return z[static_cast<size_t>(j) * f.nx + i]; };
        if (std::fabs(gi - ri) < 1e-9) {
            const int i = static_cast<int>(ri), j = std::min(static_cast<int>(std::floor(gj)), f.ny - 2);
            return at(i, j) + (gj - j) * (at(i, j + 1) - at(i, j));
        }
        if (std::fabs(gj - rj) < 1e-9) {
            const int j = static_cast<int>(rj), i = std::min(static_cast<int>(std::floor(gi)), f.nx - 2);
            return at(i, j) + (gi - i) * (at(i + 1, j) - at(i, j));
        }
        return NAN;
    }

    int traceB(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels) {
        return plotContourB(s, z.data(), nx, nx, ny, 0, 10, 0, 5, static_cast<int>(levels.size()), levels.data(), 1);
    }
    // The labelled tracer with labels that never fit a chord, so only contour points are drawn.
    int traceAUnlabelled(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels) {
        std::vector<char> labels(levels.size() * contourLabelSize, 0);
        std::vector<int> colours, styles(levels.size(), 1);
        for (size_t k = 0; k < levels.size(); ++k) colours.push_back(static_cast<int>(k) + 1);
        return plotContourA(s, z.data(), nx, nx, ny, 0, 10, 0, 5, static_cast<int>(levels.size()), levels.data(),
                            colours.data(), styles.data(), labels.data(), 0.1, 2.0, 2.0);
    }
    using Tracer = int (ContourTest::*)(const std::vector<double>&, int, int, const std::vector<double>&);
    struct Named {
        const char* name;
        Tracer trace;
    };
    const std::vector<Named> tracers{{"plain", &ContourTest::traceB}, {"labelled", &ContourTest::traceAUnlabelled}};
};

const std::vector<Surface>& surfaces() {
    static const std::vector<Surface> all = {
        cone("cone 7 x 7", 7, 7),
        cone("cone 9 x 5", 9, 5),
        {"saddle 8 x 6", 8, 6, [](int i, int j) { return (i - 3.5) * (j - 2.5); }},
        {"tilted plane 5 x 11", 5, 11, [](int i, int j) { return 0.3 * i + 0.1 * j; }},
        {"two peaks 12 x 7", 12, 7,
         [](int i, int j) {
             return std::exp(-0.3 * (std::pow(i - 3, 2) + std::pow(j - 3, 2))) +
                    std::exp(-0.3 * (std::pow(i - 8, 2) + std::pow(j - 3, 2)));
         }},
    };
    return all;
}

}  // namespace

// Every drawn point is a crossing: it lies on a grid edge where the heights at the edge's
// ends, interpolated, give the line's level.
TEST_F(ContourTest, PointsInterpolateToTheirLevel) {
    const std::vector<double> levels = {-2.15, -0.55, 0.05, 0.37, 0.61, 0.93};
    for (const Named& t : tracers)
        for (const Surface& f : surfaces()) {
            dev.ops.clear();
            const std::vector<double> z = f.values();
            ASSERT_EQ((this->*t.trace)(z, f.nx, f.ny, levels), contourDrawn) << t.name << " " << f.what;
            int points = 0;
            for (const Line& l : lines()) {
                ASSERT_GE(l.colour, 1);
                ASSERT_LE(l.colour, static_cast<int>(levels.size()));
                const double level = levels[static_cast<size_t>(l.colour - 1)];
                for (size_t k = 0; k < l.x.size(); ++k, ++points) {
                    double gi = 0, gj = 0;
                    toGrid(l.x[k], l.y[k], f.nx, f.ny, &gi, &gj);
                    EXPECT_NEAR(onEdge(f, z, gi, gj), level, 1e-9)
                        << t.name << " " << f.what << " at " << gi << ", " << gj;
                }
            }
            EXPECT_GT(points, 10) << t.name << " " << f.what;
        }
}

// Round a single peak every level that stays inside the grid is one line, drawn once and
// ending exactly where it began; the levels just below the peak enclose only the middle
// point, inside the innermost ring of border-parallel edges.
TEST_F(ContourTest, AConeGivesOneClosedLineAtEveryLevel) {
    const std::vector<double> candidates = {-1.7, -1.2, -0.6, 0.1, 0.5, 0.8, 0.99};
    const Surface cones[] = {cone("odd square", 7, 7), cone("even square", 8, 8), cone("wide", 11, 5),
                             cone("tall", 5, 9), cone("smallest with a middle", 3, 3)};
    for (const Named& t : tracers)
        for (const Surface& f : cones) {
            // Levels whose circle keeps clear of the border.
            const int reach = std::min((f.nx - 1) / 2, (f.ny - 1) / 2);
            std::vector<double> levels;
            for (double v : candidates)
                if (v > 1 - reach + 0.05) levels.push_back(v);
            dev.ops.clear();
            const std::vector<double> z = f.values();
            ASSERT_EQ((this->*t.trace)(z, f.nx, f.ny, levels), contourDrawn);
            std::vector<int> perLevel(levels.size(), 0);
            for (const Line& l : lines()) {
                if (l.x.size() < 2) continue;  // a move without a line draws nothing
                ++perLevel[static_cast<size_t>(l.colour - 1)];
                EXPECT_GE(l.x.size(), 5u) << t.name << " " << f.what;
                EXPECT_EQ(l.x.front(), l.x.back()) << t.name << " " << f.what << " level " << l.colour;
                EXPECT_EQ(l.y.front(), l.y.back()) << t.name << " " << f.what << " level " << l.colour;
            }
            for (size_t k = 0; k < levels.size(); ++k)
                EXPECT_EQ(perLevel[k], 1) << t.name << " " << f.what << " level " << levels[k];
        }
}

TEST_F(ContourTest, APlaneAboveEveryLevelDrawsNothing) {
    const std::vector<double> z(20, 5.0), levels = {1, 2, 4.99};
    for (const Named& t : tracers) {
        dev.ops.clear();
        EXPECT_EQ((this->*t.trace)(z, 5, 4, levels), contourDrawn);
        EXPECT_TRUE(dev.strokes().empty()) << t.name;
    }
}

// A point on the level: the plain tracer starts only from points strictly above it, the
// labelled one from points on it too.
TEST_F(ContourTest, APointOnTheLevelStartsOnlyTheLabelledTracer) {
    // One column of heights 1 (on the level) beside a column of 0.
    const std::vector<double> z = {1, 0, 1, 0, 1, 0};  // nx 2, ny 3
    const std::vector<double> level = {1};
    for (const Named& t : tracers) {
        dev.ops.clear();
        (this->*t.trace)(z, 2, 3, level);
        const bool plain = std::strcmp(t.name, "plain") == 0;
        EXPECT_EQ(dev.strokes().empty(), plain) << t.name;
    }
}

// Grids the tracers cannot follow are refused; heights no frame can show still give finite
// points on the page, or nothing.
TEST_F(ContourTest, AwkwardHeightsFinishWithFinitePointsOnThePage) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int nx, ny;
        std::vector<double> z;
        std::vector<double> levels;
        int result;
    } cases[] = {
        {"NaN holes", 3, 3, {0, 1, 0, 1, nan, 1, 0, 1, 0}, {0.5}, contourDrawn},
        {"all NaN", 2, 2, {nan, nan, nan, nan}, {0.5}, contourDrawn},
        {"infinities", 3, 3, {-inf, 0, inf, 0, inf, 0, inf, 0, -inf}, {0.5, -1e300, 1e300}, contourDrawn},
        {"flat", 3, 2, {2, 2, 2, 2, 2, 2}, {2, 2, 2}, contourDrawn},
        {"-1e30 holes", 3, 3, {1, 2, 1, 2, -1e30, 2, 1, 2, 1}, {-5e29, 0, 1.5}, contourDrawn},
        {"1e15 magnitudes", 3, 3, {1e15, -1e15, 1e15, -1e15, 3e15, -1e15, 1e15, -1e15, 1e15}, {0, 2e15}, contourDrawn},
        {"largest doubles", 2, 2, {-1.7e308, 1.7e308, 1.7e308, -1.7e308}, {0}, contourDrawn},
        {"levels not finite", 2, 2, {0, 1, 1, 0}, {nan, inf, -inf}, contourDrawn},
        {"2 x 2", 2, 2, {0, 1, 1, 2}, {0.5, 1.5}, contourDrawn},
        {"1 x 5", 5, 1, {0, 1, 2, 3, 4}, {1.5}, contourRefused},
        {"5 x 1", 1, 5, {0, 1, 2, 3, 4}, {1.5}, contourRefused},
        {"no points", 0, 0, {0}, {1}, contourRefused},
    };
    for (const Named& t : tracers)
        for (const Case& c : cases) {
            dev.ops.clear();
            EXPECT_EQ((this->*t.trace)(c.z, c.nx, c.ny, c.levels), c.result) << t.name << " " << c.what;
            for (const Issued& op : dev.strokes()) {
                EXPECT_TRUE(std::isfinite(op.x) && std::isfinite(op.y)) << t.name << " " << c.what;
                EXPECT_TRUE(op.x >= 0 && op.x <= 15 && op.y >= 0 && op.y <= 10) << t.name << " " << c.what;
            }
        }
    // A leading dimension below the row length and a missing matrix are refused too.
    const std::vector<double> z(12, 0.0), levels = {0.5};
    EXPECT_EQ(plotContourB(s, z.data(), 3, 4, 3, 0, 1, 0, 1, 1, levels.data(), 0), contourRefused);
    EXPECT_EQ(plotContourB(s, nullptr, 4, 4, 3, 0, 1, 0, 1, 1, levels.data(), 0), contourRefused);
}

// The labelled tracer writes its label along long straight stretches only.
TEST_F(ContourTest, LabelsGoOnLongStraightLinesOnly) {
    struct Case {
        const char* what;
        Surface f;
        double level;
        bool labelled;
    } cases[] = {
        // Vertical lines across the whole world: 5 page units long and straight.
        {"long straight", {"plane", 6, 21, [](int i, int) { return double(i); }}, 2.5, true},
        // A small loop round the middle of a cone: short and turning at every point.
        {"small loop", cone("cone", 9, 9), 0.5, false},
    };
    for (const Case& c : cases) {
        dev.ops.clear();
        const std::vector<double> z = c.f.values(), levels = {c.level};
        char labels[contourLabelSize] = "2.5";
        const int colours[] = {3}, styles[] = {1};
        ASSERT_EQ(plotContourA(s, z.data(), c.f.nx, c.f.nx, c.f.ny, 0, 10, 0, 5, 1, levels.data(), colours, styles,
                               labels, 0.3, 2.0, 0.85),
                  contourDrawn);
        // Points off the level line are the strokes of the label's glyphs.
        int offLine = 0, onLine = 0;
        for (const Line& l : lines())
            for (size_t k = 0; k < l.x.size(); ++k) {
                double gi = 0, gj = 0;
                toGrid(l.x[k], l.y[k], c.f.nx, c.f.ny, &gi, &gj);
                ++(std::isnan(onEdge(c.f, z, gi, gj)) || std::fabs(onEdge(c.f, z, gi, gj) - c.level) > 1e-6 ? offLine
                                                                                                            : onLine);
            }
        EXPECT_GT(onLine, 0) << c.what;
        EXPECT_EQ(offLine > 0, c.labelled) << c.what;
        if (c.labelled) {
            // The line still runs the whole height: its extremes reach both world edges.
            double low = 1e9, high = -1e9;
            for (const Line& l : lines())
                for (size_t k = 0; k < l.x.size(); ++k)
                    if (std::fabs(l.x[k] - 7) < 1e-9) {
                        low = std::min(low, l.y[k]);
                        high = std::max(high, l.y[k]);
                    }
            EXPECT_NEAR(low, 2, 1e-9);
            EXPECT_NEAR(high, 7, 1e-9);
        }
    }
}

// On ordinary grids, whose steps are longer than a label, a long straight line carries a
// label about every spacing units: each label leaves a gap in the line, so the gaps along
// a level's line count its labels.
TEST_F(ContourTest, LongStraightLinesOnCoarseGridsCarryLabelsAtTheSpacing) {
    const double spacing = 2.0, lineLength = 10;  // the world's width on the page
    for (const int ny : {11, 16}) {
        dev.ops.clear();
        // Height j: level lines run straight across the page, 0.5 page units per grid step.
        const Surface f{"rows", 21, ny, [](int, int j) { return double(j); }};
        const std::vector<double> z = f.values(), levels = {2.5, ny - 3.5};
        char labels[2 * contourLabelSize] = "2.5";
        std::snprintf(labels + contourLabelSize, contourLabelSize, "%.1f", levels[1]);
        const int colours[] = {3, 4}, styles[] = {1, 1};
        ASSERT_EQ(plotContourA(s, z.data(), f.nx, f.nx, f.ny, 0, 10, 0, 5, 2, levels.data(), colours, styles, labels,
                               0.1, spacing, 0.85),
                  contourDrawn);
        for (const double level : levels) {
            const double lineY = 2 + level / (ny - 1) * 5;
            // The stretches drawn along the level's line, merged where they touch.
            std::vector<std::pair<double, double>> pieces;
            double penX = 0, penY = 0;
            for (const Issued& op : dev.strokes()) {
                if (op.op == opDraw && std::fabs(penY - lineY) < 1e-9 && std::fabs(op.y - lineY) < 1e-9 && penX != op.x)
                    pieces.emplace_back(std::min(penX, op.x), std::max(penX, op.x));
                penX = op.x;
                penY = op.y;
            }
            std::sort(pieces.begin(), pieces.end());
            std::vector<std::pair<double, double>> merged;
            for (const auto& p : pieces)
                if (!merged.empty() && p.first <= merged.back().second + 1e-9)
                    merged.back().second = std::max(merged.back().second, p.second);
                else
                    merged.push_back(p);
            ASSERT_FALSE(merged.empty()) << ny << " " << level;
            // The line still spans the whole width; between its stretches sit the labels.
            EXPECT_NEAR(merged.front().first, 2, 1e-9) << ny << " " << level;
            EXPECT_NEAR(merged.back().second, 12, 1e-9) << ny << " " << level;
            const int labelsOnLine = static_cast<int>(merged.size()) - 1;
            EXPECT_GE(labelsOnLine, static_cast<int>(lineLength / (spacing + 1))) << ny << " " << level;
            EXPECT_LE(labelsOnLine, static_cast<int>(lineLength / spacing) + 1) << ny << " " << level;
        }
    }
}

TEST_F(ContourTest, LevelsForSurfaces) {
    double levels[3] = {};
    char labels[3 * contourLabelSize] = {};
    int colours[4] = {}, styles[3] = {};
    plotContourLevels(s, 3, levels, labels, colours, styles, 0, 4);
    const char* const texts[] = {"1.0", "2.0", "3.0"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(levels[k], k + 1);
        EXPECT_STREQ(labels + k * contourLabelSize, texts[k]);
        EXPECT_EQ(styles[k], 1);
    }
    EXPECT_EQ(std::vector<int>(colours, colours + 4), (std::vector<int>{2, 3, 4, 5}));

    struct Case {
        double lo, hi;
        const char* label;  // of the only level, halfway
    } cases[] = {
        {0, 0.1, "0"}, {0.6, 1.0, ".8"},      {-1, 0.2, "-.4"},
        {0, 5, "2.5"}, {1e15, 3e15, "2e+15"}, {-1e300, -1e300, "-1e+300"},
    };
    for (const Case& c : cases) {
        char label[contourLabelSize];
        std::memset(label, 'x', sizeof label);
        double level = 0;
        plotContourLevels(s, 1, &level, label, nullptr, nullptr, c.lo, c.hi);
        EXPECT_STREQ(label, c.label) << c.lo << " " << c.hi;
    }

    // Band colours run round the palette's colours from 2.
    int many[14] = {};
    plotContourLevels(s, 13, nullptr, nullptr, many, nullptr, 0, 1);
    EXPECT_EQ(many[10], 12);
    EXPECT_EQ(many[11], 2);
    EXPECT_EQ(many[13], 4);
}

TEST(ContourLevelText, IsWrittenWholeWithinItsBuffer) {
    struct Case {
        double value;
        LevelForm form;
        const char* text;
    } cases[] = {
        {0.25, levelTwoDigits, "0.25"},
        {123456, levelTwoDigits, "1.2e+05"},
        {-1.5, levelOneDecimal, "-1.5"},
        {1e300, levelOneDecimal, "1e+300"},
        {-123456789012345.0, levelOneDecimal, "-1.2e+14"},
        {NAN, levelTwoDigits, "NaN"},
        {-INFINITY, levelOneDecimal, "-Inf"},
        {INFINITY, levelTwoDigits, "Inf"},
    };
    for (const Case& c : cases) {
        char buffer[contourLabelSize + 1];
        std::memset(buffer, '#', sizeof buffer);
        plotFormatLevel(c.value, c.form, buffer, contourLabelSize);
        EXPECT_STREQ(buffer, c.text) << c.value;
        EXPECT_EQ(buffer[contourLabelSize], '#') << c.value;
    }
}
