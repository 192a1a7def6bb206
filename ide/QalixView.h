#pragma once
// QalixView - the IDE's main view: the frame titled "Numora " (graph windows
// find their MDI client by that title), the Interactive and Output windows,
// and the one engine session, run on the GUI thread. While a run is on the
// stack the engine's yield and line waits run the event loop, so commands
// arrive re-entrantly: they check the running flag, and the frame closes
// only when no run is in progress. The view posts its start-up message while
// it is built; the first time the main loop dispatches it the about box
// shows and the script "startup" runs, once.

#include <QPoint>
#include <QString>
#include <chrono>
#include <string>

#include "ide/ResultFormatter.h"
#include "numeng1.h"
#include "platform/views/VMdiFrame.h"

class QMdiSubWindow;

namespace numora {

class InteractiveWindow;
class OutputWindow;
class ProgramWindow;
class VDeferredStartup;

class QalixView : public VMdiFrame {
public:
    QalixView();
    ~QalixView() override;

    InteractiveWindow* interactive() const { return interactive_; }
    OutputWindow* output() const { return output_; }
    ProgramWindow* program() const { return program_; }
    QMdiSubWindow* programFrame() const { return programFrame_; }
    VDeferredStartup* deferredStartup() const { return startup_; }
    QalixProgram* engine() const { return engine_; }
    bool running() const { return running_; }
    ResultFormatter& formatter() { return format_; }

    // Evaluates what the Interactive window gives; answers the engine code
    // (-1 when refused because a run is in progress).
    int runInteractive();
    // Runs command or program text; the same answer.
    int runScript(const std::string& text, int firstLine = 0);
    // Stops the running program after its current statement.
    void abort();

    // The Program window's file commands; each answers the window's file
    // result, or -1 when refused because a run is in progress.
    int openProgram(const std::string& path);
    int saveProgram(const std::string& path = std::string());
    // Runs the Program window's selection, or all of its text.
    int runProgram();
    // The about box, the script "startup", then statement notices on.
    void runStartup();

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

    void answerInput(char* buf);
    QPoint programPosition() const;

    void beginBusy();
    void endBusy(int code);
    void showResult(const QalixValueRecord* rec, const char* text);
    bool allowClose();

    QalixProgram* engine_ = nullptr;
    InteractiveWindow* interactive_;
    OutputWindow* output_;
    QMdiSubWindow* interactiveFrame_;
    ProgramWindow* program_;
    QMdiSubWindow* programFrame_;
    VDeferredStartup* startup_;
    ResultFormatter format_;
    bool running_ = false;
    bool outputAbort_ = false;
    int nesting_ = 0;
    std::chrono::steady_clock::time_point lastYield_{};
};

}  // namespace numora
