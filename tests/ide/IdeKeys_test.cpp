// Keys the main view and the notifier answer for every window of the IDE:
// Ctrl+Y stops a run whichever window has the focus (in keyboard mode the
// Interactive window takes it as input); F1 shows the focused window's help
// and Shift+F1 enters help mode; Alt+F6 beeps while a modal window is open.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QWhatsThis>

#include <functional>
#include <string>

#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/Debugger.h"
#include "ide/IdeActions.h"
#include "ide/IdeEngineHost.h"
#include "ide/ProgramWindow.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "platform/views/VBeep.h"
#include "tests/ide/IdeFixture.h"

namespace {

class IdeKeys : public idetest::IdeFixture {
protected:
    void TearDown() override {
        numora::VBeep::setHook({});
        IdeFixture::TearDown();
    }
    QWidget* graphWindow() {
        for (QMdiSubWindow* sub : view.mdiArea()->subWindowList())
            if (sub->windowTitle() == QStringLiteral("Graph 1")) return sub->widget();
        return nullptr;
    }
    // A visible What's This text is a top-level window of its own.
    static bool helpShown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QWhatsThat") return true;
        return false;
    }
};

}  // namespace

TEST_F(IdeKeys, CtrlYStopsARunFromEveryWindow) {
    type("plot(1:5)");
    ASSERT_NE(graphWindow(), nullptr);
    numora::VarWindow* vars = view.variables();
    const struct Case {
        const char* name;
        QWidget* window;
    } cases[] = {
        {"Interactive", view.interactive()}, {"Program", view.program()},
        {"Output", view.output()},           {"Variables names", vars->namesList()},
        {"Variables table", vars->table()},  {"Variables edit line", vars->editLine()},
        {"Stack", view.stackWindow()},       {"Breakpoints", view.breakpointsWindow()},
        {"graph window", graphWindow()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type("clear k");
        whenRunningAwhile([&] { QTest::keyClick(c.window, Qt::Key_Y, Qt::ControlModifier); });
        type("for k = 1:10000000, z = k; end");
        EXPECT_FALSE(view.running());
        EXPECT_GT(valueOf("k"), 0);
        EXPECT_LT(valueOf("k"), 10000000);
    }
}

// With the debugger on and no breakpoint set (the engine notes no line), a long loop typed
// or run from the Program window, on one line or on lines, stops at once with Ctrl+Y, F6
// and the tool bar's Run button, which aborts while a program runs.
TEST_F(IdeKeys, ALongLoopStopsWithEveryAbortTypedOrRun) {
    const struct Start {
        const char* name;
        const char* text;
        bool typed;
    } starts[] = {
        {"typed", "for k = 1:10000000, z = k; end", true},
        {"run on one line", "for k = 1:10000000, z = k; end\n", false},
        {"run on lines", "for k = 1:10000000\n  z = k;\nend\n", false},
    };
    const struct Stop {
        const char* name;
        std::function<void()> press;
    } stops[] = {
        {"Ctrl+Y", [this] { QTest::keyClick(view.program(), Qt::Key_Y, Qt::ControlModifier); }},
        {"F6", [this] { QTest::keyClick(view.interactive(), Qt::Key_F6); }},
        {"the tool bar", [this] { view.actions()->action("ToolRun")->trigger(); }},
    };
    for (const Start& start : starts)
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::string(start.name) + ", " + stop.name);
            ASSERT_TRUE(view.debugger()->state().debuggerOn);
            ASSERT_TRUE(view.breakpointsWindow()->entries().empty());
            type("clear k");
            boxes.clear();
            whenRunningAwhile(stop.press);
            if (start.typed) {
                type(start.text);
            } else {
                view.program()->setText(start.text);
                view.debugger()->runProgram();
            }
            EXPECT_FALSE(view.running());
            EXPECT_GT(valueOf("k"), 0);
            EXPECT_LT(valueOf("k"), 10000000);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("Aborted"), std::string::npos) << boxes[0];
        }
}

TEST_F(IdeKeys, InKeyboardModeCtrlYIsTheInteractiveWindowsInput) {
    numora::InteractiveWindow* w = view.interactive();
    bool runningAfterKey = false;
    std::function<void()> answer = [&] {
        if (!w->waiting()) return qttest::post(answer);
        QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
        runningAfterKey = view.running() && w->keyboardMode();
        QTest::keyClicks(w, "r = 2;");
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    };
    qttest::post(answer);
    type("keyboard; after = 1;");
    EXPECT_TRUE(runningAfterKey);
    EXPECT_EQ(valueOf("r"), 2);
    EXPECT_EQ(valueOf("after"), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(IdeKeys, F1ShowsTheFocusedWindowsHelpAndShiftF1EntersHelpMode) {
    QTest::keyClick(view.program(), Qt::Key_F1);
    EXPECT_TRUE(helpShown());
    QWhatsThis::hideText();
    EXPECT_FALSE(helpShown());

    QTest::keyClick(view.output(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // In help mode F1 asks nothing more; Esc leaves the mode.
    QTest::keyClick(view.output(), Qt::Key_Escape);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(view.output()->text().find('\x1b'), std::string::npos);
}

TEST_F(IdeKeys, AltF6BeepsWhileAModalWindowIsOpen) {
    int beeps = 0;
    numora::VBeep::setHook([&] { ++beeps; });
    QTest::keyClick(view.interactive(), Qt::Key_F6, Qt::AltModifier);
    EXPECT_EQ(beeps, 0);
    QDialog modal(&view);
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    QTest::keyClick(&modal, Qt::Key_F6, Qt::AltModifier);
    QTest::keyClick(view.interactive(), Qt::Key_F6, Qt::AltModifier);
    EXPECT_EQ(beeps, 2);
    modal.hide();
}
