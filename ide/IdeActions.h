#pragma once
// IdeActions - the IDE's commands as Qt actions, in the manner of Qt's MDI
// example: one QAction per command, holding its label, status text, key
// (a QKeySequence, active while the frame is the active window), enabled
// state and check mark, and shared by the command's menu item, tool button
// and key; since Qt fires neither an item nor a key of a disabled action, a
// disabled command's key does nothing by construction. The menu bar, its
// Format submenu and the tool bar are built here from tables.
//
// States change only through the actions, by the rules here (apply, from a
// snapshot of the run state the main view takes whenever it may have
// changed; applyEdit, from the active window). The tool bar has rules of its
// own where it differs from the menus: its Cut, Copy and Paste follow the run
// alone, and its Run and Break buttons swap commands (Run and Abort, Break and
// Continue) and stay pressed while a program runs or is held; those five
// buttons carry actions of their own.
//
// Every action reports itself through triggered(); the main view runs the
// command (execute) and brings the states up to date afterwards (executed).
// A test may hold the commands: they are still reported, and nothing runs.

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace numora {

class IdeActions : public QObject {
    Q_OBJECT

public:
    enum class Command {
        None,
        // File
        New,
        Open,
        Save,
        SaveAs,
        OpenLibrary,
        SaveLibraryAs,
        Exit,
        // Edit
        Clear,
        SelectAll,
        Undo,
        Cut,
        Copy,
        Paste,
        Delete,
        Find,
        FindNext,
        ReplaceAll,
        GotoLine,
        // Program
        Run,
        Reset,
        Abort,
        Compile,
        // Debug
        Animate,
        StepOver,
        TraceInto,
        Break,
        Continue,
        SetBreakpoint,
        ResetBreakpoint,
        BreakpointsEnabled,
        // Options
        Path,
        Debugger,
        LoadSetup,
        SaveSetup,
        // Format: an item's position is the display mode or the compact/loose code it sets
        FormatNumora,
        FormatShort,
        FormatShortE,
        FormatLong,
        FormatLongE,
        FormatHex,
        FormatPlusMinus,
        FormatBank,
        FormatCompact,
        FormatLoose,
        // Window
        Cascade,
        Tile,
        Arrange,
        ShowProgram,
        ShowImmediate,
        ShowOutput,
        ShowStack,
        ShowBreakpoints,
        ShowVariables,
        StatusBar,
        ToolBar,
        // Help
        Help,
        About,
        Memory,
        // The tool bar's own: Cut, Copy and Paste while no program runs; Run or
        // Abort; Break or Continue
        ToolCut,
        ToolCopy,
        ToolPaste,
        ToolRun,
        ToolBreak,
        // Ctrl+Y: stops a running program from any of the IDE's windows
        Stop,
        Count
    };
    Q_ENUM(Command)
    enum Popup { FileMenu, EditMenu, ProgramMenu, DebugMenu, OptionsMenu, FormatMenu, WindowMenu, HelpMenu, Popups };
    Q_ENUM(Popup)

    // What the states follow, as the main view sees it at the moment.
    struct State {
        bool running = false;
        bool held = false;  // running and on hold or in a keyboard session
        bool text = false;  // the Program window holds text
        bool debuggerOn = false;
        bool breakpointsEnabled = false;
        int caretLine = 0;          // the Program window's caret line, from 1; 0 without text
        bool atBreakpoint = false;  // that line has a breakpoint
        int displayMode = 1;
        bool compact = false;
        bool statusBar = true, toolBar = true;
        bool stopIsInput = false;  // Ctrl+Y is typed input (the Interactive window in keyboard mode)
    };

    static constexpr int toolSlots = 16;

    // Builds the actions, the menus in frame's menu bar and the tool bar.
    explicit IdeActions(QMainWindow* frame);

    QAction* action(Command c) const { return actions_[size_t(c)]; }
    QMenu* popup(Popup p) const { return popups_[p]; }
    QToolBar* toolBar() const { return toolBar_; }
    // The button of a tool-bar slot; null for the empty slots 12 to 15.
    QToolButton* toolButton(int slot) const;
    // Every action that has a key.
    QList<QAction*> keyed() const;

    // The states of every action but the Edit items'.
    void apply(const State& s);
    // The Edit items: Undo, Cut, Delete and Replace All follow the active
    // window's editing, Copy its copying, Paste its pasting; while a program
    // runs only Copy and the search items stay.
    void applyEdit(bool running, bool canEdit, bool canCopy, bool canPaste);
    // The Debug menu goes into the bar as its fourth menu, or out of it.
    void showDebugMenu(bool on);

    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }

signals:
    // An action was triggered (its item, button or key), held or not.
    void triggered(IdeActions::Command c);
    // The command is to run now; afterwards the states are brought up to date.
    void execute(IdeActions::Command c);
    void executed(IdeActions::Command c);
    // A popup is about to open: its states are set first.
    void popupOpening(IdeActions::Popup p);

private:
    QAction* make(Command c, const char* label, const char* status, bool checkable);
    void dispatch(Command c);
    void buildToolBar(QMainWindow* frame);
    void set(Command c, bool enabled);
    void check(Command c, bool checked);

    QMainWindow* frame_;
    std::array<QAction*, size_t(Command::Count)> actions_{};
    QMenu* popups_[Popups] = {};
    QToolBar* toolBar_ = nullptr;
    QToolButton* tools_[toolSlots] = {};
    bool held_ = false;
};

}  // namespace numora
