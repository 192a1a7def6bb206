#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "waveform/Waveform.h"

namespace {

// A waveform of n samples (value i at index i), shown whole over the value range.
std::unique_ptr<Waveform> ramp(int n, double top = 10000.0, double bottom = -1.0) {
    auto w = std::make_unique<Waveform>();
    w->setScreenLimits(0, n - 1, bottom, top);
    auto list = DataPointList::make(n);
    for (int i = 0; i < n; ++i) list->set(i, i);
    w->setViewRange(0, n - 1, top, bottom);
    w->setSamples(list.release(), 0, n - 1, true);
    return w;
}

}  // namespace

TEST(WaveformPoints, LongWaveformShowsSevenHundredPoints) {
    auto w = ramp(2048);
    ASSERT_EQ(w->screenPointCount(), 700);
    std::int32_t x, y;
    for (int c : {0, 1, 2, 350, 698, 699}) {
        int sample = std::min(2047, static_cast<int>(std::ceil(c * (2047.0 / 699.0))));
        ASSERT_TRUE(w->screenPoint(c, x, y));
        EXPECT_EQ(x, w->indexToX(sample)) << c;
        EXPECT_EQ(y, w->valueToY(sample)) << c;
    }
    w->screenPoint(699, x, y);
    EXPECT_EQ(x, 699);
    EXPECT_EQ(w->xToIndex(699), 2047);
}

TEST(WaveformPoints, LastOfFortyTwoSamplesLandsOnTheLastColumn) {
    auto w = ramp(42);
    EXPECT_EQ(w->screenPointCount(), 42);
    EXPECT_DOUBLE_EQ(w->pixelsPerSample(), 699.0 / 41.0);
    EXPECT_EQ(w->indexToX(41), 699);
    EXPECT_EQ(w->indexToX(0), 0);
}

// A column of several samples keeps its least and greatest, in the order they come, so a
// spike between two points' samples is drawn; a point of a waveform with no more samples
// than columns is its own extremes.
TEST(WaveformPoints, ColumnsKeepTheExtremesOfTheirSamples) {
    const struct {
        int count, spike;
        double value;
    } rows[] = {{2048, 1, 9000.0}, {2048, 2, -1.0}, {4096, 4000, 5000.0}, {42, 20, 9000.0}, {700, 699, -1.0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.count) + " samples, spike at " + std::to_string(r.spike));
        auto w = ramp(r.count);
        w->samples()->set(r.spike, r.value);
        w->computeScreenPoints();
        const ScreenPointArray* points = w->screenPoints();
        const int spikeX = w->indexToX(r.spike), spikeY = w->valueToY(r.value);
        bool shown = false;
        for (int t = 0; t < w->screenPointCount(); ++t) {
            std::int32_t x, y, from, to;
            ASSERT_TRUE(points->point(t, x, y));
            ASSERT_TRUE(points->extremes(t, from, to));
            EXPECT_LE(std::min(from, to), y) << t;
            EXPECT_GE(std::max(from, to), y) << t;
            if (r.count <= Waveform::W) {
                EXPECT_EQ(from, y) << t;
                EXPECT_EQ(to, y) << t;
            }
            shown = shown || (x == spikeX && (from == spikeY || to == spikeY));
        }
        EXPECT_TRUE(shown);
    }
}

TEST(WaveformPoints, InvalidViewsHaveNoPoints) {
    auto w = ramp(16);
    ASSERT_GT(w->screenPointCount(), 0);
    w->zoomTo(5, 5, 1, 0);  // refused: last <= first
    w->zoomTo(2, 9, 0, 1);  // refused: top <= bottom
    EXPECT_EQ(w->viewRange().first, 0);
    EXPECT_EQ(w->viewRange().last, 15);
    w->setViewRange(3, 3, 1, 0);
    w->computeScreenPoints();
    EXPECT_EQ(w->screenPointCount(), 0);
    EXPECT_FALSE(w->screenPoints());
}

TEST(WaveformNames, NamesAreCutAndComparedWithoutCase) {
    Waveform w;
    w.setName(std::string(40, 'a'));
    EXPECT_EQ(w.name(), std::string(32, 'a'));
    w.setName(std::string("ab\0cd", 5));
    EXPECT_EQ(w.name(), "ab");
    Waveform other;
    other.setName("AB");
    EXPECT_TRUE(w.nameEquals("aB"));
    EXPECT_EQ(w.compareNames(&other), 0);
    other.setName("abc");
    EXPECT_EQ(w.compareNames(&other), -1);
    EXPECT_EQ(other.compareNames(&w), 1);
    EXPECT_EQ(w.compareNames(nullptr), -1);
}

TEST(WaveformSamples, SetSamplesCopiesOnlyWhatTheSourceHolds) {
    auto source = DataPointList::make(4);
    for (int i = 0; i < 4; ++i) source->set(i, i + 1.0);
    struct Case {
        int first, last;
        std::vector<double> expected;
    } cases[] = {
        {0, 3, {1, 2, 3, 4}},
        {2, 6, {3, 4, 0, 0, 0}},  // beyond the end: zeros
        {-2, 1, {0, 0, 1, 2}},    // before the start: zeros
        {5, 7, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Waveform w;
        EXPECT_FALSE(w.setSamples(source.get(), c.first, c.last, false));
        ASSERT_EQ(w.sampleCount(), static_cast<int>(c.expected.size())) << c.first;
        for (int i = 0; i < w.sampleCount(); ++i)
            EXPECT_EQ(w.samples()->at(i), c.expected[static_cast<std::size_t>(i)]) << c.first << " " << i;
        EXPECT_EQ(w.sourceFirstIndex(), c.first);
        EXPECT_EQ(w.sourceLastIndex(), c.last);
    }
    // A view range no block could hold leaves the waveform empty instead of failing.
    Waveform huge;
    huge.setSamples(source.get(), 0, 2000000000, false);
    EXPECT_EQ(huge.sampleCount(), 0);
}

TEST(WaveformSamples, CopyOfAZoomedWaveformHoldsTheVisibleSamples) {
    auto w = ramp(2048);
    w->zoomTo(100, 199, 10000, -1);
    w->setZoomed(true);
    Waveform copy(*w);
    EXPECT_EQ(copy.sampleCount(), 100);
    EXPECT_EQ(copy.sourceFirstIndex(), 100);
    EXPECT_EQ(copy.sourceLastIndex(), 199);
    EXPECT_EQ(copy.samples()->at(0), 100.0);
    EXPECT_TRUE(copy.zoomed());

    Waveform whole;
    whole.assignWhole(*w);
    EXPECT_EQ(whole.sampleCount(), 2048);
    EXPECT_EQ(whole.samples()->at(2047), 2047.0);
    EXPECT_EQ(whole.viewRange().first, 100);
}

TEST(WaveformSamples, InsertAndDeleteKeepTheCount) {
    auto w = ramp(6);
    auto piece = DataPointList::make(2);
    piece->set(0, 70);
    piece->set(1, 80);
    w->insertSamples(*piece, 0, 5, 1);  // last clamped to the source's end
    std::vector<double> got;
    for (int i = 0; i < 6; ++i) got.push_back(w->samples()->at(i));
    EXPECT_EQ(got, (std::vector<double>{0, 1, 70, 80, 2, 3}));
    w->deleteSamples(1, 2);
    got.clear();
    for (int i = 0; i < 6; ++i) got.push_back(w->samples()->at(i));
    EXPECT_EQ(got, (std::vector<double>{0, 80, 2, 3, 0, 0}));
    w->deleteSamples(4, 2);  // last < first: nothing
    EXPECT_EQ(w->samples()->at(1), 80);
}

TEST(WaveformFlags, ChangedCorrectsOnlyAnImaginaryPart) {
    auto w = ramp(8);
    w->samples()->set(0, 0.5);
    w->kind = Waveform::ImaginaryPart;
    EXPECT_TRUE(w->setChanged(true, true));
    EXPECT_EQ(w->samples()->at(0), 0.0);
    w->samples()->set(0, 0.5);
    w->kind = Waveform::RealPart;
    EXPECT_FALSE(w->setChanged(true, true));
    EXPECT_EQ(w->samples()->at(0), 0.5);
    EXPECT_TRUE(w->changed());
    EXPECT_TRUE(w->isPowerOfTwo());
}

TEST(WaveformScroll, PositionsStayWithinTheBar) {
    Waveform w;
    w.setScreenLimits(0, 2047, -1.0, 1.0);
    struct Case {
        double offset, span;
        std::int32_t expected;
    } firstIndex[] = {{0, 100, 0}, {1947, 100, 20000}, {5000, 100, 20000}, {-50, 100, 0}, {10, 2047, 20000}};
    for (const auto& c : firstIndex) EXPECT_EQ(w.firstIndexToScroll(c.offset, c.span), c.expected) << c.offset;
    EXPECT_EQ(w.valueToScroll(0.0, 1.0, -1.0), 0);  // the full range: position 0
    EXPECT_EQ(w.valueToScroll(-5.0, 1.0, 0.0), 20000);
    EXPECT_EQ(w.valueToScroll(1.0, 1.0, 0.0), 0);
    EXPECT_EQ(w.scrollToFirstIndex(20000, 100), 1947);
    EXPECT_EQ(w.scrollToFirstIndex(40000, 100), 2047);
    double top = 0.5, bottom = 0.0;
    w.scrollValues(0, top, bottom);
    EXPECT_DOUBLE_EQ(bottom, 0.5);
}

// A view of the values moves through limits whose span no double holds as through any
// others, a view taller than the largest double included: each position puts the view
// where it puts it between -1 and 1, as tall as it was, and reads back as that position.
TEST(WaveformScroll, ValuePositionsOfLimitsBeyondAnyDouble) {
    const struct {
        double limit;
        double height;  // the view's height as a share of the limits' span
    } rows[] = {{1.0, 0.2}, {1.7e308, 0.2}, {DBL_MAX, 0.2}, {1.0, 0.75}, {1.7e308, 0.75}, {DBL_MAX, 0.75}};
    for (const auto& r : rows) {
        ::testing::Message trace;
        trace << r.limit << " " << r.height;
        SCOPED_TRACE(trace);
        Waveform w;
        w.setScreenLimits(0, 2047, -r.limit, r.limit);
        for (const std::int32_t position : {0, 1, 5000, 12345, 20000}) {
            double top = r.limit, bottom = (r.limit * 0.5 - r.height * r.limit) * 2;
            w.scrollValues(position, top, bottom);
            // In shares of the limit: the top moves down through the room the view leaves.
            const double room = 2 * (1 - r.height);
            EXPECT_NEAR(top / r.limit, 1 - position / 20000.0 * room, 1e-12) << position;
            EXPECT_NEAR((top * 0.5 - bottom * 0.5) / r.limit, r.height, 1e-12) << position;
            EXPECT_LE(top, r.limit);
            EXPECT_GE(bottom, -r.limit);
            EXPECT_NEAR(w.valueToScroll(top, top, bottom), position, 1) << position;
        }
    }
}

TEST(WaveformDrawing, DrawnPointsBecomeSamplesWithLinearFill) {
    auto w = ramp(8, 10.0, -10.0);
    // Eight samples over 700 columns: trace index t is sample t.
    std::int32_t x, y;
    w->screenPoint(2, x, y);
    w->screenPoints()->setPoint(2, x, w->valueToY(5.0));
    w->applyDrawnPoints(2, 2);
    EXPECT_NEAR(w->samples()->at(2), 5.0, 0.05);
    EXPECT_EQ(w->samples()->at(1), 1.0);
    EXPECT_EQ(w->samples()->at(3), 3.0);
}

// The zoom window shares a waveform's list: when the waveform replaces it, the holder that
// still draws the old one keeps it alive (run under the sanitizers, a freed list shows).
TEST(WaveformSamples, SharedListOutlivesItsWaveformsReplacement) {
    auto source = ramp(64);
    Waveform zoom;
    zoom.setScreenLimits(0, 63, -1.0, 10000.0);
    zoom.setViewRange(0, 63, 10000.0, -1.0);
    ASSERT_TRUE(zoom.shareSamples(source->sharedSamples(), 0, 63));
    EXPECT_EQ(zoom.samples(), source->samples());
    EXPECT_EQ(zoom.screenPointCount(), 64);

    auto fresh = DataPointList::make(64);
    source->setSamples(fresh.release(), 0, 63, true);  // the old list goes from the source
    EXPECT_NE(zoom.samples(), source->samples());
    EXPECT_EQ(zoom.samples()->at(63), 63.0);
    source.reset();  // and the whole source
    EXPECT_EQ(zoom.samples()->at(10), 10.0);
    zoom.detachSamples();
    EXPECT_EQ(zoom.sampleCount(), 0);
    EXPECT_TRUE(zoom.shareSamples(nullptr, 0, 0));
    EXPECT_EQ(zoom.screenPointCount(), 0);
}

// A column's trace point: the sample under it while samples fit the columns, the column
// itself when there are more samples than columns; a drawn line reaches the trace either way.
TEST(WaveformDrawing, ColumnsFindTheirTracePoints) {
    auto few = ramp(42);
    EXPECT_EQ(few->traceIndexOf(0), 0);
    EXPECT_EQ(few->traceIndexOf(699), 41);
    EXPECT_EQ(few->traceIndexOf(350), 21);  // round(350 * 41 / 699) = round(20.53)
    auto many = ramp(2048);
    EXPECT_EQ(many->traceIndexOf(0), 0);
    EXPECT_EQ(many->traceIndexOf(350), 350);
    EXPECT_EQ(many->traceIndexOf(699), 699);

    for (auto* w : {few.get(), many.get()}) {
        w->drawPointLine(100, 300, 40, 40);
        std::int32_t x, y;
        for (int t = w->traceIndexOf(100); t <= w->traceIndexOf(300); ++t) {
            ASSERT_TRUE(w->screenPoint(t, x, y));
            EXPECT_EQ(y, 40) << t;
            // The nearest trace point to a column lies within one sample's width of it.
            EXPECT_GE(x, 100 - 18) << t;
            EXPECT_LE(x, 300 + 18) << t;
        }
    }
}
