/*
 * Runs engines on threads of their own, each opening a graph window and drawing a sine curve
 * straight through the plotting routines. The first test runs two engines at once and checks that
 * their windows differ, each holding one picture with its own point count and pen colour and no
 * pixel of the other's colour. The second closes an engine before its picture is ended and checks
 * that the window stops drawing but keeps what was drawn. Each thread reports its end by queuing a
 * lambda on qApp, and the main thread pumps events until the flags are set.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cmath>
#include <thread>

#include "GraphWindowFixture.h"
#include "support/qt/QtTestApplication.h"
#include "RecordingContext.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/graphics/plot/Plot2D.h"
#include "numeng1.h"
#include "platform/gdi/WmfPlayer.h"

namespace {

// One engine on its own thread: it opens a window, draws a sine curve of n
// points in its colour and closes the engine, with the picture ended or not.
struct EngineRun {
    // Colour 2 is recorded as pen 0000ff and shown as pure red, and colour 4 as ff0000 and shown
    // blue, so the recorded value keeps red in its low byte.
    int color = 2;
    int points = 400;
    bool endPicture = true;
    int32_t window = 0;
    std::atomic<bool> done{false};
    // Set only when an engine was made and the colour selection returned status 0.
    bool ok = false;

    void operator()() {
        QalixProgram* engine = nullptr;
        // When no engine is made, s stays null, nothing is drawn and ok stays false; CloseQalix is
        // still called.
        InitQalix(&engine);
        plot::PlotState* s = engine != nullptr ? GraphicsModule::plotOf(engine) : nullptr;
        if (s != nullptr) {
            const double placement[4] = {0, 0, 4000, 4000};
            window = static_cast<int32_t>(plot::plotSelectWindow(*s, 0, 0, 1, placement));
            int status = 0;
            plot::plotSelectColor(*s, color, &status);
            plot::plotSetViewport(*s, 1, 13, 1, 8);
            plot::plotSetWorld(*s, 0, 1, -1, 1, 0, 0);
            std::vector<double> y(static_cast<size_t>(points));
            // One full period: i = 0 gives sin 0 and i = points - 1 gives sin 2 pi.
            for (int i = 0; i < points; ++i) y[i] = std::sin(6.283185307179586 * i / (points - 1));
            plot::plotPolylineY(*s, 0, 1, y.data(), points);
            if (endPicture) plot::plotEndPicture(*s);
            ok = status == 0;
        }
        CloseQalix(engine);
        // done is set on the GUI thread by a queued event, so pumpUntil, which blocks until an
        // event arrives, wakes and sees it.
        QMetaObject::invokeMethod(
            qApp, [this] { done = true; }, Qt::QueuedConnection);
    }
};

// The points of every polyline in a picture, counted without the shared ends.
int linePoints(const numora::WmfPicture& picture, std::string* color) {
    // Each recorded polyline line holds " x,y" per point, so its commas count its points.
    RecordingContext rc;
    EXPECT_TRUE(numora::WmfPlayer::play(picture, rc));
    int points = 0;
    for (const std::string& c : rc.calls) {
        // The pen's index is followed by its six hex digits, as in "pen 3 0000ff 1", so the last
        // pen created wins.
        if (c.rfind("pen ", 0) == 0) *color = c.substr(c.find(' ', 4) + 1, 6);
        // One point less per polyline drops the shared ends, and one is added back at the end:
        // polylines of 3 and 2 points sharing an end give 2 + 1 + 1 = 4.
        if (c.rfind("polyline", 0) == 0) points += static_cast<int>(std::count(c.begin(), c.end(), ',')) - 1;
    }
    return points + 1;
}

}  // namespace

TEST_F(GraphWindowFixture, TwoEnginesDrawFromTwoThreadsAtOnce) {
    EngineRun red, blue;
    red.color = 2;
    blue.color = 4;
    blue.points = 900;
    // std::ref makes each thread run the object itself, so its fields can be read after join.
    std::thread a(std::ref(red)), b(std::ref(blue));
    qttest::pumpUntil([&] { return red.done.load() && blue.done.load(); });
    a.join();
    b.join();
    ASSERT_TRUE(red.ok);
    ASSERT_TRUE(blue.ok);
    ASSERT_NE(red.window, 0);
    ASSERT_NE(blue.window, 0);
    EXPECT_NE(red.window, blue.window);
    for (EngineRun* run : {&red, &blue}) {
        GraphWindow* w = window(run->window);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->data()->pictures().size(), 1u);
        std::string color;
        EXPECT_EQ(linePoints(w->data()->pictures()[0], &color), run->points);
        EXPECT_EQ(color, run == &red ? "0000ff" : "ff0000");
        const QImage img = shown(run->window);
        const QColor own = run == &red ? QColor(255, 0, 0) : QColor(0, 0, 255);
        const QColor other = run == &red ? QColor(0, 0, 255) : QColor(255, 0, 0);
        EXPECT_GT(countColor(img, own), 50);
        // No pixel of the other engine's colour may reach this window.
        EXPECT_EQ(countColor(img, other), 0);
    }
}

// An engine closed in the middle of a picture leaves its window showing what
// was drawn, and no longer drawing.
TEST_F(GraphWindowFixture, ClosingAnEngineDetachesItsWindow) {
    EngineRun run;
    // The picture is left open when CloseQalix runs.
    run.endPicture = false;
    std::thread t(std::ref(run));
    qttest::pumpUntil([&] { return run.done.load(); });
    t.join();
    GraphWindow* w = window(run.window);
    ASSERT_NE(w, nullptr);
    // The window no longer counts as drawing once its engine is closed.
    EXPECT_FALSE(w->data()->drawing());
    ASSERT_EQ(w->data()->pictures().size(), 1u);
    std::string color;
    EXPECT_EQ(linePoints(w->data()->pictures()[0], &color), run.points);
}
