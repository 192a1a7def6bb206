// The engine's callbacks in the editor: what the engine prints appears in the output
// window (and the diary), input requests and pauses are answered by the desktop's boxes,
// phases and debug lines set the status line (and come back after a status tip), and a
// variable the engine recomputes is read back by the window that shows it.
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WaveRig.h"
#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/views/WaveActions.h"
#include "waveform/DataPointList.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveEngineHost.h"
#include "waveform/views/WaveZoomView.h"

using namespace wavetest;

namespace {}  // namespace

TEST_F(WaveRig, PrintedValuesGoToTheOutputWindow) {
    ASSERT_TRUE(app->bottomFrame(app->debugView())->isHidden());
    const std::string before = outputText();
    runCommand("x = [1 2 3.5]");
    runCommand("s = 'abc'");
    runCommand("e = []");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    // The engine's header (the statement), then the value: integer columns without
    // decimals, each digit counting as two blanks.
    EXPECT_EQ(outputText().substr(before.size()),
              "x = [1 2 3.5]\nx =\n      1    2     3.5000\n\ns = 'abc'\ns =\n  abc\n\n"
              "e = []\ne =\n[]\n\n");
    // The diary keeps what the window shows while it is on; a name it cannot open is
    // refused with a box and leaves it off.
    const fs::path diary = dir / "session.dry";
    runCommand("diary " + diary.string());
    EXPECT_TRUE(app->engineHost()->diaryOn());
    runCommand("k = 42");
    runCommand("diary off");
    runCommand("k = 43");
    EXPECT_FALSE(app->engineHost()->diaryOn());
    EXPECT_EQ(fileBytes(diary), "k = 42\r\nk =\r\n      42\r\n\r\n");
    runCommand("diary");
    EXPECT_TRUE(app->engineHost()->diaryOn());
    runCommand("diary");
    EXPECT_FALSE(app->engineHost()->diaryOn());
    runCommand("diary " + (dir / "no-such-folder" / "d.dry").string());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error Writing Diary|Could not open diary file");
    EXPECT_FALSE(app->engineHost()->diaryOn());
}

TEST_F(WaveRig, InputRequestsAreAnsweredByTheBoxes) {
    yesReply = false;
    runCommand("a = input('Go on?', 'y');");
    EXPECT_EQ(engineValues("a"), std::vector<double>{0});
    EXPECT_EQ(boxes.back(), "Input|Go on?");
    yesReply = true;
    runCommand("a = input('Go on?', 'y');");
    EXPECT_EQ(engineValues("a"), std::vector<double>{1});
    // A typed reply, read as an expression; a reply of the file dialog as a string.
    expressionReply = "6 * 7";
    runCommand("b = input('How many?');");
    EXPECT_EQ(engineValues("b"), std::vector<double>{42});
    EXPECT_EQ(expressionPrompts.back(), "How many?");
    fileReply = "/data/run.wav";
    runCommand("f = input('start.wav', 'f');");
    EXPECT_EQ(fileDialogs.back(), "open|Select A Waveform File:|*.*");
    const std::vector<double> f = engineValues("f");
    EXPECT_EQ(std::string(f.begin(), f.end()), "/data/run.wav");
    runCommand("m = input('Note this', 'm');");
    EXPECT_EQ(boxes.back(), "Input|Note this");
}

// A pause shows a box that waits for OK while the windows keep working.
TEST_F(WaveRig, PauseWaitsForOk) {
    bool answered = false;
    std::function<void()> pressOk = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<numora::AboutBox*>(w); box != nullptr && box->isVisible()) {
                EXPECT_EQ(box->messageLabel()->text().toStdString(), "Press OK to continue : ");
                answered = true;
                box->okButton()->click();
                return;
            }
        qttest::post(pressOk);
    };
    qttest::post(pressOk);
    runCommand("pause; after_pause = 1;");
    EXPECT_TRUE(answered);
    EXPECT_EQ(engineValues("after_pause"), std::vector<double>{1});
}

TEST_F(WaveRig, PhasesAndDebugLinesSetTheStatusLine) {
    const struct {
        const char* name;
        int phase;
        const char* shown;
    } phases[] = {{nullptr, 1, "Compiling..."},          {nullptr, 2, "Executing..."},
                  {"filter", 4, "Compiling filter ..."}, {nullptr, 4, "Compiling filter ..."},
                  {nullptr, 3, "Compiling filter ..."},  {"Wait...", 8, "Wait..."}};
    for (const auto& p : phases) {
        app->engineHost()->onPhase(p.name, p.phase);
        EXPECT_EQ(app->statusText().toStdString(), p.shown) << p.phase;
    }
    app->engineHost()->onDebugLine("/m/f.m", 12);
    EXPECT_EQ(app->statusText().toStdString(), "/m/f.m(12)");
    app->engineHost()->onDebugLine(nullptr, 3);
    EXPECT_EQ(app->statusText().toStdString(), "/m/f.m(3)");
    // While a command runs the status line says so; a finished one clears it.
    QString during;
    std::function<void()> look = [&] {
        if (!app->engineBusy()) return qttest::post(look);
        during = app->statusText();
        QalixAbort(app->engineHandle());
    };
    qttest::post(look);
    runCommand("slow(3000000)");
    EXPECT_FALSE(during.isEmpty());
    // The function's line notices leave it there: "Wait..." stays while it runs.
    during.clear();
    qttest::post(look);
    runCommand("slow(3000000)");
    EXPECT_EQ(during.toStdString(), "Wait...");
    runCommand("z = 1;");
    EXPECT_TRUE(app->statusText().isEmpty()) << app->statusText().toStdString();
}

// An "Auto Update" waveform follows the variables it reads: the engine recomputes it and
// the window reads it back.
TEST_F(WaveRig, RecomputedWaveformIsReadBack) {
    runCommand("gain = 0.25;");
    WaveEditView* view = openWaveform("follows");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "gain * ones(1, 2048)", true);
    EXPECT_EQ(samplesOf(view), std::vector<double>(2048, 0.25));
    runCommand("gain = -0.5;");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(samplesOf(view), std::vector<double>(2048, -0.5));
    EXPECT_EQ(view->frame()->windowTitle().toStdString(), "follows := gain * ones(1, 2048)");
}

// The zoom window shows the recomputed samples, not the list the window held before.
TEST_F(WaveRig, ZoomWindowFollowsARecomputedWaveform) {
    runCommand("gain = 0.25;");
    WaveEditView* view = openWaveform("follows");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "gain * ones(1, 2048)", true);
    ASSERT_EQ(app->zoomView()->followed(), view);
    runCommand("gain = -0.5;");
    ASSERT_EQ(samplesOf(view), std::vector<double>(2048, -0.5));
    const DataPointList* zoomed = app->zoomView()->waveform()->samples();
    ASSERT_NE(zoomed, nullptr);
    EXPECT_EQ(std::vector<double>(zoomed->data(), zoomed->data() + zoomed->count()), std::vector<double>(2048, -0.5));
}

// A status tip shows over a running command's "Wait..." only while its item or button is
// pointed at: "Wait..." comes back when the tip ends.
TEST_F(WaveRig, StatusTipsGiveTheRunningCommandsTextBackWhenTheyEnd) {
    QToolButton* button = nullptr;
    for (int slot = 0; button == nullptr && app->actions()->toolButton(slot) != nullptr; ++slot)
        if (!app->actions()->toolButton(slot)->statusTip().isEmpty()) button = app->actions()->toolButton(slot);
    ASSERT_NE(button, nullptr);
    QAction* exitItem = app->action("exitCommand");
    const struct Tip {
        const char* name;
        std::function<void()> show, end;
        std::string shown;
    } tips[] = {
        {"menu item", [&] { exitItem->showStatusText(app->menuBar()); },
         [&] {
             // The item left: the menu sends the empty tip.
             QStatusTipEvent none{QString()};
             QApplication::sendEvent(app->menuBar(), &none);
         },
         exitItem->statusTip().toStdString()},
        {"tool button",
         [&] {
             QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
             QApplication::sendEvent(button, &enter);
         },
         [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(button, &leave);
         },
         button->statusTip().toStdString()},
    };
    std::vector<std::string> seen;
    numora::InputDialog::setHook([&](const std::string& prompt, const std::string&) -> std::optional<std::string> {
        if (prompt == "Enter command") return std::string("v = input('value? ');");
        // The command waits here for its answer.
        for (const Tip& t : tips) {
            seen.push_back(app->statusText().toStdString());
            t.show();
            seen.push_back(app->statusText().toStdString());
            t.end();
            seen.push_back(app->statusText().toStdString());
        }
        return std::string("1");
    });
    trigger("scriptCommand");
    const std::string wait = "Wait...";
    EXPECT_EQ(seen, (std::vector<std::string>{wait, tips[0].shown, wait, wait, tips[1].shown, wait}));
    EXPECT_EQ(engineValues("v"), std::vector<double>{1});
    // The finished command cleared the line; a tip's end leaves it clear.
    tips[1].show();
    tips[1].end();
    EXPECT_TRUE(app->statusText().isEmpty()) << app->statusText().toStdString();
}
