#pragma once
// IdeActions - the IDE's commands as Qt actions, in the manner of Qt's MDI
// example: the menu bar, its Format submenu, the tool bar and the frame's
// Ctrl+Y, built from tables whose rows each name the member they run (the
// work of the engine session, the debugger, the file and Program commands,
// the Edit commands and the main view's Window and Help commands); the
// action machinery is CommandActions, shared with the waveform editor.
//
// States change only through the actions, by the rules here (apply, from a
// snapshot of the run state the main view takes whenever it may have
// changed; applyEdit, from the active window). The tool bar has rules of its
// own where it differs from the menus: its Cut, Copy and Paste follow the run
// alone, and its Run and Break buttons swap commands (Run and Abort, Break and
// Continue) and stay pressed while a program runs or is held; those five
// buttons carry actions of their own.

#include "common/desktop/CommandActions.h"

class QMainWindow;
class QMenu;

namespace numora {

class Debugger;
class EditCommands;
class ProgramCommands;
class QalixView;

class IdeActions : public CommandActions {
    Q_OBJECT

public:
    enum Popup { FileMenu, EditMenu, ProgramMenu, DebugMenu, OptionsMenu, FormatMenu, WindowMenu, HelpMenu, Popups };
    Q_ENUM(Popup)

    // The objects whose members the commands run.
    struct Work {
        QalixView* view;
        ProgramCommands* files;
        EditCommands* edit;
        Debugger* debugger;
    };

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
    IdeActions(QMainWindow* frame, const Work& work);

    QMenu* popup(Popup p) const { return CommandActions::popup(p); }

    // The states of every action but the Edit items'.
    void apply(const State& s);
    // The Edit items: Undo, Cut, Delete and Replace All follow the active
    // window's editing, Copy its copying, Paste its pasting; while a program
    // runs only Copy and the search items stay.
    void applyEdit(bool running, bool canEdit, bool canCopy, bool canPaste);
    // The Debug menu goes into the bar as its fourth menu, or out of it.
    void showDebugMenu(bool on);

private:
    QMainWindow* frame_;
};

}  // namespace numora
