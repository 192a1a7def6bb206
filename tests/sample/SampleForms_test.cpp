// The sample container's forms: where their controls are, what loading does,
// a run of the selected text only, a timed pause stopped with OK, the input
// window answering a question, variables that are gone by the time they are
// read, Copy, and the end of the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>

#include "platform/automation/Dispatch.h"
#include "sample/ErrorIndicator.h"
#include "sample/GraphForm.h"
#include "sample/InputForm.h"
#include "sample/PauseForm.h"
#include "sample/SampleFixture.h"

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
