// The IDE's six windows and the graph windows among them: a window closed by
// its close box comes back as it was, with its contents, through the Window
// menu and through whatever uses it; Run gives the keyboard back to the
// window that had it while the graphs it drew stay in front; and a graph
// finds the frame while a child is maximised.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <string>
#include <vector>

#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/Debugger.h"
#include "ide/IdeEngineHost.h"
#include "ide/ProgramWindow.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "tests/ide/IdeFixture.h"
#include "tests/ide/VarWindowClicks.h"

using numora::QalixView;

namespace {

class IdeWindows : public idetest::IdeFixture {
protected:
    void setProgram(const char* text) {
        view.program()->setPlainText(QString::fromLatin1(text));
        view.program()->setModified(false);
    }
    void trigger(const char* action) { view.actions()->action(action)->trigger(); }
    // The graph windows of the frame, bottom to top.
    std::vector<QMdiSubWindow*> graphs() const {
        std::vector<QMdiSubWindow*> out;
        for (QMdiSubWindow* sub : view.mdiArea()->subWindowList(QMdiArea::StackingOrder))
            if (sub->windowTitle().startsWith(QStringLiteral("Graph"))) out.push_back(sub);
        return out;
    }
    // Where a child stands in the frame's stacking order (higher is further in front).
    int height(QMdiSubWindow* sub) const {
        return int(view.mdiArea()->subWindowList(QMdiArea::StackingOrder).indexOf(sub));
    }
    // No window that shows in front of the child covers any of it.
    bool uncovered(QMdiSubWindow* sub) const {
        const QList<QMdiSubWindow*> order = view.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        for (qsizetype k = order.indexOf(sub) + 1; k < order.size(); ++k)
            if (order[k]->isVisible() && order[k]->geometry().intersects(sub->geometry())) return false;
        return true;
    }
    // Presses OK in the pause box once it shows.
    void pressOkWhenPaused() {
        qttest::post([this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QStringLiteral("AboutBox") && w->isVisible()) {
                    static_cast<numora::AboutBox*>(w)->okButton()->click();
                    return;
                }
            }
            pressOkWhenPaused();
        });
    }
};

}  // namespace

TEST_F(IdeWindows, EveryWindowClosedComesBackWithItsContents) {
    struct Case {
        const char* name;
        std::function<QMdiSubWindow*()> frame;
        const char* menuItem;
        std::function<std::string()> contents;
        // What the user does with the window closed; whether that shows it
        // again, and whether it runs the program.
        std::function<void()> use;
        bool shownByUse, runs;
    };
    setProgram("y = 2;\n");
    view.debugger()->showBreakpointsWindow();
    view.program()->setCaret(0);
    view.debugger()->setBreakpoint();
    view.debugger()->toggleBreakpoints();
    ASSERT_EQ(view.breakpointsWindow()->entries().size(), 1u);
    type("v = 5;");
    const std::vector<Case> cases = {
        {"Output", [this] { return view.outputFrame(); }, "ShowOutput", [this] { return view.output()->text(); },
         [this] { type("x = 1:3"); }, true, false},
        {"Interactive", [this] { return view.interactiveFrame(); }, "ShowImmediate",
         [this] { return view.interactive()->text(); }, [this] { trigger("Run"); }, false, true},
        {"Program", [this] { return view.programFrame(); }, "ShowProgram", [this] { return view.program()->text(); },
         [this] { trigger("Run"); }, true, true},
        {"Stack", [this] { return view.stackFrame(); }, "ShowStack", [this] { return view.stackWindow()->text(); },
         [this] { trigger("Run"); }, false, true},
        {"Breakpoints", [this] { return view.breakpointsFrame(); }, "ShowBreakpoints",
         [this] { return std::to_string(view.breakpointsWindow()->entries().size()); }, [this] { trigger("Run"); },
         false, true},
        {"Variables", [this] { return view.variablesFrame(); }, "ShowVariables",
         [this] { return view.variables()->selectedName(); }, [this] { trigger("Run"); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trigger(c.menuItem);
        if (std::string(c.name) == "Variables") idetest::chooseName(view.variables(), "v");
        QMdiSubWindow* frame = c.frame();
        QWidget* inside = frame->widget();
        ASSERT_TRUE(frame->isVisible());
        const std::string before = c.contents();
        const QRect placed = frame->geometry();

        ASSERT_EQ(view.session()->runScript("clear y"), 0);
        frame->close();
        EXPECT_FALSE(frame->isVisible());
        c.use();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(frame->isVisible(), c.shownByUse);
        EXPECT_EQ(valueOf("y"), c.runs ? 2 : -1);
        trigger(c.menuItem);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->widget(), inside);
        EXPECT_EQ(c.contents().substr(0, before.size()), before);
        EXPECT_EQ(frame->geometry(), placed);

        // Minimised, and minimised from maximised: shown as it was before.
        frame->showMinimized();
        trigger(c.menuItem);
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_EQ(frame->geometry(), placed);
        frame->showMaximized();
        frame->showMinimized();
        trigger(c.menuItem);
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_TRUE(frame->isMaximized());
        frame->showNormal();
        EXPECT_EQ(view.mdiArea()->subWindowList().count(frame), 1);
        boxes.clear();
    }
    // The Output window's values went on while it was closed.
    EXPECT_NE(view.output()->text().find("x =\n    1  2  3"), std::string::npos) << view.output()->text();

    // A keyboard session shows the Interactive window it reads from.
    view.interactiveFrame()->close();
    bool shownForSession = false;
    std::function<void()> endSession = [&] {
        if (!(view.interactive()->keyboardMode() && view.interactive()->waiting())) return qttest::post(endSession);
        shownForSession = view.interactiveFrame()->isVisible();
        QTest::keyClick(view.interactive(), Qt::Key_Z, Qt::ControlModifier);
    };
    qttest::post(endSession);
    setProgram("keyboard\nk = 1;\n");
    trigger("Run");
    EXPECT_TRUE(shownForSession);
    EXPECT_EQ(valueOf("k"), 1);
}

// Run gives the keyboard back to the window that had it before, and a graph
// the run drew stays in front of it, as after a typed line.
TEST_F(IdeWindows, RunKeepsItsGraphInFrontAndGivesTheActiveWindowBack) {
    struct Case {
        const char* name;
        const char* program;  // nullptr: typed in the Interactive window
        std::function<QMdiSubWindow*()> activeBefore;
        bool pause;
    } cases[] = {
        {"run from the Interactive window", "plot(1:5);\n", [this] { return view.interactiveFrame(); }, false},
        {"run from the Program window", "plot(1:5);\n", [this] { return view.programFrame(); }, false},
        {"run with a pause", "plot(1:5);\npause;\nafter = 1;\n", [this] { return view.programFrame(); }, true},
        {"typed", nullptr, [this] { return view.interactiveFrame(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QMdiSubWindow* g : graphs()) g->close();
        QMdiSubWindow* before = c.activeBefore();
        view.mdiArea()->setActiveSubWindow(before);
        ASSERT_EQ(view.mdiArea()->activeSubWindow(), before);
        if (c.pause) pressOkWhenPaused();
        if (c.program != nullptr) {
            setProgram(c.program);
            trigger("Run");
        } else {
            type("plot(1:5)");
        }
        ASSERT_TRUE(boxes.empty()) << boxes.front();
        if (c.pause) {
            EXPECT_EQ(valueOf("after"), 1);
        }
        ASSERT_EQ(graphs().size(), 1u);
        QMdiSubWindow* graph = graphs().front();
        EXPECT_EQ(view.mdiArea()->activeSubWindow(), before);
        // The frame's own focus child: it has the keyboard whenever the frame is active.
        EXPECT_TRUE(before->isAncestorOf(view.focusWidget()));
        EXPECT_GT(height(graph), height(view.programFrame()));
        EXPECT_GT(height(graph), height(view.interactiveFrame()));
    }
}

TEST_F(IdeWindows, AGraphOpensInTheFrameWhileAChildIsMaximised) {
    view.interactiveFrame()->showMaximized();
    view.mdiArea()->setActiveSubWindow(view.interactiveFrame());
    // The frame's title names the maximised child.
    ASSERT_NE(view.windowTitle(), QStringLiteral("Numora "));
    type("plot(1:5)");
    type("plot(2:6)");
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    std::vector<QString> titles;
    for (QMdiSubWindow* g : graphs()) titles.push_back(g->windowTitle());
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Graph 1"), QStringLiteral("Graph 2")}));
    for (QMdiSubWindow* g : graphs()) EXPECT_EQ(g->mdiArea(), view.mdiArea());
}

// A window closed by its close box comes back whole, whatever brings it
// back: its inside is shown, takes the keyboard when the window is chosen,
// and takes what is typed there.
TEST_F(IdeWindows, AClosedWindowComesBackShownAndTakingInput) {
    struct Case {
        const char* name;
        std::function<QMdiSubWindow*()> frame;
        // What brings the closed window back.
        std::function<void()> bringBack;
        // Types into the window that has the keyboard; answers whether the window took it.
        std::function<bool()> typeInto;
    };
    setProgram("y = 2;\n");
    type("v = 5;");
    const auto typeLine = [this](const char* line) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(line));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    const auto interactiveTakes = [this, typeLine] {
        typeLine("typed = 7");
        return valueOf("typed") == 7;
    };
    const auto programTakes = [this] {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("w = 3;"));
        return view.program()->text().find("w = 3;") != std::string::npos;
    };
    // The read-only windows take the keyboard and keep their text as it was.
    const auto keepsText = [](numora::TextEditorWindow* w) {
        return [w] {
            const std::string before = w->text();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("q"));
            return QApplication::focusWidget() == w && w->text() == before;
        };
    };
    const auto variablesTake = [this, typeLine] {
        idetest::chooseName(view.variables(), "v");
        QTableView* table = view.variables()->table();
        table->setCurrentIndex(QModelIndex());
        table->setCurrentIndex(table->model()->index(0, 0));
        if (QApplication::focusWidget() != view.variables()->editLine()) return false;
        typeLine("8");
        return valueOf("v") == 8;
    };
    const auto breakpointsTake = [this] {
        return view.breakpointsWindow()->listBox()->isAncestorOf(QApplication::focusWidget()) ||
               QApplication::focusWidget() == view.breakpointsWindow()->listBox();
    };
    const std::vector<Case> cases = {
        {"Interactive by the Window menu", [this] { return view.interactiveFrame(); },
         [this] { trigger("ShowImmediate"); }, interactiveTakes},
        {"Program by the Window menu", [this] { return view.programFrame(); }, [this] { trigger("ShowProgram"); },
         programTakes},
        {"Program by Run", [this] { return view.programFrame(); }, [this] { trigger("Run"); }, programTakes},
        {"Output by the Window menu", [this] { return view.outputFrame(); }, [this] { trigger("ShowOutput"); },
         keepsText(view.output())},
        {"Output by a printed value", [this] { return view.outputFrame(); }, [this] { type("p = 1"); },
         keepsText(view.output())},
        {"Stack by the Window menu", [this] { return view.stackFrame(); }, [this] { trigger("ShowStack"); },
         keepsText(view.stackWindow())},
        {"Breakpoints by the Window menu", [this] { return view.breakpointsFrame(); },
         [this] { trigger("ShowBreakpoints"); }, breakpointsTake},
        {"Variables by the Window menu", [this] { return view.variablesFrame(); }, [this] { trigger("ShowVariables"); },
         variablesTake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMdiSubWindow* frame = c.frame();
        QWidget* inside = frame->widget();
        frame->show();
        view.mdiArea()->setActiveSubWindow(frame);
        frame->close();
        ASSERT_FALSE(frame->isVisible());
        c.bringBack();
        ASSERT_TRUE(frame->isVisible());
        EXPECT_TRUE(inside->isVisible());
        // Maximised it still shows its inside.
        frame->showMaximized();
        EXPECT_TRUE(inside->isVisible());
        EXPECT_FALSE(inside->size().isEmpty());
        frame->showNormal();
        view.mdiArea()->setActiveSubWindow(frame);
        EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget()));
        EXPECT_TRUE(c.typeInto());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        boxes.clear();
    }
}

// An error box gives the keyboard back to the window the user typed in, in
// front of the Stack window the error showed, though a cell of the Variables
// window was chosen before: the next typed line runs there. So for an error
// of the typed line or of a function it called, a loop stopped with Ctrl+Y,
// and an Abort at a program's keyboard prompt (F6 or the tool bar's button,
// at the command level or in a recomputation), where the prompt has the
// keyboard in front too.
TEST_F(IdeWindows, AfterAnErrorBoxTheKeyboardIsBackInTheWindowTypedIn) {
    idetest::ScratchDirectory dir;
    dir.file("e1.m", "function y = e1(v)\ny = v;\nerror('boom')\n");
    dir.file("kf.m", "function y = kf(v)\nkeyboard\ny = v * 2;\n");
    type("_NUMOPATH = '" + dir.path() + "';");
    enum Stop { None, CtrlY, F6, ToolBar };
    const struct {
        const char* name;
        const char* line;
        Stop stop;
        const char* error;
    } cases[] = {
        {"an error", "error('boom')", None, "boom"},
        {"a loop stopped", "for k = 1:100000000, z = k; end", CtrlY, "Aborted"},
        {"an error inside a function", "r = e1(2)", None, "boom"},
        {"F6 at a keyboard prompt", "y = kf(3)", F6, "Aborted"},
        {"the tool bar's Abort at a keyboard prompt", "y = kf(3)", ToolBar, "Aborted"},
        {"F6 at a prompt of a recomputation", "ka = 2", F6, "Aborted"},
    };
    const auto typeLine = [](const char* line) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(line));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    // Runs f at the next keyboard prompt of the run in progress.
    std::function<void(std::function<void()>)> atPrompt = [&](std::function<void()> f) {
        qttest::post([&, f] {
            if (!(view.interactive()->keyboardMode() && view.interactive()->waiting())) return atPrompt(f);
            f();
        });
    };
    // The relation's definition meets the prompt first, and goes on.
    type("ka = 1;");
    atPrompt([this] { view.debugger()->continueProgram(); });
    type("kb := kf(ka)");
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(valueOf("kb"), 2);
    type("v = 5;");
    trigger("ShowVariables");
    QMdiSubWindow* interactive = view.interactiveFrame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Hidden, the Stack window stands where it would cover the Interactive window.
        view.stackFrame()->close();
        view.stackFrame()->setGeometry(interactive->geometry());
        view.mdiArea()->setActiveSubWindow(view.variablesFrame());
        idetest::chooseName(view.variables(), "v");
        QTableView* table = view.variables()->table();
        table->setCurrentIndex(QModelIndex());
        table->setCurrentIndex(table->model()->index(0, 0));
        ASSERT_EQ(QApplication::focusWidget(), view.variables()->editLine());
        // Back to the Interactive window, as a click there does.
        QTest::mouseClick(view.interactive()->viewport(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), view.interactive());
        QTest::keyClick(view.interactive(), Qt::Key_End, Qt::ControlModifier);
        bool promptInFront = false;
        if (c.stop == CtrlY)
            whenRunningAwhile([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier); });
        if (c.stop == F6 || c.stop == ToolBar)
            atPrompt([&] {
                promptInFront = view.mdiArea()->activeSubWindow() == interactive && uncovered(interactive) &&
                                QApplication::focusWidget() == view.interactive();
                if (c.stop == F6)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
                else
                    trigger("ToolRun");
            });
        typeLine(c.line);
        EXPECT_FALSE(view.running());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.error), std::string::npos) << boxes[0];
        if (c.stop == F6 || c.stop == ToolBar) {
            EXPECT_TRUE(promptInFront);
        }
        EXPECT_EQ(view.mdiArea()->activeSubWindow(), interactive);
        EXPECT_EQ(QApplication::focusWidget(), view.interactive());
        EXPECT_TRUE(uncovered(interactive));
        typeLine("8");
        typeLine("after = 8;");
        EXPECT_EQ(valueOf("v"), 5);
        EXPECT_EQ(valueOf("after"), 8);
        EXPECT_EQ(view.output()->text().find("v(1,1)=8"), std::string::npos);
        type("clear after");
    }
    // The calls the errors stopped showed the Stack window, behind.
    EXPECT_TRUE(view.stackFrame()->isVisible());
}

// A breakpoint hit shows the Breakpoints window with the hit entry chosen, behind the window
// in use, so the held line stays in view in the Program window, in front and with the
// keyboard: so for a run of the Program window and for a typed call of a function file.
TEST_F(IdeWindows, ABreakpointHitShowsTheBreakpointsWindowBehindTheWindowInUse) {
    idetest::ScratchDirectory dir;
    const std::string prog = dir.file("bp.m", "a = 1;\nb = 2;\nc = 3;\n");
    const std::string fn = dir.file("bpf.m", "function y = bpf(x)\ny = x;\ny = y + 1;\n");
    type("_NUMOPATH = '" + dir.path() + "';");
    const struct {
        const char* name;
        std::string file;  // its line 2 holds
        bool open;         // the Breakpoints window is open already, behind
        QMdiSubWindow* inUse;
        std::function<void()> start;
    } cases[] = {
        {"Run", prog, false, view.programFrame(), [this] { view.debugger()->runProgram(); }},
        {"Run, the window open", prog, true, view.programFrame(), [this] { view.debugger()->runProgram(); }},
        {"a typed call", fn, false, view.interactiveFrame(), [this] { type("r = bpf(1)"); }},
        {"a typed call, the window open", fn, true, view.interactiveFrame(), [this] { type("r = bpf(1)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.debugger()->loadProgramFile(c.file, false);
        view.program()->setCaret(view.program()->document()->findBlockByNumber(1).position());
        view.debugger()->setBreakpoint();
        view.program()->setCaret(0);
        // The Breakpoints window stands where it would cover the held line.
        view.breakpointsFrame()->close();
        if (c.open) trigger("ShowBreakpoints");
        view.breakpointsFrame()->setGeometry(view.programFrame()->geometry());
        view.mdiArea()->setActiveSubWindow(view.programFrame());
        view.mdiArea()->setActiveSubWindow(c.inUse);
        bool held = false, shown = false, behind = false, lineInView = false;
        int chosen = -1;
        std::function<void()> atHold = [&] {
            if (!view.debugger()->state().hold) return qttest::post(atHold);
            held = true;
            shown = view.breakpointsFrame()->isVisible();
            behind = height(view.breakpointsFrame()) < height(view.programFrame());
            lineInView = view.mdiArea()->activeSubWindow() == view.programFrame() && uncovered(view.programFrame()) &&
                         view.program()->isLineSelected(2);
            chosen = view.breakpointsWindow()->listBox()->currentRow();
            view.debugger()->continueProgram();
        };
        qttest::post(atHold);
        c.start();
        EXPECT_FALSE(view.running());
        EXPECT_TRUE(held);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(behind);
        EXPECT_TRUE(lineInView);
        EXPECT_EQ(chosen, 0);
        view.debugger()->loadProgramFile(c.file, false);
        view.program()->setCaret(view.program()->document()->findBlockByNumber(1).position());
        view.debugger()->resetBreakpoint();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// Output shows a minimised Output window as it was before it was minimised,
// as Window > Output does, while the window typed in keeps the keyboard.
TEST_F(IdeWindows, OutputRestoresAMinimisedOutputWindow) {
    struct Case {
        const char* name;
        bool maximisedBefore, closedAfter;
    } cases[] = {
        {"minimised", false, false},
        {"minimised from maximised", true, false},
        {"minimised, then closed", false, true},
    };
    QMdiSubWindow* output = view.outputFrame();
    const QRect placed = output->geometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.maximisedBefore) output->showMaximized();
        output->showMinimized();
        if (c.closedAfter) output->close();
        view.mdiArea()->setActiveSubWindow(view.interactiveFrame());
        view.interactive()->setFocus();
        type(std::string("shown = '") + c.name + "'");
        EXPECT_TRUE(output->isVisible());
        EXPECT_FALSE(output->isMinimized());
        EXPECT_EQ(output->isMaximized(), c.maximisedBefore);
        if (!c.maximisedBefore) {
            EXPECT_EQ(output->geometry(), placed);
        }
        EXPECT_TRUE(output->widget()->isVisible());
        EXPECT_NE(view.output()->text().find(std::string("  ") + c.name), std::string::npos);
        // In front, so it is not hidden behind the other windows.
        const QList<QMdiSubWindow*> order = view.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        EXPECT_GT(order.indexOf(output), order.indexOf(view.programFrame()));
        EXPECT_EQ(view.mdiArea()->activeSubWindow(), view.interactiveFrame());
        EXPECT_EQ(QApplication::focusWidget(), view.interactive());
        type("after = 1;");
        EXPECT_EQ(valueOf("after"), 1);
        type("clear after");
        output->showNormal();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// A minimised window's icon stays in front of the other windows whichever of
// them the user makes active (the area would put it behind them), and while
// none is maximised over the area; restored, the window stands where it did.
TEST_F(IdeWindows, AMinimisedWindowsIconStaysFindable) {
    const char* shows[] = {"ShowStack", "ShowBreakpoints", "ShowVariables"};
    for (const char* item : shows) trigger(item);
    view.resize(640, 480);
    view.mdiArea()->tileSubWindows();
    const QList<QMdiSubWindow*> six = {view.programFrame(), view.interactiveFrame(), view.outputFrame(),
                                       view.stackFrame(),   view.breakpointsFrame(), view.variablesFrame()};
    for (QMdiSubWindow* minimised : six) {
        SCOPED_TRACE(minimised->windowTitle().toStdString());
        const QRect placed = minimised->geometry();
        minimised->showMinimized();
        QCoreApplication::processEvents();
        EXPECT_TRUE(uncovered(minimised));
        for (QMdiSubWindow* other : six) {
            if (other == minimised) continue;
            SCOPED_TRACE("clicked " + other->windowTitle().toStdString());
            // A click on the title bar makes the window active, in front of the others.
            QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(other->width() / 2, 6));
            QCoreApplication::processEvents();
            ASSERT_EQ(view.mdiArea()->activeSubWindow(), other);
            EXPECT_TRUE(uncovered(minimised));
        }
        // A maximised window fills the area in front of every icon, until it is restored.
        QMdiSubWindow* filler = minimised == view.programFrame() ? view.outputFrame() : view.programFrame();
        filler->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_FALSE(uncovered(minimised));
        filler->showNormal();
        QCoreApplication::processEvents();
        EXPECT_TRUE(uncovered(minimised));
        minimised->showNormal();
        EXPECT_EQ(minimised->geometry(), placed);
    }
}
