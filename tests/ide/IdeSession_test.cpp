// The IDE driven through its real widgets: lines typed into the Interactive
// window run in the engine and their results appear in the Output window.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <string>
#include <vector>

#include "IdeTestApplication.h"
#include "common/desktop/OutputWindow.h"
#include "ide/InteractiveWindow.h"
#include "ide/QalixView.h"
#include "platform/views/VMessageBox.h"

using numora::QalixView;

namespace {

class IdeSession : public ::testing::Test {
protected:
    void SetUp() override {
        numora::VMessageBox::setHook([this](const std::string&, const std::string& text) { boxes.push_back(text); });
    }
    void TearDown() override { numora::VMessageBox::setHook({}); }

    void type(const char* line) {
        QTest::keyClicks(view.interactive(), line);
        QTest::keyClick(view.interactive(), Qt::Key_Return);
    }
    double valueOf(const char* name) {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        if (QalixGetValue(view.engine(), QalixInfoVariable, n, &rec) != 0 || rec.data == nullptr) return -1;
        return rec.data[0];
    }
    QString interactiveTitle() { return view.mdiArea()->subWindowList().at(1)->windowTitle(); }

    QalixView view;
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(IdeSession, FrameIsTheGraphWindowsClient) {
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Numora "));
    EXPECT_EQ(view.mdiArea()->property("windowClass").toString(), QStringLiteral("MDIClient"));
}

TEST_F(IdeSession, TypedLineShowsItsValueInTheOutputWindow) {
    type("x = 1:5");
    // The engine echoes the line it ran, then the value.
    EXPECT_EQ(view.output()->text(), "x = 1:5\nx =\n      1    2    3    4    5\n\n");
    // The caret waits at the start of a fresh line; the status line is back.
    EXPECT_EQ(view.interactive()->text(), "x = 1:5\n");
    EXPECT_EQ(view.interactive()->caret(), 8);
    EXPECT_FALSE(view.running());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(IdeSession, EnterOnAnEarlierLineRunsItAgain) {
    type("a = 2;");
    type("a = a * 3;");
    QTest::keyClick(view.interactive(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view.interactive(), Qt::Key_Down);
    QTest::keyClick(view.interactive(), Qt::Key_Return);
    EXPECT_EQ(valueOf("a"), 18);
    EXPECT_EQ(view.interactive()->text(), "a = 2;\na = a * 3;\n");
}

TEST_F(IdeSession, UnfinishedStatementWaitsForItsNextLine) {
    QString titleWhileWaiting;
    idetest::post([&] {
        titleWhileWaiting = interactiveTitle();
        type("s = s + k; end");
    });
    type("s = 0; for k = 1:4");
    EXPECT_EQ(titleWhileWaiting, QStringLiteral("Interactive : waiting..."));
    EXPECT_EQ(interactiveTitle(), QStringLiteral("Interactive"));
    EXPECT_EQ(valueOf("s"), 10);
}

TEST_F(IdeSession, EngineErrorsGoToAMessageBox) {
    type("y = undefinedname + 1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].empty());
    EXPECT_FALSE(view.running());
}

TEST_F(IdeSession, CtrlYStopsALongLoopAndCloseWaitsForTheRun) {
    bool closedWhileRunning = true;
    bool sawRun = false;
    int passesLeft = 100;
    // Let the loop run for a hundred passes of the event loop first.
    std::function<void()> stop = [&] {
        if (!view.running() || --passesLeft > 0) {
            idetest::post(stop);
            return;
        }
        sawRun = true;
        closedWhileRunning = view.close();
        QTest::keyClick(view.interactive(), Qt::Key_Y, Qt::ControlModifier);
    };
    // The loop's lines are typed while the window waits for them.
    idetest::post([&] {
        type("z = k;");
        idetest::post([&] {
            type("end");
            idetest::post(stop);
        });
    });
    type("for k = 1:10000000");
    EXPECT_TRUE(sawRun);
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_GT(valueOf("k"), 0);
    EXPECT_LT(valueOf("k"), 10000000);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot close - program still running !");
    EXPECT_FALSE(view.running());
    // Once the run is over the window takes lines again.
    type("after = 1;");
    EXPECT_EQ(valueOf("after"), 1);
}

TEST_F(IdeSession, KeyboardModeTakesLinesUntilCtrlZ) {
    QString titleInMode;
    bool modeSeen = false;
    // Each step waits (by posting itself again) until the window awaits a line.
    std::function<void()> second = [&] {
        if (!view.interactive()->waiting()) return idetest::post(second);
        QTest::keyClicks(view.interactive(), "t = r + 1;");
        QTest::keyClick(view.interactive(), Qt::Key_Z, Qt::ControlModifier);
    };
    std::function<void()> first = [&] {
        if (!view.interactive()->waiting()) return idetest::post(first);
        modeSeen = view.interactive()->keyboardMode();
        titleInMode = interactiveTitle();
        type("r = q * 2;");
        idetest::post(second);
    };
    idetest::post(first);
    type("q = 5; keyboard");
    EXPECT_TRUE(modeSeen);
    EXPECT_EQ(titleInMode, QStringLiteral("Keyboard : waiting..."));
    EXPECT_EQ(valueOf("r"), 10);
    EXPECT_EQ(valueOf("t"), 11);
    EXPECT_FALSE(view.interactive()->keyboardMode());
    EXPECT_EQ(interactiveTitle(), QStringLiteral("Interactive"));
    EXPECT_FALSE(view.running());
}
