#pragma once
// QalixView - the IDE's main view: the frame titled "Numora " (graph windows
// find their MDI client by that title), the Interactive and Output windows,
// and the one engine session, run on the GUI thread. While a run is on the
// stack the engine's yield and line waits run the event loop, so commands
// arrive re-entrantly: they check the running flag, and the frame closes
// only when no run is in progress. The view posts its start-up message while
// it is built; the first time the main loop dispatches it the about box
// shows and the script "startup" runs, once.

#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "ide/DebuggerState.h"
#include "ide/NumoStack.h"
#include "ide/ResultFormatter.h"
#include "numeng1.h"
#include "platform/views/VMdiFrame.h"

class QMdiSubWindow;
class QMenu;
class QToolBar;
class QTimer;
class QWidget;

namespace numora {

class BPWindow;
class InteractiveWindow;
class OutputWindow;
class ProgramWindow;
class VarWindow;
class StackWindow;
class VDeferredStartup;
struct MenuRow;
class VMenu;
class VShortcuts;
class VToolButton;

class QalixView : public VMdiFrame {
public:
    QalixView();
    ~QalixView() override;

    InteractiveWindow* interactive() const { return interactive_; }
    OutputWindow* output() const { return output_; }
    ProgramWindow* program() const { return program_; }
    QMdiSubWindow* programFrame() const { return programFrame_; }
    VarWindow* variables() const { return variables_; }
    QMdiSubWindow* variablesFrame() const { return variablesFrame_; }
    VDeferredStartup* deferredStartup() const { return startup_; }
    QalixProgram* engine() const { return engine_; }
    bool running() const { return running_; }
    ResultFormatter& formatter() { return format_; }
    StackWindow* stackWindow() const { return stack_; }
    QMdiSubWindow* stackFrame() const { return stackFrame_; }
    BPWindow* breakpointsWindow() const { return breakpoints_; }
    QMdiSubWindow* breakpointsFrame() const { return breakpointsFrame_; }
    QMdiSubWindow* interactiveFrame() const { return interactiveFrame_; }
    const NumoStack& callFrames() const { return frames_; }

    // Evaluates what the Interactive window gives; answers the engine code
    // (-1 when refused because a run is in progress).
    int runInteractive();
    // Runs command or program text; the same answer.
    int runScript(const std::string& text, int firstLine = 0);
    // Stops the running program after its current statement.
    void abort();
    // Shows a value or a text in the Output window as the engine's print
    // callback does, and copies it to the diary while the diary is on.
    void showResult(const QalixValueRecord* rec, const char* text);
    // The diary command (the engine hands it over): "" toggles, "on" and "off"
    // (any case) switch, any other text names the file and switches it on.
    void onDiary(const char* text);
    bool diaryOn() const { return diaryOn_; }
    const std::string& diaryName() const { return diaryName_; }

    // The Program window's file commands; each answers the window's file
    // result, or -1 when refused because a run is in progress.
    int openProgram(const std::string& path);
    int saveProgram(const std::string& path = std::string());
    // Runs the Program window's selection, or all of its text; the engine code.
    int runProgramText();
    // The about box, the script "startup", then statement notices on.
    void runStartup();

    // Menus, tool bar and status line (QalixViewMenus.cpp). Every command
    // method takes the identifier of the item that invoked it and answers true.
    void buildMenus();
    bool updatePopup(QMenu* popup);
    bool setActiveWindow(QWidget* window, int kind, int unused, bool canEdit, bool canCopy, bool canPaste);
    void updateToolBar();
    // Shows text on the status line while the status line is shown.
    void showStatus(const QString& text);
    // Puts the Debug menu into the bar as its fourth menu, or takes it out,
    // and sets the check of "&Debugger".
    void setDebugMenuShown(bool on);
    // A command of a menu item or tool button.
    using Command = bool (QalixView::*)(int item);
    enum Popup { FileMenu, EditMenu, ProgramMenu, DebugMenu, OptionsMenu, FormatMenu, WindowMenu, HelpMenu, Popups };
    VMenu* popup(Popup which) const { return popups_[which]; }
    QToolBar* toolBar() const { return toolBar_; }
    static constexpr int toolSlots = 16;
    // The button of a tool-bar slot; null for the empty slots 12 to 15.
    VToolButton* toolButton(int slot) const;
    VShortcuts* shortcuts() const { return keys_; }
    // Sees every command a menu item or tool button fires, before it runs;
    // answers whether it runs (a test's observer). Empty: every command runs.
    void setCommandHook(std::function<bool(Command, int item)> hook) { commandHook_ = std::move(hook); }
    // The active child window's kind (1 Program ... 6 Variables; 0 none yet).
    int activeKind() const { return activeKind_; }
    const std::string& searchPathText() const { return searchPath_; }
    const std::string& commandText() const { return commandText_; }

    // The File, Edit, Program, Options, Window and Help commands (QalixViewCommands.cpp).
    bool newProgram(int item);
    bool openFile(int item);
    bool saveFile(int item);
    bool saveFileAs(int item);
    bool exitApp(int item);
    bool askSaveChanges(bool forceUntitled);
    bool clearSelection(int item);
    bool selectAll(int item);
    bool undo(int item);
    bool cut(int item);
    bool copy(int item);
    bool paste(int item);
    bool deleteSelection(int item);
    bool find(int item);
    bool findNext(int item);
    bool replaceAll(int item);
    bool gotoLine(int item);
    bool canUndo();
    bool resetProgram(int item);
    bool compileProgram(int item);
    bool setSearchPath(int item);
    bool formatCommand(int item);
    bool cascade(int item);
    bool tile(int item);
    bool arrange(int item);
    bool toggleWindow(int item);
    bool showHelp(int item);
    bool about(int item);
    bool showMemory(int item);
    void showAbout(int milliseconds);
    void runCommandText(const std::string& text);
    void restoreFocus();

    // The debugger and the layout file (QalixViewDebugger.cpp, QalixViewSetup.cpp).
    // runProgram with a zero item evaluates the Interactive window's lines.
    bool runProgram(int item);
    bool animate(int item);
    bool stepOver(int item);
    bool traceInto(int item);
    bool breakProgram(int item);
    bool continueProgram(int item);
    bool abortProgram(int item);
    bool setBreakpoint(int item);
    bool resetBreakpoint(int item);
    bool toggleBreakpoints(int item);
    bool toggleDebugger(int item);
    bool loadSetup(int report);
    bool saveSetup(int item);
    // Window items 8, 9 and 10: refill, mark shown, show and raise.
    void showStackWindow();
    void showBreakpointsWindow();
    void showVariablesWindow();
    // Whether the Breakpoints window has an entry for the Program window's
    // file at line.
    bool isBreakpoint(int line) const;
    const DebuggerState& debugState() const { return debug_; }
    // How many times a program has been held at a line so far.
    int holdCount() const { return holdCount_; }
    // Loads a program file into the Program window (keepRange: the run range
    // stays as it was); a file that cannot be loaded is reported.
    bool loadProgramFile(const std::string& file, bool keepRange);
    // The Interactive window took the focus: while the program is held and no
    // inspection has just run, a keyboard session starts inside the hold loop.
    void requestInspection();

    // The text of the about box.
    static const char* aboutText();
    // Least time between two passes of the event loop that the engine's
    // yields run: a pass costs far more than a statement.
    static constexpr std::chrono::milliseconds yieldSpacing{2};
    // Longest reply handed to an input request (characters).
    static constexpr int replyChars = 512;

private:
    static int onPrint(int code, QalixValueRecord* rec, const char* text, void* view);
    static int onYield(int zero, void* view);
    static void onHostCommand(int code, void* view, int a, int b, int c);
    static void onText(const char* text, void* view);
    static int onKeyboardLine(char* buf, void* view);
    static void onInputRequest(char* buf, void* view);
    static void onPause(int seconds, void* view, int code, const char* caption, const char* text);
    static void diaryEntry(const char* text, void* view);

    void answerInput(char* buf);
    bool dispatch(Command command, int item);
    void addPopup(Popup which, const char* title, const MenuRow* rows, bool withKeys);
    void buildToolBar();
    // Stops the menus' notices before the view's members go.
    void dropMenus();
    void syncFormatChecks();
    bool programHasText() const;
    int programCursorLine() const;
    std::string programDirectory() const;
    void relistStack();
    bool chooseProgramFile(int item, bool save, std::string& path);
    void setProgramTitle(const std::string& path);

    // The debugger's engine callbacks and hold loop (QalixViewDebugger.cpp).
    static void debugLineEntry(const char* file, int line, void* view);
    static void phaseEntry(const char* name, int phase, void* view);
    int onDebugLine(const char* file, int line);
    int onCompileNotice(const char* name, int phase);
    int holdAtLine(const char* file, int line);
    void enterFunction(const char* name);
    void leaveFunction(const char* name);
    void showBreakPosition();
    bool step(int item, int key, int mode);
    bool changeBreakpoint(bool add);
    void setRunMode(int key, int mode, int option);
    void releaseHold(int key, int mode, int option);
    void postStepKey();
    // A posted step key reaches its command.
    void dispatchStepKey();
    void forwardToKeyboard(int key);
    void onAnimateTimer();
    void setStepMode(int value);
    void refreshStackWindow();
    void refreshVariablesWindow();
    // Makes sub the active child again (nothing when it is null or gone).
    void reactivate(QMdiSubWindow* sub);
    // The file breakpoints are kept under for the current file.
    std::string breakpointFile() const;
    // Sets the Program window's run range as a break position does.
    void takeBreakRange();
    // Creates the Stack and Breakpoints windows hidden.
    void createDebugWindows();
    QPoint programPosition() const;

    void beginBusy();
    void endBusy(int code);
    // Output shown in the Output window goes to the diary as well.
    void toDiary(const std::string& text);
    bool openDiary();
    // The close guard: refuses while a program runs; otherwise asks to save a
    // changed program (Cancel, or a save that did not happen, keeps the IDE
    // open) and closes the engine.
    bool allowClose();
    // The engine's error text in an error box.
    void reportEngineError();

protected:
    // The main view's own keys, from whichever of its windows has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    QalixProgram* engine_ = nullptr;
    InteractiveWindow* interactive_;
    OutputWindow* output_;
    QMdiSubWindow* interactiveFrame_;
    ProgramWindow* program_;
    QMdiSubWindow* programFrame_;
    VarWindow* variables_;
    QMdiSubWindow* variablesFrame_;
    VDeferredStartup* startup_;
    ResultFormatter format_;
    DebuggerState debug_;
    StackWindow* stack_ = nullptr;
    QMdiSubWindow* stackFrame_ = nullptr;
    BPWindow* breakpoints_ = nullptr;
    QMdiSubWindow* breakpointsFrame_ = nullptr;
    NumoStack frames_;
    std::vector<std::string> compileNames_;  // program files being compiled, innermost last
    QTimer* animateTimer_ = nullptr;
    // The last line the engine reported without a file: a statement is reported
    // once compiled and again as it runs, and its breakpoint breaks once.
    int lastDebugLine_ = 0;
    int holdCount_ = 0;
    // A step key posted and not yet come back; the next line notice takes it
    // at the latest, so a step from idle holds at the program's first line.
    int postedStepKey_ = 0;
    // Focus changes reach the view only while it is whole: the frame's own
    // teardown changes the focus too.
    QMetaObject::Connection focusWatch_;
    std::string lastDebugFile_;
    bool toolBarShown_ = true;               // kept when there is no tool bar to ask
    bool running_ = false;
    bool outputAbort_ = false;
    int nesting_ = 0;
    // The callee's scope is gone once a traced call has returned: the
    // Variables window is refilled at the caller's next line.
    bool variablesStale_ = false;
    // The diary of what the Output window shows.
    bool diaryOn_ = false;
    std::string diaryName_ = "numora.dry";
    NumoFile diaryFile_;
    static constexpr size_t diaryNameChars = 184;
    std::chrono::steady_clock::time_point lastYield_{};

    // Menus and tool bar.
    VMenu* popups_[Popups] = {};
    VShortcuts* keys_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    struct ToolSlot {
        VToolButton* button = nullptr;
        int reserved = 0;
        int slot = 0;
    } tools_[toolSlots];
    std::function<bool(Command, int)> commandHook_;
    // The child window that last took the focus, its kind and Edit capabilities.
    QPointer<QWidget> activeWindow_;
    int activeKind_ = 0;
    bool canEdit_ = true, canCopy_ = true, canPaste_ = true;
    // What Path last showed and the command Path or Compile built (512 usable each).
    static constexpr size_t commandChars = 512;
    std::string searchPath_, commandText_;
};

}  // namespace numora
