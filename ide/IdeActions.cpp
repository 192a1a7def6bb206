#include "ide/IdeActions.h"

#include <QAction>
#include <QKeyCombination>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "common/desktop/MenuRows.h"
#include "common/desktop/ToolPictures.h"

namespace numora {

namespace {

using C = IdeActions::Command;

// One item of a menu table: a separator has no command.
using Row = MenuRow<C>;
constexpr QKeyCombination noKey = noMenuKey;

const Row fileRows[] = {
    {C::New, "&New", "New program", noKey, false},
    {C::Open, "&Open...", "Open existing program file", noKey, false},
    {C::Save, "&Save", "Save current file", noKey, false},
    {C::SaveAs, "Save &As...", "Save current file under different name", noKey, false},
    {C::OpenLibrary, "Open &Library...", "Open library File", noKey, false},
    {C::SaveLibraryAs, "Sa&ve Library As...", "Save library file", noKey, false},
    {C::Exit, "E&xit", "Exit/terminate program", noKey, false},
};

const Row editRows[] = {
    {C::Clear, "&Clear", "Clear selection", noKey, false},
    {C::SelectAll, "&Select All", "Select all text", noKey, false},
    {C::Undo, "&Undo", "Undo last change", noKey, false},
    {C::None, "", "", noKey, false},
    {C::Cut, "Cu&t\tCtrl+X", "Cut selection to clipboard", Qt::CTRL | Qt::Key_X, false},
    {C::Copy, "C&opy\tCtrl+C", "Copy selection to clipboard", Qt::CTRL | Qt::Key_C, false},
    {C::Paste, "&Paste\tCtrl+V", "Paste from clipboard", Qt::CTRL | Qt::Key_V, false},
    // The editors handle Del themselves; the label only names the key.
    {C::Delete, "&Delete\tDel", "Delete selection", noKey, false},
    {C::None, "", "", noKey, false},
    {C::Find, "&Find...", "Find text", noKey, false},
    {C::FindNext, "Find &Next", "Find next", noKey, false},
    {C::ReplaceAll, "&Replace All...", "Replace All text", noKey, false},
    {C::None, "", "", noKey, false},
    {C::GotoLine, "&Goto Line...", "Goto program line", noKey, false},
};

const Row programRows[] = {
    {C::Run, "Run\tF2", "Run the program", Qt::Key_F2, false},
    {C::Reset, "Reset\tF10", "Reset program", Qt::Key_F10, false},
    {C::Abort, "Abort\tF6", "Abort/terminate program", Qt::Key_F6, false},
    {C::None, "", "", noKey, false},
    {C::Compile, "Compile", "Compile m-file", noKey, false},
};

const Row debugRows[] = {
    {C::Animate, "Animate\tF3", "Animate program execution", Qt::Key_F3, false},
    {C::StepOver, "Step over\tF8", "Step over function call", Qt::Key_F8, false},
    {C::TraceInto, "Trace into\tF7", "Trace into function call", Qt::Key_F7, false},
    {C::Break, "Break\tF5", "Break/hold program execution", Qt::Key_F5, false},
    {C::Continue, "Continue\tF9", "Continue excuting program on hold", Qt::Key_F9, false},
    {C::None, "", "", noKey, false},
    {C::SetBreakpoint, "Set Breakpoint\t^B", "Set Breakpoint", Qt::CTRL | Qt::Key_B, false},
    {C::ResetBreakpoint, "Reset Breakpoint\t^N", "Reset Breakpoint", Qt::CTRL | Qt::Key_N, false},
    {C::BreakpointsEnabled, "Breakpoints Enabled\t^E", "Breakpoints Enabled", Qt::CTRL | Qt::Key_E, true},
};

// The Format submenu goes in at position 1.
const Row optionsRows[] = {
    {C::Path, "&Path...", "Set search path for m-files", noKey, false},
    {C::Debugger, "&Debugger", "Enable/Disable debugger", noKey, true},
    {C::None, "", "", noKey, false},
    {C::LoadSetup, "&Load setup", "Load breakpoints and windows positions", noKey, false},
    {C::SaveSetup, "&Save setup", "Save breakpoints and windows positions", noKey, false},
};

const Row formatRows[] = {
    {C::FormatNumora, "Numora...", "Customize Numora format", noKey, true},
    {C::FormatShort, "Short", "Short format", noKey, true},
    {C::FormatShortE, "Short E", "Short exponential format", noKey, true},
    {C::FormatLong, "Long", "Long format", noKey, true},
    {C::FormatLongE, "Long E", "Long exponential format", noKey, true},
    {C::FormatHex, "Hex", "Hex format", noKey, true},
    {C::FormatPlusMinus, "+", "+/- format", noKey, true},
    {C::FormatBank, "Bank", "Bank format", noKey, true},
    {C::None, "", "", noKey, false},
    {C::FormatCompact, "Compact", "Compact format", noKey, true},
    {C::FormatLoose, "Loose", "Loose format", noKey, true},
};

const Row windowRows[] = {
    {C::Cascade, "&Cascade", "Cascade", noKey, false},
    {C::Tile, "&Tile", "Tile", noKey, false},
    {C::Arrange, "&Arrange", "Arrange", noKey, false},
    {C::None, "", "", noKey, false},
    {C::ShowProgram, "&Program", "Program", noKey, false},
    {C::ShowImmediate, "&Immediate", "Immediate", noKey, false},
    {C::ShowOutput, "&Output", "Output", noKey, false},
    {C::None, "", "", noKey, false},
    {C::ShowStack, "&Stack", "Stack", noKey, false},
    {C::ShowBreakpoints, "&Breakpoints", "Breakpoints", noKey, false},
    {C::ShowVariables, "&Variables", "Variables", noKey, false},
    {C::None, "", "", noKey, false},
    {C::StatusBar, "Status", "Status", noKey, true},
    {C::ToolBar, "Tool bar", "Tools", noKey, true},
};

const Row helpRows[] = {
    {C::Help, "&Help", "Help", noKey, false},
    {C::None, "", "", noKey, false},
    {C::About, "&About", "About", noKey, false},
    {C::Memory, "&Memory...", "Memory", noKey, false},
};

// The tool bar's own actions: the label is the button's tip.
const Row toolRows[] = {
    {C::ToolCut, "Cut", "Cut", noKey, false},
    {C::ToolCopy, "Copy", "Copy", noKey, false},
    {C::ToolPaste, "Paste", "Paste", noKey, false},
    {C::ToolRun, "Run the program", "Run the program", noKey, true},
    {C::ToolBreak, "Break/hold program execution", "Break/hold program execution", noKey, true},
};

// The tool bar's slots: a picture's name, whether the button is a two-state
// button (pressed as the program says), and its command (none: a hidden
// spacer that only leaves a gap).
struct Slot {
    const char* picture;
    bool twoState;
    C command;
};

const Slot toolSlotRows[] = {
    {"SpacerButton", false, C::None},     {"OpenButton", false, C::Open},     {"SaveButton", false, C::Save},
    {"SpacerButton", false, C::None},     {"CutButton", false, C::ToolCut},   {"CopyButton", false, C::ToolCopy},
    {"PasteButton", false, C::ToolPaste}, {"SpacerButton", false, C::None},   {"RunButton", true, C::ToolRun},
    {"BreakButton", true, C::ToolBreak},  {"StepButton", false, C::StepOver}, {"TraceButton", false, C::TraceInto},
};

// The IDE's own buttons' pictures, drawn here rather than kept as image files; the buttons
// both programs have come from ToolPictures.
QIcon toolPicture(const std::string& name) {
    const QIcon shared = ToolPictures::shared(name);
    if (!shared.isNull()) return shared;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (name == "RunButton") {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(40, 160, 40));
        p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(14, 8), QPoint(3, 14)}));
    } else if (name == "BreakButton") {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(3, 2, 4, 12);
        p.drawRect(9, 2, 4, 12);
    } else if (name == "StepButton") {
        p.setPen(QPen(QColor(20, 60, 160), 2));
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

IdeActions::IdeActions(QMainWindow* frame) : QObject(frame), frame_(frame) {
    struct Menu {
        Popup popup;
        const char* title;
        const Row* rows;
        size_t count;
    } menus[] = {
        {FileMenu, "&File", fileRows, std::size(fileRows)},
        {EditMenu, "&Edit", editRows, std::size(editRows)},
        {ProgramMenu, "&Program", programRows, std::size(programRows)},
        {DebugMenu, "&Debug", debugRows, std::size(debugRows)},
        {OptionsMenu, "&Options", optionsRows, std::size(optionsRows)},
        {FormatMenu, "Format...", formatRows, std::size(formatRows)},
        {WindowMenu, "&Window", windowRows, std::size(windowRows)},
        {HelpMenu, "&Help", helpRows, std::size(helpRows)},
    };
    for (const Menu& m : menus) {
        auto* menu = new QMenu(QString::fromLatin1(m.title), frame);
        popups_[m.popup] = menu;
        const Popup which = m.popup;
        connect(menu, &QMenu::aboutToShow, this, [this, which] { emit popupOpening(which); });
        addMenuRows(menu, m.rows, m.count, C::None,
                    [this](const Row& r) { return make(r.command, r.label, r.status, r.checkable); });
    }
    QMenu* options = popups_[OptionsMenu];
    options->insertMenu(options->actions().at(1), popups_[FormatMenu]);
    for (Popup p : {FileMenu, EditMenu, ProgramMenu, DebugMenu, OptionsMenu, WindowMenu, HelpMenu})
        frame->menuBar()->addMenu(popups_[p]);
    for (const Row& r : toolRows) make(r.command, r.label, r.status, r.checkable);
    // The main view's key: it belongs to the frame, not to a menu.
    QAction* stop = make(C::Stop, "Stop", "Stop the running program", false);
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    frame->addAction(stop);
    buildToolBar(frame);
}

QAction* IdeActions::make(Command c, const char* label, const char* status, bool checkable) {
    auto* a = new QAction(QString::fromLatin1(label), this);
    a->setStatusTip(QString::fromLatin1(status));
    a->setCheckable(checkable);
    // The tool bar's pictures stay out of the menus.
    a->setIconVisibleInMenu(false);
    connect(a, &QAction::triggered, this, [this, c] { dispatch(c); });
    actions_[size_t(c)] = a;
    return a;
}

void IdeActions::dispatch(Command c) {
    emit triggered(c);
    if (!held_) emit execute(c);
    emit executed(c);
}

void IdeActions::buildToolBar(QMainWindow* frame) {
    toolBar_ = frame->addToolBar(QStringLiteral("Tools"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setFixedHeight(26);
    for (int slot = 0; slot < int(std::size(toolSlotRows)); ++slot) {
        const Slot& s = toolSlotRows[slot];
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(QString::fromLatin1(s.picture));
        b->setAutoRaise(true);
        if (s.command == C::None) {
            // A spacer only leaves a gap.
            b->setToolTip(QStringLiteral("Spacer"));
            toolBar_->addWidget(b)->setVisible(false);
            toolBar_->addSeparator();
        } else {
            QAction* a = action(s.command);
            a->setIcon(toolPicture(s.picture));
            a->setToolTip(a->statusTip());
            b->setDefaultAction(a);
            toolBar_->addWidget(b);
        }
        tools_[slot] = b;
    }
}

QToolButton* IdeActions::toolButton(int slot) const { return slot >= 0 && slot < toolSlots ? tools_[slot] : nullptr; }

QList<QAction*> IdeActions::keyed() const {
    QList<QAction*> all;
    for (QAction* a : actions_)
        if (a != nullptr && !a->shortcut().isEmpty()) all << a;
    return all;
}

void IdeActions::set(Command c, bool enabled) {
    QAction* a = action(c);
    if (a->isEnabled() != enabled) a->setEnabled(enabled);
}

void IdeActions::check(Command c, bool checked) {
    QAction* a = action(c);
    if (a->isChecked() != checked) a->setChecked(checked);
}

void IdeActions::apply(const State& s) {
    const bool run = s.running;
    const bool free = run && !s.held;
    for (C c : {C::New, C::Open, C::Save, C::SaveAs, C::OpenLibrary, C::SaveLibraryAs, C::Exit}) set(c, !run);

    set(C::Run, !run && s.text);
    set(C::Compile, !run && s.text);
    set(C::Reset, !run);
    set(C::Abort, run);

    // Step over and Trace into are also the tool bar's, which follows the
    // debugger; the rest of the Debug menu is set only while it is in the bar.
    const bool step = s.debuggerOn && !free && s.text;
    set(C::StepOver, step);
    set(C::TraceInto, step);
    if (s.debuggerOn) {
        set(C::Animate, !free);
        set(C::Break, free);
        set(C::Continue, s.held && s.text);
        set(C::SetBreakpoint, s.caretLine > 0 && !s.atBreakpoint);
        set(C::ResetBreakpoint, s.caretLine > 0 && s.atBreakpoint);
        check(C::BreakpointsEnabled, s.breakpointsEnabled);
    }

    set(C::Path, !run);
    set(C::Debugger, !run);
    popups_[FormatMenu]->menuAction()->setEnabled(!run);
    check(C::Debugger, s.debuggerOn);

    const C modes[] = {C::FormatNumora, C::FormatShort, C::FormatShortE,    C::FormatLong,
                       C::FormatLongE,  C::FormatHex,   C::FormatPlusMinus, C::FormatBank};
    for (int i = 0; i < int(std::size(modes)); ++i) check(modes[i], i == s.displayMode);
    check(C::FormatCompact, s.compact);
    check(C::FormatLoose, !s.compact);

    for (C c : {C::ShowStack, C::ShowBreakpoints, C::ShowVariables}) set(c, s.debuggerOn);
    check(C::StatusBar, s.statusBar);
    check(C::ToolBar, s.toolBar);

    for (C c : {C::ToolCut, C::ToolCopy, C::ToolPaste}) set(c, !run);
    QAction* r = action(C::ToolRun);
    check(C::ToolRun, run);
    const QString runTip = run ? QStringLiteral("Abort execution") : QStringLiteral("Run the program");
    if (r->toolTip() != runTip) {
        r->setToolTip(runTip);
        r->setStatusTip(runTip);
    }
    QAction* b = action(C::ToolBreak);
    check(C::ToolBreak, s.held);
    const QString breakTip =
        s.held ? QStringLiteral("Continue execution") : QStringLiteral("Break/hold program execution");
    if (b->toolTip() != breakTip) {
        b->setToolTip(breakTip);
        b->setStatusTip(breakTip);
    }
    set(C::ToolBreak, s.held || (s.debuggerOn && free));

    set(C::Stop, !s.stopIsInput);
    showDebugMenu(s.debuggerOn);
}

void IdeActions::applyEdit(bool running, bool canEdit, bool canCopy, bool canPaste) {
    set(C::Clear, !running);
    set(C::SelectAll, !running);
    for (C c : {C::Undo, C::Cut, C::Delete, C::ReplaceAll}) set(c, canEdit && !running);
    set(C::Copy, canCopy);
    set(C::Paste, canPaste && !running);
}

void IdeActions::showDebugMenu(bool on) {
    QMenu* debug = popups_[DebugMenu];
    QMenuBar* bar = frame_->menuBar();
    const bool inBar = bar->actions().contains(debug->menuAction());
    if (on && !inBar)
        bar->insertAction(popups_[OptionsMenu]->menuAction(), debug->menuAction());
    else if (!on && inBar)
        bar->removeAction(debug->menuAction());
}

}  // namespace numora
