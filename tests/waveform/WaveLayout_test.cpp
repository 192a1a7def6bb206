// Layout arithmetic of the waveform windows that needs no window: grid lines, the cascade
// of new windows and the resampling of a waveform to a new size.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "waveform/CascadePosition.h"
#include "waveform/DataPointList.h"
#include "waveform/GridLines.h"
#include "waveform/WaveGrid.h"
#include "waveform/Waveform.h"

namespace {

// A new waveform as a window shows it: 2048 zeros over -1 ... 1.
Waveform blockWaveform() {
    Waveform w;
    w.setScreenLimits(0, 2047, -1.0, 1.0);
    w.resetSamples();
    return w;
}

std::vector<int> verticalXs(const WaveGrid& g) {
    std::vector<int> xs;
    for (const WaveGrid::Line& l : g.lines())
        if (l.x1 == l.x2 && l.y1 != l.y2) xs.push_back(l.x1);
    return xs;
}

}  // namespace

TEST(GridLayout, EighthsOfTheBlock) {
    Waveform w = blockWaveform();
    GridLines grid;
    EXPECT_TRUE(WaveGrid(w, grid, true, 100).lines().empty());  // a new record draws no grid
    EXPECT_EQ(WaveGrid(w, grid, true, 100).centreY(), 249);

    grid.showGrid = 1;
    grid.valueSpacing = 0.5;     // amplitude 1 / 2
    grid.timeSpacing = 0.00125;  // 0.125 / 100 Hz
    WaveGrid g(w, grid, true, 100);
    EXPECT_DOUBLE_EQ(g.valueStep(), 124.5);  // trunc(499 / 2) / 1 * 0.5
    // 100 * 1e-6 * 699 * 1250 in that order falls a hair short of 87.375, so the ninth line
    // lands on 698, not 699, and one more follows before the walk passes the extent.
    EXPECT_LT(g.timeStep(), 87.375);
    EXPECT_DOUBLE_EQ(g.timeStep(), 87.375);
    EXPECT_EQ(verticalXs(g), (std::vector<int>{0, 87, 174, 262, 349, 436, 524, 611, 698, 786}));
    // Horizontal pairs at 249 -/+ i * 125.5 until the upper one is 499 or more above 0.
    std::vector<std::pair<int, int>> rows;
    for (const WaveGrid::Line& l : g.lines())
        if (l.y1 == l.y2) rows.push_back({l.x1, l.y1});
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0], std::make_pair(0, 249));
    EXPECT_EQ(rows[2], std::make_pair(0, 374));
    EXPECT_EQ(rows[3], std::make_pair(0, 123));
    EXPECT_EQ(rows[13], std::make_pair(0, -504));

    // X/Y mode: (699 - 0) / (2047 / |256|) steps.
    grid.timeSpacing = 0.000256;
    WaveGrid xy(w, grid, false, 100);
    EXPECT_NEAR(xy.timeStep(), 699.0 / (2047.0 / 256.0), 1e-12);
    EXPECT_EQ(verticalXs(xy).size(), 9u);
}

// Spacings a damaged file or a zero frequency can give draw no lines instead of
// looping without end.
TEST(GridLayout, DegenerateSpacingsDrawNoLines) {
    Waveform w = blockWaveform();
    GridLines grid;
    grid.showGrid = 1;
    struct Case {
        double valueSpacing, timeSpacing, frequency;
        bool vt;
    } cases[] = {
        {NAN, INFINITY, 0.0, true},   // frequency 0: 0.125 / 0
        {0.0, INFINITY, 0.0, false},  // ... in X/Y mode the step is infinite
        {-0.0, 0.0, 100.0, false},   {INFINITY, NAN, 100.0, true}, {0.0, 1e-300, 100.0, true}, {NAN, NAN, 100.0, false},
    };
    for (const Case& c : cases) {
        grid.valueSpacing = c.valueSpacing;
        grid.timeSpacing = c.timeSpacing;
        WaveGrid g(w, grid, c.vt, c.frequency);
        EXPECT_TRUE(g.lines().empty()) << c.valueSpacing << " " << c.timeSpacing;
    }
    // Huge but finite steps give a line or two, all near the drawing area.
    grid.valueSpacing = grid.timeSpacing = 1e300;
    WaveGrid huge(w, grid, true, 1e300);
    EXPECT_LE(huge.lines().size(), 4u);
    for (const WaveGrid::Line& l : huge.lines()) EXPECT_LT(std::abs(l.x1) + std::abs(l.y1) + std::abs(l.y2), 10000);
    // A step of exactly 5 units draws nothing.
    grid.valueSpacing = 5.0 / 249.0;
    grid.timeSpacing = 1e-6;
    EXPECT_TRUE(WaveGrid(w, grid, true, 100).lines().empty());
}

TEST(CascadeLayout, NewWindowsStepDownThenStartAColumn) {
    CascadePosition p;
    std::vector<std::pair<int, int>> at;
    for (int k = 0; k < 31; ++k) {
        at.push_back({p.x(), p.y()});
        p.next(800, 600);
    }
    EXPECT_EQ(at[0], std::make_pair(0, 0));
    EXPECT_EQ(at[1], std::make_pair(19, 19));
    EXPECT_EQ(at[29], std::make_pair(551, 551));
    EXPECT_EQ(at[30], std::make_pair(19, 0));

    // With a bottom window shown the height counts as 600 - 150: the 23rd window starts
    // the column.
    p.reset();
    for (int k = 0; k < 22; ++k) p.next(800, 450);
    EXPECT_EQ(std::make_pair(p.x(), p.y()), std::make_pair(19, 0));
    // A narrow area sends x back to the column start and columns back to 0.
    p.reset();
    p.next(50, 600);
    EXPECT_EQ(p.x(), 0);
    for (int k = 0; k < 60; ++k) p.next(50, 100);
    EXPECT_LE(p.column(), 10);
}

TEST(Resampling, ShrinkPicksAndStretchInterpolates) {
    auto list = DataPointList::make(2048);
    for (int i = 0; i < 2048; ++i) list->set(i, std::sin(i * 0.01));
    auto half = list->resampled(0, 1023);
    ASSERT_TRUE(half);
    ASSERT_EQ(half->count(), 1024);
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(half->at(k), list->at(2 * k)) << k;

    auto twice = half->resampled(0, 2047);
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->count(), 2048);
    for (int k = 0; k < 2046; k += 2) {
        ASSERT_EQ(twice->at(k), half->at(k / 2)) << k;
        ASSERT_EQ(twice->at(k + 1), half->at(k / 2) + (half->at(k / 2 + 1) - half->at(k / 2)) * 0.5) << k;
    }
    EXPECT_EQ(twice->at(2046), half->at(1023));
    EXPECT_EQ(twice->at(2047), half->at(1023));  // the last value repeats

    auto same = list->resampled(0, 2047);
    for (int k = 0; k < 2048; ++k) ASSERT_EQ(same->at(k), list->at(k));
    EXPECT_FALSE(list->resampled(5, 4));
    EXPECT_FALSE(DataPointList().resampled(0, 9));
}
