// The IDE's menu bar, Format submenu and tool bar: every item's label,
// status text and key, the command each item and key fires, and the states
// the items and buttons take from the run state.
#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "common/desktop/OutputWindow.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "platform/views/VMenu.h"
#include "platform/views/VShortcuts.h"
#include "platform/views/VToolButton.h"
#include "tests/ide/IdeFixture.h"

using numora::QalixView;
using numora::VMenu;

namespace {

class IdeMenus : public idetest::IdeFixture {
protected:
    // Records the commands that items fire without running them.
    void recordCommands() {
        view.setCommandHook([this](QalixView::Command c, int item) {
            fired.emplace_back(c, item);
            return false;
        });
    }
    static QString title(const QAction* a) { return a->text(); }
    QStringList barTitles() {
        QStringList t;
        for (QAction* a : view.menuBar()->actions()) t << a->text();
        return t;
    }
    void opening(QalixView::Popup p) { Q_EMIT view.popup(p)->aboutToShow(); }
    bool enabled(QalixView::Popup p, int position) { return view.popup(p)->item(position)->isEnabled(); }

    std::vector<std::pair<QalixView::Command, int>> fired;
};

using V = QalixView;

struct Row {
    V::Popup popup;
    int position;
    const char* label;  // nullptr: a separator
    const char* status;
    int key;  // virtual-key code with 0x2000 for Ctrl
    V::Command command;
};

constexpr int ctrl = 0x2000;

const Row rows[] = {
    {V::FileMenu, 0, "&New", "New program", 0, &V::newProgram},
    {V::FileMenu, 1, "&Open...", "Open existing program file", 0, &V::openFile},
    {V::FileMenu, 2, "&Save", "Save current file", 0, &V::saveFile},
    {V::FileMenu, 3, "Save &As...", "Save current file under different name", 0, &V::saveFileAs},
    {V::FileMenu, 4, "Open &Library...", "Open library File", 0, &V::openFile},
    {V::FileMenu, 5, "Sa&ve Library As...", "Save library file", 0, &V::saveFileAs},
    {V::FileMenu, 6, "E&xit", "Exit/terminate program", 0, &V::exitApp},
    {V::EditMenu, 0, "&Clear", "Clear selection", 0, &V::clearSelection},
    {V::EditMenu, 1, "&Select All", "Select all text", 0, &V::selectAll},
    {V::EditMenu, 2, "&Undo", "Undo last change", 0, &V::undo},
    {V::EditMenu, 3, nullptr, "", 0, nullptr},
    {V::EditMenu, 4, "Cu&t\tCtrl+X", "Cut selection to clipboard", ctrl | 0x58, &V::cut},
    {V::EditMenu, 5, "C&opy\tCtrl+C", "Copy selection to clipboard", ctrl | 0x43, &V::copy},
    {V::EditMenu, 6, "&Paste\tCtrl+V", "Paste from clipboard", ctrl | 0x56, &V::paste},
    {V::EditMenu, 7, "&Delete\tDel", "Delete selection", 0, &V::deleteSelection},
    {V::EditMenu, 8, nullptr, "", 0, nullptr},
    {V::EditMenu, 9, "&Find...", "Find text", 0, &V::find},
    {V::EditMenu, 10, "Find &Next", "Find next", 0, &V::findNext},
    {V::EditMenu, 11, "&Replace All...", "Replace All text", 0, &V::replaceAll},
    {V::EditMenu, 12, nullptr, "", 0, nullptr},
    {V::EditMenu, 13, "&Goto Line...", "Goto program line", 0, &V::gotoLine},
    {V::ProgramMenu, 0, "Run\tF2", "Run the program", 0x71, &V::runProgram},
    {V::ProgramMenu, 1, "Reset\tF10", "Reset program", 0x79, &V::resetProgram},
    {V::ProgramMenu, 2, "Abort\tF6", "Abort/terminate program", 0x75, &V::abortProgram},
    {V::ProgramMenu, 3, nullptr, "", 0, nullptr},
    {V::ProgramMenu, 4, "Compile", "Compile m-file", 0, &V::compileProgram},
    {V::DebugMenu, 0, "Animate\tF3", "Animate program execution", 0x72, &V::animate},
    {V::DebugMenu, 1, "Step over\tF8", "Step over function call", 0x77, &V::stepOver},
    {V::DebugMenu, 2, "Trace into\tF7", "Trace into function call", 0x76, &V::traceInto},
    {V::DebugMenu, 3, "Break\tF5", "Break/hold program execution", 0x74, &V::breakProgram},
    {V::DebugMenu, 4, "Continue\tF9", "Continue excuting program on hold", 0x78, &V::continueProgram},
    {V::DebugMenu, 5, nullptr, "", 0, nullptr},
    {V::DebugMenu, 6, "Set Breakpoint\t^B", "Set Breakpoint", ctrl | 0x42, &V::setBreakpoint},
    {V::DebugMenu, 7, "Reset Breakpoint\t^N", "Reset Breakpoint", ctrl | 0x4E, &V::resetBreakpoint},
    {V::DebugMenu, 8, "Breakpoints Enabled\t^E", "Breakpoints Enabled", ctrl | 0x45, &V::toggleBreakpoints},
    {V::OptionsMenu, 0, "&Path...", "Set search path for m-files", 0, &V::setSearchPath},
    {V::OptionsMenu, 2, "&Debugger", "Enable/Disable debugger", 0, &V::toggleDebugger},
    {V::OptionsMenu, 3, nullptr, "", 0, nullptr},
    {V::OptionsMenu, 4, "&Load setup", "Load breakpoints and windows positions", 0, &V::loadSetup},
    {V::OptionsMenu, 5, "&Save setup", "Save breakpoints and windows positions", 0, &V::saveSetup},
    {V::FormatMenu, 0, "Numora...", "Customize Numora format", 0, &V::formatCommand},
    {V::FormatMenu, 1, "Short", "Short format", 0, &V::formatCommand},
    {V::FormatMenu, 2, "Short E", "Short exponential format", 0, &V::formatCommand},
    {V::FormatMenu, 3, "Long", "Long format", 0, &V::formatCommand},
    {V::FormatMenu, 4, "Long E", "Long exponential format", 0, &V::formatCommand},
    {V::FormatMenu, 5, "Hex", "Hex format", 0, &V::formatCommand},
    {V::FormatMenu, 6, "+", "+/- format", 0, &V::formatCommand},
    {V::FormatMenu, 7, "Bank", "Bank format", 0, &V::formatCommand},
    {V::FormatMenu, 8, nullptr, "", 0, nullptr},
    {V::FormatMenu, 9, "Compact", "Compact format", 0, &V::formatCommand},
    {V::FormatMenu, 10, "Loose", "Loose format", 0, &V::formatCommand},
    {V::WindowMenu, 0, "&Cascade", "Cascade", 0, &V::cascade},
    {V::WindowMenu, 1, "&Tile", "Tile", 0, &V::tile},
    {V::WindowMenu, 2, "&Arrange", "Arrange", 0, &V::arrange},
    {V::WindowMenu, 3, nullptr, "", 0, nullptr},
    {V::WindowMenu, 4, "&Program", "Program", 0, &V::toggleWindow},
    {V::WindowMenu, 5, "&Immediate", "Immediate", 0, &V::toggleWindow},
    {V::WindowMenu, 6, "&Output", "Output", 0, &V::toggleWindow},
    {V::WindowMenu, 7, nullptr, "", 0, nullptr},
    {V::WindowMenu, 8, "&Stack", "Stack", 0, &V::toggleWindow},
    {V::WindowMenu, 9, "&Breakpoints", "Breakpoints", 0, &V::toggleWindow},
    {V::WindowMenu, 10, "&Variables", "Variables", 0, &V::toggleWindow},
    {V::WindowMenu, 11, nullptr, "", 0, nullptr},
    {V::WindowMenu, 12, "Status", "Status", 0, &V::toggleWindow},
    {V::WindowMenu, 13, "Tool bar", "Tools", 0, &V::toggleWindow},
    {V::HelpMenu, 0, "&Help", "Help", 0, &V::showHelp},
    {V::HelpMenu, 1, nullptr, "", 0, nullptr},
    {V::HelpMenu, 2, "&About", "About", 0, &V::about},
    {V::HelpMenu, 3, "&Memory...", "Memory", 0, &V::showMemory},
};

// The Qt key and modifiers of a key code.
std::pair<Qt::Key, Qt::KeyboardModifiers> qtKey(int code) {
    const int vk = code & 0xFF;
    const Qt::KeyboardModifiers m = (code & ctrl) ? Qt::ControlModifier : Qt::NoModifier;
    if (vk >= 0x70 && vk <= 0x7B) return {Qt::Key(Qt::Key_F1 + (vk - 0x70)), m};
    return {Qt::Key(Qt::Key_A + (vk - 0x41)), m};
}

}  // namespace

TEST_F(IdeMenus, EveryItemHasItsLabelStatusKeyAndCommand) {
    // Every item of the table is there, and nothing more.
    int counted = 0;
    for (V::Popup p : {V::FileMenu, V::EditMenu, V::ProgramMenu, V::DebugMenu, V::OptionsMenu, V::FormatMenu,
                       V::WindowMenu, V::HelpMenu})
        counted += view.popup(p)->count();
    EXPECT_EQ(counted, int(std::size(rows)) + 1);  // and the Format submenu's own item in Options
    EXPECT_EQ(view.popup(V::OptionsMenu)->item(1)->menu(), view.popup(V::FormatMenu));
    EXPECT_EQ(view.popup(V::FormatMenu)->title(), QStringLiteral("Format..."));

    // The program text makes Run enabled, so its key fires.
    view.program()->setText("a = 1;\n");
    recordCommands();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(view.popup(r.popup)->title().toStdString()) + " item " + std::to_string(r.position));
        QAction* a = view.popup(r.popup)->item(r.position);
        ASSERT_NE(a, nullptr);
        if (r.label == nullptr) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        EXPECT_EQ(a->text().toStdString(), r.label);
        EXPECT_EQ(a->statusTip().toStdString(), r.status);
        EXPECT_EQ(VMenu::keyOf(a), r.key);
        fired.clear();
        a->setEnabled(true);
        a->trigger();
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_TRUE(fired[0].first == r.command);
        EXPECT_EQ(fired[0].second, VMenu::idOf(a));
        if (r.key == 0) continue;
        // The key fires the same item from whichever window has the focus.
        EXPECT_EQ(view.shortcuts()->find(r.key), a);
        fired.clear();
        const auto [key, mods] = qtKey(r.key);
        QTest::keyClick(r.position % 2 == 0 ? static_cast<QWidget*>(view.interactive()) : view.program(), key, mods);
        if (r.command == &V::abortProgram || r.command == &V::breakProgram || r.command == &V::continueProgram ||
            r.command == &V::resetBreakpoint) {
            // Disabled while nothing runs (or, Reset Breakpoint, where no
            // breakpoint is): the key does nothing.
            EXPECT_TRUE(fired.empty());
            continue;
        }
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_TRUE(fired[0].first == r.command);
    }
    // Items without a key in the table have none in the dictionary either.
    EXPECT_EQ(view.popup(V::EditMenu)->item(13)->text(), QStringLiteral("&Goto Line..."));
    EXPECT_EQ(view.shortcuts()->find(0x2E), nullptr);
    // A status text goes to the status line as its item is highlighted.
    // (as an open popup does, through the bar it was opened from)
    view.popup(V::FileMenu)->item(3)->showStatusText(view.menuBar());
    EXPECT_EQ(view.statusBar()->currentMessage(), QStringLiteral("Save current file under different name"));
}

TEST_F(IdeMenus, DebugMenuIsInTheBarOnlyWhileTheDebuggerIsOn) {
    // The start-up leaves the debugger on.
    const QStringList on = {"&File", "&Edit", "&Program", "&Debug", "&Options", "&Window", "&Help"};
    const QStringList off = {"&File", "&Edit", "&Program", "&Options", "&Window", "&Help"};
    EXPECT_EQ(barTitles(), on);
    EXPECT_TRUE(view.popup(V::OptionsMenu)->item(2)->isChecked());
    view.setDebugMenuShown(true);
    EXPECT_EQ(barTitles().size(), 7);
    QAction* debugger = view.popup(V::OptionsMenu)->item(2);
    debugger->trigger();
    EXPECT_EQ(barTitles(), off);
    EXPECT_FALSE(debugger->isChecked());
    // With the debugger off the debugger's windows cannot be opened.
    opening(V::WindowMenu);
    for (int i : {8, 9, 10}) EXPECT_FALSE(enabled(V::WindowMenu, i)) << i;
    for (int i : {4, 5, 6, 12, 13}) EXPECT_TRUE(enabled(V::WindowMenu, i)) << i;
    debugger->trigger();
    EXPECT_EQ(barTitles(), on);
    EXPECT_TRUE(debugger->isChecked());
    opening(V::WindowMenu);
    for (int i : {8, 9, 10}) EXPECT_TRUE(enabled(V::WindowMenu, i)) << i;
}

TEST_F(IdeMenus, StartsShortLooseWithBothBars) {
    const VMenu* f = view.popup(V::FormatMenu);
    for (int i = 0; i <= 10; ++i) {
        if (i != 8) {
            EXPECT_EQ(f->item(i)->isChecked(), i == 1 || i == 10) << i;
        }
    }
    EXPECT_TRUE(view.popup(V::WindowMenu)->item(12)->isChecked());
    EXPECT_TRUE(view.popup(V::WindowMenu)->item(13)->isChecked());
}

TEST_F(IdeMenus, EmptyProgramDisablesRunAndCompile) {
    struct Case {
        const char* text;
        bool runAndCompile;
    } cases[] = {{"", false}, {"x = 1;", true}};
    for (const Case& c : cases) {
        view.program()->setText(c.text);
        opening(V::ProgramMenu);
        EXPECT_EQ(enabled(V::ProgramMenu, 0), c.runAndCompile) << c.text;
        EXPECT_EQ(enabled(V::ProgramMenu, 4), c.runAndCompile) << c.text;
        EXPECT_TRUE(enabled(V::ProgramMenu, 1));
        EXPECT_FALSE(enabled(V::ProgramMenu, 2));
        // The key of a disabled item does nothing.
        recordCommands();
        fired.clear();
        QTest::keyClick(view.interactive(), Qt::Key_F2);
        EXPECT_EQ(fired.size(), c.runAndCompile ? 1u : 0u) << c.text;
        view.setCommandHook({});
    }
}

TEST_F(IdeMenus, EditItemsFollowTheRunAndTheActiveWindow) {
    // During a run the Edit items that change text are off; after it, on again.
    std::vector<bool> during, after;
    view.program()->setText("for k = 1:10000000, z = k; end\n");
    whenRunning([&] {
        opening(V::EditMenu);
        for (int i : {0, 1, 2, 4, 6, 7, 11}) during.push_back(enabled(V::EditMenu, i));
        opening(V::FileMenu);
        for (int i = 0; i <= 6; ++i) during.push_back(enabled(V::FileMenu, i));
        opening(V::ProgramMenu);
        during.push_back(!enabled(V::ProgramMenu, 2));  // Abort is the one item on
        view.abort();
    });
    view.runProgram(1);
    EXPECT_EQ(during, std::vector<bool>(15, false));
    opening(V::EditMenu);
    EXPECT_TRUE(enabled(V::EditMenu, 0));
    EXPECT_TRUE(enabled(V::EditMenu, 1));

    // A window's focus notice sets Undo, Cut, Delete and Replace All to its
    // editing, Copy to its copying and Paste to its pasting.
    struct Case {
        QWidget* window;
        int kind;
        bool edit, copy, paste;
    } cases[] = {
        {view.output(), 2, false, true, false},
        {view.program(), 1, true, true, true},
        {view.interactive(), 3, true, true, true},
    };
    for (const Case& c : cases) {
        view.setActiveWindow(c.window, c.kind, 0, c.edit, c.copy, c.paste);
        EXPECT_EQ(view.activeKind(), c.kind);
        for (int i : {2, 4, 7, 11}) EXPECT_EQ(enabled(V::EditMenu, i), c.edit) << c.kind << " " << i;
        EXPECT_EQ(enabled(V::EditMenu, 5), c.copy) << c.kind;
        EXPECT_EQ(enabled(V::EditMenu, 6), c.paste) << c.kind;
    }
    // Opening the popup takes Undo from the active window's undo state.
    view.setActiveWindow(view.program(), 1, 0, true, true, true);
    view.program()->setText("");
    opening(V::EditMenu);
    EXPECT_FALSE(enabled(V::EditMenu, 2));
    QTest::keyClicks(view.program(), "abc");
    opening(V::EditMenu);
    EXPECT_TRUE(enabled(V::EditMenu, 2));
    // The Output window's Cut is off, so Ctrl+X there does nothing.
    view.setActiveWindow(view.output(), 2, 0, false, true, false);
    recordCommands();
    QTest::keyClick(view.output(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(fired.empty());
}

TEST_F(IdeMenus, ToolBarHasTwelveButtonsWithTheirTipsAndCommands) {
    struct Case {
        const char* name;
        numora::VToolButton::Style style;
        const char* tip;
        V::Command command;  // nullptr: a hidden spacer
    } cases[] = {
        {"SpacerButton", numora::VToolButton::Push, "Spacer", nullptr},
        {"OpenButton", numora::VToolButton::Push, "Open existing program file", &V::openFile},
        {"SaveButton", numora::VToolButton::Push, "Save current file", &V::saveFile},
        {"SpacerButton", numora::VToolButton::Push, "Spacer", nullptr},
        {"CutButton", numora::VToolButton::Push, "Cut", &V::cut},
        {"CopyButton", numora::VToolButton::Push, "Copy", &V::copy},
        {"PasteButton", numora::VToolButton::Push, "Paste", &V::paste},
        {"SpacerButton", numora::VToolButton::Push, "Spacer", nullptr},
        {"RunButton", numora::VToolButton::TwoState, "Run the program", &V::runProgram},
        {"BreakButton", numora::VToolButton::TwoState, "Break/hold program execution", &V::breakProgram},
        {"StepButton", numora::VToolButton::Push, "Step over function call", &V::stepOver},
        {"TraceButton", numora::VToolButton::Push, "Trace into function call", &V::traceInto},
    };
    recordCommands();
    for (int slot = 0; slot < V::toolSlots; ++slot) {
        numora::VToolButton* b = view.toolButton(slot);
        if (slot >= int(std::size(cases))) {
            EXPECT_EQ(b, nullptr) << slot;
            continue;
        }
        const Case& c = cases[slot];
        ASSERT_NE(b, nullptr) << slot;
        EXPECT_EQ(b->objectName().toStdString(), c.name);
        EXPECT_EQ(b->style(), c.style) << slot;
        EXPECT_EQ(b->tip().toStdString(), c.tip);
        if (c.command == nullptr) {
            EXPECT_TRUE(b->isHidden() || !b->isVisibleTo(view.toolBar())) << slot;
            continue;
        }
        fired.clear();
        b->setEnabled(true);
        b->click();
        ASSERT_EQ(fired.size(), 1u) << slot;
        EXPECT_TRUE(fired[0].first == c.command) << slot;
    }
    // A click does not press a two-state button: only the program does.
    EXPECT_FALSE(view.toolButton(8)->pressed());
}

TEST_F(IdeMenus, RunButtonIsPressedAndAbortsWhileAProgramRuns) {
    view.program()->setText("for k = 1:10000000, z = k; end\n");
    view.updateToolBar();
    numora::VToolButton* run = view.toolButton(8);
    EXPECT_FALSE(run->pressed());
    EXPECT_EQ(run->tip(), QStringLiteral("Run the program"));
    bool pressed = false;
    QString tip;
    std::vector<bool> fileButtons;
    whenRunningAwhile([&] {
        pressed = run->pressed();
        tip = run->tip();
        for (int slot : {1, 2, 4, 5, 6}) fileButtons.push_back(view.toolButton(slot)->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
    });
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(tip, QStringLiteral("Abort execution"));
    EXPECT_EQ(fileButtons, std::vector<bool>(5, false));
    // The click aborted the loop.
    EXPECT_GT(valueOf("k"), 0);
    EXPECT_LT(valueOf("k"), 10000000);
    EXPECT_FALSE(view.running());
    EXPECT_FALSE(run->pressed());
    EXPECT_EQ(run->tip(), QStringLiteral("Run the program"));
    EXPECT_TRUE(view.toolButton(1)->isEnabled());
}

TEST_F(IdeMenus, AbortKeyStopsARunningProgram) {
    view.program()->setText("for k = 1:10000000, z = k; end\n");
    whenRunningAwhile([&] { QTest::keyClick(view.program(), Qt::Key_F6); });
    QTest::keyClick(view.interactive(), Qt::Key_F2);
    EXPECT_GT(valueOf("k"), 0);
    EXPECT_LT(valueOf("k"), 10000000);
    EXPECT_FALSE(view.running());
}

TEST_F(IdeMenus, StepButtonsNeedTheDebuggerAndText) {
    // Idle with the debugger on: Step and Trace need program text; Break
    // needs a run.
    view.updateToolBar();
    EXPECT_FALSE(view.toolButton(10)->isEnabled());
    EXPECT_FALSE(view.toolButton(11)->isEnabled());
    view.program()->setText("x = 1;\n");
    view.updateToolBar();
    EXPECT_TRUE(view.toolButton(10)->isEnabled());
    EXPECT_TRUE(view.toolButton(11)->isEnabled());
    EXPECT_FALSE(view.toolButton(9)->isEnabled());
    EXPECT_TRUE(view.toolButton(8)->isEnabled());
    // With the debugger off only Run is left.
    view.toggleDebugger(0);
    EXPECT_FALSE(view.toolButton(10)->isEnabled());
    EXPECT_FALSE(view.toolButton(11)->isEnabled());
    EXPECT_FALSE(view.toolButton(9)->isEnabled());
    EXPECT_TRUE(view.toolButton(8)->isEnabled());
}

TEST_F(IdeMenus, ProgramWindowPopupOffersSetOnALineWithoutBreakpoint) {
    QMenu* m = view.program()->popupMenu();
    QStringList labels;
    for (QAction* a : m->actions()) labels << (a->isSeparator() ? QString() : a->text());
    EXPECT_EQ(labels, QStringList({"Set", "Reset", "", "Cut", "Copy", "Paste", "", "Find...", "Find Next",
                                   "Replace All..."}));
    view.program()->preparePopup();
    EXPECT_EQ(view.program()->caretLine(), 0);
    EXPECT_TRUE(m->actions().at(0)->isEnabled());
    EXPECT_FALSE(m->actions().at(1)->isEnabled());
}
