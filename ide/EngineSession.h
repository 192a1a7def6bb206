#pragma once
// EngineSession - the IDE's one engine, run on the GUI thread, and the
// engine's callbacks other than the debugger's: values and texts shown in
// the Output window in the IDE's own format (and copied to the diary while
// it is on), input requests answered by dialogs, timed pauses, host commands
// (display format, clearing the output, execution status) and the keyboard
// mode that the Interactive window serves. While a run is on the stack the
// engine's yields run the event loop, so commands arrive re-entrantly; they
// check running(). The session tells the other parts of the IDE of a run's
// start and end and of its display settings through signals; the debugger
// takes the debug-line and phase notices through signals connected directly
// (the hold loop runs inside the engine's callback).

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <chrono>
#include <string>

#include "common/NumoFile.h"
#include "ide/ResultFormatter.h"
#include "numeng1.h"

class QWidget;

namespace numora {

class InteractiveWindow;
class OutputWindow;

class EngineSession : public QObject {
    Q_OBJECT

public:
    // Boxes and dialogs the engine asks for belong to window.
    EngineSession(InteractiveWindow* interactive, OutputWindow* output, QWidget* window, QObject* parent = nullptr);
    ~EngineSession() override;

    QalixProgram* engine() const { return engine_; }
    bool running() const { return running_; }
    ResultFormatter& formatter() { return format_; }
    // Where input dialogs and pause boxes open: the top-left corner of this widget.
    void setDialogPlace(QWidget* placeAt) { placeAt_ = placeAt; }
    QPoint dialogPosition() const;

    // Evaluates what the Interactive window gives; answers the engine code
    // (-1 when refused because a run is in progress).
    int runInteractive();
    // Runs command or program text; the same answer.
    int runScript(const std::string& text, int firstLine = 0);
    // Stops the running program after its current statement, and a value
    // being printed at its next eighth row.
    void abort();
    // Marks the output aborted: a value being printed and a waiting input
    // dialog or pause box stop.
    void abortOutput() { outputAbort_ = true; }
    bool outputAborted() const { return outputAbort_; }
    // Deletes the engine (Exit); the session runs nothing afterwards.
    void closeEngine();

    // Shows a value or a text in the Output window as the engine's print
    // callback does, and copies it to the diary while the diary is on.
    void showResult(const QalixValueRecord* rec, const char* text);
    // The diary command (the engine hands it over): "" toggles, "on" and "off"
    // (any case) switch, any other text names the file and switches it on.
    void onDiary(const char* text);
    bool diaryOn() const { return diaryOn_; }
    const std::string& diaryName() const { return diaryName_; }
    // A host command: display modes 0 to 8, 9 compact, 10 loose, 51 clear the
    // Output window, 52 write it from the top, 53 and 54 around executions.
    void hostCommand(int code);
    // The engine's error text in an error box.
    void reportError();

    // Least time between two passes of the event loop that the engine's
    // yields run: a pass costs far more than a statement.
    static constexpr std::chrono::milliseconds yieldSpacing{2};
    // Longest reply handed to an input request (characters).
    static constexpr int replyChars = 512;

signals:
    // A run begins (running() is true) and ends (false again) with its engine code.
    void runStarted();
    void runEnded(int code);
    // The status line's text for the execution status.
    void statusText(const QString& text);
    // The display mode or the compact flag changed.
    void displayChanged();
    // A keyboard session of the engine opened or closed (outermost level).
    void keyboardSessionChanged(bool open);
    // The engine's debug-line and phase notices (the debugger holds inside them).
    void debugLine(const char* file, int line);
    void phaseNotice(const char* name, int phase);

private:
    static int printEntry(int code, QalixValueRecord* rec, const char* text, void* session);
    static int yieldEntry(int zero, void* session);
    static void hostCommandEntry(int code, void* session, int a, int b, int c);
    static void textEntry(const char* text, void* session);
    static int keyboardLineEntry(char* buf, void* session);
    static void inputRequestEntry(char* buf, void* session);
    static void pauseEntry(int seconds, void* session, int code, const char* caption, const char* text);
    static void diaryEntry(const char* text, void* session);
    static void debugLineEntry(const char* file, int line, void* session);
    static void phaseEntry(const char* name, int phase, void* session);

    void beginBusy();
    void endBusy(int code);
    void answerInput(char* buf);
    int keyboardLine(char* buf);
    void showText(const char* text);
    // Output shown in the Output window goes to the diary as well.
    void toDiary(const std::string& text);
    bool openDiary();

    QalixProgram* engine_ = nullptr;
    InteractiveWindow* interactive_;
    OutputWindow* output_;
    QWidget* window_;
    QPointer<QWidget> placeAt_;
    ResultFormatter format_;
    bool running_ = false;
    bool outputAbort_ = false;
    int nesting_ = 0;
    std::chrono::steady_clock::time_point lastYield_{};
    // The diary of what the Output window shows.
    bool diaryOn_ = false;
    std::string diaryName_ = "numora.dry";
    NumoFile diaryFile_;
};

}  // namespace numora
