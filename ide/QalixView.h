#pragma once
// QalixView - the IDE's main window, in the manner of Qt's MDI example: the
// frame titled "Numora " (graph windows find their MDI client by that title)
// with its child windows (Program, Interactive, Output, Stack, Breakpoints,
// Variables), and the objects that do the IDE's work, each with its share of
// the commands: the engine session, the debugger, the program's file
// commands, the Edit commands over the active window, and the actions of the
// menus, tool bar and keys. The view builds them, connects their signals to
// the slots that follow them (each action runs the member its row names)
// and keeps the actions' states up to date with the run state. It also holds
// the commands of the Window and Help menus, the layout file and the close
// guard: the frame does not close while a program runs, and asks to save a
// changed program first. The view posts its start-up message while it is
// built; the first time the main loop dispatches it the about box shows and
// the script "startup" runs, once.

#include <QString>

#include <initializer_list>
#include <string>
#include <utility>

#include "ide/IdeActions.h"
#include "ide/SetupFile.h"
#include "numeng1.h"
#include "platform/views/VMdiFrame.h"

class QMdiSubWindow;
class QToolBar;
class QWidget;

namespace numora {

class BPWindow;
class Debugger;
class EditCommands;
class IdeEngineHost;
class InteractiveWindow;
class OutputWindow;
class ProgramCommands;
class ProgramWindow;
class StackWindow;
class VarWindow;
class VDeferredStartup;

class QalixView : public VMdiFrame {
    Q_OBJECT

public:
    QalixView();
    ~QalixView() override;

    InteractiveWindow* interactive() const { return interactive_; }
    OutputWindow* output() const { return output_; }
    ProgramWindow* program() const { return program_; }
    StackWindow* stackWindow() const { return stack_; }
    BPWindow* breakpointsWindow() const { return breakpoints_; }
    VarWindow* variables() const { return variables_; }
    QMdiSubWindow* programFrame() const { return programFrame_; }
    QMdiSubWindow* outputFrame() const { return outputFrame_; }
    QMdiSubWindow* interactiveFrame() const { return interactiveFrame_; }
    QMdiSubWindow* stackFrame() const { return stackFrame_; }
    QMdiSubWindow* breakpointsFrame() const { return breakpointsFrame_; }
    QMdiSubWindow* variablesFrame() const { return variablesFrame_; }

    IdeEngineHost* session() const { return session_; }
    Debugger* debugger() const { return debugger_; }
    ProgramCommands* files() const { return files_; }
    EditCommands* edit() const { return edit_; }
    IdeActions* actions() const { return actions_; }
    VDeferredStartup* deferredStartup() const { return startup_; }
    // The session's engine (null after Exit) and whether it runs a program.
    QalixProgram* engine() const;
    bool running() const;

    // The about box, the script "startup", then statement notices on.
    void runStartup();
    // The text of the about box.
    static const char* aboutText();
    // The layout file numora.cfg in the working directory; report: a file
    // that cannot be read is said so in a box.
    bool loadSetup(bool report);
    // Writes the layout file (a box says when it cannot); answers true, as
    // every command does.
    bool saveSetup();

public slots:
    // Brings every action's state up to date with the run state.
    void updateActions();
    // Exit: closes the frame, which asks first (the close box and a
    // program's exit take the same way).
    void exitApp();
    void cascade();
    void tile();
    // Minimised children go in a row along the bottom of the client area.
    void arrange();
    // The Window menu's Program, Immediate and Output items.
    void showAndRaise(QWidget* window);
    void toggleStatusBar();
    void toggleToolBar();
    void showHelp();
    void about();
    void showMemory();
    // The about box, closed after milliseconds (0: when OK is pressed).
    void showAbout(int milliseconds);
    // Shows text on the status line while the status line is shown.
    void showStatus(const QString& text);
    // Ctrl+Y: a run waiting for a further typed line ends, and a running program stops.
    void stop();

protected:
    // Keys of the frame's actions come before a window's own use of them
    // (a text editor's Ctrl+C, say), so a bound key fires its command from
    // whichever window has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWindows();
    void createWork();
    void connectWork();
    // A popup is about to open: its items' states first.
    void updatePopup(IdeActions::Popup p);
    void updateEditActions();
    // Minimised windows' icons come in front once the area has done with a
    // window's activation or state.
    void queueIconsInFront();
    void onRunEnded(int code);
    // The close guard: refuses while a program runs; otherwise asks to save a
    // changed program (Cancel, or a save that did not happen, keeps the IDE
    // open) and closes the engine.
    bool allowClose();
    // The minimised and maximised states of the layout file's window records,
    // once every window is in its place.
    void applyStates(std::initializer_list<std::pair<QMdiSubWindow*, SetupFile::WindowRecord>> records);
    // A layout applied, the keyboard goes where the start-up gives it, never to an icon.
    void keyboardAfterLayout();

    InteractiveWindow* interactive_ = nullptr;
    OutputWindow* output_ = nullptr;
    ProgramWindow* program_ = nullptr;
    StackWindow* stack_ = nullptr;
    BPWindow* breakpoints_ = nullptr;
    VarWindow* variables_ = nullptr;
    QMdiSubWindow* outputFrame_ = nullptr;
    QMdiSubWindow* interactiveFrame_ = nullptr;
    QMdiSubWindow* programFrame_ = nullptr;
    QMdiSubWindow* stackFrame_ = nullptr;
    QMdiSubWindow* breakpointsFrame_ = nullptr;
    QMdiSubWindow* variablesFrame_ = nullptr;

    IdeEngineHost* session_ = nullptr;
    EditCommands* edit_ = nullptr;
    ProgramCommands* files_ = nullptr;
    Debugger* debugger_ = nullptr;
    IdeActions* actions_ = nullptr;
    VDeferredStartup* startup_ = nullptr;
};

}  // namespace numora
