// The IDE driven through its real widgets: lines typed into the Interactive
// window run in the engine and their results appear in the Output window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "common/desktop/OutputWindow.h"
#include "engine/core/ErrorMessages.h"
#include "ide/Debugger.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramCommands.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"
#include "support/qt/QtTestApplication.h"
#include "tests/ide/ScratchDirectory.h"

using numora::QalixView;

namespace {

// Each test gets its own shown QalixView whose message, question, about, input and file dialogs
// are swapped for hooks. The hooks record what was asked and answer from the fixture's fields, so
// no modal window blocks a test. A test sets reply or yes before it types the line that asks.
class IdeSession : public ::testing::Test {
protected:
    void SetUp() override {
        // Errors and notices land in boxes. A question is recorded in questions and answered with
        // yes, so a test flips yes to make the engine see a "no".
        numora::VMessageBox::setHook([this](const std::string&, const std::string& text) { boxes.push_back(text); });
        numora::VMessageBox::setQuestionHook([this](const std::string&, const std::string& text) {
            questions.push_back(text);
            return yes;
        });
        numora::AboutBox::setModalHook([this](const std::string&, const std::string& text, int ms) {
            abouts.push_back(text);
            aboutTimes.push_back(ms);
        });
        // The input dialog and the file dialog both write to prompts and both return reply. A test
        // therefore checks one list for either kind of request, and std::nullopt stands for a
        // cancelled dialog.
        numora::InputDialog::setHook([this](const std::string& prompt, const std::string&) {
            prompts.push_back(prompt);
            return reply;
        });
        numora::VFileDialog::setHook([this](numora::VFileDialog::Mode, const std::string& title, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            prompts.push_back(title);
            return reply;
        });
        // Key clicks go to the focused window, so the tests wait until the frame is active before
        // typing into it.
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    // Hooks are reset to empty functions so that no later test calls into this destroyed fixture.
    // The main-loop flag is reset because the deferred start-up test changes it.
    void TearDown() override {
        numora::VMessageBox::setHook({});
        numora::VMessageBox::setQuestionHook({});
        numora::AboutBox::setModalHook({});
        numora::InputDialog::setHook({});
        numora::VFileDialog::setHook({});
        numora::VNotifier::setMainLoopRunning(false);
    }

    // Return hands the line to the engine. Tests read engine state right after this call, so they
    // rely on the line having run by the time keyClick returns. Events posted beforehand run while
    // the window waits inside that call.
    void type(const char* line) {
        QTest::keyClicks(view.interactive(), line);
        QTest::keyClick(view.interactive(), Qt::Key_Return);
    }
    // The name is copied into a writable 64-byte buffer, so snprintf truncates it to 63
    // characters. The method gives the first element, or -1 when the lookup fails or the record
    // has no data.
    double valueOf(const char* name) {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        if (QalixGetValue(view.engine(), QalixInfoVariable, n, &rec) != 0 || rec.data == nullptr) return -1;
        return rec.data[0];
    }
    // Elements of a variable: its count, or -1 when it does not exist.
    int elementsOf(const char* name) {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        if (QalixGetValue(view.engine(), QalixInfoVariable, n, &rec) != 0) return -1;
        return rec.rows * rec.cols;
    }
    // Reads the second MDI child in the area's list order, which these tests take to be the
    // Interactive window.
    QString interactiveTitle() { return view.mdiArea()->subWindowList().at(1)->windowTitle(); }
    // Posts f to run once a run is in progress (it re-posts itself until then).
    void whenRunning(std::function<void()> f) {
        qttest::post([this, f] {
            if (!view.running()) return whenRunning(f);
            f();
        });
    }

    // The view is built anew for every test, so engine variables never carry over between tests.
    QalixView view;
    std::vector<std::string> boxes, questions, abouts, prompts;
    std::vector<int> aboutTimes;
    // It starts empty, so any dialog a test does not prepare answers as if cancelled.
    std::optional<std::string> reply;
    // True by default, so a question a test does not prepare is answered yes.
    bool yes = true;
};

}  // namespace

// The frame's title ends in a blank, and the MDI area carries the "MDIClient" window class as a
// property.
TEST_F(IdeSession, FrameIsTheGraphWindowsClient) {
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Numora "));
    EXPECT_EQ(view.mdiArea()->property("windowClass").toString(), QStringLiteral("MDIClient"));
}

TEST_F(IdeSession, TypedLineShowsItsValueInTheOutputWindow) {
    type("x = 1:5");
    // The engine echoes the line it ran, then the value.
    EXPECT_EQ(view.output()->text(), "x = 1:5\nx =\n    1  2  3  4  5\n\n");
    // The caret waits at the start of a fresh line; the status line is back.
    EXPECT_EQ(view.interactive()->text(), "x = 1:5\n");
    // "x = 1:5\n" is 8 characters, so caret 8 sits just past the newline.
    EXPECT_EQ(view.interactive()->caret(), 8);
    EXPECT_FALSE(view.running());
    EXPECT_TRUE(boxes.empty());
}

// A typed statement runs whole or not at all: one longer than the engine's line of 511
// characters is refused with the engine's error, never cut and run in part.
TEST_F(IdeSession, TypedLineLongerThanAnEngineLineIsRefusedWhole) {
    // Lengths straddle the 511-character limit, where runs says whether the statement may run.
    struct Case {
        size_t length;
        bool runs;
    } const cases[] = {{510, true}, {511, true}, {512, false}, {2000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        boxes.clear();
        // Resetting both variables to 0 first means that a refused statement leaves them at 0.
        type("a = 0; b = 0;");
        // b's value is shown, headed by the echo of the whole statement on a line of its own.
        const std::string head = "a = 7; ", tail = "b = 9";
        // The statement is padded with blanks between head and tail to reach exactly c.length. For
        // 510 that is 7 + 5 characters, leaving 498 blanks.
        const std::string statement = head + std::string(c.length - head.size() - tail.size(), ' ') + tail;
        type(statement.c_str());
        EXPECT_EQ(valueOf("a"), c.runs ? 7 : 0);
        EXPECT_EQ(valueOf("b"), c.runs ? 9 : 0);
        if (c.runs) {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            const std::string shown = view.output()->text(), echo = statement + "\nb =\n    9\n\n";
            // On failure, the message prints the last echo.size() characters of the output for
            // comparison.
            EXPECT_TRUE(shown.ends_with(echo)) << shown.substr(shown.size() - std::min(shown.size(), echo.size()));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("Line too long"), std::string::npos) << boxes[0];
        }
    }
}

// Ctrl+Home goes to the first line and Down to "a = a * 3;". The two typed lines left a at 6, so
// running that line again makes it 18, and the window's text is not extended.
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
    // This runs while the unfinished for loop waits for its next line. It captures the "waiting"
    // title, then supplies the body and end, so s = 1+2+3+4 = 10.
    qttest::post([&] {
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

// closedWhileRunning starts true, so the close check fails unless stop actually calls close.
TEST_F(IdeSession, CtrlYStopsALongLoopAndCloseWaitsForTheRun) {
    bool closedWhileRunning = true;
    bool sawRun = false;
    int passesLeft = 100;
    // Let the loop run for a hundred passes of the event loop first.
    std::function<void()> stop = [&] {
        // stop re-posts itself until a run is in progress and 100 passes have gone. Only then does
        // it try to close the frame, which must be refused, and press Ctrl+Y.
        if (!view.running() || --passesLeft > 0) {
            qttest::post(stop);
            return;
        }
        sawRun = true;
        closedWhileRunning = view.close();
        QTest::keyClick(view.interactive(), Qt::Key_Y, Qt::ControlModifier);
    };
    // The loop's lines are typed while the window waits for them.
    qttest::post([&] {
        type("z = k;");
        qttest::post([&] {
            type("end");
            qttest::post(stop);
        });
    });
    type("for k = 1:10000000");
    EXPECT_TRUE(sawRun);
    EXPECT_FALSE(closedWhileRunning);
    // A k strictly between 0 and 10000000 shows that the loop ran but was cut short.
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
        if (!view.interactive()->waiting()) return qttest::post(second);
        QTest::keyClicks(view.interactive(), "t = r + 1;");
        QTest::keyClick(view.interactive(), Qt::Key_Z, Qt::ControlModifier);
    };
    std::function<void()> first = [&] {
        if (!view.interactive()->waiting()) return qttest::post(first);
        modeSeen = view.interactive()->keyboardMode();
        titleInMode = interactiveTitle();
        type("r = q * 2;");
        qttest::post(second);
    };
    qttest::post(first);
    // The call returns only after keyboard mode ends. By then r = 5 * 2 = 10 and t = 10 + 1 = 11.
    type("q = 5; keyboard");
    EXPECT_TRUE(modeSeen);
    EXPECT_EQ(titleInMode, QStringLiteral("Keyboard : waiting..."));
    EXPECT_EQ(valueOf("r"), 10);
    EXPECT_EQ(valueOf("t"), 11);
    EXPECT_FALSE(view.interactive()->keyboardMode());
    EXPECT_EQ(interactiveTitle(), QStringLiteral("Interactive"));
    EXPECT_FALSE(view.running());
}

// Counts the MDI children captioned "Graph 1", so exactly one graph window must exist.
TEST_F(IdeSession, PlotOpensAGraphWindowAsAnMdiChild) {
    type("x = 1:5;");
    type("plot(x)");
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    int graphs = 0;
    // Made as "Numora Graph", the window takes its slot's caption when the plot is drawn.
    for (QMdiSubWindow* sub : view.mdiArea()->subWindowList())
        if (sub->windowTitle() == QStringLiteral("Graph 1")) ++graphs;
    EXPECT_EQ(graphs, 1);
    // The frame keeps its title, by which graph windows find it.
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Numora "));
}

// A reply becomes the variable's elements: "abc" gives 3 elements starting with 'a' (97),
// "/tmp/x.m" gives 8 starting with '/', and a cancelled plain input leaves v empty. The 'y' mode
// asks a question, so yes gives 1 and no gives 0.
TEST_F(IdeSession, InputRequestsAreAnsweredByTheirDialogs) {
    struct Case {
        const char* line;
        std::optional<std::string> reply;
        bool yes;
        const char* asked;  // the prompt or title the dialog saw
        const char* variable;
        int elements;  // of the variable afterwards
        double first;  // its first element (when it has one)
    } cases[] = {
        {"v = input('Value? ');", "6*7", true, "Value? ", "v", 1, 42},
        {"v = input('Again? ');", std::nullopt, true, "Again? ", "v", 0, 0},
        {"s = input('Name', 's');", "abc", true, "Name", "s", 3, 'a'},
        {"p = input('prog.m', 'f');", "/tmp/x.m", true, "Select A Numora Program:", "p", 8, '/'},
        {"b = input('Sure?', 'y');", std::nullopt, true, "Sure?", "b", 1, 1},
        {"b = input('Sure?', 'y');", std::nullopt, false, "Sure?", "b", 1, 0},
        {"s = input('Long', 's');", std::string(500, 'q'), true, "Long", "s", 500, 'q'},
    };
    for (const Case& c : cases) {
        prompts.clear();
        questions.clear();
        reply = c.reply;
        yes = c.yes;
        type(c.line);
        ASSERT_TRUE(boxes.empty()) << c.line << ": " << boxes[0];
        // A case fills only one list: prompts for input and file dialogs, questions for 'y'. The
        // check reads whichever one was filled.
        const std::vector<std::string>& asked = prompts.empty() ? questions : prompts;
        ASSERT_EQ(asked.size(), 1u) << c.line;
        EXPECT_EQ(asked[0], c.asked) << c.line;
        EXPECT_EQ(elementsOf(c.variable), c.elements) << c.line;
        if (c.elements > 0) {
            EXPECT_EQ(valueOf(c.variable), c.first) << c.line;
        }
    }
    // Replies around the limit: each is taken whole up to 512 characters and
    // cut there, as text and as an expression (blanks, then 42: cut, it is 4,
    // or nothing but blanks).
    struct Long {
        size_t length;
        size_t kept;
        int elements;
        double value;
    } longs[] = {{510, 510, 1, 42}, {511, 511, 1, 42}, {512, 512, 1, 42}, {513, 512, 1, 4}, {2000, 512, 0, 0}};
    for (const Long& l : longs) {
        reply = std::string(l.length, 'q');
        type("t = input('Longer', 's');");
        EXPECT_EQ(elementsOf("t"), int(l.kept)) << l.length;
        reply = std::string(l.length - 2, ' ') + "42";
        type("u = input('Longer');");
        ASSERT_EQ(elementsOf("u"), l.elements) << l.length;
        if (l.elements > 0) {
            EXPECT_EQ(valueOf("u"), l.value) << l.length;
        }
        ASSERT_TRUE(boxes.empty()) << l.length << ": " << boxes[0];
    }
    // A message request shows its prompt and answers nothing.
    type("m = input('Just so you know', 'm');");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Just so you know");
    EXPECT_EQ(elementsOf("m"), 0);
}

TEST_F(IdeSession, CtrlYStopsALoopWrittenOnOneLine) {
    int passesLeft = 20;
    // Counts 20 passes after the run has started before pressing Ctrl+Y, so the loop is already
    // under way when it is stopped.
    std::function<void()> stop = [&] {
        if (--passesLeft > 0) return qttest::post(stop);
        QTest::keyClick(view.interactive(), Qt::Key_Y, Qt::ControlModifier);
    };
    whenRunning(stop);
    type("for k = 1:10000000, z = k; end");
    EXPECT_FALSE(view.running());
    EXPECT_GT(valueOf("k"), 0);
    EXPECT_LT(valueOf("k"), 10000000);
    type("after = 2;");
    EXPECT_EQ(valueOf("after"), 2);
}

TEST_F(IdeSession, PauseWaitsForOkWhileTheWindowsKeepWorking) {
    bool boxSeen = false;
    // pause shows an AboutBox that this test finds among the top-level widgets by object name.
    // boxSeen records whether the run was still in progress when OK was clicked, and the search
    // re-posts until the box is visible.
    std::function<void()> press = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(w);
            if (box != nullptr && w->objectName() == QStringLiteral("AboutBox") && w->isVisible()) {
                boxSeen = view.running();
                static_cast<numora::AboutBox*>(box)->okButton()->click();
                return;
            }
        }
        qttest::post(press);
    };
    qttest::post(press);
    // after = 1 shows that the statement after pause ran once OK was pressed.
    type("before = 1; pause; after = 1;");
    EXPECT_TRUE(boxSeen);
    EXPECT_EQ(valueOf("after"), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

using idetest::ScratchDirectory;

TEST_F(IdeSession, ProgramIsOpenedEditedSavedAndRun) {
    ScratchDirectory dir;
    // The file has CR LF ends, but the window shows plain LF.
    const std::string path = dir.file("prog.m", "a = 3;\r\nb = a * 2;\r\n");
    ASSERT_EQ(view.files()->openProgram(path), numora::ProgramWindow::Done);
    numora::ProgramWindow* w = view.program();
    EXPECT_EQ(w->text(), "a = 3;\nb = a * 2;\n");
    EXPECT_FALSE(w->modified());
    // Ctrl+End puts the caret after the final line break, so the new text starts a third line with
    // no line end of its own.
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w, "c = b + 1;");
    EXPECT_TRUE(w->modified());
    ASSERT_EQ(view.files()->saveProgram(), numora::ProgramWindow::Done);
    EXPECT_FALSE(w->modified());
    // The file keeps its CR LF line ends.
    EXPECT_EQ(ScratchDirectory::read(path), "a = 3;\r\nb = a * 2;\r\nc = b + 1;");
    // runProgramText returns 0 on success, and here c = 3 * 2 + 1 = 7.
    EXPECT_EQ(view.debugger()->runProgramText(), 0);
    EXPECT_EQ(valueOf("c"), 7);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(IdeSession, ProgramRunOfASelectionRunsOnlyThoseLines) {
    ScratchDirectory dir;
    ASSERT_EQ(view.files()->openProgram(dir.file("sel.m", "first = 1;\nsecond = 2;\nthird = nosuchname + 1;\n")), 0);
    numora::ProgramWindow* w = view.program();
    ASSERT_TRUE(w->selectLine(2));
    EXPECT_EQ(view.debugger()->runProgramText(), 0);
    EXPECT_EQ(valueOf("second"), 2);
    EXPECT_EQ(elementsOf("first"), -1);
    // The selection is back after the run.
    EXPECT_EQ(w->textCursor().selectedText(), QStringLiteral("second = 2;\u2029"));
    ASSERT_TRUE(w->selectLine(3));
    EXPECT_NE(view.debugger()->runProgramText(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("nosuchname"), std::string::npos) << boxes[0];
    EXPECT_EQ(elementsOf("first"), -1);
}

TEST_F(IdeSession, ProgramWindowIgnoresTypingDuringARunAndCtrlYAborts) {
    ScratchDirectory dir;
    ASSERT_EQ(view.files()->openProgram(dir.file("loop.m", "for k = 1:10000000, z = k; end\n")), 0);
    numora::ProgramWindow* w = view.program();
    const std::string before = w->text();
    bool savedDuringRun = true;
    // During the run, the typing and Backspace must leave the text unchanged. Save and open must
    // both return -1, and Ctrl+Y ends the run with errorAbort.
    whenRunning([&] {
        QTest::keyClicks(w, "typed");
        QTest::keyClick(w, Qt::Key_Backspace);
        savedDuringRun = view.files()->saveProgram() != -1 || view.files()->openProgram("/nonexistent") != -1;
        QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
    });
    EXPECT_EQ(view.debugger()->runProgramText(), errorAbort);
    EXPECT_EQ(w->text(), before);
    EXPECT_FALSE(savedDuringRun);
    EXPECT_LT(valueOf("k"), 10000000);
}

TEST_F(IdeSession, DeferredStartupRunsTheStartupScriptOnce) {
    // With the main loop marked running, the start-up needs no reposts. Without it, reposts reach
    // maxReposts + 1.
    struct Case {
        bool mainLoop;
        int reposts;
    } cases[] = {{true, 0}, {false, numora::VDeferredStartup::maxReposts + 1}};
    // The fixture's own view starts first; without a startup script that says nothing.
    numora::VNotifier::waitUntil([&] { return view.deferredStartup()->done(); });
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    for (const Case& c : cases) {
        ScratchDirectory dir;
        dir.file("startup.m", "if exist('runs') == 0, runs = 0; end\nruns = runs + 1;\n");
        // The scratch directory becomes current before the fresh view is built, and its startup.m
        // counts how often it runs.
        dir.enter();
        abouts.clear();
        numora::VNotifier::setMainLoopRunning(c.mainLoop);
        QalixView fresh;
        numora::VNotifier::waitUntil([&] { return fresh.deferredStartup()->done(); });
        // The second posted message finds the start-up done.
        for (int i = 0; i < 5; ++i) numora::VNotifier::yield();
        EXPECT_EQ(fresh.deferredStartup()->reposts(), c.reposts);
        ASSERT_EQ(abouts.size(), 1u);
        // The about box is shown once per view, for 10000 milliseconds.
        EXPECT_EQ(aboutTimes[0], 10000);
        QalixValueRecord rec{};
        char name[] = "runs";
        ASSERT_EQ(QalixGetValue(fresh.engine(), QalixInfoVariable, name, &rec), 0);
        // runs is 1, so the startup script ran exactly once for this view.
        EXPECT_EQ(rec.data[0], 1);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        aboutTimes.clear();
    }
}
