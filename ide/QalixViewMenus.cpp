// The main view's menu bar, Format submenu and tool bar, built from static
// tables, and the rules that set their states from the run state: popups as
// they open, the Edit items as a child window takes the focus, the tool bar
// after every command and run.
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "common/desktop/OutputWindow.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "platform/views/VMenu.h"
#include "platform/views/VShortcuts.h"
#include "platform/views/VToolButton.h"

namespace numora {

// One row of a menu table: a separator has no label and no command.
struct MenuRow {
    // A null label ends a table; an empty label with a null command is a separator, and a
    // separator still takes an item position, so the item numbers used below count separators.
    const char* label;
    QalixView::Command command;
    const char* status;
    int key;
};

namespace {

using V = QalixView;

// Flag bit OR-ed with a letter's character code in the key fields, as in ctrl | 'X'.
constexpr int ctrl = 0x2000;

// Built with withKeys false, so any key here would be ignored; updatePopup enables or disables all
// seven items, 0 to 6, together.
const MenuRow fileRows[] = {
    {"&New", &V::newProgram, "New program", 0},
    {"&Open...", &V::openFile, "Open existing program file", 0},
    {"&Save", &V::saveFile, "Save current file", 0},
    {"Save &As...", &V::saveFileAs, "Save current file under different name", 0},
    {"Open &Library...", &V::openFile, "Open library File", 0},
    {"Sa&ve Library As...", &V::saveFileAs, "Save library file", 0},
    {"E&xit", &V::exitApp, "Exit/terminate program", 0},
    {nullptr, nullptr, nullptr, 0},
};

const MenuRow editRows[] = {
    {"&Clear", &V::clearSelection, "Clear selection", 0},
    {"&Select All", &V::selectAll, "Select all text", 0},
    {"&Undo", &V::undo, "Undo last change", 0},
    {"", nullptr, "", 0},
    {"Cu&t\tCtrl+X", &V::cut, "Cut selection to clipboard", ctrl | 'X'},
    {"C&opy\tCtrl+C", &V::copy, "Copy selection to clipboard", ctrl | 'C'},
    {"&Paste\tCtrl+V", &V::paste, "Paste from clipboard", ctrl | 'V'},
    // The editors handle Del themselves; the label only names the key.
    {"&Delete\tDel", &V::deleteSelection, "Delete selection", 0},
    {"", nullptr, "", 0},
    {"&Find...", &V::find, "Find text", 0},
    {"Find &Next", &V::findNext, "Find next", 0},
    {"&Replace All...", &V::replaceAll, "Replace All text", 0},
    {"", nullptr, "", 0},
    {"&Goto Line...", &V::gotoLine, "Goto program line", 0},
    {nullptr, nullptr, nullptr, 0},
};

// Positions: Run 0, Reset 1, Abort 2, Compile 4.
const MenuRow programRows[] = {
    {"Run\tF2", &V::runProgram, "Run the program", 0x71},
    {"Reset\tF10", &V::resetProgram, "Reset program", 0x79},
    {"Abort\tF6", &V::abortProgram, "Abort/terminate program", 0x75},
    {"", nullptr, "", 0},
    {"Compile", &V::compileProgram, "Compile m-file", 0},
    {nullptr, nullptr, nullptr, 0},
};

// Positions: Animate 0, Step over 1, Trace into 2, Break 3, Continue 4, Set Breakpoint 6, Reset
// Breakpoint 7, Breakpoints Enabled 8, the one made checkable in buildMenus.
const MenuRow debugRows[] = {
    {"Animate\tF3", &V::animate, "Animate program execution", 0x72},
    {"Step over\tF8", &V::stepOver, "Step over function call", 0x77},
    {"Trace into\tF7", &V::traceInto, "Trace into function call", 0x76},
    {"Break\tF5", &V::breakProgram, "Break/hold program execution", 0x74},
    {"Continue\tF9", &V::continueProgram, "Continue excuting program on hold", 0x78},
    {"", nullptr, "", 0},
    {"Set Breakpoint\t^B", &V::setBreakpoint, "Set Breakpoint", ctrl | 'B'},
    {"Reset Breakpoint\t^N", &V::resetBreakpoint, "Reset Breakpoint", ctrl | 'N'},
    {"Breakpoints Enabled\t^E", &V::toggleBreakpoints, "Breakpoints Enabled", ctrl | 'E'},
    {nullptr, nullptr, nullptr, 0},
};

// The Format submenu goes in at position 1.
const MenuRow optionsRows[] = {
    {"&Path...", &V::setSearchPath, "Set search path for m-files", 0},
    {"&Debugger", &V::toggleDebugger, "Enable/Disable debugger", 0},
    {"", nullptr, "", 0},
    {"&Load setup", &V::loadSetup, "Load breakpoints and windows positions", 0},
    {"&Save setup", &V::saveSetup, "Save breakpoints and windows positions", 0},
    {nullptr, nullptr, nullptr, 0},
};

// An item's position is the display mode or the compact/loose code it sets.
const MenuRow formatRows[] = {
    {"Numora...", &V::formatCommand, "Customize Numora format", 0},
    {"Short", &V::formatCommand, "Short format", 0},
    {"Short E", &V::formatCommand, "Short exponential format", 0},
    {"Long", &V::formatCommand, "Long format", 0},
    {"Long E", &V::formatCommand, "Long exponential format", 0},
    {"Hex", &V::formatCommand, "Hex format", 0},
    {"+", &V::formatCommand, "+/- format", 0},
    {"Bank", &V::formatCommand, "Bank format", 0},
    {"", nullptr, "", 0},
    {"Compact", &V::formatCommand, "Compact format", 0},
    {"Loose", &V::formatCommand, "Loose format", 0},
    {nullptr, nullptr, nullptr, 0},
};

// Positions: Stack 8, Breakpoints 9 and Variables 10 are enabled only with the debugger on; Status
// 12 and Tool bar 13 are checkable.
const MenuRow windowRows[] = {
    {"&Cascade", &V::cascade, "Cascade", 0},
    {"&Tile", &V::tile, "Tile", 0},
    {"&Arrange", &V::arrange, "Arrange", 0},
    {"", nullptr, "", 0},
    {"&Program", &V::toggleWindow, "Program", 0},
    {"&Immediate", &V::toggleWindow, "Immediate", 0},
    {"&Output", &V::toggleWindow, "Output", 0},
    {"", nullptr, "", 0},
    {"&Stack", &V::toggleWindow, "Stack", 0},
    {"&Breakpoints", &V::toggleWindow, "Breakpoints", 0},
    {"&Variables", &V::toggleWindow, "Variables", 0},
    {"", nullptr, "", 0},
    {"Status", &V::toggleWindow, "Status", 0},
    {"Tool bar", &V::toggleWindow, "Tools", 0},
    {nullptr, nullptr, nullptr, 0},
};

const MenuRow helpRows[] = {
    {"&Help", &V::showHelp, "Help", 0},
    {"", nullptr, "", 0},
    {"&About", &V::about, "About", 0},
    {"&Memory...", &V::showMemory, "Memory", 0},
    {nullptr, nullptr, nullptr, 0},
};

// One tool bar button; the picture name also becomes the button's object name, and a null command
// marks a spacer.
struct ToolRow {
    const char* picture;
    VToolButton::Style style;
    QalixView::Command command;
    const char* tip;
};

// A button's slot is its position here, spacers included, and must match ToolSlotNo.
const ToolRow toolRows[] = {
    {"SpacerButton", VToolButton::Push, nullptr, "Spacer"},
    {"OpenButton", VToolButton::Push, &V::openFile, "Open existing program file"},
    {"SaveButton", VToolButton::Push, &V::saveFile, "Save current file"},
    {"SpacerButton", VToolButton::Push, nullptr, "Spacer"},
    {"CutButton", VToolButton::Push, &V::cut, "Cut"},
    {"CopyButton", VToolButton::Push, &V::copy, "Copy"},
    {"PasteButton", VToolButton::Push, &V::paste, "Paste"},
    {"SpacerButton", VToolButton::Push, nullptr, "Spacer"},
    {"RunButton", VToolButton::TwoState, &V::runProgram, "Run the program"},
    {"BreakButton", VToolButton::TwoState, &V::breakProgram, "Break/hold program execution"},
    {"StepButton", VToolButton::Push, &V::stepOver, "Step over function call"},
    {"TraceButton", VToolButton::Push, &V::traceInto, "Trace into function call"},
};
// Twelve rows, so slots 0 to 11.
constexpr int toolCount = int(sizeof toolRows / sizeof toolRows[0]);
// Spacers sit at 0, 3 and 7 and get no name.
enum ToolSlotNo { OpenSlot = 1, SaveSlot = 2, CutSlot = 4, CopySlot = 5, PasteSlot = 6, RunSlot = 8, BreakSlot = 9,
                  StepSlot = 10, TraceSlot = 11 };
// Tags of the commands a button may carry, to tell a swap from a repeat.
enum CommandTag { TableCommand = 0, AbortCommand = 1, ContinueCommand = 2 };

// The buttons' pictures, drawn here rather than kept as image files.
QIcon toolPicture(const std::string& name) {
    // Filled transparent first so unpainted pixels stay clear; a name with no branch below, such
    // as SpacerButton, yields an empty icon.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (name == "OpenButton") {
        p.setBrush(QColor(230, 200, 80));
        p.drawRect(1, 5, 13, 9);
        p.drawRect(1, 3, 5, 2);
    } else if (name == "SaveButton") {
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(1, 1, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 8, 5);
    } else if (name == "CutButton") {
        p.drawLine(4, 1, 11, 11);
        p.drawLine(11, 1, 4, 11);
        p.drawEllipse(2, 11, 4, 4);
        p.drawEllipse(10, 11, 4, 4);
    } else if (name == "CopyButton") {
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 9, 10);
        p.drawRect(5, 5, 9, 10);
    } else if (name == "PasteButton") {
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(2, 2, 10, 13);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 9, 9);
    } else if (name == "RunButton") {
        p.setBrush(QColor(40, 160, 40));
        p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(14, 8), QPoint(3, 14)}));
    } else if (name == "BreakButton") {
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(3, 2, 4, 12);
        p.drawRect(9, 2, 4, 12);
    } else if (name == "StepButton") {
        p.setPen(QPen(QColor(20, 60, 160), 2));
        // Qt arc angles are in sixteenths of a degree, so 180 * 16 draws the upper half, from 0 to
        // 180 degrees.
        p.drawArc(2, 3, 11, 10, 0, 180 * 16);
        p.drawLine(13, 8, 13, 13);
    } else if (name == "TraceButton") {
        p.setPen(QPen(QColor(20, 60, 160), 2));
        p.drawLine(8, 1, 8, 13);
        p.drawLine(4, 9, 8, 13);
        p.drawLine(12, 9, 8, 13);
    }
    return QIcon(pm);
}

}  // namespace

// Every menu item and tool button reaches its command through here. A hook, when set, sees each
// call first; if it returns false the command is skipped and dispatch still reports true.
bool QalixView::dispatch(Command command, int item) {
    if (commandHook_ && !commandHook_(command, item)) return true;
    return (this->*command)(item);
}

// Records the popup in popups_ and adds one item per row until the null label. Separator rows get
// an empty callback. Keys are registered only with withKeys, so keys_ must exist before this runs.
void QalixView::addPopup(Popup which, const char* title, const MenuRow* rows, bool withKeys) {
    auto* menu = new VMenu(QString::fromLatin1(title), this);
    popups_[which] = menu;
    for (const MenuRow* r = rows; r->label != nullptr; ++r) {
        VMenu::Command run;
        if (r->command != nullptr) {
            const Command c = r->command;
            run = [this, c](int item) { return dispatch(c, item); };
        }
        menu->addItem(r->label, std::move(run), r->status, withKeys ? r->key : 0, withKeys ? keys_ : nullptr);
    }
}

void QalixView::buildMenus() {
    // Must come first: addPopup hands keys_ to the Edit, Program and Debug popups.
    keys_ = new VShortcuts(this);
    addPopup(FileMenu, "&File", fileRows, false);
    addPopup(EditMenu, "&Edit", editRows, true);
    addPopup(ProgramMenu, "&Program", programRows, true);
    addPopup(DebugMenu, "&Debug", debugRows, true);
    addPopup(OptionsMenu, "&Options", optionsRows, false);
    // Built like the others but never put in the menu bar; it lives only as a submenu of Options.
    addPopup(FormatMenu, "Format...", formatRows, false);
    addPopup(WindowMenu, "&Window", windowRows, false);
    addPopup(HelpMenu, "&Help", helpRows, false);
    VMenu* options = popups_[OptionsMenu];
    // Going in before item 1, the submenu moves Debugger to index 2, which is the item made
    // checkable next and checked by setDebugMenuShown.
    options->insertMenu(options->item(1), popups_[FormatMenu]);
    options->item(2)->setCheckable(true);
    // Index 8 is the separator between the display modes and Compact/Loose.
    for (int i = 0; i < popups_[FormatMenu]->count(); ++i)
        if (i != 8) popups_[FormatMenu]->item(i)->setCheckable(true);
    popups_[DebugMenu]->item(8)->setCheckable(true);
    popups_[WindowMenu]->item(12)->setCheckable(true);
    popups_[WindowMenu]->item(13)->setCheckable(true);
    // Format is left out; Debug goes in here and setDebugMenuShown below may take it out again.
    for (Popup p : {FileMenu, EditMenu, ProgramMenu, DebugMenu, OptionsMenu, WindowMenu, HelpMenu})
        menuBar()->addMenu(popups_[p]);
    setPopupHandler([this](QMenu* popup) { return updatePopup(popup); });
    buildToolBar();

    // The windows of this view report their focus here; other windows call
    // setActiveWindow themselves.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Kinds: 1 program, 2 output, 3 interactive. The output window is copy-only, so while it
        // has focus Undo, Cut, Delete, Replace All and Paste are disabled.
        if (now == program_)
            setActiveWindow(program_, 1, 0, true, true, true);
        else if (now == output_)
            setActiveWindow(output_, 2, 0, false, true, false);
        else if (now == interactive_)
            setActiveWindow(interactive_, 3, 0, true, true, true);
    });
    // The interactive window is the first target, under kind 0, which the focus handler never
    // sets.
    activeWindow_ = interactive_;
    activeKind_ = 0;
    // The program window asks here whether a line holds a breakpoint, and its set and reset
    // requests run the Debug menu's commands with item 0.
    program_->setBreakpointHandlers([this](int line) { return isBreakpoint(line); }, [this] { setBreakpoint(0); },
                                    [this] { resetBreakpoint(0); });

    // The display starts in Short and Loose; both bars are shown. The Debug
    // menu stays out of the bar while the debugger is off.
    syncFormatChecks();
    popups_[WindowMenu]->item(12)->setChecked(true);
    popups_[WindowMenu]->item(13)->setChecked(true);
    setDebugMenuShown(debug_.debuggerOn);
    // Brings the buttons in line with the stopped state the view starts in.
    updateToolBar();
}

// Adds one VToolButton per row; each gets its slot number and is kept in tools_ at that slot.
void QalixView::buildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Tools"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setFixedHeight(26);
    for (int slot = 0; slot < toolCount; ++slot) {
        const ToolRow& r = toolRows[slot];
        auto* b = new VToolButton(r.style, slot, toolBar_);
        b->setObjectName(QString::fromLatin1(r.picture));
        b->setIcon(toolPicture(r.picture));
        b->setTip(QString::fromLatin1(r.tip));
        if (r.command != nullptr) {
            const Command c = r.command;
            // Buttons start with their table command under TableCommand; updateToolBar later swaps
            // the commands of Run and Break.
            b->setCommand(TableCommand, [this, c](int item) { return dispatch(c, item); });
        }
        QAction* place = toolBar_->addWidget(b);
        // A spacer only leaves a gap.
        if (r.command == nullptr) {
            place->setVisible(false);
            toolBar_->addSeparator();
        }
        tools_[slot] = ToolSlot{b, 0, slot};
    }
}

// Undoes the wiring from buildMenus that reaches back into the view: every qApp connection to it,
// the popup handler and the shortcut set, leaving keys_ null.
void QalixView::dropMenus() {
    // Focus moves while the children are destroyed, after the members are gone.
    disconnect(qApp, nullptr, this, nullptr);
    setPopupHandler({});
    delete keys_;
    keys_ = nullptr;
}

VToolButton* QalixView::toolButton(int slot) const {
    return slot >= 0 && slot < toolSlots ? tools_[slot].button : nullptr;
}

// Checks the mode item at format_.mode and one of Compact (9) or Loose (10); mode 3, for example,
// checks Long. A mode outside 0 to 7 leaves every mode item unchecked. Nothing happens before the
// Format menu exists.
void QalixView::syncFormatChecks() {
    VMenu* f = popups_[FormatMenu];
    if (f == nullptr) return;
    for (int i = 0; i <= 7; ++i) f->item(i)->setChecked(i == format_.mode);
    f->item(9)->setChecked(format_.compact);
    f->item(10)->setChecked(!format_.compact);
}

// Run, Compile, stepping and Continue depend on this being true.
bool QalixView::programHasText() const { return !program_->document()->isEmpty(); }

int QalixView::programCursorLine() const { return program_->caretLine(); }

// Sets item states as each popup opens. held means running but paused at a hold or in a keyboard
// session; free means running and not held. The result is false in every branch, including the
// early return when the debugger is off.
bool QalixView::updatePopup(QMenu* popup) {
    const bool run = running_;
    const bool held = run && (debug_.hold || debug_.keyboardSession);
    const bool free = run && !held;
    const bool text = programHasText();
    if (popup == popups_[FileMenu]) {
        for (int i = 0; i <= 6; ++i) popups_[FileMenu]->item(i)->setEnabled(!run);
    } else if (popup == popups_[EditMenu]) {
        VMenu* e = popups_[EditMenu];
        if (run) {
            // While running, Copy, Find, Find Next and Goto Line keep whatever state they had.
            for (int i : {0, 1, 2, 4, 6, 7, 11}) e->item(i)->setEnabled(false);
        } else {
            e->item(0)->setEnabled(true);
            e->item(1)->setEnabled(true);
            // When stopped, only Clear, Select All and Undo are set here; Cut, Paste, Delete and
            // Replace All keep the states setActiveWindow gave them. Focus is restored before
            // canUndo is asked.
            restoreFocus();
            e->item(2)->setEnabled(canUndo());
        }
    } else if (popup == popups_[ProgramMenu]) {
        VMenu* p = popups_[ProgramMenu];
        // Run and Compile need a stopped program with text; Reset is for a stopped program, Abort
        // for a running one.
        p->item(0)->setEnabled(!run && text);
        p->item(4)->setEnabled(!run && text);
        p->item(1)->setEnabled(!run);
        p->item(2)->setEnabled(run);
    } else if (popup == popups_[DebugMenu]) {
        if (!debug_.debuggerOn) return false;
        VMenu* d = popups_[DebugMenu];
        // Animate works when stopped or held, Break only while free, Continue only while held.
        // Held with text, for example, enables Animate, Step over, Trace into and Continue, but
        // not Break.
        d->item(0)->setEnabled(!free);
        d->item(1)->setEnabled(!free && text);
        d->item(2)->setEnabled(!free && text);
        d->item(3)->setEnabled(free);
        d->item(4)->setEnabled(held && text);
        const int line = programCursorLine();
        const bool at = line > 0 && isBreakpoint(line);
        d->item(6)->setEnabled(line > 0 && !at);
        d->item(7)->setEnabled(line > 0 && at);
        d->item(8)->setChecked(debug_.breakpointsEnabled);
    } else if (popup == popups_[OptionsMenu]) {
        VMenu* o = popups_[OptionsMenu];
        // Path, Format and Debugger, indices 0 to 2 once the submenu is in, are locked while
        // running.
        for (int i = 0; i <= 2; ++i) o->item(i)->setEnabled(!run);
        o->item(2)->setChecked(debug_.debuggerOn);
    } else if (popup == popups_[FormatMenu]) {
        syncFormatChecks();
    } else if (popup == popups_[WindowMenu]) {
        // Stack, Breakpoints and Variables.
        for (int i = 8; i <= 10; ++i) popups_[WindowMenu]->item(i)->setEnabled(debug_.debuggerOn);
    }
    return false;
}

// Records the focused child window and what it allows: Undo, Cut, Delete and Replace All follow
// canEdit, Copy canCopy, Paste canPaste. The unnamed int is ignored. When the interactive window
// (kind 3) gains focus during a hold whose inspection is not done, one is requested.
bool QalixView::setActiveWindow(QWidget* window, int kind, int, bool canEdit, bool canCopy, bool canPaste) {
    activeWindow_ = window;
    activeKind_ = kind;
    canEdit_ = canEdit;
    canCopy_ = canCopy;
    canPaste_ = canPaste;
    // Before the Edit menu exists, only the fields are stored.
    if (VMenu* e = popups_[EditMenu]) {
        for (int i : {2, 4, 7, 11}) e->item(i)->setEnabled(canEdit);
        e->item(5)->setEnabled(canCopy);
        e->item(6)->setEnabled(canPaste);
    }
    if (kind == 3 && running_ && debug_.hold && !debug_.inspectionDone) requestInspection();
    return true;
}

// Matches the buttons to the run state, with held and free as in updatePopup. It returns at once
// until the tool bar is built.
void QalixView::updateToolBar() {
    if (tools_[RunSlot].button == nullptr) return;
    const bool run = running_;
    const bool held = run && (debug_.hold || debug_.keyboardSession);
    const bool free = run && !held;
    const bool text = programHasText();
    // File and clipboard buttons work only while stopped.
    for (int slot : {OpenSlot, SaveSlot, CutSlot, CopySlot, PasteSlot}) tools_[slot].button->setEnabledState(!run);

    VToolButton* r = tools_[RunSlot].button;
    // Run stays enabled: while running it shows pressed and acts as Abort, tagged AbortCommand so
    // the button can tell the swap from a repeat of the same command.
    r->setEnabledState(true);
    r->setPressed(run);
    if (run) {
        r->setTip(QStringLiteral("Abort execution"));
        r->setCommand(AbortCommand, [this](int item) { return dispatch(&QalixView::abortProgram, item); });
    } else {
        r->setTip(QString::fromLatin1(toolRows[RunSlot].tip));
        r->setCommand(TableCommand, [this](int item) { return dispatch(&QalixView::runProgram, item); });
    }

    VToolButton* b = tools_[BreakSlot].button;
    // Break shows pressed while held and then acts as Continue. It is enabled when held, or when
    // running freely with the debugger on; running freely with the debugger off leaves it
    // disabled.
    b->setPressed(held);
    if (held) {
        b->setTip(QStringLiteral("Continue execution"));
        b->setCommand(ContinueCommand, [this](int item) { return dispatch(&QalixView::continueProgram, item); });
    } else {
        b->setTip(QString::fromLatin1(toolRows[BreakSlot].tip));
        b->setCommand(TableCommand, [this](int item) { return dispatch(&QalixView::breakProgram, item); });
    }
    b->setEnabledState(held || (debug_.debuggerOn && free));

    // Step and Trace need the debugger on, a program that is stopped or held, and program text.
    const bool step = debug_.debuggerOn && !free && text;
    tools_[StepSlot].button->setEnabledState(step);
    tools_[TraceSlot].button->setEnabledState(step);
}

void QalixView::showStatus(const QString& text) {
    // Text is dropped while the status bar is hidden.
    if (!statusBar()->isHidden()) setStatusText(text);
}

// Puts the Debug menu in the bar just before Options, or takes it out, and checks the Debugger
// item in Options to match. The inBar test keeps repeated calls from inserting it twice or
// removing what is absent.
void QalixView::setDebugMenuShown(bool on) {
    VMenu* debug = popups_[DebugMenu];
    if (debug == nullptr) return;
    QMenuBar* bar = menuBar();
    const bool inBar = bar->actions().contains(debug->menuAction());
    if (on && !inBar)
        bar->insertAction(popups_[OptionsMenu]->menuAction(), debug->menuAction());
    else if (!on && inBar)
        bar->removeAction(debug->menuAction());
    popups_[OptionsMenu]->item(2)->setChecked(on);
}

}  // namespace numora
