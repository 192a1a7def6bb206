/*
 * Tests GraphDriver through its operation entry point: each test fills shared x and y arrays,
 * issues operation codes as the engine does, and then inspects FakeGraphWindows. Most tests
 * compare the calls logged by the window's RecordingContext with those obtained by playing the
 * stored WMF picture back, so the screen and the picture must agree. Other tests cover the
 * page-to-logical mapping, palette indexing, window selection and holding, a host callback that
 * names the window, input conversion, and a picture dropped after running out of memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AddressSpaceLimit.h"
#include "FakeGraphWindows.h"
#include "RecordingContext.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "engine/graphics/GraphDriver.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/gdi/WmfRecorder.h"

namespace {

// The fixture's driver gets no ModuleApi, so no host is asked about windows. The arrays hold 256
// values, so the 201-point polygon fits and the slots a test leaves unset stay zero.
class DriverTest : public ::testing::Test {
protected:
    FakeGraphWindows windows;
    GraphDriver driver{windows, nullptr};
    double x[256] = {};
    double y[256] = {};

    void op(int n) { driver.operation(n, x, y); }
    // Slots 0 to 2 take the window, hold and new-window flags. Slots 5 and 6 reach createMdiChild
    // as the width and height, which the "mdichild 0 0 8000 8000" event confirms. The driver
    // writes the chosen window, or 0, back into x[0].
    int32_t select(double window = 0, double hold = 0, double newWindow = 0) {
        std::fill(std::begin(x), std::end(x), 0.0);
        x[0] = window;
        x[1] = hold;
        x[2] = newWindow;
        x[5] = 8000;
        x[6] = 8000;
        op(graph::opSelectWindow);
        return static_cast<int32_t>(x[0]);
    }
    // Move, draw and colour each use only the first slot of each array.
    void move(double px, double py) { x[0] = px, y[0] = py, op(graph::opMove); }
    void draw(double px, double py) { x[0] = px, y[0] = py, op(graph::opDraw); }
    void color(double c) { x[0] = c, op(graph::opSetColor); }
    RecordingContext& screen(int32_t w) { return windows.windows[w].screen; }
    // What the window's picture draws, played back into a recording.
    RecordingContext played(int32_t w) {
        RecordingContext rc;
        EXPECT_FALSE(windows.windows[w].pictures.empty());
        if (!windows.windows[w].pictures.empty()) {
            EXPECT_TRUE(numora::WmfPlayer::play(windows.windows[w].pictures[0], rc));
        }
        return rc;
    }
};

// Builds the expected call text, for example line({{82, -4878}, {5000, 0}}) gives "polyline
// 82,-4878 5000,0".
std::string line(std::initializer_list<std::pair<int, int>> pts, const char* word = "polyline") {
    std::string s = word;
    for (auto& p : pts) s += " " + std::to_string(p.first) + "," + std::to_string(p.second);
    return s;
}

}  // namespace

TEST(GraphDriverMap, PageToLogical) {
    struct Case {
        double x, y;
        int lx, ly;
    } cases[] = {
        {-0.125, -0.125, 0, -5000}, {15.125, 10.125, 10000, 5000}, {0, 0, 82, -4878},
        {7.5, 5, 5000, 0},          {15, 10, 9918, 4878},          {1e300, -1e300, 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graph::pageToLogicalX(c.x), c.lx) << c.x;
        EXPECT_EQ(graph::pageToLogicalY(c.y), c.ly) << c.y;
    }
    EXPECT_EQ(graph::pageToLogicalX(NAN), 0);
    // The inverse brings logical points back to within half a logical unit.
    EXPECT_NEAR(graph::logicalToPageX(graph::pageToLogicalX(3.3)), 3.3, 0.5 * 15.25e-4);
    EXPECT_NEAR(graph::logicalToPageY(graph::pageToLogicalY(6.7)), 6.7, 0.5 * 10.25e-4);
}

TEST_F(DriverTest, PictureStartsWithTheMappingOnBothContexts) {
    const int32_t w = select();
    ASSERT_NE(w, 0);
    move(0, 0);
    draw(15.125, 10.125);
    op(graph::opEndPicture);
    // The window extent has a negative height, so page y grows upward. The line reaches the
    // context only when the picture ends.
    const std::vector<std::string> expected = {"mapmode 8", "windoworg 0,5000", "windowext 10000,-10000",
                                               line({{82, -4878}, {10000, 5000}})};
    EXPECT_EQ(screen(w).calls, expected);
    EXPECT_EQ(played(w).calls, expected);
    EXPECT_FALSE(driver.drawing(w));
}

// Batches of 25 points that share their end points give 25 + 25 + 13 listed points for the 61
// points drawn: 25 + 24 + 12 = 61.
TEST_F(DriverTest, SixtyOneLinePointsGoOutAsBatchesOfTwentyFive) {
    const int32_t w = select();
    move(0, 0);
    for (int i = 1; i <= 60; ++i) draw(0.25 * i, 0);
    op(graph::opEndPicture);
    const std::vector<std::string> lines = screen(w).only("polyline");
    ASSERT_EQ(lines.size(), 3u);
    auto pointsOf = [](const std::string& s) { return std::count(s.begin(), s.end(), ','); };
    EXPECT_EQ(pointsOf(lines[0]), 25);
    EXPECT_EQ(pointsOf(lines[1]), 25);
    EXPECT_EQ(pointsOf(lines[2]), 13);
    // Consecutive batches share their end points.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string last = lines[i].substr(lines[i].rfind(' ') + 1);
        // Offset 9 skips "polyline " to reach the first point of the next batch.
        const std::string first = lines[i + 1].substr(9, lines[i + 1].find(' ', 9) - 9);
        EXPECT_EQ(last, first) << i;
    }
    EXPECT_EQ(played(w).only("polyline"), lines);
}

TEST_F(DriverTest, MovesAndDrawsMakeTheLineTheyShould) {
    struct Case {
        const char* what;
        struct Step {
            char kind;  // 'm' move, 'd' draw, 'c' colour (x only)
            double x, y;
        };
        std::vector<Step> steps;
        std::vector<std::string> lines;
    } cases[] = {
        {"a draw without a move starts the line there", {{'d', 0, 0}, {'d', 7.5, 5}}, {line({{82, -4878}, {5000, 0}})}},
        {"two moves keep the second", {{'m', 15, 10}, {'m', 0, 0}, {'d', 7.5, 5}}, {line({{82, -4878}, {5000, 0}})}},
        {"a lone draw draws nothing", {{'d', 7.5, 5}}, {}},
        {"a move ends the line",
         {{'m', 0, 0}, {'d', 7.5, 5}, {'m', 15.125, 10.125}, {'d', -0.125, -0.125}},
         {line({{82, -4878}, {5000, 0}}), line({{10000, 5000}, {0, -5000}})}},
        {"a colour change goes on from the last point",
         {{'m', 0, 0}, {'d', 7.5, 5}, {'c', 3, 0}, {'d', 15.125, 10.125}},
         {line({{82, -4878}, {5000, 0}}), line({{5000, 0}, {10000, 5000}})}},
        {"NaN points are dropped",
         {{'m', 0, 0}, {'d', NAN, 1}, {'d', 2, NAN}, {'d', 7.5, 5}},
         {line({{82, -4878}, {5000, 0}})}},
    };
    // Each case selects a fresh window, so no line carries over from the case before.
    for (const Case& c : cases) {
        const int32_t w = select();
        for (const auto& s : c.steps) {
            if (s.kind == 'm')
                move(s.x, s.y);
            else if (s.kind == 'd')
                draw(s.x, s.y);
            else
                color(s.x);
        }
        op(graph::opEndPicture);
        EXPECT_EQ(screen(w).only("polyline"), c.lines) << c.what;
        EXPECT_EQ(played(w).only("polyline"), c.lines) << c.what;
    }
}

// Indices are truncated and then taken modulo the default count of 12. So 14 gives the same colour
// as 2, 2.9 gives colour 2, and 0 has its own colour.
TEST_F(DriverTest, ColoursComeFromThePaletteModuloItsCount) {
    struct Case {
        double index;
        const char* color;  // 0x00BBGGRR
    } cases[] = {
        {0, "7f007f"}, {1, "000000"}, {2, "0000ff"}, {14, "0000ff"}, {11, "007f7f"}, {5, "20ffff"}, {2.9, "0000ff"},
    };
    for (const Case& c : cases) {
        const int32_t w = select();
        color(c.index);
        op(graph::opEndPicture);
        const std::vector<std::string> expected = {std::string("pen 0 ") + c.color + " 1",
                                                   "select 0",
                                                   std::string("brush 1 ") + c.color,
                                                   "select 1",
                                                   "delete 0",
                                                   "delete 1"};
        // The first three calls are the mapping set-up that opens every picture.
        std::vector<std::string> got(screen(w).calls.begin() + 3, screen(w).calls.end());
        EXPECT_EQ(got, expected) << c.index;
        EXPECT_EQ(played(w).calls, screen(w).calls) << c.index;
    }
}

// The new pen goes into free slot 2 and is selected before the old pen in slot 0 is deleted. The
// new brush then reuses slot 0 and is selected before slot 1 is freed, so the context always has a
// pen and a brush selected.
TEST_F(DriverTest, ASecondColourReplacesTheFirstObjects) {
    const int32_t w = select();
    color(2);
    color(3);
    const std::vector<std::string> expected = {"pen 0 0000ff 1", "select 0", "brush 1 0000ff", "select 1",
                                               "pen 2 00ff00 1", "select 2", "delete 0",       "brush 0 00ff00",
                                               "select 0",       "delete 1"};
    std::vector<std::string> got(screen(w).calls.begin() + 3, screen(w).calls.end());
    EXPECT_EQ(got, expected);
}

// Polygons of 2 or 201 points draw nothing; otherwise the polygon lists exactly n points.
TEST_F(DriverTest, PolygonsOfThreeToTwoHundredPoints) {
    for (int n : {2, 3, 17, 200, 201}) {
        const int32_t w = select();
        for (int i = 0; i < n; ++i) {
            x[i] = 7.5 + 5 * std::cos(i * 0.1);
            y[i] = 5 + 4 * std::sin(i * 0.1);
        }
        op(graph::opPolygon + n);
        op(graph::opEndPicture);
        const std::vector<std::string> polys = screen(w).only("polygon");
        const bool drawn = n >= 3 && n <= 200;
        ASSERT_EQ(polys.size(), drawn ? 1u : 0u) << n;
        if (drawn) {
            EXPECT_EQ(std::count(polys[0].begin(), polys[0].end(), ','), n);
            EXPECT_EQ(played(w).only("polygon"), polys);
        }
    }
}

// The polygon goes out at once, while the pending line waits for the end of the picture, so it
// appears after the three mapping calls and the polygon.
TEST_F(DriverTest, APolygonDoesNotFlushTheLine) {
    const int32_t w = select();
    move(0, 0);
    draw(7.5, 5);
    x[0] = 1, x[1] = 2, x[2] = 3, y[0] = 1, y[1] = 3, y[2] = 1;
    op(graph::opPolygon + 3);
    op(graph::opEndPicture);
    const std::vector<std::string>& calls = screen(w).calls;
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3].substr(0, 7), "polygon");
    EXPECT_EQ(calls[4], line({{82, -4878}, {5000, 0}}));
}

TEST_F(DriverTest, OperationsWithoutEffectChangeNothing) {
    const int32_t w = select();
    move(0, 0);
    draw(7.5, 5);
    const std::vector<std::string> before = screen(w).calls;
    const std::vector<std::string> events = windows.events;
    // None of these codes writes to the arrays, draws anything or touches the windows.
    for (int n : {0, -1, 6, 10, 11, 12, 13, 99, 100, 101, 1024, 1025, 1026, 1225, 5000}) {
        for (int i = 0; i < 256; ++i) x[i] = y[i] = 1.5;
        op(n);
        EXPECT_EQ(x[0], 1.5) << n;
    }
    EXPECT_EQ(screen(w).calls, before);
    EXPECT_EQ(windows.events, events);
    // The line in progress goes on untouched.
    draw(15.125, 10.125);
    op(graph::opEndPicture);
    EXPECT_EQ(screen(w).only("polyline"), std::vector<std::string>{line({{82, -4878}, {5000, 0}, {10000, 5000}})});
}

// The device answers eight values: here the page is 15 by 10, slot 3 is 10000 / 15, and slot 5 is
// the palette count, 12.
TEST_F(DriverTest, DeviceDescription) {
    op(graph::opDeviceInfo);
    const double expected[8] = {902, 15, 10, 10000.0 / 15, 1000, 12, 3413, 1};
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(x[i], expected[i]) << i;
    const double triples[] = {1, 2, 3, 300, -1, 4.9};
    // Setting two triples makes the count 2. Components are truncated and keep their low byte, so
    // 300 becomes 44, -1 becomes 0xFF and 4.9 becomes 4. Index -1 falls back to the colour of
    // index 0.
    driver.palette().set(2, triples);
    op(graph::opDeviceInfo);
    EXPECT_EQ(x[5], 2);
    EXPECT_EQ(driver.palette().colorOf(1), numora::gdiRgb(300 & 0xFF, 0xFF, 4));
    EXPECT_EQ(driver.palette().colorOf(-1), driver.palette().colorOf(0));
}

// Once the MDI child request fails, no later operation reaches the windows.
TEST_F(DriverTest, WithoutAWindowNothingIsDrawn) {
    windows.mdiArea = false;
    EXPECT_EQ(select(), 0);
    move(0, 0);
    draw(7.5, 5);
    color(3);
    op(graph::opEndPicture);
    EXPECT_EQ(windows.events, std::vector<std::string>{"mdichild 0 0 8000 8000"});
}

TEST_F(DriverTest, ALiveWindowIsReusedClearedOrHeld) {
    const int32_t w = select();
    move(0, 0);
    draw(7.5, 5);
    op(graph::opEndPicture);
    const std::vector<uint8_t> first = windows.windows[w].pictures[0].bytes();

    // Hold: the old picture stays and the new recording begins with it.
    EXPECT_EQ(select(w, 1), w);
    EXPECT_EQ(windows.windows[w].clears, 0);
    move(15.125, 10.125);
    draw(7.5, 5);
    op(graph::opEndPicture);
    EXPECT_EQ(played(w).only("polyline"),
              (std::vector<std::string>{line({{82, -4878}, {5000, 0}}), line({{10000, 5000}, {5000, 0}})}));

    // No hold: the window is cleared first.
    EXPECT_EQ(select(w, 0), w);
    EXPECT_EQ(windows.windows[w].clears, 1);
    op(graph::opEndPicture);
    EXPECT_TRUE(played(w).only("polyline").empty());

    // A new window asked for without hold: another window.
    const int32_t other = select(w, 0, 1);
    EXPECT_NE(other, w);
    EXPECT_NE(other, 0);
    // With hold the new-window flag does not matter.
    EXPECT_EQ(select(other, 1, 1), other);
    (void)first;
}

namespace {

// These are file-level globals because the callback is a plain function pointer with no context.
// answerWindow records its two arguments and both writes and returns the chosen window.
int32_t hostAnswer = 0;
std::vector<std::pair<int, int>> hostQuestions;
int answerWindow(QalixProgram*, int a, int b, void* out) {
    hostQuestions.emplace_back(a, b);
    *static_cast<int32_t*>(out) = hostAnswer;
    return hostAnswer;
}

}  // namespace

TEST_F(DriverTest, TheHostAnswersWhereToDraw) {
    ModuleApi api;
    api.graphWindow = answerWindow;
    GraphDriver hosted(windows, &api);
    hostQuestions.clear();
    // Window 7 exists without record, so the first answer of 7 must adopt it, and the second
    // answer, now recorded, clears it.
    windows.windows[7].record = false;  // a host window without graph behaviour yet
    windows.windows[7].host = false;
    struct Case {
        int32_t answer;
        int32_t expected;
        const char* event;
    } cases[] = {
        {0, 0, nullptr},    // no window: nothing drawn
        {7, 7, "adopt 7"},  // a host window gets its record
        {7, 7, "clear 7"},  // and is cleared when answered again
    };
    for (const Case& c : cases) {
        hostAnswer = c.answer;
        windows.events.clear();
        std::fill(std::begin(x), std::end(x), 0.0);
        // Slot 8 is passed to the host as the second argument; the first question is (0, 3).
        x[8] = 3;  // the slot
        hosted.operation(graph::opSelectWindow, x, y);
        EXPECT_EQ(x[0], c.expected);
        ASSERT_GE(windows.events.size(), 1u);
        // Any drag in progress is cleared first, whatever the host answers.
        EXPECT_EQ(windows.events[0], "cleardrag");
        if (c.event != nullptr)
            EXPECT_EQ(windows.events[1], c.event);
        else
            EXPECT_EQ(windows.events.size(), 1u);
        hosted.operation(graph::opEndPicture, x, y);
    }
    ASSERT_EQ(hostQuestions.size(), 3u);
    EXPECT_EQ(hostQuestions[0], std::make_pair(0, 3));
    EXPECT_TRUE(windows.windows[7].host);
}

// With x[3] = 0 the logical position comes back in page units, taking the pixel centre: (5000 -
// 0.5) * 0.0001 * 15.25 - 0.125. With x[3] = 1 the fractions come back as the window gave them.
TEST_F(DriverTest, InputComesBackInPageUnitsOrFractions) {
    const int32_t w = select();
    windows.input = GraphInput{'q', 5000, 0, 0.25, 0.75};
    x[0] = w, x[3] = 0;
    op(graph::opGetInput);
    EXPECT_EQ(x[0], 'q');
    EXPECT_DOUBLE_EQ(x[1], (5000 - 0.5) * 0.0001 * 15.25 - 0.125);
    EXPECT_DOUBLE_EQ(x[2], 4999.5 * 0.0001 * 10.25 - 0.125);
    x[0] = w, x[3] = 1;
    op(graph::opGetInput);
    EXPECT_EQ(x[1], 0.25);
    EXPECT_EQ(x[2], 0.75);
    // The window closes before any input: no code, no position.
    windows.inputComes = false;
    x[0] = w, x[1] = 5, x[2] = 5;
    op(graph::opGetInput);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(x[2], 0);
}

namespace {

// Windows that show a picture once it is ended, as the Qt windows do: no screen context.
struct ScreenlessWindows : FakeGraphWindows {
    // With no screen context, drawing goes only into the picture, which the window shows once the
    // picture ends.
    numora::DrawContext* screenContext(int32_t) override { return nullptr; }
};

}  // namespace

// A picture that runs out of memory is dropped whole: the window keeps what it had (here,
// cleared for the new plot, nothing) and stays usable, the command fails with the allocation
// error, and the next picture is drawn.
TEST_F(DriverTest, APictureThatRunsOutOfMemoryFailsAndLeavesTheWindowUsable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps its shadow beyond any address-space limit";
#else
    ModuleApi api;
    // raiseLast stores the error code, which lastRaised() reads back.
    api.raiseError = raiseLast;
    ScreenlessWindows screenless;
    GraphDriver limited{screenless, &api};
    auto polygon = [&](double shift) {
        double px[4] = {1 + shift, 2 + shift, 2 + shift, 1 + shift}, py[4] = {1, 1, 2, 2};
        limited.operation(graph::opPolygon + 4, px, py);
    };
    double sel[9] = {0, 0, 0, 0, 0, 8000, 8000, 0, 0}, none[1] = {};
    limited.operation(graph::opSelectWindow, sel, none);
    const int32_t w = static_cast<int32_t>(sel[0]);
    ASSERT_NE(w, 0);
    // The picture grows until the address space, limited for the moment, has no room left.
    AddressSpaceLimit limit(rlim_t(48) << 20);
    ASSERT_TRUE(limit.ok());
    // Twenty million polygons, shifted by 0 to 9 page units in turn, grow the picture past the
    // limit.
    for (int i = 0; i < 20000000; ++i) polygon(i % 10);
    limit.lift();
    lastRaised() = 0;
    limited.operation(graph::opEndPicture, none, none);
    EXPECT_EQ(lastRaised(), errorOperationFailed);
    EXPECT_TRUE(screenless.windows[w].pictures.empty());
    // The driver abandons the failed picture instead of ending it, so the window stores nothing.
    EXPECT_EQ(screenless.windows[w].abandoned, 1);
    // The window takes the next picture as ever.
    lastRaised() = 0;
    sel[0] = w;
    limited.operation(graph::opSelectWindow, sel, none);
    ASSERT_EQ(sel[0], w);
    polygon(0);
    limited.operation(graph::opEndPicture, none, none);
    EXPECT_EQ(lastRaised(), 0);
    RecordingContext rc;
    ASSERT_TRUE(numora::WmfPlayer::play(screenless.windows[w].pictures[0], rc));
    EXPECT_EQ(rc.only("polygon").size(), 1u);
#endif
}
