#pragma once
// Debugger - runs the Program window's text or the Interactive window's lines
// under the engine's line and phase notices, holds a run at a line by running
// the event loop inside the engine's debug-line callback, steps over or
// traces into calls of function files, animates a run line by line, checks
// breakpoints and keeps the call frames the Stack window shows.
//
// Everything runs on the GUI thread. While a program is held, the commands
// below run from the hold loop's event passes and talk to it only through
// the flags of DebuggerState. The debugger tells the rest of the IDE of every
// change of those flags (stateChanged, which the menus' and the tool bar's
// states follow) and of what the status line should say.

#include <QObject>

#include <map>
#include <string>
#include <vector>

#include "ide/DebuggerState.h"
#include "ide/NumoStack.h"

class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QWidget;

namespace numora {

class BPWindow;
class IdeEngineHost;
class InteractiveWindow;
class ProgramCommands;
class ProgramWindow;
class StackWindow;
class VarWindow;

class Debugger : public QObject {
    Q_OBJECT

public:
    // The windows the debugger shows its work in, each in its MDI frame.
    struct Windows {
        ProgramWindow* program;
        InteractiveWindow* interactive;
        StackWindow* stack;
        BPWindow* breakpoints;
        VarWindow* variables;
        QWidget* output;
        QMdiArea* area;
    };

    Debugger(IdeEngineHost* session, const Windows& windows, ProgramCommands* files, QObject* parent = nullptr);

    const DebuggerState& state() const { return debug_; }
    const NumoStack& callFrames() const { return frames_; }
    // How many times a program has been held at a line so far.
    int holdCount() const { return holdCount_; }
    // Whether the Breakpoints window has an entry for the Program window's
    // file at line.
    bool isBreakpoint(int line) const;
    // Loads a program file into the Program window (keepRange: the run range
    // stays as it was); a file that cannot be loaded is reported.
    bool loadProgramFile(const std::string& file, bool keepRange);
    // Runs the Program window's selection, or all of its text, with the
    // engine's line numbers those of the window; the engine code (-1 when
    // refused because a run is in progress).
    int runProgramText();
    // Runs text with the debugger held off, as the IDE's own commands do.
    int runWithoutDebugger(const std::string& text);
    // The script "startup", run with the debugger held off; afterwards the
    // debugger is on and the engine sends its statement notices.
    void runStartup(const std::string& text);
    // The breakpoint list of the layout file: the Breakpoints window's
    // entries came back, and the debugger windows shown with the layout.
    void layoutRead(bool stackShown, bool breakpointsShown, bool variablesShown);

public slots:
    // Run: the Program window's selection, or all of its text.
    void runProgram();
    // Run from the Interactive window: its lines, pulled by the engine.
    void runInteractive();
    void animate();
    void stepOver();
    void traceInto();
    void breakProgram();
    void continueProgram();
    void abortProgram();
    // The tool bar's Run button: aborts a running program, else runs; its Break button:
    // continues a held program, else breaks.
    void runOrAbort();
    void breakOrContinue();
    void setBreakpoint();
    void resetBreakpoint();
    void toggleBreakpoints();
    void toggleDebugger();
    // The Window menu's Stack, Breakpoints and Variables items: refill, mark shown, show and raise.
    void showStackWindow();
    void showBreakpointsWindow();
    void showVariablesWindow();
    // The Interactive window took the focus: while the program is held and no
    // inspection has just run, a keyboard session starts inside the hold loop.
    void requestInspection();
    // Runs a line as if typed in the Interactive window; while the program is
    // held, or waits in a keyboard session, in the program's scope, after the
    // commands given before it and before any given after it. A line that
    // cannot run now (a run in progress, a line given before still to run)
    // is refused in a box.
    void runCommandText(const std::string& text);
    // The same for a cell edit of the Variables window, whose statement the
    // Output window shows as it goes to the engine.
    void runCellEdit(const std::string& statement);
    // The Program window shows another file (empty: none).
    void programFileChanged(const std::string& path);
    // Reset of the Program window: the inspection mark goes.
    void programReset();
    // A child window took the focus (its kind, 1 Program ... 6 Variables).
    void activeWindowChanged(int kind);

signals:
    void stateChanged();
    void statusText(const QString& text);

private slots:
    void onRunStarted();
    void onRunEnded(int code);
    void onKeyboardSession(bool open);
    // The open session asks for its next line: a line given to it has run.
    void onKeyboardLineRequested();
    // The engine read the line given to the Interactive window.
    void onGivenLineRead();
    void onDebugLine(const char* file, int line);
    void onPhase(const char* name, int phase);

private:
    void run(bool fromProgram);
    void holdAtLine();
    // One keyboard session inside the hold: the user's, or the one that runs a
    // queued edit.
    void inspect();
    // A line given while a program runs: run now, queued for the hold, given
    // to the open keyboard session, or refused.
    void give(const std::string& text, bool echo);
    // The text as one line of the Interactive window, cut to leave room characters.
    static std::string commandLine(const std::string& text, size_t room);
    // An edit accepted and not yet handed to a keyboard session.
    bool editQueued() const;
    // While an edit waits for the hold loop, a command that would end the
    // hold is kept as the step key and acts once the edit has run.
    bool waitsForEdit(int key);
    void refuseEdit(const char* why);
    void enterFunction(const char* name);
    void leaveFunction(const char* name);
    void showBreakPosition();
    void step(int key, int mode);
    void changeBreakpoint(bool add);
    void setRunMode(int key, int mode, int option);
    void releaseHold(int key, int mode, int option);
    void postStepKey();
    // A posted step key reaches its command.
    void dispatchStepKey();
    void forwardToKeyboard(int key);
    // The engine's step mode. Raised during a run, the engine tells at once of the calls it
    // made while no line was followed: it is set before the debugger's own state changes, so
    // those calls are taken as they were made.
    void setStepMode(int value);
    void refreshStackWindow();
    void refreshVariablesWindow();
    // The MDI child that is active now, and making it active again (nothing
    // when it is null or gone).
    QMdiSubWindow* activeChild() const;
    // Graph windows in front of the child stay in front of it: those a run
    // made or drew, and those that were in front before.
    void reactivate(QMdiSubWindow* sub);
    // Whether a child of the area is one of the IDE's own windows.
    bool isOwnFrame(const QMdiSubWindow* sub) const;
    // A debugger window comes into view behind the window in use (in front when none is).
    void showBehindInUse(QMdiSubWindow* frame);
    // The Program window takes the focus; closed, it opens again first.
    void focusProgram();
    static QMdiSubWindow* frameOf(QWidget* w);
    // The engine's step mode where no step is asked: lines are noticed only while a
    // breakpoint is set and breakpoints are enabled (a run with none costs what a
    // bare engine's does).
    int breakpointOption() const;
    // The file breakpoints are kept under for the current file.
    std::string breakpointFile() const;
    // Sets the Program window's run range as a break position does.
    void takeBreakRange();

    IdeEngineHost* session_;
    Windows w_;
    ProgramCommands* files_;
    DebuggerState debug_;
    NumoStack frames_;
    std::vector<std::string> compileNames_;  // program files being compiled, innermost last
    // The functions runs of the Program window's files defined, by name, with their file.
    std::map<std::string, std::string> definedIn_;
    // The function just entered is one of them: its first line's notice names no file.
    bool enteredDefined_ = false;
    QTimer* animateTimer_;
    // The last line the engine reported without a file: a statement is reported
    // once compiled and again as it runs, and its breakpoint breaks once.
    int lastDebugLine_ = 0;
    std::string lastDebugFile_;
    int holdCount_ = 0;
    // A step key posted and not yet come back; the next line notice takes it
    // at the latest, so a step from idle holds at the program's first line.
    int postedStepKey_ = 0;
    // The callee's scope is gone once a traced call has returned: the
    // Variables window is refilled at the caller's next line.
    bool variablesStale_ = false;
    // The Variables window was refilled since the engine reported the line
    // the program stands at: holding there needs no second refill.
    bool variablesFilled_ = false;
    // The run in progress evaluates the Interactive window's lines, which no
    // file holds: the Program window cannot show the typed text.
    bool interactiveRun_ = false;
    // Such a run stopped on an error and its line is shown: the notices of
    // the error's way out leave it shown (cleared when the run goes on).
    bool errorShown_ = false;
    // The hold loop's keyboard session is open: an error in it is the
    // session's line's, and the program stays held.
    bool inspecting_ = false;
    // A line the Variables window gave is running in a keyboard session, and
    // the error text that refused it (reported once the line is over).
    bool givenRunning_ = false;
    // That line was given to a session already open (the user's): it is over
    // at the session's next line request.
    bool givenInSession_ = false;
    std::string givenError_;
    // The edit accepted while the program runs and not yet read by the engine
    // (empty: none); given: handed to the Interactive window to be read;
    // echoed: shown in the Output window as it is read; retried: handed to a
    // second session after the first ended without reading it.
    std::string editText_;
    bool editGiven_ = false, editEchoed_ = false, editRetried_ = false;
    // The key of a command given while the edit waited, to act once it has run.
    int editWaitingKey_ = 0;
    // The given line is over: its refusal reported, the Variables window refilled.
    void givenLineDone();
};

}  // namespace numora
