// The IDE's menu bar, Format submenu and tool bar on their actions: every
// item's label, status text and key, the command each item, button and key
// triggers, the states the actions take from the run state, and the status
// tips shown over a running command's text.
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/desktop/OutputWindow.h"
#include "ide/Debugger.h"
#include "ide/EditCommands.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "tests/ide/IdeFixture.h"

using numora::IdeActions;
// Commands by name: the object name of their actions.
using C = std::string;
using P = IdeActions::Popup;

namespace {

// Adds helpers that reach the popups, tool buttons and triggered commands through view.actions().
// Each test sets up the states it needs and then reads enabled, checked, shortcut or status values
// back from the real actions.
class IdeMenus : public idetest::IdeFixture {
protected:
    // Releases held commands first and then lets the base fixture clear every dialog hook, so a
    // test that called holdCommands needs no cleanup of its own.
    void TearDown() override {
        view.actions()->setHeld(false);
        IdeFixture::TearDown();
    }
    // Records the commands that are triggered without running them.
    void holdCommands() { view.actions()->setHeld(true); }
    // Returns the bar's top-level titles in bar order, with their & markers, so a test can compare
    // the whole bar with a list such as {"&File", "&Edit", ...}.
    QStringList barTitles() {
        QStringList t;
        for (QAction* a : view.menuBar()->actions()) t << a->text();
        return t;
    }
    QMenu* popup(P p) { return view.actions()->popup(p); }
    // QList::value gives nullptr for a position past the end, so a missing item fails at ASSERT_NE
    // instead of being dereferenced.
    QAction* item(P p, int position) { return popup(p)->actions().value(position); }
    // Emits aboutToShow without showing the popup. Tests call it before reading enabled states
    // that the popup sets as it opens.
    void opening(P p) { Q_EMIT popup(p)->aboutToShow(); }
    bool enabled(P p, int position) { return item(p, position)->isEnabled(); }
    // Slots count from 0. A slot with no button gives nullptr, which the tool bar test expects for
    // every slot past the twelfth.
    QToolButton* button(int slot) { return view.actions()->toolButton(slot); }
    // The commands a signal spy recorded.
    static std::vector<C> commands(const QSignalSpy& spy) {
        // Each triggered emission carries the command name as its first argument. This returns the
        // names in firing order, for example {"Run", "StepOver"}.
        std::vector<C> out;
        for (const QList<QVariant>& args : spy) out.push_back(args.at(0).toString().toStdString());
        return out;
    }
};

// One item of a popup at its position. A row with a null label is a separator and has an empty
// status, no key and an empty command.
struct Row {
    P popup;
    int position;
    const char* label;  // nullptr: a separator
    const char* status;
    QKeyCombination key;  // Qt::Key_unknown: none
    C command;
};

// Marks rows without a shortcut. The tests compare key() with Qt::Key_unknown and then expect an
// empty QKeySequence.
constexpr QKeyCombination none(Qt::Key_unknown);

// Every item of the eight popups in position order. Options position 1 is absent because it holds
// the Format submenu's own item, which is checked apart. A label carries its & mnemonic and, after
// a tab, the key text shown in the menu.
const Row rows[] = {
    {P::FileMenu, 0, "&New", "New program", none, "New"},
    {P::FileMenu, 1, "&Open...", "Open existing program file", none, "Open"},
    {P::FileMenu, 2, "&Save", "Save current file", none, "Save"},
    {P::FileMenu, 3, "Save &As...", "Save current file under different name", none, "SaveAs"},
    {P::FileMenu, 4, "Open &Library...", "Open library File", none, "OpenLibrary"},
    {P::FileMenu, 5, "Sa&ve Library As...", "Save library file", none, "SaveLibraryAs"},
    {P::FileMenu, 6, "E&xit", "Exit/terminate program", none, "Exit"},
    {P::EditMenu, 0, "&Clear", "Clear selection", none, "Clear"},
    {P::EditMenu, 1, "&Select All", "Select all text", none, "SelectAll"},
    {P::EditMenu, 2, "&Undo", "Undo last change", none, "Undo"},
    {P::EditMenu, 3, nullptr, "", none, C()},
    {P::EditMenu, 4, "Cu&t\tCtrl+X", "Cut selection to clipboard", Qt::CTRL | Qt::Key_X, "Cut"},
    {P::EditMenu, 5, "C&opy\tCtrl+C", "Copy selection to clipboard", Qt::CTRL | Qt::Key_C, "Copy"},
    {P::EditMenu, 6, "&Paste\tCtrl+V", "Paste from clipboard", Qt::CTRL | Qt::Key_V, "Paste"},
    {P::EditMenu, 7, "&Delete\tDel", "Delete selection", none, "Delete"},
    {P::EditMenu, 8, nullptr, "", none, C()},
    {P::EditMenu, 9, "&Find...", "Find text", none, "Find"},
    {P::EditMenu, 10, "Find &Next", "Find next", none, "FindNext"},
    {P::EditMenu, 11, "&Replace All...", "Replace All text", none, "ReplaceAll"},
    {P::EditMenu, 12, nullptr, "", none, C()},
    {P::EditMenu, 13, "&Goto Line...", "Goto program line", none, "GotoLine"},
    {P::ProgramMenu, 0, "Run\tF2", "Run the program", Qt::Key_F2, "Run"},
    {P::ProgramMenu, 1, "Reset\tF10", "Reset program", Qt::Key_F10, "Reset"},
    {P::ProgramMenu, 2, "Abort\tF6", "Abort/terminate program", Qt::Key_F6, "Abort"},
    {P::ProgramMenu, 3, nullptr, "", none, C()},
    {P::ProgramMenu, 4, "Compile", "Compile m-file", none, "Compile"},
    {P::DebugMenu, 0, "Animate\tF3", "Animate program execution", Qt::Key_F3, "Animate"},
    {P::DebugMenu, 1, "Step over\tF8", "Step over function call", Qt::Key_F8, "StepOver"},
    {P::DebugMenu, 2, "Trace into\tF7", "Trace into function call", Qt::Key_F7, "TraceInto"},
    {P::DebugMenu, 3, "Break\tF5", "Break/hold program execution", Qt::Key_F5, "Break"},
    {P::DebugMenu, 4, "Continue\tF9", "Continue excuting program on hold", Qt::Key_F9, "Continue"},
    {P::DebugMenu, 5, nullptr, "", none, C()},
    {P::DebugMenu, 6, "Set Breakpoint\t^B", "Set Breakpoint", Qt::CTRL | Qt::Key_B, "SetBreakpoint"},
    {P::DebugMenu, 7, "Reset Breakpoint\t^N", "Reset Breakpoint", Qt::CTRL | Qt::Key_N, "ResetBreakpoint"},
    {P::DebugMenu, 8, "Breakpoints Enabled\t^E", "Breakpoints Enabled", Qt::CTRL | Qt::Key_E, "BreakpointsEnabled"},
    {P::OptionsMenu, 0, "&Path...", "Set search path for m-files", none, "Path"},
    {P::OptionsMenu, 2, "&Debugger", "Enable/Disable debugger", none, "Debugger"},
    {P::OptionsMenu, 3, nullptr, "", none, C()},
    {P::OptionsMenu, 4, "&Load setup", "Load breakpoints and windows positions", none, "LoadSetup"},
    {P::OptionsMenu, 5, "&Save setup", "Save breakpoints and windows positions", none, "SaveSetup"},
    {P::FormatMenu, 0, "Numora...", "Customize Numora format", none, "FormatNumora"},
    {P::FormatMenu, 1, "Short", "Short format", none, "FormatShort"},
    {P::FormatMenu, 2, "Short E", "Short exponential format", none, "FormatShortE"},
    {P::FormatMenu, 3, "Long", "Long format", none, "FormatLong"},
    {P::FormatMenu, 4, "Long E", "Long exponential format", none, "FormatLongE"},
    {P::FormatMenu, 5, "Hex", "Hex format", none, "FormatHex"},
    {P::FormatMenu, 6, "+", "+/- format", none, "FormatPlusMinus"},
    {P::FormatMenu, 7, "Bank", "Bank format", none, "FormatBank"},
    {P::FormatMenu, 8, nullptr, "", none, C()},
    {P::FormatMenu, 9, "Compact", "Compact format", none, "FormatCompact"},
    {P::FormatMenu, 10, "Loose", "Loose format", none, "FormatLoose"},
    {P::WindowMenu, 0, "&Cascade", "Cascade", none, "Cascade"},
    {P::WindowMenu, 1, "&Tile", "Tile", none, "Tile"},
    {P::WindowMenu, 2, "&Arrange", "Arrange", none, "Arrange"},
    {P::WindowMenu, 3, nullptr, "", none, C()},
    {P::WindowMenu, 4, "&Program", "Program", none, "ShowProgram"},
    {P::WindowMenu, 5, "&Immediate", "Immediate", none, "ShowImmediate"},
    {P::WindowMenu, 6, "&Output", "Output", none, "ShowOutput"},
    {P::WindowMenu, 7, nullptr, "", none, C()},
    {P::WindowMenu, 8, "&Stack", "Stack", none, "ShowStack"},
    {P::WindowMenu, 9, "&Breakpoints", "Breakpoints", none, "ShowBreakpoints"},
    {P::WindowMenu, 10, "&Variables", "Variables", none, "ShowVariables"},
    {P::WindowMenu, 11, nullptr, "", none, C()},
    {P::WindowMenu, 12, "Status", "Status", none, "StatusBar"},
    {P::WindowMenu, 13, "Tool bar", "Tools", none, "ToolBar"},
    {P::HelpMenu, 0, "&Help", "Help", none, "Help"},
    {P::HelpMenu, 1, nullptr, "", none, C()},
    {P::HelpMenu, 2, "&About", "About", none, "About"},
    {P::HelpMenu, 3, "&Memory...", "Memory", none, "Memory"},
};

}  // namespace

TEST_F(IdeMenus, EveryItemHasItsLabelStatusKeyAndCommand) {
    // Every item of the table is there, and nothing more.
    int counted = 0;
    // Sums the items of all eight popups, so an added or missing item anywhere changes the count
    // checked below.
    for (P p : {P::FileMenu, P::EditMenu, P::ProgramMenu, P::DebugMenu, P::OptionsMenu, P::FormatMenu, P::WindowMenu,
                P::HelpMenu})
        counted += int(popup(p)->actions().size());
    EXPECT_EQ(counted, int(std::size(rows)) + 1);  // and the Format submenu's own item in Options
    // Options position 1 is the submenu entry: its menu() must be the Format popup itself.
    EXPECT_EQ(item(P::OptionsMenu, 1)->menu(), popup(P::FormatMenu));
    EXPECT_EQ(popup(P::FormatMenu)->title(), QStringLiteral("Format..."));

    // The program text makes Run enabled, so its key fires.
    view.program()->setText("a = 1;\n");
    // Held from here on, so triggering New, Open or Exit records the command without acting on the
    // view.
    holdCommands();
    QSignalSpy fired(view.actions(), &IdeActions::triggered);
    // For each row, a separator is only checked as such. Any other item must be the action
    // registered under its command name and carry the label, status tip and shortcut of its row.
    for (const Row& r : rows) {
        SCOPED_TRACE(popup(r.popup)->title().toStdString() + " item " + std::to_string(r.position));
        QAction* a = item(r.popup, r.position);
        ASSERT_NE(a, nullptr);
        if (r.label == nullptr) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        // One action for the item, its key and (where it has one) its button.
        EXPECT_EQ(a, view.actions()->action(r.command));
        EXPECT_EQ(a->text().toStdString(), r.label);
        EXPECT_EQ(a->statusTip().toStdString(), r.status);
        // A row with Qt::Key_unknown must have an empty shortcut. Any other row must have exactly
        // its single combination, for example Qt::CTRL | Qt::Key_B for Set Breakpoint.
        EXPECT_EQ(a->shortcut(), r.key.key() == Qt::Key_unknown ? QKeySequence() : QKeySequence(r.key));
        fired.clear();
        // Forced on first, because some actions, such as Abort while nothing runs, are disabled,
        // and a disabled action's trigger fires nothing.
        a->setEnabled(true);
        a->trigger();
        EXPECT_EQ(commands(fired), std::vector<C>{r.command});
        if (r.key.key() == Qt::Key_unknown) continue;
        // The key fires the same command from whichever window has the focus.
        fired.clear();
        // The key goes to the Interactive window for even positions and to the Program window for
        // odd ones, so both windows are tried across the table. Run (position 0) is pressed in
        // Interactive and Reset (position 1) in Program.
        QTest::keyClick(r.position % 2 == 0 ? static_cast<QWidget*>(view.interactive()) : view.program(), r.key.key(),
                        r.key.keyboardModifiers());
        // These four commands must fire nothing from their key here, even though setEnabled(true)
        // was called on them before the trigger above.
        if (r.command == "Abort" || r.command == "Break" || r.command == "Continue" || r.command == "ResetBreakpoint") {
            // Disabled while nothing runs (or, Reset Breakpoint, where no
            // breakpoint is): the key does nothing.
            EXPECT_TRUE(fired.empty());
            continue;
        }
        // Every other keyed row must fire exactly its own command once, which shows that the
        // shortcut reaches the action from either window.
        EXPECT_EQ(commands(fired), std::vector<C>{r.command});
    }
    // Items without a key in the table have none.
    EXPECT_TRUE(view.actions()->action("GotoLine")->shortcut().isEmpty());
    // Delete's label shows "Del" after the tab, yet it has no shortcut: the label text alone binds
    // no key.
    EXPECT_TRUE(view.actions()->action("Delete")->shortcut().isEmpty());
    // Ctrl+Y is the frame's own key, in no menu.
    EXPECT_EQ(view.actions()->action("Stop")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // A status text goes to the status line as its item is highlighted.
    // (as an open popup does, through the bar it was opened from)
    item(P::FileMenu, 3)->showStatusText(view.menuBar());
    // The status bar must show the tip of Save As, the item at File position 3.
    EXPECT_EQ(view.statusBar()->currentMessage(), QStringLiteral("Save current file under different name"));
}

// A disabled command's key does nothing: Qt fires no action that is disabled,
// and the key goes on to the window, which has no use for it.
TEST_F(IdeMenus, ADisabledCommandsKeyDoesNothing) {
    // Records every triggered command and every run start. A disabled command's key must produce
    // neither.
    QSignalSpy fired(view.actions(), &IdeActions::triggered);
    QSignalSpy runs(view.session(), &numora::IdeEngineHost::runStarted);
    // Each case gives a setUp that leaves the command disabled, the window that receives the key,
    // and the key with its modifiers.
    const struct Case {
        const char* name;
        std::function<void()> setUp;
        QWidget* window;
        QKeyCombination key;
        C command;
    } cases[] = {
        {"Run with an empty program", [this] { view.program()->setText(""); }, view.interactive(), Qt::Key_F2, "Run"},
        {"Abort while nothing runs", [] {}, view.program(), Qt::Key_F6, "Abort"},
        {"Continue while nothing is held", [this] { view.program()->setText("x = 1;\n"); }, view.interactive(),
         Qt::Key_F9, "Continue"},
        {"Reset Breakpoint where none is", [] {}, view.program(), Qt::CTRL | Qt::Key_N, "ResetBreakpoint"},
        {"Cut in the Output window", [this] { view.edit()->setActiveWindow(view.output(), 2, false, true, false); },
         view.output(), Qt::CTRL | Qt::Key_X, "Cut"},
        {"Step over with the debugger off", [this] { view.debugger()->toggleDebugger(); }, view.program(), Qt::Key_F8,
         "StepOver"},
    };
    // The cases run in order on one view and their setUps accumulate. The last one turns the
    // debugger off, and the end of the test turns it back on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // Checks the premise: if the setUp had not disabled the command, the silent key below
        // would prove nothing.
        ASSERT_FALSE(view.actions()->action(c.command)->isEnabled());
        fired.clear();
        QTest::keyClick(c.window, c.key.key(), c.key.keyboardModifiers());
        EXPECT_TRUE(fired.empty());
        EXPECT_TRUE(runs.empty());
    }
    // Enabled, the same keys fire.
    view.program()->setText("x = 1;\n");
    // Program text enables Run, and this second toggle turns the debugger back on, which enables
    // Step over.
    view.debugger()->toggleDebugger();
    // Held, so F2 records Run instead of starting a run, which the runs spy would otherwise see.
    holdCommands();
    fired.clear();
    QTest::keyClick(view.interactive(), Qt::Key_F2);
    QTest::keyClick(view.program(), Qt::Key_F8);
    // Both keys must fire in the order they were pressed, although each goes to a different
    // window.
    EXPECT_EQ(commands(fired), (std::vector<C>{"Run", "StepOver"}));
}

TEST_F(IdeMenus, DebugMenuIsInTheBarOnlyWhileTheDebuggerIsOn) {
    // The start-up leaves the debugger on.
    const QStringList on = {"&File", "&Edit", "&Program", "&Debug", "&Options", "&Window", "&Help"};
    const QStringList off = {"&File", "&Edit", "&Program", "&Options", "&Window", "&Help"};
    EXPECT_EQ(barTitles(), on);
    EXPECT_TRUE(item(P::OptionsMenu, 2)->isChecked());
    // Asking to show the menu while it is already shown keeps seven titles: Debug is not added a
    // second time.
    view.actions()->showDebugMenu(true);
    EXPECT_EQ(barTitles().size(), 7);
    QAction* debugger = item(P::OptionsMenu, 2);
    // Triggering the Options "&Debugger" item turns the debugger off. Its check mark and the bar's
    // Debug title follow.
    debugger->trigger();
    EXPECT_EQ(barTitles(), off);
    EXPECT_FALSE(debugger->isChecked());
    // With the debugger off the debugger's windows cannot be opened.
    opening(P::WindowMenu);
    // Positions 8, 9 and 10 are Stack, Breakpoints and Variables, the debugger's windows.
    for (int i : {8, 9, 10}) EXPECT_FALSE(enabled(P::WindowMenu, i)) << i;
    // Program, Immediate, Output, Status and Tool bar stay enabled with the debugger off.
    for (int i : {4, 5, 6, 12, 13}) EXPECT_TRUE(enabled(P::WindowMenu, i)) << i;
    debugger->trigger();
    EXPECT_EQ(barTitles(), on);
    EXPECT_TRUE(debugger->isChecked());
    opening(P::WindowMenu);
    for (int i : {8, 9, 10}) EXPECT_TRUE(enabled(P::WindowMenu, i)) << i;
}

TEST_F(IdeMenus, StartsShortLooseWithBothBars) {
    for (int i = 0; i <= 10; ++i) {
        // Position 8 is the Format separator and is skipped. Of the rest, only Short (1) and Loose
        // (10) may be checked at start-up.
        if (i != 8) {
            EXPECT_EQ(item(P::FormatMenu, i)->isChecked(), i == 1 || i == 10) << i;
        }
    }
    // Positions 12 and 13 are the Status and Tool bar items, and both bars start shown.
    EXPECT_TRUE(item(P::WindowMenu, 12)->isChecked());
    EXPECT_TRUE(item(P::WindowMenu, 13)->isChecked());
}

TEST_F(IdeMenus, EmptyProgramDisablesRunAndCompile) {
    struct Case {
        const char* text;
        bool runAndCompile;
    } cases[] = {{"", false}, {"x = 1;", true}};
    QSignalSpy fired(view.actions(), &IdeActions::triggered);
    for (const Case& c : cases) {
        view.program()->setText(c.text);
        opening(P::ProgramMenu);
        EXPECT_EQ(enabled(P::ProgramMenu, 0), c.runAndCompile) << c.text;
        EXPECT_EQ(enabled(P::ProgramMenu, 4), c.runAndCompile) << c.text;
        // Reset stays on and Abort stays off whatever the text, since nothing runs.
        EXPECT_TRUE(enabled(P::ProgramMenu, 1));
        EXPECT_FALSE(enabled(P::ProgramMenu, 2));
        // The key of a disabled item does nothing.
        holdCommands();
        fired.clear();
        QTest::keyClick(view.interactive(), Qt::Key_F2);
        EXPECT_EQ(fired.size(), c.runAndCompile ? 1 : 0) << c.text;
        // Released at the end of each case, so holding only covers that case's F2 press.
        view.actions()->setHeld(false);
    }
}

TEST_F(IdeMenus, EditItemsFollowTheRunAndTheActiveWindow) {
    // During a run the Edit items that change text are off; after it, on again.
    std::vector<bool> during, after;
    // A loop of ten million passes keeps the run going long enough for the posted check to find it
    // running.
    view.program()->setText("for k = 1:10000000, z = k; end\n");
    whenRunning([&] {
        opening(P::EditMenu);
        // Clear, Select All, Undo, Cut, Paste, Delete and Replace All give seven values. With the
        // seven File items and the Abort value below, that makes the 15 expected false.
        for (int i : {0, 1, 2, 4, 6, 7, 11}) during.push_back(enabled(P::EditMenu, i));
        opening(P::FileMenu);
        for (int i = 0; i <= 6; ++i) during.push_back(enabled(P::FileMenu, i));
        opening(P::ProgramMenu);
        // Inverted so that every recorded value is expected to be false.
        during.push_back(!enabled(P::ProgramMenu, 2));  // Abort is the one item on
        // Aborts from inside the run, so runProgram below returns and the rest of the test goes
        // on.
        view.session()->abort();
    });
    // By the time this returns, the posted check has run during the run and filled `during`.
    view.debugger()->runProgram();
    EXPECT_EQ(during, std::vector<bool>(15, false));
    opening(P::EditMenu);
    EXPECT_TRUE(enabled(P::EditMenu, 0));
    EXPECT_TRUE(enabled(P::EditMenu, 1));

    // A window's focus notice sets Undo, Cut, Delete and Replace All to its
    // editing, Copy to its copying and Paste to its pasting.
    struct Case {
        // kind is the number passed to setActiveWindow, and activeKind must read back the same
        // value, for example 2 for the Output window, which only copies.
        QWidget* window;
        int kind;
        bool edit, copy, paste;
    } cases[] = {
        {view.output(), 2, false, true, false},
        {view.program(), 1, true, true, true},
        {view.interactive(), 3, true, true, true},
    };
    for (const Case& c : cases) {
        view.edit()->setActiveWindow(c.window, c.kind, c.edit, c.copy, c.paste);
        EXPECT_EQ(view.edit()->activeKind(), c.kind);
        // Positions 2, 4, 7 and 11 are Undo, Cut, Delete and Replace All, which all follow the
        // window's editing flag.
        for (int i : {2, 4, 7, 11}) EXPECT_EQ(enabled(P::EditMenu, i), c.edit) << c.kind << " " << i;
        EXPECT_EQ(enabled(P::EditMenu, 5), c.copy) << c.kind;
        EXPECT_EQ(enabled(P::EditMenu, 6), c.paste) << c.kind;
    }
    // Opening the popup takes Undo from the active window's undo state.
    view.edit()->setActiveWindow(view.program(), 1, true, true, true);
    // After setText("") Undo is expected off. Typing "abc" then gives it something to undo, and
    // the next opening turns it on.
    view.program()->setText("");
    opening(P::EditMenu);
    EXPECT_FALSE(enabled(P::EditMenu, 2));
    QTest::keyClicks(view.program(), "abc");
    opening(P::EditMenu);
    EXPECT_TRUE(enabled(P::EditMenu, 2));
    // The Output window's Cut is off, so Ctrl+X there does nothing.
    view.edit()->setActiveWindow(view.output(), 2, false, true, false);
    // Held so that, were Cut enabled, the key would only be recorded and no text would be cut.
    holdCommands();
    QSignalSpy fired(view.actions(), &IdeActions::triggered);
    QTest::keyClick(view.output(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(fired.empty());
}

TEST_F(IdeMenus, ToolBarHasTwelveButtonsWithTheirTipsAndCommands) {
    struct Case {
        const char* name;
        bool twoState;
        const char* tip;
        C command;  // empty: a hidden spacer
    } cases[] = {
        {"SpacerButton", false, "Spacer", C()},
        {"OpenButton", false, "Open existing program file", "Open"},
        {"SaveButton", false, "Save current file", "Save"},
        {"SpacerButton", false, "Spacer", C()},
        {"CutButton", false, "Cut", "ToolCut"},
        {"CopyButton", false, "Copy", "ToolCopy"},
        {"PasteButton", false, "Paste", "ToolPaste"},
        {"SpacerButton", false, "Spacer", C()},
        {"RunButton", true, "Run the program", "ToolRun"},
        {"BreakButton", true, "Break/hold program execution", "ToolBreak"},
        {"StepButton", false, "Step over function call", "StepOver"},
        {"TraceButton", false, "Trace into function call", "TraceInto"},
    };
    holdCommands();
    QSignalSpy fired(view.actions(), &IdeActions::triggered);
    // toolSlots can exceed the twelve cases, and every slot past the table must be empty.
    for (int slot = 0; slot < IdeActions::toolSlots; ++slot) {
        QToolButton* b = button(slot);
        if (slot >= int(std::size(cases))) {
            EXPECT_EQ(b, nullptr) << slot;
            continue;
        }
        const Case& c = cases[slot];
        ASSERT_NE(b, nullptr) << slot;
        EXPECT_EQ(b->objectName().toStdString(), c.name);
        EXPECT_EQ(b->isCheckable(), c.twoState) << slot;
        EXPECT_EQ(b->toolTip().toStdString(), c.tip);
        if (c.command.empty()) {
            // A spacer passes if it is hidden or not visible within the tool bar.
            EXPECT_TRUE(b->isHidden() || !b->isVisibleTo(view.actions()->toolBar())) << slot;
            continue;
        }
        // The button is its command's action.
        EXPECT_EQ(b->defaultAction(), view.actions()->action(c.command)) << slot;
        fired.clear();
        // Forced on, because some buttons, such as Break while nothing runs, are disabled, and a
        // click on them would fire nothing.
        b->defaultAction()->setEnabled(true);
        b->click();
        EXPECT_EQ(commands(fired), std::vector<C>{c.command}) << slot;
    }
    // A click does not press a two-state button: only the program does.
    EXPECT_FALSE(button(8)->isChecked());
}

TEST_F(IdeMenus, RunButtonIsPressedAndAbortsWhileAProgramRuns) {
    view.program()->setText("for k = 1:10000000, z = k; end\n");
    // Brings the buttons up to date with the new program text before the Run button's state is
    // read.
    view.updateActions();
    QToolButton* run = button(8);
    EXPECT_FALSE(run->isChecked());
    EXPECT_EQ(run->toolTip(), QStringLiteral("Run the program"));
    bool pressed = false;
    QString tip;
    std::vector<bool> fileButtons;
    // After twenty event-loop passes of the run, records whether Run is pressed, its tip and the
    // file and clipboard buttons, then clicks Run again.
    whenRunningAwhile([&] {
        pressed = run->isChecked();
        tip = run->toolTip();
        // Slots 1, 2, 4, 5 and 6 are Open, Save, Cut, Copy and Paste, which must all be off during
        // a run.
        for (int slot : {1, 2, 4, 5, 6}) fileButtons.push_back(button(slot)->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
    });
    // This click starts the run. The click posted above is the one expected to abort it.
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(tip, QStringLiteral("Abort execution"));
    EXPECT_EQ(fileButtons, std::vector<bool>(5, false));
    // The click aborted the loop.
    EXPECT_GT(valueOf("k"), 0);
    EXPECT_LT(valueOf("k"), 10000000);
    EXPECT_FALSE(view.running());
    // After the run the button must be released and carry the Run tip again.
    EXPECT_FALSE(run->isChecked());
    EXPECT_EQ(run->toolTip(), QStringLiteral("Run the program"));
    EXPECT_TRUE(button(1)->isEnabled());
}

TEST_F(IdeMenus, AbortKeyStopsARunningProgram) {
    view.program()->setText("for k = 1:10000000, z = k; end\n");
    // F6 reaches the Program window during the run, while F2 from the Interactive window is what
    // starts the run.
    whenRunningAwhile([&] { QTest::keyClick(view.program(), Qt::Key_F6); });
    QTest::keyClick(view.interactive(), Qt::Key_F2);
    EXPECT_GT(valueOf("k"), 0);
    EXPECT_LT(valueOf("k"), 10000000);
    EXPECT_FALSE(view.running());
}

TEST_F(IdeMenus, StepButtonsNeedTheDebuggerAndText) {
    // Idle with the debugger on: Step and Trace need program text; Break
    // needs a run.
    view.updateActions();
    // Idle with the debugger on and no program text, Step (slot 10) and Trace (slot 11) are off.
    EXPECT_FALSE(button(10)->isEnabled());
    EXPECT_FALSE(button(11)->isEnabled());
    view.program()->setText("x = 1;\n");
    view.updateActions();
    EXPECT_TRUE(button(10)->isEnabled());
    EXPECT_TRUE(button(11)->isEnabled());
    // With text, Break (slot 9) still needs a run, while Run (slot 8) is on.
    EXPECT_FALSE(button(9)->isEnabled());
    EXPECT_TRUE(button(8)->isEnabled());
    // With the debugger off only Run is left.
    view.debugger()->toggleDebugger();
    EXPECT_FALSE(button(10)->isEnabled());
    EXPECT_FALSE(button(11)->isEnabled());
    EXPECT_FALSE(button(9)->isEnabled());
    EXPECT_TRUE(button(8)->isEnabled());
}

TEST_F(IdeMenus, ProgramWindowPopupOffersSetOnALineWithoutBreakpoint) {
    QMenu* m = view.program()->popupMenu();
    QStringList labels;
    for (QAction* a : m->actions()) labels << (a->isSeparator() ? QString() : a->text());
    EXPECT_EQ(labels,
              QStringList({"Set", "Reset", "", "Cut", "Copy", "Paste", "", "Find...", "Find Next", "Replace All..."}));
    view.program()->preparePopup();
    EXPECT_EQ(view.program()->caretLine(), 0);
    EXPECT_TRUE(m->actions().at(0)->isEnabled());
    EXPECT_FALSE(m->actions().at(1)->isEnabled());
}

// A status tip shows over the text of a running command only while its item or button is
// pointed at: the command's text comes back when the tip ends, and "Ready" after the run.
TEST_F(IdeMenus, StatusTipsGiveTheRunningCommandsTextBackWhenTheyEnd) {
    QToolButton* open = button(1);
    ASSERT_NE(open, nullptr);
    // The Open button's own status tip is the text expected while it is pointed at. An empty tip
    // would make that check prove nothing.
    ASSERT_FALSE(open->statusTip().isEmpty());
    // Each tip gives how to start and end one status tip and the message expected while it shows.
    const struct Tip {
        const char* name;
        std::function<void()> show, end;
        std::string shown;
    } tips[] = {
        {"menu item", [this] { item(P::FileMenu, 3)->showStatusText(view.menuBar()); },
         [this] {
             // The item left: the menu sends the empty tip.
             QStatusTipEvent none{QString()};
             QApplication::sendEvent(view.menuBar(), &none);
         },
         "Save current file under different name"},
        {"tool button",
         [open] {
             // An enter event at a point inside the button, followed by the leave event below,
             // starts and ends its status tip.
             QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
             QApplication::sendEvent(open, &enter);
         },
         [open] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(open, &leave);
         },
         open->statusTip().toStdString()},
    };
    std::vector<std::string> seen;
    // Replaces the fixture's input hook. The script's input() calls it during the run, so each tip
    // is shown and ended while the running text is up. Returning "1" answers the prompt, so v
    // becomes 1.
    numora::InputDialog::setHook([&](const std::string&, const std::string&) {
        // The run waits here for its answer.
        for (const Tip& t : tips) {
            seen.push_back(view.statusBar()->currentMessage().toStdString());
            t.show();
            seen.push_back(view.statusBar()->currentMessage().toStdString());
            t.end();
            seen.push_back(view.statusBar()->currentMessage().toStdString());
        }
        return std::optional<std::string>("1");
    });
    // The status bar's text while a command executes, expected before each tip and again after it
    // ends.
    const std::string running = "Numora - Executing ...";
    // runScript returning 0 means the script ran through.
    ASSERT_EQ(view.session()->runScript("v = input('value? ');"), 0);
    // For each tip in turn, the order must be the running text, then the tip, then the running
    // text back.
    EXPECT_EQ(seen, (std::vector<std::string>{running, tips[0].shown, running, running, tips[1].shown, running}));
    EXPECT_EQ(valueOf("v"), 1);
    // Idle, a tip's end gives "Ready" back.
    tips[0].show();
    tips[0].end();
    EXPECT_EQ(view.statusBar()->currentMessage(), QStringLiteral("Ready"));
}
