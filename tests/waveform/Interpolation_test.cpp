/*
 * Checks the linear and cubic-spline fills against values worked out by hand. Each fit takes a
 * DataPointList, an index range that limits writing, and the control points, and it returns 0 or
 * an Interpolation code. Samples between the points are overwritten, and those outside the points'
 * span or past the range keep what they held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "waveform/CubicSplineInterp.h"
#include "waveform/DataPointList.h"
#include "waveform/LinearInterp.h"

namespace {

// Builds a list holding v, so a test sets up its samples in one line.
std::unique_ptr<DataPointList> listOf(const std::vector<double>& v) {
    auto l = DataPointList::make(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) l->set(static_cast<int>(i), v[i]);
    return l;
}

// Reads every sample back out so a whole list compares with one EXPECT_EQ.
std::vector<double> valuesOf(const DataPointList& l) {
    std::vector<double> v;
    for (int i = 0; i < l.count(); ++i) v.push_back(l.at(i));
    return v;
}

}  // namespace

// In "one segment" the slope is (3 - 1) / (6 - 2) = 0.5 per sample, giving 1, 1.5, 2, 2.5, 3 at
// indices 2 to 6. In "clamped" only index 6 of the span 5..9 lies in the range: 0 + 1 * (6 - 5) =
// 1.
TEST(LinearInterpolation, HandComputedTable) {
    struct Case {
        const char* what;
        std::vector<ControlPoint> points;
        SampleRange range;
        std::int32_t code;
        std::vector<double> expected;
    } cases[] = {
        {"one segment", {{2, 1.0}, {6, 3.0}}, {0, 7}, 0, {0, 0, 1, 1.5, 2, 2.5, 3, 0}},
        {"right to left", {{6, 3.0}, {2, 1.0}}, {0, 7}, 0, {0, 0, 1, 1.5, 2, 2.5, 3, 0}},
        {"two segments", {{0, 0.0}, {2, 4.0}, {4, 0.0}}, {0, 7}, 0, {0, 2, 4, 2, 0, 0, 0, 0}},
        {"clamped to the extent", {{5, 0.0}, {9, 4.0}}, {0, 6}, 0, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"shared index writes nothing",
         {{3, 1.0}, {3, 2.0}},
         {0, 7},
         Interpolation::sharedLinearIndex,
         {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto samples = DataPointList::make(8);
        LinearInterp lin;
        // Samples are compared even when fit fails, to show that a shared index writes nothing.
        EXPECT_EQ(lin.fit(samples.get(), c.range, c.points.data(), static_cast<int>(c.points.size())), c.code)
            << c.what;
        EXPECT_EQ(valuesOf(*samples), c.expected) << c.what;
    }
    LinearInterp lin;
    ControlPoint one[] = {{1, 1.0}, {3, 2.0}};
    DataPointList empty;
    // A default-built list holds no storage, which fit reports as noStorage.
    EXPECT_EQ(lin.fit(&empty, {0, 7}, one, 2), Interpolation::noStorage);
    EXPECT_EQ(lin.fit(nullptr, {0, 7}, one, 1), 0);  // fewer than two points: nothing to do
}

TEST(SplineInterpolation, HandComputedThreePoints) {
    // Points (0,0), (2,2), (5,0) over flat samples: second derivatives 2.5, -2, 5/3.
    auto samples = DataPointList::make(10);
    ControlPoint p[] = {{0, 0.0}, {2, 2.0}, {5, 0.0}};
    CubicSplineInterp spline;
    ASSERT_EQ(spline.fit(samples.get(), {0, 9}, p, 3), 0);
    // At index 1, with t = 0.5 in the first span and h = 2: 1 - 0.375 * (4/6) * 2.5 + 0.375 *
    // (4/6) * 2 = 0.875. Indices from 5 on are past the last point and keep 0.
    const double expected[] = {0.0, 0.875, 2.0, 46.0 / 27.0, 17.0 / 27.0, 0.0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(samples->at(i), expected[i], 1e-12) << i;
}

// In these rows the end slopes are sample differences at the points' indices. In the first row
// they are 4 - 1 = 3 at index 1 and 16 - 9 = 7 at index 3. At the last sample the difference looks
// back, 9 - 4 = 5, and a point outside the samples gets 0.
TEST(SplineInterpolation, EndSlopesComeFromTheSamples) {
    struct Case {
        const char* what;
        std::vector<double> samples;
        ControlPoint first, last;
        double startSlope, endSlope;
    } cases[] = {
        {"forward differences", {0, 1, 4, 9, 16}, {1, 1.0}, {3, 9.0}, 3.0, 7.0},
        {"last sample: backward difference", {0, 1, 4, 9}, {0, 0.0}, {3, 9.0}, 1.0, 5.0},
        {"outside the samples: 0", {0, 1, 4, 9}, {-2, 0.0}, {10, 9.0}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        auto s = listOf(c.samples);
        ControlPoint p[] = {c.first, c.last};
        CubicSplineInterp spline;
        // The status is not checked here, because only the slopes matter.
        spline.fit(s.get(), {0, static_cast<std::int32_t>(c.samples.size()) - 1}, p, 2);
        EXPECT_EQ(spline.startSlope(), c.startSlope) << c.what;
        EXPECT_EQ(spline.endSlope(), c.endSlope) << c.what;
    }
}

// Both end slopes come out as 0.5, the ramp's own slope, and the points lie on that line, so the
// spline is the line and index 4 is written as 2.
TEST(SplineInterpolation, RampNeighboursGiveAStraightLine) {
    auto s = listOf({0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5});
    s->set(4, 100.0);  // to be overwritten; the end slopes read samples 3 and 7
    ControlPoint p[] = {{2, 1.0}, {6, 3.0}};
    CubicSplineInterp spline;
    ASSERT_EQ(spline.fit(s.get(), {0, 7}, p, 2), 0);
    for (int i = 2; i <= 6; ++i) EXPECT_NEAR(s->at(i), 0.5 * i, 1e-12) << i;
}

TEST(SplineInterpolation, SharedIndexAndClampedExtent) {
    auto s = DataPointList::make(8);
    ControlPoint same[] = {{3, 1.0}, {3, 2.0}};
    CubicSplineInterp spline;
    // The shared index is refused before any write, so all eight samples stay 0.
    EXPECT_EQ(spline.fit(s.get(), {0, 7}, same, 2), Interpolation::sharedSplineIndex);
    EXPECT_EQ(valuesOf(*s), std::vector<double>(8, 0.0));

    // Writing stops at the extent even when a point lies beyond it.
    auto t = DataPointList::make(8);
    ControlPoint wide[] = {{4, 1.0}, {20, 1.0}};
    // The span runs from 4 to 20, but writing stops at 5. Index 5 is set, index 6 keeps 0, and
    // index 3, before the first point, keeps 0.
    EXPECT_EQ(spline.fit(t.get(), {0, 5}, wide, 2), 0);
    EXPECT_NE(t->at(5), 0.0);
    EXPECT_EQ(t->at(6), 0.0);
    EXPECT_EQ(t->at(3), 0.0);
}
