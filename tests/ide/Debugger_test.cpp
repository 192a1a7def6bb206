// The IDE's debugger driven through its real windows: breakpoints, stepping,
// tracing into a function file on the search path, the Stack window, the
// Variables window's edits in the held program's scope, animation and abort.
// Commands reach a held program the way the user's do: from the
// event loop that the hold runs inside the engine's callback.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/Debugger.h"
#include "ide/IdeActions.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "platform/views/VMessageBox.h"
#include "support/qt/QtTestApplication.h"
#include "tests/ide/ScratchDirectory.h"
#include "tests/ide/VarWindowClicks.h"

using numora::QalixView;

namespace {

// The view reads and writes its layout file in the working directory.
struct DebuggerScratch : idetest::ScratchDirectory {
    DebuggerScratch() { enter(); }
};

// The program calls twice(), which lives in a file on the search path.
const char* const programText = "a = 1;\nb = twice(a);\nc = b + 1;\nd = c + 1;\n";
const char* const functionText = "function y = twice(x)\nz = x;\ny = 2 * z;\n";

class Debugger : public ::testing::Test {
protected:
    void SetUp() override {
        numora::VMessageBox::setHook([this](const std::string&, const std::string& text) { boxes.push_back(text); });
        numora::VMessageBox::setQuestionHook([](const std::string&, const std::string&) { return false; });
        numora::AboutBox::setModalHook([](const std::string&, const std::string&, int) {});
        numora::InputDialog::setHook([this](const std::string& prompt, const std::string& initial) {
            prompts.emplace_back(prompt, initial);
            return reply;
        });
        view = std::make_unique<QalixView>();
        programPath = scratch.file("prog.m", programText);
        functionPath = scratch.file("twice.m", functionText);
        ASSERT_EQ(view->session()->runScript("_NUMOPATH = '" + scratch.path() + "';"), 0);
        view->debugger()->loadProgramFile(programPath, false);
        view->program()->setCaret(0);
        view->debugger()->toggleDebugger();
        ASSERT_TRUE(view->debugger()->state().debuggerOn);
    }
    void TearDown() override {
        view.reset();
        numora::VMessageBox::setHook({});
        numora::VMessageBox::setQuestionHook({});
        numora::AboutBox::setModalHook({});
        numora::InputDialog::setHook({});
    }

    // Where the Program window's mark stands: its file's base name and the
    // line selected whole, or 0 when the selection is no whole line.
    std::pair<std::string, int> mark() const {
        numora::ProgramWindow* p = view->program();
        const int line = p->textCursor().document()->findBlock(p->textCursor().selectionStart()).blockNumber() + 1;
        return {numora::StackWindow::baseName(p->fileName()), p->isLineSelected(line) ? line : 0};
    }
    void caretToLine(int line) {
        numora::ProgramWindow* p = view->program();
        p->setCaret(p->document()->findBlockByNumber(line - 1).position());
    }
    double valueOf(const char* name) const {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        // A name compiled but never assigned has a cell without a value.
        if (QalixGetValue(view->engine(), QalixInfoVariable, n, &rec) != 0 || rec.type != QalixTypeReal ||
            rec.data == nullptr)
            return -1;
        return rec.data[0];
    }
    // Starts a run; at every hold notes the mark, then gives the next command
    // of the list (a hold past the list aborts the run). Returns once the run
    // has ended and the watcher with it.
    void runHolding(const std::function<void()>& start, std::vector<std::function<void()>> commands) {
        pending_ = std::move(commands);
        next_ = 0;
        returned_ = done_ = false;
        seenHolds_ = view->debugger()->holdCount();
        armHold();
        start();
        returned_ = true;
        qttest::pumpUntil([this] { return done_; });
    }
    void armHold() {
        qttest::post([this] {
            if (!view->running() && returned_) {
                done_ = true;
                return;
            }
            if (!view->debugger()->state().hold || view->debugger()->holdCount() == seenHolds_) return armHold();
            seenHolds_ = view->debugger()->holdCount();
            marks.push_back(mark());
            if (next_ < pending_.size()) {
                auto command = pending_[next_++];
                command();
            } else {
                view->debugger()->abortProgram();
            }
            armHold();
        });
    }
    // Runs Animate from the menu and calls onPass at every event pass until the run is over.
    void animateWatching(const std::function<void()>& onPass) {
        bool returned = false, watching = true;
        std::function<void()> watch = [&] {
            onPass();
            if (returned && !view->running()) {
                watching = false;
                return;
            }
            qttest::post(watch);
        };
        qttest::post(watch);
        view->debugger()->animate();
        returned = true;
        qttest::pumpUntil([&] { return !watching; });
    }
    // Runs the line as typed in the Interactive window, or (null) the Program window's text.
    void runTypedOrProgram(const char* typed) {
        if (typed != nullptr)
            view->debugger()->runCommandText(typed);
        else
            view->debugger()->runProgram();
    }
    std::function<void()> step() {
        return [this] { view->debugger()->stepOver(); };
    }
    std::function<void()> trace() {
        return [this] { view->debugger()->traceInto(); };
    }
    std::function<void()> go() {
        return [this] { view->debugger()->continueProgram(); };
    }
    // Runs f once the keyboard session of the held program waits for a typed line.
    void whenSessionWaits(std::function<void()> f) {
        qttest::post([this, f] {
            if (view->running() && !(view->debugger()->state().keyboardSession && view->interactive()->waiting()))
                return whenSessionWaits(f);
            f();
        });
    }

    // Runs f once a held cell edit is over: the session waits again for a typed line (session),
    // or the hold loop's own session has ended.
    void whenEditSettled(bool session, std::function<void()> f) {
        qttest::post([this, session, f] {
            const numora::DebuggerState& d = view->debugger()->state();
            const bool settled =
                session ? d.keyboardSession && view->interactive()->waiting() && !view->interactive()->hasPendingText()
                        : d.hold && !d.inspectionRequest && !d.keyboardSession;
            if (view->running() && !settled) return whenEditSettled(session, f);
            f();
        });
    }

    DebuggerScratch scratch;
    std::unique_ptr<QalixView> view;
    std::string programPath, functionPath;
    std::vector<std::string> boxes;
    std::vector<std::pair<std::string, std::string>> prompts;
    std::optional<std::string> reply;
    std::vector<std::pair<std::string, int>> marks;

private:
    std::vector<std::function<void()>> pending_;
    size_t next_ = 0;
    bool returned_ = false, done_ = false;
    int seenHolds_ = 0;
};

using Marks = std::vector<std::pair<std::string, int>>;

TEST_F(Debugger, BreakpointInTheProgramWindowStopsTheRunAtItsLine) {
    caretToLine(3);
    view->debugger()->setBreakpoint();
    ASSERT_EQ(view->breakpointsWindow()->entries(), std::vector<std::string>{programPath + " at line 3"});
    EXPECT_TRUE(view->debugger()->isBreakpoint(3));
    EXPECT_TRUE(view->debugger()->state().breakpointsEnabled);
    view->program()->setCaret(0);

    double cAtHold = 0;
    bool breakpointsShown = false;
    runHolding([this] { view->debugger()->runProgram(); }, {[&] {
                   cAtHold = valueOf("c");
                   breakpointsShown = !view->breakpointsFrame()->isHidden();
                   view->debugger()->continueProgram();
               }});
    EXPECT_EQ(marks, (Marks{{"prog", 3}}));
    // Held before line 3 ran; the hit showed the Breakpoints window with its entry chosen.
    EXPECT_EQ(cAtHold, -1);
    EXPECT_TRUE(breakpointsShown);
    EXPECT_EQ(view->breakpointsWindow()->listBox()->currentRow(), 0);
    EXPECT_EQ(valueOf("d"), 4);
    EXPECT_FALSE(view->running());
    EXPECT_FALSE(view->debugger()->state().hold);
    EXPECT_TRUE(boxes.empty());

    // With breakpoints off the same run does not hold.
    view->debugger()->toggleBreakpoints();
    marks.clear();
    runHolding([this] { view->debugger()->runProgram(); }, {});
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(valueOf("d"), 4);
}

TEST_F(Debugger, BreakpointInAFunctionFileStopsARunThatWasNotTraced) {
    // The breakpoint is set on line 3 of twice.m, then the caller is run.
    view->debugger()->loadProgramFile(functionPath, false);
    caretToLine(3);
    view->debugger()->setBreakpoint();
    view->debugger()->loadProgramFile(programPath, false);
    view->program()->setCaret(0);

    double zAtHold = 0, yAtHold = 0;
    runHolding([this] { view->debugger()->runProgram(); }, {[&] {
                   zAtHold = valueOf("z");
                   yAtHold = valueOf("y");
                   view->debugger()->continueProgram();
               }});
    // Held in the function's file before its line 3 ran, then the run went on to the end.
    EXPECT_EQ(marks, (Marks{{"twice", 3}}));
    EXPECT_EQ(zAtHold, 1);
    EXPECT_EQ(yAtHold, -1);
    EXPECT_EQ(valueOf("d"), 4);
    EXPECT_FALSE(view->running());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(Debugger, StepAndContinueMoveTheMark) {
    const struct {
        const char* name;
        std::vector<int> steps;  // 1 step over, 0 continue
        Marks expected;
    } cases[] = {
        // Step over runs the call on line 2 whole and holds again on line 3.
        {"step over", {1, 1, 1, 0}, {{"prog", 1}, {"prog", 2}, {"prog", 3}, {"prog", 4}}},
        {"continue at once", {0}, {{"prog", 1}}},
        {"step then continue", {1, 0}, {{"prog", 1}, {"prog", 2}}},
    };
    for (const auto& c : cases) {
        marks.clear();
        std::vector<std::function<void()>> commands;
        for (int s : c.steps) commands.push_back(s != 0 ? step() : go());
        runHolding([this] { view->debugger()->stepOver(); }, commands);
        EXPECT_EQ(marks, c.expected) << c.name;
        EXPECT_EQ(valueOf("d"), 4) << c.name;
        EXPECT_FALSE(view->running()) << c.name;
        EXPECT_EQ(view->debugger()->callFrames().count(), 0) << c.name;
        EXPECT_EQ(view->program()->fileName(), programPath) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Debugger, TraceIntoLoadsTheFunctionFileAndReturningReloadsTheCaller) {
    std::string stackText;
    int framesInside = -1;
    runHolding([this] { view->debugger()->traceInto(); }, {trace(), trace(),
                                                           [&] {
                                                               // Held on the function's first line: the caller is the
                                                               // one frame.
                                                               framesInside = view->debugger()->callFrames().count();
                                                               view->debugger()->showStackWindow();
                                                               stackText = view->stackWindow()->text();
                                                               view->debugger()->traceInto();
                                                           },
                                                           trace(), trace(), go()});
    EXPECT_EQ(marks, (Marks{{"prog", 1}, {"prog", 2}, {"twice", 1}, {"twice", 2}, {"twice", 3}, {"prog", 3}}));
    EXPECT_EQ(framesInside, 1);
    EXPECT_EQ(stackText,
              "Function            \tLine  Trace  File\n"
              "prog            \t        2  Y\t" +
                  programPath + "\ntwice            \t\t" + functionPath + "\n");
    EXPECT_FALSE(view->stackFrame()->isHidden());
    // Back in the caller's file, which ran to its end.
    EXPECT_EQ(view->program()->fileName(), programPath);
    EXPECT_EQ(view->programFrame()->windowTitle().toStdString(), "Program :  " + programPath);
    EXPECT_EQ(valueOf("d"), 4);
    EXPECT_EQ(view->debugger()->callFrames().count(), 0);
    // The Stack window, still shown, was refilled with no frames left.
    EXPECT_EQ(view->stackWindow()->text(),
              "Function            \tLine  Trace  File\nprog            \t\t" + programPath + "\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Debugger, AnimateHoldsEveryLineForItsDelay) {
    view->debugger()->loadProgramFile(scratch.file("lines.m", "x = 1;\ny = 2;\nz = 3;\n"), false);
    view->program()->setCaret(0);
    reply = "0";
    // Each animation pause is seen at the pass that waits it out.
    std::vector<int> paused;
    animateWatching([&] {
        if (view->debugger()->state().animationPause) {
            const int line = mark().second;
            if (paused.empty() || paused.back() != line) paused.push_back(line);
        }
    });
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], (std::pair<std::string, std::string>{"Animate Delay (sec.) :", "1"}));
    EXPECT_EQ(view->debugger()->state().animationDelay, 0);
    EXPECT_EQ(paused, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(view->debugger()->state().animating);
    EXPECT_EQ(valueOf("z"), 3);

    // Cancelling the question changes nothing and runs nothing.
    reply.reset();
    view->session()->runScript("clear z");
    view->debugger()->animate();
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].second, "0");
    EXPECT_EQ(valueOf("z"), -1);
}

TEST_F(Debugger, KeyboardSessionWhileHeldRunsInTheProgramsScope) {
    caretToLine(3);
    view->debugger()->setBreakpoint();
    view->program()->setCaret(0);
    numora::InteractiveWindow* w = view->interactive();
    // Posts f for when the session waits for a typed line.
    std::function<void(std::function<void()>)> whenWaiting = [&](std::function<void()> f) {
        qttest::post([&, f] {
            if (!(view->debugger()->state().keyboardSession && w->waiting())) return whenWaiting(f);
            f();
        });
    };
    runHolding([this] { view->debugger()->runProgram(); }, {[&] {
                   view->debugger()->requestInspection();
                   whenWaiting([&] {
                       // A typed line's error leaves the session and the hold as they were.
                       QTest::keyClicks(w, "q = nosuchname");
                       QTest::keyClick(w, Qt::Key_Return);
                       whenWaiting([&] {
                           QTest::keyClicks(w, "q = b * 10");
                           QTest::keyClick(w, Qt::Key_Return);
                           // Continue ends the session, then releases the program.
                           whenWaiting([&] { view->debugger()->continueProgram(); });
                       });
                   });
               }});
    EXPECT_EQ(marks, (Marks{{"prog", 3}}));
    EXPECT_EQ(valueOf("q"), 20);
    EXPECT_EQ(valueOf("d"), 4);
    EXPECT_FALSE(view->debugger()->state().keyboardSession);
    EXPECT_FALSE(view->running());
    for (const std::string& b : boxes) EXPECT_EQ(b.find("Aborted"), std::string::npos) << b;
}

// Chooses name in the Variables window and clicks its first cell, as the user does.
void chooseFirstCell(numora::VarWindow* w, const char* name) {
    idetest::chooseName(w, name);
    w->table()->setCurrentIndex(QModelIndex());
    w->table()->setCurrentIndex(w->table()->model()->index(0, 0));
}

// Types text over the chosen cell's text in the edit line and presses Enter.
void enterInCell(numora::VarWindow* w, const char* text) {
    QTest::keyClicks(w->editLine(), QString::fromLatin1(text));
    QTest::keyClick(w->editLine(), Qt::Key_Return);
}

TEST_F(Debugger, VariablesWindowShowsAndEditsALocalWhileHeldInAFunction) {
    struct Case {
        const char* name;
        std::function<void(QalixView&)> start;
        int breakpointLine;  // 0: none
        Marks holds;         // the last one in twice(), where the edit is made
    } cases[] = {
        {"traced into from the first line",
         [](QalixView& v) { v.debugger()->traceInto(); },
         0,
         {{"prog", 1}, {"prog", 2}, {"twice", 1}}},
        {"traced into from a breakpoint on the call",
         [](QalixView& v) { v.debugger()->runProgram(); },
         2,
         {{"prog", 2}, {"twice", 1}}},
    };
    numora::VarWindow* w = view->variables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        boxes.clear();
        view->session()->runScript("clear a b c d");
        // Continue left the function's file in the Program window.
        view->debugger()->loadProgramFile(programPath, false);
        view->program()->setCaret(0);
        if (c.breakpointLine != 0) {
            caretToLine(c.breakpointLine);
            view->debugger()->setBreakpoint();
            view->program()->setCaret(0);
        }
        view->debugger()->showVariablesWindow();
        const std::string interactiveBefore = view->interactive()->text();

        std::vector<std::string> namesAtStop;
        std::string shownBefore, shownAfter;
        bool heldAfter = false, runningAfter = false, sessionOpenAfter = true, leftPending = true;
        double localAfter = -1;
        std::pair<std::string, int> markAfter;
        // The assignment runs in a keyboard session the hold loop opens; the
        // first pass after it sees the program held again. (A session left
        // waiting for a typed line is a fault; Continue ends it.)
        std::function<void()> afterEdit = [&] {
            const numora::DebuggerState& d = view->debugger()->state();
            if (view->running() && (d.inspectionRequest || (d.keyboardSession && !view->interactive()->waiting())))
                return qttest::post(afterEdit);
            heldAfter = view->debugger()->state().hold;
            runningAfter = view->running();
            sessionOpenAfter = view->debugger()->state().keyboardSession;
            leftPending = view->interactive()->hasPendingText();
            localAfter = valueOf("x");
            shownAfter = w->model()->cellText(0, 0);
            markAfter = mark();
            view->debugger()->continueProgram();
        };
        std::vector<std::function<void()>> commands(c.holds.size() - 1, trace());
        commands.push_back([&] {
            // Refilled at the stop: the function's own names, not the caller's.
            namesAtStop = idetest::listedNames(w);
            chooseFirstCell(w, "x");
            shownBefore = w->editLine()->text().toStdString();
            enterInCell(w, "5");
            qttest::post(afterEdit);
        });
        runHolding([&] { c.start(*view); }, commands);
        if (c.breakpointLine != 0) {
            caretToLine(c.breakpointLine);
            view->debugger()->resetBreakpoint();
        }

        EXPECT_EQ(marks, c.holds);
        EXPECT_EQ(namesAtStop, (std::vector<std::string>{"x", "y", "z"}));
        EXPECT_EQ(shownBefore, "1");
        EXPECT_TRUE(heldAfter);
        EXPECT_TRUE(runningAfter);
        EXPECT_FALSE(sessionOpenAfter);
        EXPECT_FALSE(leftPending);
        EXPECT_EQ(localAfter, 5);
        EXPECT_EQ(shownAfter, "5");
        EXPECT_EQ(markAfter, (std::pair<std::string, int>{"twice", 1}));
        // The function ran on with the edited local: twice(5) is 10.
        EXPECT_EQ(valueOf("b"), 10);
        EXPECT_EQ(valueOf("d"), 12);
        EXPECT_EQ(valueOf("x"), -1);
        EXPECT_FALSE(view->running());
        // The line ran where the program was held, not as a typed command.
        EXPECT_EQ(view->interactive()->text(), interactiveBefore);
        EXPECT_TRUE(boxes.empty());
    }
}

// Traced into a call, a local edited, then back out: at the caller's line the
// window lists the caller's variables and shows the caller's value of the
// name the local shared, never the callee's.
TEST_F(Debugger, VariablesWindowFollowsTheTraceBackToTheCaller) {
    view->debugger()->loadProgramFile(scratch.file("caller.m", "x = 1;\nb = twice(x);\nc = b + 1;\n"), false);
    view->program()->setCaret(0);
    numora::VarWindow* w = view->variables();
    view->debugger()->showVariablesWindow();
    std::vector<std::string> namesInside, namesBack;
    std::string shownBack;
    std::function<void()> afterEdit = [&] {
        const numora::DebuggerState& d = view->debugger()->state();
        if (view->running() && (d.inspectionRequest || (d.keyboardSession && !view->interactive()->waiting())))
            return qttest::post(afterEdit);
        view->debugger()->traceInto();
    };
    runHolding([this] { view->debugger()->traceInto(); }, {trace(), trace(),
                                                           [&] {
                                                               namesInside = idetest::listedNames(w);
                                                               chooseFirstCell(w, "x");
                                                               enterInCell(w, "5");
                                                               qttest::post(afterEdit);
                                                           },
                                                           trace(), trace(),
                                                           [&] {
                                                               namesBack = idetest::listedNames(w);
                                                               chooseFirstCell(w, "x");
                                                               shownBack = w->editLine()->text().toStdString();
                                                               view->debugger()->continueProgram();
                                                           }});
    EXPECT_EQ(marks, (Marks{{"caller", 1}, {"caller", 2}, {"twice", 1}, {"twice", 2}, {"twice", 3}, {"caller", 3}}));
    EXPECT_EQ(namesInside, (std::vector<std::string>{"x", "y", "z"}));
    ASSERT_FALSE(namesBack.empty());
    EXPECT_EQ(std::count(namesBack.begin(), namesBack.end(), "b"), 1) << namesBack.size();
    EXPECT_EQ(std::count(namesBack.begin(), namesBack.end(), "z"), 0);
    EXPECT_EQ(shownBack, "1");
    // The edit went to the local: twice(5) is 10, and the caller's x is still 1.
    EXPECT_EQ(valueOf("b"), 10);
    EXPECT_EQ(valueOf("x"), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// The Stack window's heading line.
const std::string stackHeading = "Function            \tLine  Trace  File\n";

// The Stack window as it stands with no call open: the heading and the
// Program window's file.
std::string stackWithNoCall(const std::string& programFile) {
    return stackHeading + numora::StackWindow::baseName(programFile) + "            \t\t" + programFile + "\n";
}

// A held run that ends takes the held function's scope with it. The
// Variables window, shown, lists the workspace again, with the workspace's
// value of a name both have, so an edit there goes to the variable it shows;
// the Stack window lists no call.
TEST_F(Debugger, VariablesAndStackWindowsShowTheWorkspaceOnceAHeldRunEnds) {
    const std::string hf = scratch.file("hf.m", "function y = hf(n)\na = n + 1;\nb = a * 2;\ny = a + b;\n");
    ASSERT_EQ(view->session()->runScript("_NUMOPATH = '" + scratch.path() + "';"), 0);
    view->debugger()->loadProgramFile(hf, false);
    caretToLine(3);
    view->debugger()->setBreakpoint();
    view->debugger()->showVariablesWindow();
    view->debugger()->showStackWindow();
    numora::VarWindow* w = view->variables();
    const struct {
        const char* name;
        bool abort;  // else Continue
        double result;
        size_t boxes;
    } cases[] = {
        {"continued", false, 33, 0},
        {"aborted", true, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        marks.clear();
        ASSERT_EQ(view->session()->runScript("clear yh2 b n y; a = 2;"), 0);
        std::vector<std::string> namesHeld;
        int framesHeld = 0;
        runHolding([this] { view->debugger()->runCommandText("yh2 = hf(2)"); }, {[&] {
                       namesHeld = idetest::listedNames(w);
                       framesHeld = view->debugger()->callFrames().count();
                       chooseFirstCell(w, "a");
                       enterInCell(w, "11");
                       whenEditSettled(false, [&] {
                           if (c.abort)
                               view->debugger()->abortProgram();
                           else
                               view->debugger()->continueProgram();
                       });
                   }});
        EXPECT_EQ(marks, (Marks{{"hf", 3}}));
        EXPECT_EQ(namesHeld, (std::vector<std::string>{"a", "b", "n", "y"}));
        EXPECT_EQ(framesHeld, 1);
        EXPECT_FALSE(view->running());
        EXPECT_EQ(valueOf("yh2"), c.result);
        EXPECT_EQ(valueOf("a"), 2);
        // The function's names are gone from the list; a, still chosen, is the workspace's.
        const std::vector<std::string> names = idetest::listedNames(w);
        EXPECT_EQ(std::count(names.begin(), names.end(), "a"), 1);
        for (const char* gone : {"b", "n", "y"}) EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
        EXPECT_EQ(w->selectedName(), "a");
        EXPECT_EQ(w->model()->cellText(0, 0), "2");
        EXPECT_EQ(w->editLine()->text().toStdString(), "2");
        EXPECT_FALSE(w->edited());
        // An edit now sets what the window shows.
        chooseFirstCell(w, "a");
        enterInCell(w, "3");
        EXPECT_EQ(valueOf("a"), 3);
        EXPECT_EQ(valueOf("n"), -1);
        EXPECT_EQ(view->debugger()->callFrames().count(), 0);
        EXPECT_EQ(view->stackWindow()->text(), stackWithNoCall(view->program()->fileName()));
        EXPECT_EQ(boxes.size(), c.boxes);
    }
}

// An error inside a function a typed line called: the Program window marks
// the line the error names, however many calls and loops it leaves on its
// way out (the typed text is in no file the window could show), and once the
// run has ended the Stack window lists no call. When the run stops, the calls
// it stops in are the debugger's frames, though no breakpoint was set. An
// error in the typed text itself marks nothing. A run of the Program window's
// text gets its own file back, the selection as it was.
TEST_F(Debugger, AnErrorInACalledFunctionMarksTheLineItNames) {
    scratch.file("e1.m", "function y = e1(v)\ny = v;\nerror('boom')\n");
    scratch.file("ea.m", "function y = ea(v)\ny = v;\ny = eb(v);\n");
    scratch.file("eb.m", "function y = eb(v)\ny = v;\nfor k = 1:3\n  if k == 2, y = [1 2] + [1 2 3]; end\nend\n");
    const std::string caller = scratch.file("caller.m", "x = 1;\nr = e1(x);\n");
    ASSERT_EQ(view->session()->runScript("_NUMOPATH = '" + scratch.path() + "';"), 0);
    const struct {
        const char* name;
        const char* typed;  // null: Run of caller.m
        std::pair<std::string, int> marked;
        const char* named;
        int framesAtTheStop;
    } cases[] = {
        {"one call deep", "r = e1(2)", {"e1", 3}, "e1.m  Line 3", 1},
        {"two calls deep, in a loop", "r = ea(2)", {"eb", 4}, "eb.m  Line 4", 2},
        {"in the typed text", "r = nosuchname + 1", {"prog", 0}, "nosuchname", 0},
        {"run from the Program window", nullptr, {"caller", 0}, "e1.m  Line 3", 1},
    };
    // The frames as the debugger has them once it has taken the first stop.
    int framesAtTheStop = -1;
    QObject::connect(view->session(), &numora::IdeEngineHost::phaseNotice, view.get(), [&](const char*, int phase) {
        if (phase == QalixPhaseStoppedOnError && framesAtTheStop < 0)
            framesAtTheStop = view->debugger()->callFrames().count();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        framesAtTheStop = -1;
        view->stackFrame()->close();
        view->debugger()->loadProgramFile(c.typed != nullptr ? programPath : caller, false);
        view->program()->setCaret(0);
        runTypedOrProgram(c.typed);
        EXPECT_FALSE(view->running());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
        EXPECT_EQ(mark(), c.marked);
        EXPECT_EQ(framesAtTheStop, c.framesAtTheStop);
        EXPECT_EQ(view->debugger()->callFrames().count(), 0);
        EXPECT_EQ(view->stackWindow()->text(), stackWithNoCall(view->program()->fileName()));
    }
}

// Break while a run with no breakpoint set goes on inside a call of a call:
// the run holds at the line the innermost function stands at, in its file,
// and the Stack window lists the calls, each with the line it was made on.
TEST_F(Debugger, BreakInsideCallsHoldsThereWithTheCallsInTheStackWindow) {
    const std::string outer = scratch.file("outerf.m", "function y = outerf(x)\ny = 0;\ny = innerf(x) + 1;\n");
    const std::string inner =
        scratch.file("innerf.m", "function y = innerf(x)\ny = x;\nfor k = 1:1e9\n  spins = k;\nend\n");
    const std::string caller = scratch.file("callsouter.m", "a = 3;\nr = outerf(a);\n");
    ASSERT_EQ(view->session()->runScript("_NUMOPATH = '" + scratch.path() + "';"), 0);
    const struct {
        const char* name;
        const char* typed;  // null: Run of callsouter.m
        std::string firstFrame;
    } cases[] = {
        {"run from the Program window", nullptr, "callsouter            \t        2  Y\t" + caller + "\n"},
        {"typed", "r = outerf(3)", "            \t        0  Y\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        view->debugger()->loadProgramFile(caller, false);
        view->program()->setCaret(0);
        // Break once the innermost call's loop runs: its variable is in the scope a yield sees,
        // and each pass gives its turn at the loop's one line.
        std::function<void()> breakInside = [&] {
            QalixValueRecord rec{};
            char name[] = "spins";
            if (!view->running() || view->debugger()->state().hold) return;
            if (QalixGetValue(view->engine(), QalixInfoTypeAndSize, name, &rec) != 0) return qttest::post(breakInside);
            view->debugger()->breakProgram();
        };
        qttest::post(breakInside);
        int frames = -1;
        std::string stackText;
        runHolding([&] { runTypedOrProgram(c.typed); }, {[&] {
                       frames = view->debugger()->callFrames().count();
                       stackText = view->stackWindow()->text();
                       view->debugger()->abortProgram();
                   }});
        EXPECT_EQ(marks, (Marks{{"innerf", 4}}));
        EXPECT_EQ(frames, 2);
        EXPECT_EQ(stackText, stackHeading + c.firstFrame + "outerf            \t        3  Y\t" + outer +
                                 "\ninnerf            \t\t" + inner + "\n");
        EXPECT_FALSE(view->stackFrame()->isHidden());
        EXPECT_FALSE(view->running());
    }
}

TEST_F(Debugger, VariablesEditOutsideAHoldRunsOnlyAtCommandLevel) {
    numora::VarWindow* w = view->variables();
    numora::InteractiveWindow* in = view->interactive();
    ASSERT_EQ(view->session()->runScript("k = 3;"), 0);
    view->debugger()->showVariablesWindow();

    // Idle: the assignment runs as a line of the Interactive window.
    chooseFirstCell(w, "k");
    enterInCell(w, "8");
    EXPECT_EQ(valueOf("k"), 8);
    EXPECT_EQ(w->model()->cellText(0, 0), "8");
    EXPECT_NE(in->text().find("k(1,1)=8;"), std::string::npos) << in->text();
    EXPECT_FALSE(view->running());

    // A run that waits for the rest of a typed loop is not held: the edit is
    // refused rather than run inside it, and nothing tells of it as made.
    bool refusedChecked = false;
    std::function<void()> whenWaiting = [&] {
        if (!(view->running() && in->waiting())) return qttest::post(whenWaiting);
        chooseFirstCell(w, "k");
        enterInCell(w, "9");
        refusedChecked = valueOf("k") == 8 && !in->hasPendingText() &&
                         in->text().find("k(1,1)=9") == std::string::npos &&
                         view->output()->text().find("k(1,1)=9") == std::string::npos;
        QTest::keyClicks(in, "end");
        QTest::keyClick(in, Qt::Key_Return);
    };
    qttest::post(whenWaiting);
    QTest::keyClicks(in, "for n = 1:2, k = k + 0;");
    QTest::keyClick(in, Qt::Key_Return);
    EXPECT_TRUE(refusedChecked);
    EXPECT_FALSE(view->running());
    EXPECT_EQ(valueOf("k"), 8);
    EXPECT_EQ(valueOf("n"), 2);
    EXPECT_EQ(boxes, std::vector<std::string>{"The program is running; the change was not made."});
}

TEST_F(Debugger, AbortDuringTheAnimationPauseEndsTheRunAtOnce) {
    view->debugger()->loadProgramFile(scratch.file("lines.m", "v1 = 1;\nv2 = 2;\nv3 = 3;\n"), false);
    view->program()->setCaret(0);
    // A whole second's pause: the abort must end it, not the timer.
    reply = "1";
    int pauses = 0;
    animateWatching([&] {
        if (view->debugger()->state().animationPause) {
            ++pauses;
            view->debugger()->abortProgram();
        }
    });
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(valueOf("v1"), -1);
    EXPECT_FALSE(view->debugger()->state().animating);
    EXPECT_FALSE(view->debugger()->state().hold);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Program Aborted By User !"), std::string::npos) << boxes[0];
}

TEST_F(Debugger, AbortWhileHeldEndsTheRun) {
    struct Case {
        const char* name;
        std::function<void(QalixView&)> start;
        int holdsBeforeAbort;
    } cases[] = {
        {"at a breakpoint", [](QalixView& v) { v.debugger()->runProgram(); }, 0},
        {"inside the traced function", [](QalixView& v) { v.debugger()->traceInto(); }, 2},
    };
    caretToLine(2);
    view->debugger()->setBreakpoint();
    view->program()->setCaret(0);
    for (const Case& c : cases) {
        boxes.clear();
        marks.clear();
        view->session()->runScript("clear d");
        std::vector<std::function<void()>> commands(size_t(c.holdsBeforeAbort), trace());
        commands.push_back([this] { view->debugger()->abortProgram(); });
        runHolding([&] { c.start(*view); }, commands);
        EXPECT_FALSE(view->running()) << c.name;
        EXPECT_FALSE(view->debugger()->state().hold) << c.name;
        EXPECT_EQ(valueOf("d"), -1) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NE(boxes[0].find("Program Aborted By User !"), std::string::npos) << c.name << ": " << boxes[0];
        // The caller's file is back in the Program window.
        EXPECT_EQ(view->program()->fileName(), programPath) << c.name;
    }
}

// Abort at a prompt the program's own keyboard statement opened ends the program there,
// as at a hold: nothing after the prompt runs, and the abort is reported. A prompt met
// first by a definition is left with Continue; the one that a store's recomputation opens
// is aborted.
TEST_F(Debugger, AbortAtAProgramsKeyboardPromptEndsTheProgram) {
    scratch.file("kf.m", "function y = kf(v)\nkeyboard\ny = v * 2;\n");
    // The search path is read when it is set.
    ASSERT_EQ(view->session()->runScript("_NUMOPATH = '" + scratch.path() + "';"), 0);
    struct Case {
        const char* name;
        std::vector<std::string> before;  // run first, each of their prompts continued
        const char* command;              // its prompt aborted
        const char* unchanged;            // what the command would have assigned
        double value;                     // its value before (-1: none)
        const char* printed;              // what the Output window must not show
    } cases[] = {
        {"at command level", {}, "y = kf(3)", "y", -1, "y ="},
        {"inside a recomputation", {"a = 1;", "b := kf(a)"}, "a = 2", "b", 2, "b ="},
    };
    QAction* abort = view->actions()->action("Abort");
    ASSERT_NE(abort, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->session()->runScript("clear a b y");
        boxes.clear();
        int prompts = 0;
        bool abortOffered = false;
        bool aborting = false, idle = true;
        // Answers each prompt of the run in progress, Continue or Abort, until the run is over.
        std::function<void()> answer = [&] {
            if (!view->running()) {
                idle = true;
                return;
            }
            if (view->debugger()->state().keyboardSession && view->interactive()->waiting()) {
                ++prompts;
                if (aborting) {
                    abortOffered = abort->isEnabled();
                    abort->trigger();
                } else {
                    view->debugger()->continueProgram();
                }
            }
            qttest::post(answer);
        };
        const auto runAnswering = [&](const std::string& line, bool abortThem) {
            aborting = abortThem;
            idle = false;
            qttest::post(answer);
            view->debugger()->runCommandText(line);
            qttest::pumpUntil([&] { return idle; });
        };
        for (const std::string& line : c.before) runAnswering(line, false);
        ASSERT_TRUE(boxes.empty()) << boxes[0];
        ASSERT_EQ(valueOf(c.unchanged), c.value);
        view->output()->clearText();
        prompts = 0;
        runAnswering(c.command, true);
        EXPECT_EQ(prompts, 1);
        EXPECT_TRUE(abortOffered);
        EXPECT_FALSE(view->running());
        EXPECT_FALSE(view->debugger()->state().keyboardSession);
        EXPECT_EQ(valueOf(c.unchanged), c.value);
        EXPECT_EQ(view->output()->text().find(c.printed), std::string::npos) << view->output()->text();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Program Aborted By User !"), std::string::npos) << boxes[0];
        EXPECT_EQ(view->statusBar()->currentMessage(), QStringLiteral("Ready"));
        // The next command runs as usual.
        view->debugger()->runCommandText("after = 1;");
        EXPECT_EQ(valueOf("after"), 1);
        EXPECT_EQ(boxes.size(), 1u);
    }
}

TEST_F(Debugger, SwitchingTheDebuggerOffHidesItsWindows) {
    view->debugger()->showStackWindow();
    view->debugger()->showBreakpointsWindow();
    EXPECT_FALSE(view->stackFrame()->isHidden());
    EXPECT_TRUE(view->debugger()->state().stackShown);
    view->debugger()->toggleDebugger();
    EXPECT_FALSE(view->debugger()->state().debuggerOn);
    EXPECT_TRUE(view->stackFrame()->isHidden());
    EXPECT_TRUE(view->breakpointsFrame()->isHidden());
    EXPECT_FALSE(view->debugger()->state().stackShown);
    EXPECT_FALSE(view->debugger()->state().breakpointsShown);
    EXPECT_FALSE(view->debugger()->state().breakpointsEnabled);
}

}  // namespace

// A cell edit while the program is held, with or without the keyboard session
// of the Interactive window open: a value the engine takes is assigned in the
// held scope, one it refuses is reported in a box, and either way the program
// stays held at the same line until Continue.
TEST_F(Debugger, CellEditsWhileHeldAreAssignedOrRefusedAndTheHoldStays) {
    const std::string linesPath = scratch.file("lines.m", "a = 1;\nb = 2;\nc = 3;\n");
    struct Case {
        const char* name;
        std::string program, breakpointFile;
        int breakpointLine;
        bool session;
        const char* edited;  // a real variable of the held scope: set to 99, then refused 'xyz'
        const char* notYet;  // what the held line assigns: no value while held
        std::pair<std::string, int> heldAt;
        const char* result;  // its value once the run is over
        double expected;
    } cases[] = {
        {"held at a line", linesPath, linesPath, 2, false, "a", "b", {"lines", 2}, "a", 99},
        {"held at a line, session open", linesPath, linesPath, 2, true, "a", "b", {"lines", 2}, "a", 99},
        {"held in a function", programPath, functionPath, 3, false, "z", "y", {"twice", 3}, "b", 198},
        {"held in a function, session open", programPath, functionPath, 3, true, "z", "y", {"twice", 3}, "d", 200},
    };
    numora::VarWindow* w = view->variables();
    const auto refusalsShown = [this] {
        const std::string out = view->output()->text();
        int n = 0;
        for (size_t at = out.find("dimensions must agree"); at != std::string::npos;
             at = out.find("dimensions must agree", at + 1))
            ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int refusalsBefore = refusalsShown();
        marks.clear();
        boxes.clear();
        view->session()->runScript("clear a b c d y");
        view->debugger()->loadProgramFile(c.breakpointFile, false);
        caretToLine(c.breakpointLine);
        view->debugger()->setBreakpoint();
        view->debugger()->loadProgramFile(c.program, false);
        view->program()->setCaret(0);
        view->debugger()->showVariablesWindow();

        double assigned = -1, afterRefusal = -1, heldLineValue = 0;
        std::string shown;
        bool heldAfter = false, sessionAfter = !c.session;
        std::pair<std::string, int> markAfter;
        size_t boxesAfterAssigned = 9, boxesAfterRefused = 0;
        std::string refusal;
        const auto whenSettled = [&](std::function<void()> f) { whenEditSettled(c.session, std::move(f)); };
        runHolding([&] { view->debugger()->runProgram(); }, {[&] {
                       if (c.session) view->debugger()->requestInspection();
                       whenSettled([&] {
                           chooseFirstCell(w, c.edited);
                           enterInCell(w, "99");
                           whenSettled([&] {
                               assigned = valueOf(c.edited);
                               chooseFirstCell(w, c.edited);
                               shown = w->editLine()->text().toStdString();
                               boxesAfterAssigned = boxes.size();
                               enterInCell(w, "'xyz'");
                               whenSettled([&] {
                                   afterRefusal = valueOf(c.edited);
                                   heldLineValue = valueOf(c.notYet);
                                   heldAfter = view->debugger()->state().hold;
                                   sessionAfter = view->debugger()->state().keyboardSession;
                                   markAfter = mark();
                                   boxesAfterRefused = boxes.size();
                                   if (!boxes.empty()) refusal = boxes.back();
                                   view->debugger()->continueProgram();
                               });
                           });
                       });
                   }});
        view->debugger()->loadProgramFile(c.breakpointFile, false);
        caretToLine(c.breakpointLine);
        view->debugger()->resetBreakpoint();

        EXPECT_EQ(marks, (Marks{c.heldAt}));
        EXPECT_EQ(assigned, 99);
        EXPECT_EQ(shown, "99");
        EXPECT_EQ(boxesAfterAssigned, 0u);
        // Refused: the value as it was, one box, and the program still held at its line.
        EXPECT_EQ(afterRefusal, 99);
        EXPECT_EQ(heldLineValue, -1);
        EXPECT_EQ(boxesAfterRefused, 1u);
        EXPECT_NE(refusal.find("dimensions must agree"), std::string::npos) << refusal;
        // The Output window shows it once, as for any refused command.
        EXPECT_EQ(refusalsShown() - refusalsBefore, 1);
        EXPECT_TRUE(heldAfter);
        EXPECT_EQ(sessionAfter, c.session);
        EXPECT_EQ(markAfter, c.heldAt);
        EXPECT_FALSE(view->running());
        EXPECT_FALSE(view->debugger()->state().keyboardSession);
        EXPECT_EQ(valueOf(c.result), c.expected);
        EXPECT_EQ(boxes.size(), 1u);
    }
}

// The Variables window, shown, follows the held program: at every line it
// holds at, by a breakpoint or a step, it lists the names assigned so far.
TEST_F(Debugger, VariablesWindowIsRefilledAtEveryStep) {
    view->debugger()->loadProgramFile(scratch.file("abcd.m", "a = 1;\nb = 2;\nc = 3;\nd = a + b + c;\n"), false);
    caretToLine(2);
    view->debugger()->setBreakpoint();
    view->program()->setCaret(0);
    view->debugger()->showVariablesWindow();
    numora::VarWindow* w = view->variables();
    std::vector<std::vector<std::string>> listed;
    const auto note = [&] {
        std::vector<std::string> ours;
        for (const std::string& n : idetest::listedNames(w))
            if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'd') ours.push_back(n);
        listed.push_back(ours);
    };
    runHolding([this] { view->debugger()->runProgram(); }, {[&] {
                                                                note();
                                                                view->debugger()->stepOver();
                                                            },
                                                            [&] {
                                                                note();
                                                                view->debugger()->traceInto();
                                                            },
                                                            [&] {
                                                                note();
                                                                view->debugger()->continueProgram();
                                                            }});
    EXPECT_EQ(marks, (Marks{{"abcd", 2}, {"abcd", 3}, {"abcd", 4}}));
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"a"}, {"a", "b"}, {"a", "b", "c"}}));
    EXPECT_EQ(valueOf("d"), 6);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// A cell edited while the program is held runs once, also when Continue
// follows straight after it, before the hold has run it.
TEST_F(Debugger, ACellEditFollowedAtOnceByContinueRunsOnce) {
    const std::string linesPath = scratch.file("lines.m", "r = 1;\nm = [1 2 3];\ns = r + m(1);\n");
    struct Case {
        const char* name;
        bool session;
        const char* edited;
        const char* echo;
        const char* result;
        double expected;
    } cases[] = {
        {"a scalar", false, "r", "r(1,1)=9;", "s", 10},
        {"a matrix cell", false, "m", "m(1,1)=9;", "s", 10},
        {"a scalar, session open", true, "r", "r(1,1)=9;", "s", 10},
        {"a matrix cell, session open", true, "m", "m(1,1)=9;", "s", 10},
    };
    numora::VarWindow* w = view->variables();
    const auto count = [this](const std::string& what) {
        const std::string out = view->output()->text();
        int n = 0;
        for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
        return n;
    };
    view->debugger()->loadProgramFile(linesPath, false);
    caretToLine(3);
    view->debugger()->setBreakpoint();
    view->program()->setCaret(0);
    view->debugger()->showVariablesWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        boxes.clear();
        view->output()->clearText();
        view->session()->runScript("clear r m s");
        const auto editThenContinue = [&] {
            chooseFirstCell(w, c.edited);
            enterInCell(w, "9");
            view->debugger()->continueProgram();
        };
        runHolding([&] { view->debugger()->runProgram(); }, {[&] {
                       if (!c.session) return editThenContinue();
                       view->debugger()->requestInspection();
                       whenSessionWaits(editThenContinue);
                   }});
        EXPECT_EQ(marks, (Marks{{"lines", 3}}));
        EXPECT_EQ(count(c.echo), 1) << view->output()->text();
        EXPECT_EQ(valueOf(c.result), c.expected);
        EXPECT_FALSE(view->running());
        EXPECT_FALSE(view->debugger()->state().keyboardSession);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// A cell edit made while a program runs and is not held cannot run in the
// program: it is refused in a box, and the Output window never shows it.
TEST_F(Debugger, ACellEditWhileARunGoesOnIsRefusedAndNeverShown) {
    struct Case {
        const char* name;
        const char* program;
        bool pause;
    } cases[] = {
        {"while the pause box is up", "m = [1 2 3];\npause;\nm2 = m * 2;\n", true},
        {"while a loop runs", "m = [1 2 3];\nfor k = 1:3000000, z = k; end\nm2 = m * 2;\n", false},
    };
    numora::VarWindow* w = view->variables();
    view->debugger()->showVariablesWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        view->output()->clearText();
        view->session()->runScript("clear m m2");
        view->debugger()->loadProgramFile(scratch.file("run.m", c.program), false);
        view->program()->setCaret(0);
        bool edited = false;
        std::function<void()> edit = [&] {
            numora::AboutBox* pauseBox = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QStringLiteral("AboutBox") && t->isVisible())
                    pauseBox = static_cast<numora::AboutBox*>(t);
            if (!view->running() || (c.pause && pauseBox == nullptr)) return qttest::post(edit);
            w->listVariables();
            chooseFirstCell(w, "m");
            enterInCell(w, "9");
            edited = true;
            if (pauseBox != nullptr) pauseBox->okButton()->click();
        };
        qttest::post(edit);
        view->debugger()->runProgram();
        EXPECT_TRUE(edited);
        EXPECT_FALSE(view->running());
        EXPECT_EQ(boxes, std::vector<std::string>{"The program is running; the change was not made."});
        EXPECT_EQ(view->output()->text().find("m(1,1)=9"), std::string::npos) << view->output()->text();
        EXPECT_EQ(valueOf("m"), 1);
        EXPECT_EQ(valueOf("m2"), 2);
        EXPECT_EQ(w->model()->cellText(0, 0), "1");
    }
}

// A second cell edit made while held, before the first has run, is refused
// in a box; the first runs, once.
TEST_F(Debugger, ASecondCellEditBeforeTheFirstHasRunIsRefused) {
    numora::VarWindow* w = view->variables();
    view->debugger()->loadProgramFile(scratch.file("two.m", "a = 1;\nb = a;\n"), false);
    caretToLine(2);
    view->debugger()->setBreakpoint();
    view->program()->setCaret(0);
    view->debugger()->showVariablesWindow();
    for (bool session : {false, true}) {
        SCOPED_TRACE(session ? "session open" : "held");
        boxes.clear();
        view->output()->clearText();
        view->session()->runScript("clear a b");
        const auto twoEdits = [&] {
            chooseFirstCell(w, "a");
            enterInCell(w, "7");
            chooseFirstCell(w, "a");
            enterInCell(w, "8");
            view->debugger()->continueProgram();
        };
        runHolding([&] { view->debugger()->runProgram(); }, {[&] {
                       if (!session) return twoEdits();
                       view->debugger()->requestInspection();
                       whenSessionWaits(twoEdits);
                   }});
        EXPECT_EQ(boxes, std::vector<std::string>{"The previous change is still being made; this one was not."});
        const std::string out = view->output()->text();
        EXPECT_EQ(out.find("a(1,1)=7;"), out.rfind("a(1,1)=7;"));
        EXPECT_NE(out.find("a(1,1)=7;"), std::string::npos) << out;
        EXPECT_EQ(out.find("a(1,1)=8"), std::string::npos) << out;
        EXPECT_EQ(valueOf("b"), 7);
        EXPECT_FALSE(view->running());
    }
}

// A cell edit made while the program is held is shown once in the Output window, as the
// engine reads it: once the edit has run and the program still holds, and after the run. A
// command typed in the Interactive window that shows its value after the hold shows it under
// its own line, not under the edit.
TEST_F(Debugger, ACellEditWhileHeldIsShownOnceInTheOutputWindow) {
    const std::string heldPath = scratch.file("held.m", "x = [1 2; 3 4];\ny = x(1,1);\n");
    struct Case {
        const char* name;
        std::string program;
        const char* command;  // typed in the Interactive window; null: the program runs
        std::string breakpointFile;
        int breakpointLine;
        bool session;
        const char* edited;
        const char* echo;
        const char* result;
        double expected;
    } cases[] = {
        {"held at a line", heldPath, nullptr, heldPath, 2, false, "x", "x(1,1)=5;", "y", 5},
        {"held at a line, session open", heldPath, nullptr, heldPath, 2, true, "x", "x(1,1)=5;", "y", 5},
        {"held in a function", programPath, nullptr, functionPath, 3, false, "z", "z(1,1)=5;", "b", 10},
        {"held in a function, session open", programPath, nullptr, functionPath, 3, true, "z", "z(1,1)=5;", "b", 10},
        {"held in a function a typed command calls", programPath, "e = twice(4)", functionPath, 3, false, "z",
         "z(1,1)=5;", "e", 10},
        {"held in a function a typed command calls, session open", programPath, "e = twice(4)", functionPath, 3, true,
         "z", "z(1,1)=5;", "e", 10},
    };
    numora::VarWindow* w = view->variables();
    const auto shown = [this](const std::string& what) {
        const std::string out = view->output()->text();
        int n = 0;
        for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
        return n;
    };
    view->debugger()->showVariablesWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        view->output()->clearText();
        view->session()->runScript("clear x y a b c d e");
        view->debugger()->loadProgramFile(c.breakpointFile, false);
        caretToLine(c.breakpointLine);
        view->debugger()->setBreakpoint();
        view->debugger()->loadProgramFile(c.program, false);
        view->program()->setCaret(0);
        int whileHeld = -1;
        const auto whenSettled = [&](std::function<void()> f) { whenEditSettled(c.session, std::move(f)); };
        runHolding([&] { runTypedOrProgram(c.command); }, {[&] {
                       if (c.session) view->debugger()->requestInspection();
                       whenSettled([&] {
                           chooseFirstCell(w, c.edited);
                           enterInCell(w, "5");
                           whenSettled([&] {
                               whileHeld = shown(c.echo);
                               view->debugger()->continueProgram();
                           });
                       });
                   }});
        view->debugger()->loadProgramFile(c.breakpointFile, false);
        caretToLine(c.breakpointLine);
        view->debugger()->resetBreakpoint();
        EXPECT_EQ(whileHeld, 1) << view->output()->text();
        EXPECT_EQ(shown(c.echo), 1) << view->output()->text();
        if (c.command != nullptr) {
            EXPECT_EQ(shown(std::string(c.command) + "\n"), 1) << view->output()->text();
        }
        EXPECT_EQ(valueOf(c.result), c.expected);
        EXPECT_FALSE(view->running());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// Stepped over calls in a traced function, then Continue: the run ends. The next run holds
// where its own breakpoints and steps ask, never where a step of the run before would have
// held (a call it stepped over returning in another function).
TEST_F(Debugger, AStepOfOneRunNeverHoldsTheNext) {
    const std::string study =
        scratch.file("study.m", "% study\nu = [1 2 3 4 5];\ny = mk(u);\nr = fit(u, y);\ns = 1;\n");
    scratch.file("mk.m",
                 "function y = mk(u)\nn = length(u);\ny = u;\nfor k = 3:n\n  y(k) = u(k);\n"
                 "  phi = rg(y, k);\n  y(k) = phi;\nend\n");
    scratch.file("fit.m",
                 "function r = fit(u, y)\nn = length(u);\nr = zeros(1, n);\nfor k = 3:n\n  a = u(k);\n"
                 "  b = y(k);\n  r(k) = rg(y, k);\nend\n");
    scratch.file("rg.m", "function v = rg(y, k)\nv = y(k - 1) + y(k - 2);\n");
    ASSERT_EQ(view->session()->runScript("_NUMOPATH = '" + scratch.path() + "';"), 0);
    view->debugger()->loadProgramFile(study, false);
    caretToLine(4);
    view->debugger()->setBreakpoint();
    view->program()->setCaret(0);
    // Traced into fit, stepped to its line 7 (a call of rg), continued.
    std::vector<std::function<void()>> commands{trace()};
    for (int k = 0; k < 8; ++k)
        commands.push_back([this] {
            if (mark() == std::pair<std::string, int>{"fit", 7})
                view->debugger()->continueProgram();
            else
                view->debugger()->stepOver();
        });
    runHolding([this] { view->debugger()->runProgram(); }, commands);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), (std::pair<std::string, int>{"study", 4}));
    EXPECT_EQ(marks.back(), (std::pair<std::string, int>{"fit", 7}));
    EXPECT_EQ(valueOf("s"), 1);
    EXPECT_FALSE(view->running());

    const struct Case {
        const char* name;
        std::function<void()> start;
        Marks holds;
    } cases[] = {
        {"Run", [this] { view->debugger()->runProgram(); }, {{"study", 4}}},
        {"Step over", [this] { view->debugger()->stepOver(); }, {{"study", 2}, {"study", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        ASSERT_EQ(view->session()->runScript("clear s"), 0);
        view->debugger()->loadProgramFile(study, false);
        view->program()->setCaret(0);
        std::vector<std::function<void()>> goOn(c.holds.size(), go());
        runHolding(c.start, goOn);
        EXPECT_EQ(marks, c.holds);
        EXPECT_EQ(valueOf("s"), 1);
        EXPECT_EQ(view->debugger()->callFrames().count(), 0);
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// A function the Run of its own file defined is found in that file, as one the engine
// loads from the search path is: an error inside it marks the line in its file, Trace into
// holds at its lines there, and an Abort there reports the abort alone. (Continue out of a
// traced function leaves its file in the Program window, so Run defines it this way.)
TEST_F(Debugger, AFunctionDefinedByRunningItsFileIsShownInThatFile) {
    const std::string addn = scratch.file("addn.m",
                                          "function y = addn(a, b)\n% addn(a, b): a plus b\ny = a;\ny = y + b;\n"
                                          "k = 1;\nk = k + 1;\nk = k + 1;\nk = k + 1;\ny = [1 2] + [1 2 3];\n");
    const std::string caller = scratch.file("callsaddn.m", "a = 1;\nya = addn(a, 2);\nc = 1;\n");
    ASSERT_EQ(view->session()->runScript("_NUMOPATH = '" + scratch.path() + "';"), 0);
    const struct Case {
        const char* name;
        bool runItsFile;
        bool trace;  // else an error of a typed call
        Marks holds;
        std::pair<std::string, int> markedAfter;
        const char* box;
    } cases[] = {
        {"an error, the file never run", false, false, {}, {"addn", 9}, "dimensions must agree"},
        {"an error after Run of its file", true, false, {}, {"addn", 9}, "dimensions must agree"},
        {"traced, then Abort, the file never run",
         false,
         true,
         {{"callsaddn", 1}, {"callsaddn", 2}, {"addn", 1}, {"addn", 3}},
         {"callsaddn", 0},
         "Program Aborted By User !"},
        {"traced, then Abort, after Run of its file",
         true,
         true,
         {{"callsaddn", 1}, {"callsaddn", 2}, {"addn", 1}, {"addn", 3}},
         {"callsaddn", 0},
         "Program Aborted By User !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        marks.clear();
        ASSERT_EQ(view->session()->runScript("clear addn ya"), 0);
        if (c.runItsFile) {
            view->debugger()->loadProgramFile(addn, false);
            view->program()->setCaret(0);
            view->debugger()->runProgram();
            ASSERT_TRUE(boxes.empty()) << boxes[0];
        }
        view->debugger()->loadProgramFile(caller, false);
        view->program()->setCaret(0);
        if (c.trace)
            runHolding([this] { view->debugger()->traceInto(); }, {trace(), trace(), trace()});
        else
            view->debugger()->runCommandText("ya = addn(1, 2)");
        EXPECT_FALSE(view->running());
        EXPECT_EQ(marks, c.holds);
        EXPECT_EQ(mark(), c.markedAfter);
        std::string shown;
        for (const std::string& b : boxes) shown += b + "|";
        EXPECT_EQ(boxes.size(), 1u) << shown;
        EXPECT_NE(shown.find(c.box), std::string::npos) << shown;
        EXPECT_EQ(view->debugger()->callFrames().count(), 0);
    }
    // A function of the text run itself fails: the window keeps the text, the one box tells.
    boxes.clear();
    view->debugger()->loadProgramFile(scratch.file("local.m", "x = lf(2);\nfunction y = lf(v)\ny = [v v] + [1 2 3];\n"),
                                      false);
    view->program()->setCaret(0);
    view->debugger()->runProgram();
    EXPECT_EQ(mark().first, "local");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("dimensions must agree"), std::string::npos) << boxes[0];
}

// The Variables window shown beside the window in use: the user scrolls its list and clicks
// a name, and that name is chosen, its value shown (the window's refill as it becomes active
// keeps the list where it stands). So while the program is held after a step, and while
// nothing runs.
TEST_F(Debugger, AClickInTheVariablesListChoosesTheNameClicked) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    std::string text;
    for (int k = 10; k < 50; ++k) text += "v" + std::to_string(k) + " = " + std::to_string(k) + ";\n";
    text += "th = 5;\nmn = [1 2];\nR = rand(58, 4);\nzz = 1;\nzy = 2;\n";
    view->debugger()->loadProgramFile(scratch.file("many.m", text), false);
    caretToLine(43);
    view->debugger()->setBreakpoint();
    view->program()->setCaret(0);
    numora::VarWindow* w = view->variables();
    // The user's click, with the Program window in use and the list scrolled to its end.
    const auto scrollAndClick = [&] {
        view->debugger()->showVariablesWindow();
        idetest::chooseName(w, "mn");
        view->mdiArea()->setActiveSubWindow(view->programFrame());
        view->program()->setFocus();
        QListWidget* list = w->namesList();
        list->scrollToBottom();
        const QListWidgetItem* under = list->itemAt(list->viewport()->rect().center());
        EXPECT_NE(under, nullptr);
        const std::string clicked = under != nullptr ? under->text().toStdString() : "";
        idetest::clickName(w, clicked);
        return std::pair<std::string, std::string>{clicked, w->selectedName()};
    };
    std::pair<std::string, std::string> held, idle;
    runHolding([this] { view->debugger()->runProgram(); }, {step(), [&] {
                                                                held = scrollAndClick();
                                                                view->debugger()->continueProgram();
                                                            }});
    EXPECT_EQ(marks, (Marks{{"many", 43}, {"many", 44}}));
    EXPECT_EQ(held.second, held.first);
    EXPECT_FALSE(view->running());
    idle = scrollAndClick();
    EXPECT_EQ(idle.second, idle.first);
    EXPECT_EQ(w->model()->cellText(0, 0), std::to_string(int(valueOf(idle.first.c_str()))));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}
