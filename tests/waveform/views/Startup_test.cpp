// The waveform editor starting and ending: the start-up's steps in their order, the
// windows it makes, the settings it reads and refuses, and an engine that does not start.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <fstream>
#include <sstream>

#include "WaveRig.h"
#include "common/desktop/EngineHost.h"
#include "common/desktop/OutputWindow.h"
#include "platform/system/ProfileLocation.h"
#include "platform/views/VMessageBox.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveProgram.h"
#include "waveform/views/WaveZoomView.h"

using wavetest::WaveRig;

namespace {

class StartupRig : public WaveRig {
protected:
    StartupRig() { autoStart = false; }
};

int noEngine(QalixProgram** out) {
    *out = nullptr;
    return 1;
}

}  // namespace

// About box (closing after 5 s), then the set-up dialog, at the first showing; the deferred
// part (RowColMulOK, then "startup") only once events run, after both.
TEST_F(StartupRig, StepsComeInTheirOrder) {
    // The switch is process-wide: off here, so the script shows who turned it on.
    {
        numora::EngineHost host(nullptr, {"Select a file", 80, 100, 40});
        ASSERT_TRUE(host.makeEngine());
        QalixSetOption(host.engine(), QalixNamedFlag, reinterpret_cast<intptr_t>("RowColMulOK"), "0");
    }
    start();
    ASSERT_TRUE(app->startupFlag());
    EXPECT_EQ(events, (std::vector<std::string>{"about Tracewright", "setup DSP Mode Setup before startup", "shown",
                                                "startup ran"}));
    EXPECT_EQ(aboutTimes, (std::vector<int>{5000}));
    EXPECT_EQ(engineValues("startup_check"), (std::vector<double>{4, 10, 18}));
    // A second showing shows neither box again.
    app->showStartup();
    EXPECT_EQ(aboutTimes.size(), 1u);
    EXPECT_TRUE(app->relationsEnabled());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(WaveRig, MainWindowAndItsBottomWindows) {
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Tracewright"));
    EXPECT_EQ(WaveAppView::current(), app.get());
    QMdiSubWindow* clip = app->bottomFrame(app->clipView());
    QMdiSubWindow* zoom = app->bottomFrame(app->zoomView());
    QMdiSubWindow* status = app->bottomFrame(app->statusView());
    ASSERT_TRUE(clip && zoom && status);
    EXPECT_EQ(clip->windowTitle(), QStringLiteral("Clipboard"));
    EXPECT_EQ(zoom->windowTitle(), QStringLiteral("Zoom"));
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Status"));
    EXPECT_FALSE(app->bottomFrame(app->debugView())->isVisible());
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - NORMAL");
    // Side by side along the bottom of the client area.
    const int bottom = app->mdiArea()->viewport()->height();
    for (QMdiSubWindow* f : {clip, zoom, status}) EXPECT_EQ(f->geometry().bottom() + 1, bottom);
    EXPECT_LT(clip->x(), zoom->x());
    EXPECT_LT(zoom->x(), status->x());
    EXPECT_EQ(app->clipView()->waveform()->name(), "clip");
    EXPECT_EQ(app->zoomView()->waveform()->name(), "zoom");

    // Closing the zoom and status windows hides them and clears their marks; the
    // clipboard window cannot be closed.
    zoom->close();
    status->close();
    clip->close();
    pump();
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(clip->isVisible());
    EXPECT_FALSE(app->action("zoomWindowCommand")->isChecked());
    EXPECT_FALSE(app->action("statusWindowCommand")->isChecked());
    app->action("zoomWindowCommand")->trigger();
    EXPECT_TRUE(zoom->isVisible());
    EXPECT_TRUE(app->action("zoomWindowCommand")->isChecked());

    // The window keeps the bottom windows at the bottom when it is resized.
    app->resize(900, 700);
    pump();
    EXPECT_EQ(clip->geometry().bottom() + 1, app->mdiArea()->viewport()->height());
}

TEST_F(StartupRig, EnableRelationsIsReadAtStartAndWrittenAtExit) {
    writeFile(settingsFile(), "[Setup]\nEnableRelations=0\n");
    start();
    EXPECT_FALSE(app->relationsEnabled());
    // The expression is then asked with the plain input box, and never kept as a relation.
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    expressionPrompts.clear();
    enterExpression(view, "ones(1, 2048) / 4", true);
    EXPECT_EQ(expressionPrompts, (std::vector<std::string>{"Enter an expression"}));
    EXPECT_EQ(view->frame()->windowTitle(), QStringLiteral("wave = ones(1, 2048) / 4"));
    EXPECT_EQ(engineValues("wave"), std::vector<double>(2048, 0.25));
    app.reset();
    EXPECT_EQ(numora::readUserProfileString("Tracewright", "EnableRelations", "?"), "0");
}

// A settings file with a value out of range is refused whole with a message; the
// built-in settings stay.
TEST_F(StartupRig, DamagedSettingsAreRefusedWithAMessage) {
    writeFile(settingsFile(), "[Setup]\nNumDataPts=512\nFrequency=0\nAmplitude=2\n");
    start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Tracewright|The settings in " + settingsFile().string() +
                            " were not loaded: Frequency=0 is out of range.");
    const ::Setup* s = model->settings();
    EXPECT_EQ(s->numDataPts(), 2048);
    EXPECT_EQ(s->frequency(), 100.0);
    EXPECT_EQ(s->amplitude(), 1.0);
    EXPECT_EQ(engineValues("t").size(), 2049u);  // the time vector still follows the defaults
}

TEST_F(StartupRig, SettingsWithinRangeAreTaken) {
    writeFile(settingsFile(), "[Setup]\nNumDataPts=512\nFrequency=50\nAmplitude=2\nMentalMode=0\n");
    start();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(model->settings()->numDataPts(), 512);
    EXPECT_EQ(engineValues("t").size(), 513u);
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: X/Y - NORMAL");
}

// Without an engine the program says so and ends with a non-zero status, calling nothing.
TEST_F(StartupRig, EngineThatDoesNotStartEndsTheProgram) {
    numora::EngineHost::setStarter(&noEngine);
    const int status = WaveProgram::run();
    numora::EngineHost::setStarter(nullptr);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Tracewright|The engine could not be started; Tracewright ends.");
    EXPECT_TRUE(events.empty());
}
