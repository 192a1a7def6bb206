#pragma once
// WaveEngineHost - the waveform editor's engine host: the desktop programs' EngineHost
// (the engine, the callback boundary, the diary, input requests and pauses, the busy
// state) with what the editor answers alone: printed texts and values go to the
// debug/output window (shown or not) and to the diary while it is on, phases and debug
// lines become the status line's message, and a variable the engine recomputed is told
// to whoever shows it. The editor's engine session (QalixSession) runs its commands over
// the engine this host makes, and counts its calls here.

#include <QPointer>
#include <QString>

#include <string>

#include "common/desktop/EngineHost.h"

namespace numora {
class OutputWindow;
}  // namespace numora

class WaveEngineHost : public numora::EngineHost {
    Q_OBJECT

public:
    // The editor's own phase: the given text becomes the status line's message.
    static constexpr int statusPhase = 8;

    // Boxes and dialogs belong to window; printed output goes to output.
    WaveEngineHost(QWidget* window, numora::OutputWindow* output, QObject* parent = nullptr);

    // Registers the editor's callbacks (in the order the program has always registered them).
    void registerEditorCallbacks();
    // Waiting boxes and dialogs end (the main window is closing).
    void setClosing(bool closing) { closing_ = closing; }
    // Printed output goes to output.
    void setOutput(numora::OutputWindow* output) { output_ = output; }
    // From keepPrinted(true) on, printed output is also kept; keepPrinted(false) ends that
    // and answers what was kept (a command names it with its error: the reason a program
    // printed before it failed).
    std::string keepPrinted(bool keep);

    // Phases: 1 "Compiling...", 2 "Executing...", 4 "Compiling <name> ...", 8 the text.
    void onPhase(const char* name, int phase) override;
    // A line about to run: "<file>(<line>)" with the last file named.
    void onDebugLine(const char* file, int line) override;

signals:
    // The status line's message.
    void statusLineText(const QString& text);
    // The engine recomputed the variable of that name.
    void variableRecomputed(const std::string& name);

protected:
    void onPrint(int code, const QalixValueRecord* record, const char* text) override;
    void onVariableChanged(const char* caption, const QalixValueRecord* record) override;
    bool waitEnds() const override { return closing_; }

private:
    QPointer<numora::OutputWindow> output_;
    std::string debugFileName_;
    bool closing_ = false;
    int keeping_ = 0;
    std::string kept_;
};
