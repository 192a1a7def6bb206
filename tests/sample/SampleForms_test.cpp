// The sample container's forms: where their controls are, what loading does,
// a run of the selected text only, a timed pause stopped with OK, the input
// window answering a question, variables that are gone by the time they are
// read, Who and GetVar during runs, Copy, and the end of the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <filesystem>

#include "engine/graphics/LabelPoints.h"
#include "engine/graphics/RecordingContext.h"
#include "platform/automation/Dispatch.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/system/RegisteredMessages.h"
#include "platform/system/WindowMessages.h"
#include "platform/views/WidgetIds.h"
#include "sample/ErrorIndicator.h"
#include "sample/GraphForm.h"
#include "sample/InputForm.h"
#include "sample/PauseForm.h"
#include "sample/SampleFixture.h"
#include "support/controls/OutsideProgram.h"

TEST_F(SampleFixture, TheFormsHoldTheirControlsAtTheirPlaces) {
    EXPECT_EQ(form->windowTitle(), "Numora ActiveX Demonstartion");
    EXPECT_EQ(form->size(), QSize(664, 547));
    // Twips at 15 to the pixel.
    const struct {
        const char* name;
        QRect at;
    } places[] = {{"OutWin", {8, 24, 329, 297}},        {"CmdText", {12, 350, 325, 153}},
                  {"RunButton", {348, 366, 41, 25}},    {"VarList", {344, 192, 153, 121}},
                  {"GrpWin", {512, 16, 145, 121}},      {"NumoGraph1", {512, 168, 145, 145}},
                  {"NumoGraph2", {488, 368, 169, 169}}, {"NumoErr", {384, 507, 25, 25}}};
    for (const auto& p : places) EXPECT_EQ(child<QWidget>(p.name)->geometry(), p.at) << p.name;
    EXPECT_EQ(child<QPushButton>("all_test")->text(), "demo\\all_test.m");
    EXPECT_EQ(child<QLineEdit>("VarToSet")->text(), "z");
    EXPECT_EQ(child<QPlainTextEdit>("VarChange")->toPlainText(), "Var Changes:\n");
    EXPECT_EQ(child<QGroupBox>("GrpWin")->title(), "Graphic Window");
    // The second form is shown beside the main form, its graph control filling it.
    sample::GraphForm* other = form->graphForm();
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(other->windowTitle(), "Numora Graphic window in another form");
    EXPECT_EQ(other->palette().color(QPalette::Window), QColor(0, 255, 255));
    auto* graph = other->findChild<QWidget*>("NumoGraph1");
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->geometry(), QRect(8, 8, 281, 281));
    EXPECT_EQ(form->pauseForm()->windowTitle(), "Pause");
    EXPECT_EQ(form->inputForm()->windowTitle(), "Input");
    // Loading ran "startup" (startup.m of the tests' folder).
    ASSERT_EQ(count(calcDone), 1);
    EXPECT_EQ(count(appError), 0);
    press("ListVars");
    EXPECT_TRUE(listed().contains("loaded"));
}

TEST_F(SampleFixture, RunTakesTheSelectionOnlyAndOkStopsATimedPause) {
    // The pause of 30 seconds is stopped with OK as soon as the window shows it counting.
    QTimer watch;
    int stopped = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form->pauseForm()->isVisible() && form->pauseForm()->secondsText().endsWith(" sec")) {
            ++stopped;
            form->pauseForm()->findChild<QPushButton*>("StopBtn")->click();
        }
    });
    watch.start(10);
    const QString text = "a = 1\npause(30)\nb = 2\n";
    runCommand(text, 0, text.indexOf("b"));
    watch.stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(form->pauseForm()->isVisible());
    EXPECT_EQ(child<sample::ErrorIndicator>("NumoErr")->color(), QColor(0, 255, 0));
    press("ListVars");
    EXPECT_TRUE(listed().contains("a"));
    EXPECT_FALSE(listed().contains("b"));  // not selected, not run
    // The lines of the run were shown.
    bool isNumber = false;
    child<QLabel>("LineNum")->text().toInt(&isNumber);
    EXPECT_TRUE(isNumber) << child<QLabel>("LineNum")->text().toStdString();
}

// Esc and the pause window's close key end a timed pause as OK does, and the run goes on past
// it; Abort ends the pause and the run. Each acts as soon as the window counts, so the count
// never reaches its end.
TEST_F(SampleFixture, EscCloseAndAbortEndATimedPause) {
    sample::PauseForm* pause = form->pauseForm();
    const struct Case {
        const char* name;
        std::function<void()> end;
        const char* y;  // y after the run
        int errors;     // AppError events of the run
    } cases[] = {
        {"Esc", [&] { QTest::keyClick(pause->focusWidget() ? pause->focusWidget() : pause, Qt::Key_Escape); }, "5", 0},
        {"the close key", [&] { pause->close(); }, "5", 0},
        {"Abort", [this] { press("CmdAbort"); }, "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTimer watch;
        int ended = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (ended == 0 && pause->isVisible() && pause->secondsText().endsWith(" sec")) {
                ++ended;
                c.end();
            }
        });
        watch.start(10);
        const int errors = count(appError);
        runCommand("y = 0;\npause(30), y = 5;\n");
        watch.stop();
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(pause->isVisible());
        EXPECT_NE(pause->secondsText(), "0 sec");
        EXPECT_EQ(count(appError) - errors, c.errors);
        press("ListVars");
        select("y");
        press("GetVar");
        EXPECT_EQ(output(), QString("y = \n  %1  \n").arg(c.y));
    }
}

TEST_F(SampleFixture, TheInputWindowAnswersAQuestion) {
    QString shownPrompt;
    answer = [&](QDialog& d) {
        EXPECT_EQ(&d, form->inputForm());
        EXPECT_EQ(d.windowTitle(), "Title");
        shownPrompt = d.findChild<QLabel*>("InputTxt")->text();
        EXPECT_EQ(d.findChild<QLineEdit*>("InputUsr")->text(), "");
        d.findChild<QLineEdit*>("InputUsr")->setText("typed answer");
        d.findChild<QPushButton*>("BtnOK")->click();
        return int(QDialog::Accepted);
    };
    // A text question (dialog type 2) as the engine control raises it.
    ASSERT_TRUE(QMetaObject::invokeMethod(form->engineControl(), "AppDlg", Qt::DirectConnection, Q_ARG(QVariant, 2),
                                          Q_ARG(QVariant, "Title"), Q_ARG(QVariant, "Your name?"), Q_ARG(QVariant, 0)));
    EXPECT_EQ(shownPrompt, "Your name?");
    EXPECT_EQ(form->inputForm()->answer(), "typed answer");
    EXPECT_FALSE(form->inputForm()->isVisible());
}

TEST_F(SampleFixture, GetVarPassesOverWhatIsNoLongerThere) {
    runCommand("v = [1 2; 3 4]\nu = 5\n");
    press("ListVars");
    const QStringList before = listed();
    ASSERT_TRUE(before.contains("v"));
    // Nothing selected: nothing happens.
    child<QListWidget>("VarList")->setCurrentItem(nullptr);
    const QString shown = output();
    press("GetVar");
    EXPECT_EQ(output(), shown);
    // Cleared since it was listed: passed over, the output stays.
    select("v");
    runCommand("clear v\n");
    const QString after = output();
    select("v");
    press("GetVar");
    EXPECT_EQ(output(), after);
    select("u");
    press("GetVar");
    EXPECT_EQ(output(), "u = \n  5  \n");
}

TEST_F(SampleFixture, VarChangesAreListedAndCopyPutsTheUpperGraphOnTheClipboard) {
    runCommand("p = 1\nq := p + 1\np = 2\nplot(1:3)\nplot(3:-1:1)\nplot([1 5 2])\n");
    // Defining the relation changes nothing; a change of p recomputes q.
    EXPECT_EQ(child<QPlainTextEdit>("VarChange")->toPlainText(), "Var Changes:\nq\n");
    QGuiApplication::clipboard()->clear();
    press("CopyCmd");
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("image/x-wmf"));
}

// While a long loop runs on the control's worker the form keeps working: Who
// lists the loop's variable and GetVar shows it, both during the run, and Abort
// ends the run, which reports its error.
TEST_F(SampleFixture, WhoAndAbortAnswerWhileALongLoopRuns) {
    child<QPlainTextEdit>("CmdText")->setPlainText("for i = 1:3e8, end\n");
    const int before = count(calcDone);
    press("RunButton");
    // The loop sends nothing while it runs: Who is pressed until the variable shows.
    while (!listed().contains("i")) {
        QCoreApplication::processEvents();
        press("ListVars");
    }
    select("i");
    press("GetVar");
    EXPECT_TRUE(output().startsWith("i = \n  ")) << output().toStdString();
    EXPECT_EQ(count(calcDone), before);
    press("CmdAbort");
    waitForRuns(before + 1);
    ASSERT_EQ(count(appError), 1);
    EXPECT_TRUE(output().contains("Program Aborted By User !")) << output().toStdString();
    EXPECT_EQ(child<sample::ErrorIndicator>("NumoErr")->color(), QColor(255, 0, 0));
    select("i");
    press("GetVar");
    const double last = output().section('\n', 1, 1).trimmed().toDouble();
    EXPECT_GT(last, 0);
    EXPECT_LT(last, 3e8);
}

// Run pressed twice: the second run waits behind the first, a long loop. Who and GetVar
// still answer at once from the loop in progress (the bounds are guards, wide for a loaded
// machine: the calls take microseconds, the loop far longer); Abort then ends both runs, the
// second before its text runs.
TEST_F(SampleFixture, WhoAndGetVarAnswerAfterASecondRun) {
    child<QPlainTextEdit>("CmdText")->setPlainText("for k = 1:1e9, q = k; end\n");
    const int before = count(calcDone);
    press("RunButton");
    press("RunButton");
    QElapsedTimer t;
    t.start();
    // The loop sends nothing while it runs: Who is pressed until the variable shows.
    while (!listed().contains("q") && t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        press("ListVars");
    }
    ASSERT_TRUE(listed().contains("q"));
    select("q");
    t.restart();
    press("GetVar");
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(output().startsWith("q = \n  ")) << output().toStdString();
    const double seen = output().section('\n', 1, 1).trimmed().toDouble();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(count(calcDone), before);
    press("CmdAbort");
    waitForRuns(before + 2);
    ASSERT_EQ(count(appError), 2);
    select("q");
    press("GetVar");
    const double last = output().section('\n', 1, 1).trimmed().toDouble();
    EXPECT_GE(last, seen);
    EXPECT_LT(last, 1e9);
}

// SetVar stores z, which b follows through spin2, which then never ends. While the store
// recomputes, the forms keep working: Abort stops it, or Close ends the program (its
// application's loop returns). Either way the error indicator turns red and the abort is
// shown; after Abort the engine goes on working.
TEST_F(SampleFixture, AbortOrCloseStopsASetVarWhoseRelationNeverEnds) {
    const struct Case {
        const char* button;
        bool ends;
    } cases[] = {{"CmdAbort", false}, {"CloseBtn", true}};
    QObject::connect(form.get(), &sample::NumoraX1Form::ended, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        runCommand("z = 1;\nb := spin2(z);\n");
        ASSERT_EQ(count(appError), 0) << output().toStdString();
        // The button is pressed at the store's first chance for the forms' events; Close from
        // inside the application's loop, as a person presses it.
        const auto setVar = [&] {
            qttest::post([&] { press(k.button); });
            press("SetVar");
        };
        if (k.ends) {
            qttest::post(setVar);
            EXPECT_EQ(QCoreApplication::exec(), 0);
        } else {
            setVar();
        }
        ASSERT_EQ(count(appError), 1);
        EXPECT_TRUE(output().contains("Aborted")) << output().toStdString();
        EXPECT_EQ(child<sample::ErrorIndicator>("NumoErr")->color(), QColor(255, 0, 0));
        EXPECT_EQ(form->isVisible(), !k.ends);
        if (k.ends) break;
        runCommand("c = b + 1\n");
        EXPECT_EQ(count(appError), 1);
        EXPECT_TRUE(output().contains("c =")) << output().toStdString();
        events.clear();
    }
}

TEST_F(SampleFixture, CloseEndsTheProgram) {
    QSignalSpy ended(form.get(), &sample::NumoraX1Form::ended);
    press("CloseBtn");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->graphForm()->isVisible());
}

namespace {

// What a window of the forms shows as a metafile (asked for by the notify message, as the
// graph control asks): nothing when it writes no whole metafile.
RecordingContext writtenBy(int32_t window, const std::filesystem::path& file) {
    const unsigned m = numora::RegisteredMessages::registerMessage("uMsgNumoGrpCtrlNotify");
    std::filesystem::remove(file);
    numora::WindowMessages::send(window, m, m + 3, reinterpret_cast<intptr_t>(file.c_str()));
    const std::vector<unsigned char> bytes = controltest::fileBytes(file);
    RecordingContext drawn;
    if (!numora::WmfPlayer::play(std::vector<uint8_t>(bytes.begin(), bytes.end()), drawn)) drawn.calls.clear();
    return drawn;
}

// The points of the longest line drawn in the series' red.
size_t seriesPoints(const RecordingContext& drawn) {
    size_t longest = 0, pen = 0;
    bool red = false;
    for (const std::string& c : drawn.calls) {
        if (c.rfind("pen ", 0) == 0) red = c.find(" 0000ff ") != std::string::npos;
        if (red && c.rfind("polyline", 0) == 0) pen = static_cast<size_t>(std::count(c.begin(), c.end(), ','));
        longest = std::max(longest, pen);
    }
    return longest;
}

}  // namespace

// gwinit lets go of the container's windows without destroying them: the frame stays on the
// form, every graph control keeps its graph window (no idle face), and the next plot for a
// slot is drawn where the container says, after gwinit(1) and gwinit(8) alike. In the second
// form's graph control, at 279 by 279 pixels, the mesh labels keep their points.
TEST_F(SampleFixture, GwinitLeavesTheFormsWindowsAndTheControlsDrawOn) {
    const std::filesystem::path dir = config.path();
    auto* frame = child<QGroupBox>("GrpWin");
    ASSERT_NE(frame, nullptr);
    const QPointer<QGroupBox> frameAlive = frame;
    const int32_t frameId = numora::WidgetIds::idOf(frame);
    auto* other = form->graphForm()->findChild<numora::AutomationControl*>("NumoGraph1");
    auto* upper = form->findChild<numora::AutomationControl*>("NumoGraph1", Qt::FindDirectChildrenOnly);
    auto* lower = form->findChild<numora::AutomationControl*>("NumoGraph2");
    ASSERT_TRUE(other != nullptr && upper != nullptr && lower != nullptr);
    const std::vector<numora::AutomationControl*> controls{other, lower, upper};
    std::vector<int32_t> handles;
    for (numora::AutomationControl* c : controls)
        handles.push_back(numora::Dispatch::call(c, "GetWinHandle").value.toInt());
    for (int32_t h : handles) ASSERT_NE(h, 0);

    runCommand("gwsel(4); plot(1:10)");
    EXPECT_EQ(seriesPoints(writtenBy(frameId, dir / "frame1.wmf")), 10u);
    runCommand("gwinit(1)");
    ASSERT_FALSE(frameAlive.isNull());
    EXPECT_TRUE(frame->isVisible());
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(numora::Dispatch::call(controls[i], "GetWinHandle").value.toInt(), handles[i]) << i;
        EXPECT_NE(numora::WidgetIds::widget(handles[i]), nullptr) << i;
        // The graph window covers the control: none of the idle face's green shows.
        const QImage shown = controls[i]->grab().toImage();
        EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0, 255, 0)) << i;
    }
    runCommand("gwinit(8); gwsel(4); plot(1:10)");
    EXPECT_EQ(count(appError), 0) << output().toStdString();
    EXPECT_EQ(seriesPoints(writtenBy(frameId, dir / "frame2.wmf")), 10u);
    // Slot 1 is the lower graph control's, slot 0 the second form's.
    runCommand("gwsel(2); plot(1:5)");
    EXPECT_EQ(seriesPoints(writtenBy(handles[1], dir / "lower.wmf")), 5u);
    other->resize(279, 279);
    QCoreApplication::processEvents();
    runCommand("gwsel(1); x = 1:10; y = x'; z = y*x; mesh(z)");
    EXPECT_EQ(count(appError), 0) << output().toStdString();
    const RecordingContext mesh = writtenBy(handles[0], dir / "mesh.wmf");
    const std::vector<LabelPoint> points = labelPoints(mesh);
    ASSERT_GE(points.size(), 3u);
    QWidget* graphWindow = numora::WidgetIds::widget(handles[0]);
    ASSERT_NE(graphWindow, nullptr);
    ASSERT_EQ(graphWindow->size(), QSize(279, 279));
    const QImage shown = graphWindow->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const LabelPoint& p : points) {
        const PointShown seen = pointShown(shown, p);
        EXPECT_GE(seen.inked, 1) << p.x << "," << p.y;
        if (seen.alone) {
            EXPECT_EQ(seen.inked, 1) << p.x << "," << p.y;
        }
    }
}
