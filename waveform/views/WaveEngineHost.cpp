#include "waveform/views/WaveEngineHost.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "common/desktop/OutputWindow.h"
#include "platform/views/VNotifier.h"
#include "waveform/ValuePrinter.h"

namespace {

// Replies to input requests hold at most this many characters and their terminator.
constexpr int replyChars = 511;

}  // namespace

WaveEngineHost::WaveEngineHost(QWidget* window, numora::OutputWindow* output, QObject* parent)
    : EngineHost(window, {"Select A Waveform File:", replyChars, 200, 200}, parent), output_(output) {}

void WaveEngineHost::registerEditorCallbacks() {
    registerCallbacks({QalixPrint, QalixPause, QalixInputRequest, QalixDiary, QalixPhaseNotice, QalixDebugLine,
                       QalixYield, QalixVariableChanged});
    // The yield before each statement keeps the windows alive while a command runs. The
    // editor has no debugger: without step mode the engine sends no compile phases and
    // line notices per statement, which would replace the "Wait..." of a running command.
    QalixSetOption(engine(), QalixDebugNotify, 1, nullptr);
    QalixSetOption(engine(), QalixStepMode, 0, nullptr);
}

void WaveEngineHost::onPrint(int, const QalixValueRecord* record, const char* text) {
    ValuePrinter::print(
        record, text,
        [this](const std::string& piece) {
            if (piece.empty()) return;
            if (output_) output_->writeText(piece, 1);
            if (keeping_ > 0) kept_ += piece;
            toDiary(piece);
        },
        [] { numora::VNotifier::yield(); });
}

std::string WaveEngineHost::keepPrinted(bool keep) {
    // Nested commands (run while another yields) keep into the one text; the outermost
    // takes it.
    if (keep) {
        if (keeping_++ == 0) kept_.clear();
        return "";
    }
    if (keeping_ > 0) --keeping_;
    return keeping_ == 0 ? std::exchange(kept_, std::string()) : kept_;
}

void WaveEngineHost::onVariableChanged(const char*, const QalixValueRecord* record) {
    if (record == nullptr) return;
    emit variableRecomputed(std::string(record->name, strnlen(record->name, sizeof record->name)));
}

void WaveEngineHost::onDebugLine(const char* file, int line) {
    if (file != nullptr) debugFileName_ = file;
    // The line notices come with every statement notice the yields need; while one of the
    // program's commands runs, its "Wait..." stays in the status line.
    if (busy()) return;
    char text[64];
    std::snprintf(text, sizeof text, "(%d)", line);
    emit statusLineText(QString::fromLatin1((debugFileName_ + text).c_str()));
}

void WaveEngineHost::onPhase(const char* name, int phase) {
    QString text;
    switch (phase) {
    case QalixPhaseCompiling:
        text = QStringLiteral("Compiling...");
        break;
    case QalixPhaseCompiled:
        text = QStringLiteral("Executing...");
        break;
    case QalixPhaseCompilingFile:
        if (name == nullptr) return;
        text = QStringLiteral("Compiling %1 ...").arg(QString::fromLatin1(name));
        break;
    case statusPhase:
        text = QString::fromLatin1(name != nullptr ? name : "");
        break;
    default:
        return;
    }
    emit statusLineText(text);
}
