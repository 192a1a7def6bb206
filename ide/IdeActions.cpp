/*
 * Builds the IDE's menus, tool bar and frame-level Stop action from the command objects in Work,
 * then keeps them in step with the IDE's state. Each row gives an action name, label, status tip,
 * shortcut, a flag and the member it runs. The flag is true on every row that apply later ticks.
 * Later calls refer to actions only by name. apply sets enabled, checked and tip states from a
 * State snapshot, and applyEdit does the same for the items that follow the active edit window.
 * showDebugMenu moves the Debug menu in and out of the bar, while Format becomes a submenu of
 * Options.
 */
#include "ide/IdeActions.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include "common/desktop/OutputWindow.h"
#include "common/desktop/ToolPictures.h"
#include "ide/Debugger.h"
#include "ide/EditCommands.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramCommands.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"

namespace numora {

namespace {

// The IDE's own buttons' pictures, drawn here rather than kept as image files; the buttons
// both programs have come from ToolPictures.
QIcon toolPicture(const std::string& name) {
    // A picture shared with the other program wins, so only names it lacks are drawn here.
    const QIcon shared = ToolPictures::shared(name);
    if (!shared.isNull()) return shared;
    // A name matching no branch below gets a blank, transparent 16x16 icon.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (name == "RunButton") {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(40, 160, 40));
        // The three points form a triangle pointing right across most of the 16-pixel square.
        p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(14, 8), QPoint(3, 14)}));
    } else if (name == "BreakButton") {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(200, 40, 40));
        // The two bars are 4 pixels wide, at x 3 and x 9, which leaves a 2-pixel gap between them.
        p.drawRect(3, 2, 4, 12);
        p.drawRect(9, 2, 4, 12);
    } else if (name == "StepButton") {
        p.setPen(QPen(QColor(20, 60, 160), 2));
        // Qt measures arc angles in sixteenths of a degree, so 180 * 16 draws the upper half of
        // the ellipse. Its box spans x 2 to 13 with its centre at y 8, so the line at x 13 from y
        // 8 starts where the arc ends.
        p.drawArc(2, 3, 11, 10, 0, 180 * 16);
        p.drawLine(13, 8, 13, 13);
    } else if (name == "TraceButton") {
        p.setPen(QPen(QColor(20, 60, 160), 2));
        // A vertical stroke and two diagonals meeting at (8, 13) form a downward arrow.
        p.drawLine(8, 1, 8, 13);
        p.drawLine(4, 9, 8, 13);
        p.drawLine(12, 9, 8, 13);
    }
    return QIcon(pm);
}

}  // namespace

IdeActions::IdeActions(QMainWindow* frame, const Work& work) : CommandActions(frame), frame_(frame) {
    // Short names for the four command objects keep each row below on one line.
    QalixView* v = work.view;
    ProgramCommands* f = work.files;
    EditCommands* e = work.edit;
    Debugger* d = work.debugger;
    // A default-constructed Row in a row list stands for a separator.
    const Row separator;
    // These three shortcuts belong to the Debug menu, whose labels show them as ^B, ^N and ^E.
    const QKeyCombination ctrlB = Qt::CTRL | Qt::Key_B, ctrlN = Qt::CTRL | Qt::Key_N, ctrlE = Qt::CTRL | Qt::Key_E;

    // Open and Open Library call the same openFile, with false and true. Save As and Save Library
    // As do the same with saveFileAs.
    addMenu(FileMenu, "&File",
            {
                {"New", "&New", "New program", noKey, false, runs(f, &ProgramCommands::newProgram)},
                {"Open", "&Open...", "Open existing program file", noKey, false,
                 runs(f, &ProgramCommands::openFile, false)},
                {"Save", "&Save", "Save current file", noKey, false, runs(f, &ProgramCommands::saveFile)},
                {"SaveAs", "Save &As...", "Save current file under different name", noKey, false,
                 runs(f, &ProgramCommands::saveFileAs, false)},
                {"OpenLibrary", "Open &Library...", "Open library File", noKey, false,
                 runs(f, &ProgramCommands::openFile, true)},
                {"SaveLibraryAs", "Sa&ve Library As...", "Save library file", noKey, false,
                 runs(f, &ProgramCommands::saveFileAs, true)},
                {"Exit", "E&xit", "Exit/terminate program", noKey, false, runs(v, &QalixView::exitApp)},
            });
    // Only Cut, Copy and Paste have shortcuts here. applyEdit enables most of these items from the
    // active window's flags.
    addMenu(EditMenu, "&Edit",
            {
                {"Clear", "&Clear", "Clear selection", noKey, false, runs(e, &EditCommands::clearSelection)},
                {"SelectAll", "&Select All", "Select all text", noKey, false, runs(e, &EditCommands::selectAll)},
                {"Undo", "&Undo", "Undo last change", noKey, false, runs(e, &EditCommands::undo)},
                separator,
                {"Cut", "Cu&t\tCtrl+X", "Cut selection to clipboard", Qt::CTRL | Qt::Key_X, false,
                 runs(e, &EditCommands::cut)},
                {"Copy", "C&opy\tCtrl+C", "Copy selection to clipboard", Qt::CTRL | Qt::Key_C, false,
                 runs(e, &EditCommands::copy)},
                {"Paste", "&Paste\tCtrl+V", "Paste from clipboard", Qt::CTRL | Qt::Key_V, false,
                 runs(e, &EditCommands::paste)},
                // The editors handle Del themselves; the label only names the key.
                {"Delete", "&Delete\tDel", "Delete selection", noKey, false, runs(e, &EditCommands::deleteSelection)},
                separator,
                {"Find", "&Find...", "Find text", noKey, false, runs(e, &EditCommands::find)},
                {"FindNext", "Find &Next", "Find next", noKey, false, runs(e, &EditCommands::findNext)},
                {"ReplaceAll", "&Replace All...", "Replace All text", noKey, false, runs(e, &EditCommands::replaceAll)},
                separator,
                {"GotoLine", "&Goto Line...", "Goto program line", noKey, false, runs(e, &EditCommands::gotoLine)},
            });
    // Run and Compile need program text and no run, and Abort is enabled only during a run.
    addMenu(ProgramMenu, "&Program",
            {
                {"Run", "Run\tF2", "Run the program", Qt::Key_F2, false, runs(d, &Debugger::runProgram)},
                {"Reset", "Reset\tF10", "Reset program", Qt::Key_F10, false, runs(f, &ProgramCommands::resetProgram)},
                {"Abort", "Abort\tF6", "Abort/terminate program", Qt::Key_F6, false, runs(d, &Debugger::abortProgram)},
                separator,
                {"Compile", "Compile", "Compile m-file", noKey, false, runs(f, &ProgramCommands::compileProgram)},
            });
    // In the bar only while the debugger is on (showDebugMenu).
    addMenu(
        DebugMenu, "&Debug",
        {
            {"Animate", "Animate\tF3", "Animate program execution", Qt::Key_F3, false, runs(d, &Debugger::animate)},
            {"StepOver", "Step over\tF8", "Step over function call", Qt::Key_F8, false, runs(d, &Debugger::stepOver)},
            {"TraceInto", "Trace into\tF7", "Trace into function call", Qt::Key_F7, false,
             runs(d, &Debugger::traceInto)},
            {"Break", "Break\tF5", "Break/hold program execution", Qt::Key_F5, false, runs(d, &Debugger::breakProgram)},
            {"Continue", "Continue\tF9", "Continue excuting program on hold", Qt::Key_F9, false,
             runs(d, &Debugger::continueProgram)},
            separator,
            {"SetBreakpoint", "Set Breakpoint\t^B", "Set Breakpoint", ctrlB, false, runs(d, &Debugger::setBreakpoint)},
            {"ResetBreakpoint", "Reset Breakpoint\t^N", "Reset Breakpoint", ctrlN, false,
             runs(d, &Debugger::resetBreakpoint)},
            {"BreakpointsEnabled", "Breakpoints Enabled\t^E", "Breakpoints Enabled", ctrlE, true,
             runs(d, &Debugger::toggleBreakpoints)},
        },
        false);
    // An item's position in Format is the display mode or the compact/loose code it sets.
    QMenu* format = addMenu(
        FormatMenu, "Format...",
        {
            {"FormatNumora", "Numora...", "Customize Numora format", noKey, true,
             runs(f, &ProgramCommands::setFormat, 0)},
            {"FormatShort", "Short", "Short format", noKey, true, runs(f, &ProgramCommands::setFormat, 1)},
            {"FormatShortE", "Short E", "Short exponential format", noKey, true,
             runs(f, &ProgramCommands::setFormat, 2)},
            {"FormatLong", "Long", "Long format", noKey, true, runs(f, &ProgramCommands::setFormat, 3)},
            {"FormatLongE", "Long E", "Long exponential format", noKey, true, runs(f, &ProgramCommands::setFormat, 4)},
            {"FormatHex", "Hex", "Hex format", noKey, true, runs(f, &ProgramCommands::setFormat, 5)},
            {"FormatPlusMinus", "+", "+/- format", noKey, true, runs(f, &ProgramCommands::setFormat, 6)},
            {"FormatBank", "Bank", "Bank format", noKey, true, runs(f, &ProgramCommands::setFormat, 7)},
            separator,
            {"FormatCompact", "Compact", "Compact format", noKey, true, runs(f, &ProgramCommands::setFormat, 9)},
            {"FormatLoose", "Loose", "Loose format", noKey, true, runs(f, &ProgramCommands::setFormat, 10)},
        },
        false);
    // The insert below puts Format before the item at index 1, so Options reads Path, Format...,
    // Debugger.
    QMenu* options = addMenu(
        OptionsMenu, "&Options",
        {
            {"Path", "&Path...", "Set search path for m-files", noKey, false, runs(f, &ProgramCommands::setSearchPath)},
            {"Debugger", "&Debugger", "Enable/Disable debugger", noKey, true, runs(d, &Debugger::toggleDebugger)},
            separator,
            {"LoadSetup", "&Load setup", "Load breakpoints and windows positions", noKey, false,
             runs(v, &QalixView::loadSetup, true)},
            {"SaveSetup", "&Save setup", "Save breakpoints and windows positions", noKey, false,
             runs(v, &QalixView::saveSetup)},
        });
    // The Format submenu goes in at position 1.
    options->insertMenu(options->actions().at(1), format);
    // The three widgets are fetched once and bound into the Window rows as the argument of
    // showAndRaise.
    QWidget* program = v->program();
    QWidget* interactive = v->interactive();
    QWidget* output = v->output();
    addMenu(
        WindowMenu, "&Window",
        {
            {"Cascade", "&Cascade", "Cascade", noKey, false, runs(v, &QalixView::cascade)},
            {"Tile", "&Tile", "Tile", noKey, false, runs(v, &QalixView::tile)},
            {"Arrange", "&Arrange", "Arrange", noKey, false, runs(v, &QalixView::arrange)},
            separator,
            {"ShowProgram", "&Program", "Program", noKey, false, runs(v, &QalixView::showAndRaise, program)},
            {"ShowImmediate", "&Immediate", "Immediate", noKey, false, runs(v, &QalixView::showAndRaise, interactive)},
            {"ShowOutput", "&Output", "Output", noKey, false, runs(v, &QalixView::showAndRaise, output)},
            separator,
            {"ShowStack", "&Stack", "Stack", noKey, false, runs(d, &Debugger::showStackWindow)},
            {"ShowBreakpoints", "&Breakpoints", "Breakpoints", noKey, false, runs(d, &Debugger::showBreakpointsWindow)},
            {"ShowVariables", "&Variables", "Variables", noKey, false, runs(d, &Debugger::showVariablesWindow)},
            separator,
            {"StatusBar", "Status", "Status", noKey, true, runs(v, &QalixView::toggleStatusBar)},
            {"ToolBar", "Tool bar", "Tools", noKey, true, runs(v, &QalixView::toggleToolBar)},
        });
    addMenu(HelpMenu, "&Help",
            {
                {"Help", "&Help", "Help", noKey, false, runs(v, &QalixView::showHelp)},
                separator,
                {"About", "&About", "About", noKey, false, runs(v, &QalixView::about)},
                {"Memory", "&Memory...", "Memory", noKey, false, runs(v, &QalixView::showMemory)},
            });
    // The tool bar's own actions: the label is the button's tip. Its Cut, Copy and Paste
    // follow the run alone; Run aborts a running program, Break continues a held one.
    for (const Row& r : {
             // These rows run the same Edit and Debugger members as the menus but under their own
             // names. This lets apply set them apart: the tool bar's Cut, Copy and Paste depend
             // only on whether a program runs.
             Row{"ToolCut", "Cut", "Cut", noKey, false, runs(e, &EditCommands::cut)},
             Row{"ToolCopy", "Copy", "Copy", noKey, false, runs(e, &EditCommands::copy)},
             Row{"ToolPaste", "Paste", "Paste", noKey, false, runs(e, &EditCommands::paste)},
             Row{"ToolRun", "Run the program", "Run the program", noKey, true, runs(d, &Debugger::runOrAbort)},
             Row{"ToolBreak", "Break/hold program execution", "Break/hold program execution", noKey, true,
                 runs(d, &Debugger::breakOrContinue)},
         })
        add(r);
    // The main view's key: it belongs to the frame, not to a menu. Ctrl+Y ends a run
    // waiting for a further typed line and stops a running program.
    frame->addAction(
        add({"Stop", "Stop", "Stop the running program", Qt::CTRL | Qt::Key_Y, false, runs(v, &QalixView::stop)}));

    // A spacer only leaves a gap.
    addToolBar(
        {
            {"SpacerButton", nullptr},
            {"OpenButton", "Open"},
            {"SaveButton", "Save"},
            {"SpacerButton", nullptr},
            {"CutButton", "ToolCut"},
            {"CopyButton", "ToolCopy"},
            {"PasteButton", "ToolPaste"},
            {"SpacerButton", nullptr},
            {"RunButton", "ToolRun"},
            {"BreakButton", "ToolBreak"},
            {"StepButton", "StepOver"},
            {"TraceButton", "TraceInto"},
        },
        toolPicture);
}

void IdeActions::apply(const State& s) {
    const bool run = s.running;
    // free means a run is on and not held. While running and held, Step over, Trace into and
    // Animate are allowed and Break is not; while running and not held, it is the reverse.
    const bool free = run && !s.held;
    // Every File item, Exit included, stays off for the whole run, held or not.
    for (const char* c : {"New", "Open", "Save", "SaveAs", "OpenLibrary", "SaveLibraryAs", "Exit"}) set(c, !run);

    set("Run", !run && s.text);
    set("Compile", !run && s.text);
    set("Reset", !run);
    set("Abort", run);

    // Step over and Trace into are also the tool bar's, which follows the
    // debugger; the rest of the Debug menu is set only while it is in the bar.
    const bool step = s.debuggerOn && !free && s.text;
    set("StepOver", step);
    set("TraceInto", step);
    // The other Debug items change only while the debugger is on; otherwise they keep their last
    // states while the menu is out of the bar. With a caret line of 0 or below, both breakpoint
    // items are off; otherwise exactly one is on, chosen by atBreakpoint.
    if (s.debuggerOn) {
        set("Animate", !free);
        set("Break", free);
        set("Continue", s.held && s.text);
        set("SetBreakpoint", s.caretLine > 0 && !s.atBreakpoint);
        set("ResetBreakpoint", s.caretLine > 0 && s.atBreakpoint);
        check("BreakpointsEnabled", s.breakpointsEnabled);
    }

    set("Path", !run);
    set("Debugger", !run);
    // The Format submenu has no row of its own, so its menu action is disabled directly.
    popup(FormatMenu)->menuAction()->setEnabled(!run);
    check("Debugger", s.debuggerOn);

    const char* const modes[] = {"FormatNumora", "FormatShort", "FormatShortE",    "FormatLong",
                                 "FormatLongE",  "FormatHex",   "FormatPlusMinus", "FormatBank"};
    // Index i is the setFormat argument of the item, so a display mode outside 0 to 7 leaves every
    // mode item unchecked.
    for (int i = 0; i < int(std::size(modes)); ++i) check(modes[i], i == s.displayMode);
    check("FormatCompact", s.compact);
    // Compact and Loose are always ticked opposite each other.
    check("FormatLoose", !s.compact);

    // The Stack, Breakpoints and Variables items are available only while the debugger is on.
    for (const char* c : {"ShowStack", "ShowBreakpoints", "ShowVariables"}) set(c, s.debuggerOn);
    check("StatusBar", s.statusBar);
    check("ToolBar", s.toolBar);

    for (const char* c : {"ToolCut", "ToolCopy", "ToolPaste"}) set(c, !run);
    // While a program runs, the Run button shows as pressed and its tip offers Abort, matching
    // runOrAbort.
    check("ToolRun", run);
    setTip("ToolRun", run ? QStringLiteral("Abort execution") : QStringLiteral("Run the program"));
    check("ToolBreak", s.held);
    // When held, the button is enabled as Continue. When running unheld with the debugger on, it
    // is enabled as Break. Otherwise it is disabled.
    setTip("ToolBreak", s.held ? QStringLiteral("Continue execution") : QStringLiteral("Break/hold program execution"));
    set("ToolBreak", s.held || (s.debuggerOn && free));

    set("Stop", !s.stopIsInput);
    // This comes last, so the bar ends up matching s.debuggerOn.
    showDebugMenu(s.debuggerOn);
}

// Example: the Output window reports canEdit false, canCopy true and canPaste false. While idle,
// that enables Clear, Select All and Copy here, and Copy ignores running.
void IdeActions::applyEdit(bool running, bool canEdit, bool canCopy, bool canPaste) {
    set("Clear", !running);
    set("SelectAll", !running);
    // Find, Find Next and Goto Line are not touched here and stay enabled.
    for (const char* c : {"Undo", "Cut", "Delete", "ReplaceAll"}) set(c, canEdit && !running);
    set("Copy", canCopy);
    set("Paste", canPaste && !running);
}

void IdeActions::showDebugMenu(bool on) {
    QMenu* debug = popup(DebugMenu);
    QMenuBar* bar = frame_->menuBar();
    // Checking membership first means repeated calls change nothing: the menu is never inserted
    // twice, and it is not removed when it is absent.
    const bool inBar = bar->actions().contains(debug->menuAction());
    // insertAction puts Debug just before the Options entry, so it sits to the left of Options.
    if (on && !inBar)
        bar->insertAction(popup(OptionsMenu)->menuAction(), debug->menuAction());
    else if (!on && inBar)
        bar->removeAction(debug->menuAction());
}

}  // namespace numora
