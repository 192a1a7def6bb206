#pragma once
// IdeEngineHost - the IDE's engine host: the desktop programs' EngineHost (the engine,
// the callback boundary, the diary, input requests and pauses, the busy state) with
// what the IDE answers alone: values and texts shown in the Output window in the IDE's
// own format (and copied to the diary while it is on), host commands (display format,
// clearing the output, execution status) and the keyboard mode that the Interactive
// window serves. While a run is on the stack the engine's yields run the event loop,
// so commands arrive re-entrantly; they check running(). The host tells the other
// parts of the IDE of a run's start and end and of its display settings through
// signals; the debugger takes the debug-line and phase notices through signals
// connected directly (the hold loop runs inside the engine's callback).

#include <QPoint>
#include <QPointer>

#include <string>

#include "common/desktop/EngineHost.h"
#include "ide/ResultFormatter.h"
#include "numeng1.h"
#include "platform/system/MessageBox.h"

class QWidget;

namespace numora {

class InteractiveWindow;
class OutputWindow;

class IdeEngineHost : public EngineHost {
    Q_OBJECT

public:
    // Boxes and dialogs the engine asks for belong to window.
    IdeEngineHost(InteractiveWindow* interactive, OutputWindow* output, QWidget* window, QObject* parent = nullptr);
    ~IdeEngineHost() override;

    bool running() const { return busy(); }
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
    // Shows a value or a text in the Output window as the engine's print
    // callback does, and copies it to the diary while the diary is on.
    void showResult(const QalixValueRecord* rec, const char* text);
    // A host command: display modes 0 to 8, 9 compact, 10 loose, 51 clear the
    // Output window, 52 write it from the top, 53 and 54 around executions.
    void hostCommand(int code) { onHostCommand(code); }
    // The engine's error text in an error box.
    void reportError();
    // The engine's error text, read without the engine printing it again.
    std::string errorText();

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
    // An open keyboard session asks for its next line.
    void keyboardLineRequested();
    // The engine's debug-line and phase notices (the debugger holds inside them).
    void debugLine(const char* file, int line);
    void phaseNotice(const char* name, int phase);

protected:
    int onSourceLine(char* buffer) override;
    void onPrint(int code, const QalixValueRecord* record, const char* text) override;
    void onText(const char* text) override;
    int onKeyboardLine(char* buffer) override;
    void onHostCommand(int code) override;
    void onDebugLine(const char* file, int line) override;
    void onPhase(const char* name, int phase) override;
    QPoint inputPlace() const override { return dialogPosition(); }
    QPoint pausePlace() const override { return dialogPosition(); }
    bool waitEnds() const override { return outputAbort_; }

private:
    // The boxes the engine raises (a surface behind the camera, a failed image write)
    // shown over the IDE's window.
    static int showEngineBox(void* context, const char* text, const char* caption, unsigned style);
    void showOutputWindow();
    void beginBusy();
    void endBusy(int code);

    InteractiveWindow* interactive_;
    OutputWindow* output_;
    QPointer<QWidget> placeAt_;
    ResultFormatter format_;
    bool outputAbort_ = false;
    // While the error text is read: what the engine prints then is dropped.
    bool muted_ = false;
    int nesting_ = 0;
    MessageBoxSlot previousBox_;
};

}  // namespace numora
