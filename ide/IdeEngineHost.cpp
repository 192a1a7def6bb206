/*
 * Connects the engine to the IDE's windows. The constructor installs a message-box hook, creates
 * the engine and registers its callbacks. runInteractive and runScript wrap each evaluation in
 * beginBusy and endBusy, which turn the Interactive window's input off and on and bracket the run
 * with host commands 53 and 54. The engine's callbacks arrive in the on* overrides: printed values
 * and texts go to the Output window and the diary, source and keyboard lines come from the
 * Interactive window, and debug and phase notices leave as signals. outputAbort_ is shared by
 * abort, the formatter's yield check and waitEnds, so one abort stops the run, the printing and
 * any wait.
 */
#include "ide/IdeEngineHost.h"

#include <QMdiSubWindow>
#include <QWidget>

#include "common/desktop/OutputWindow.h"
#include "ide/InteractiveWindow.h"
#include "platform/views/VMdiFrame.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"

namespace numora {

IdeEngineHost::IdeEngineHost(InteractiveWindow* interactive, OutputWindow* output, QWidget* window, QObject* parent)
    : EngineHost(window, {"Select A Numora Program:", replyChars, 85, 38}, parent),
      interactive_(interactive),
      output_(output) {
    // The previous hook is kept so the destructor can put it back, and boxes raised from here on
    // open over the IDE's window.
    previousBox_ = setMessageBoxHook(&IdeEngineHost::showEngineBox, this);
    // Without an engine, no callbacks are registered and the option is not set. The run and error
    // methods then return early on engine() == nullptr.
    if (!makeEngine()) return;
    // The IDE formats values itself, so it keeps the diary of what it shows.
    // The Interactive window's lines are the text every evaluation reads.
    registerCallbacks({QalixSourceLine, QalixPrint, QalixYield, QalixHostCommand, QalixText, QalixKeyboardLine,
                       QalixInputRequest, QalixPause, QalixDebugLine, QalixPhaseNotice, QalixDiary});
    // The yield before each statement is what lets Abort reach a running loop.
    QalixSetOption(engine(), QalixDebugNotify, 1, nullptr);
}

IdeEngineHost::~IdeEngineHost() { setMessageBoxHook(previousBox_); }

// context is the this pointer given with the hook, so the box belongs to this host's window.
int IdeEngineHost::showEngineBox(void* context, const char* text, const char* caption, unsigned style) {
    return VMessageBox::showStyled(static_cast<IdeEngineHost*>(context)->window(), caption, text, style);
}

QPoint IdeEngineHost::dialogPosition() const {
    // With no place set, or once the widget is gone (the QPointer then reads null), a default
    // point is answered.
    return placeAt_ != nullptr ? placeAt_->mapToGlobal(QPoint(0, 0)) : QPoint();
}

// ---- runs ----

void IdeEngineHost::beginBusy() {
    // Clears a stale abort, so it cannot stop this run's output or waits.
    outputAbort_ = false;
    interactive_->setInputEnabled(false);
    // Command 53 counts nesting_ and sets the status text only on the first level.
    hostCommand(53);
    emit runStarted();
}

void IdeEngineHost::endBusy(int code) {
    hostCommand(54);
    interactive_->setInputEnabled(true);
    emit runEnded(code);
}

int IdeEngineHost::runInteractive() {
    if (running() || engine() == nullptr) return -1;
    int code;
    {
        Call call(*this);
        beginBusy();
        QalixValueRecord last{};
        int result = 0;
        // QalixEvaluate pulls its lines through onSourceLine, which reads them from the
        // Interactive window.
        code = QalixEvaluate(engine(), &last, &result);
    }
    endBusy(code);
    return code;
}

int IdeEngineHost::runScript(const std::string& text, int firstLine) {
    if (running() || engine() == nullptr) return -1;
    int code;
    {
        Call call(*this);
        beginBusy();
        code = QalixScript(engine(), text.c_str(), firstLine, 1);
    }
    endBusy(code);
    return code;
}

void IdeEngineHost::abort() {
    // The flag is set even when nothing runs, so a waiting dialog or a value being printed stops
    // too. The engine itself is asked to abort only during a run.
    outputAbort_ = true;
    if (running() && engine() != nullptr) QalixAbort(engine());
}

void IdeEngineHost::reportError() {
    if (engine() == nullptr) return;
    char text[QALIX_ERROR_TEXT_BYTES] = {};
    QalixGetError(engine(), text);
    VMessageBox::showError(window(), std::string(), text);
}

std::string IdeEngineHost::errorText() {
    if (engine() == nullptr) return {};
    char text[QALIX_ERROR_TEXT_BYTES] = {};
    // muted_ makes onText and showResult drop whatever the engine prints while it fetches its
    // error text, so the message is not shown a second time.
    muted_ = true;
    QalixGetError(engine(), text);
    muted_ = false;
    // Ends the string even if the engine filled the whole buffer.
    text[sizeof text - 1] = '\0';
    return text;
}

// ---- output and diary ----

void IdeEngineHost::showOutputWindow() {
    // Closed by its close box, the window opens again for what is shown in it.
    VMdiFrame::showChildBehind(qobject_cast<QMdiSubWindow*>(output_->parentWidget()));
}

void IdeEngineHost::showResult(const QalixValueRecord* rec, const char* text) {
    if (muted_) return;
    showOutputWindow();
    // Each shown value starts unaborted. The second lambda runs the event loop between pieces and
    // answers false once abort or abortOutput has set the flag, which stops the formatter.
    outputAbort_ = false;
    format_.show(
        rec, text,
        [this](const std::string& piece) {
            output_->writeText(piece, 1);
            toDiary(piece);
        },
        [this] {
            VNotifier::yield();
            return !outputAbort_;
        });
}

int IdeEngineHost::onSourceLine(char* buffer) { return interactive_->readLine(buffer); }

void IdeEngineHost::onPrint(int, const QalixValueRecord* record, const char* text) { showResult(record, text); }

void IdeEngineHost::onText(const char* text) {
    if (text == nullptr || muted_) return;
    showOutputWindow();
    output_->appendText(text);
    // In loose format each text ends its own line: the window is flushed and the diary copy gains
    // CR LF. Compact texts run on.
    if (!format_.compact) output_->flush(true);
    toDiary(format_.compact ? std::string(text) : std::string(text) + "\r\n");
}

void IdeEngineHost::onHostCommand(int code) {
    // Every code below 50 emits displayChanged, including 9 and 10. Code 3 sets mode 3, and a
    // negative code sets mode 1. Codes of 50 and above other than 51 to 54 do nothing.
    if (code == 9) {
        format_.compact = true;
    } else if (code == 10) {
        format_.compact = false;
    } else if (code < 50) {
        format_.mode = code < 0 ? 1 : code;
    } else if (code == 51) {
        output_->clearText();
    } else if (code == 52) {
        output_->home();
    } else if (code == 53) {
        // Nested runs send 53, 53, 54: the status stays "Executing" until the second 54 brings
        // nesting_ to 0 and shows "Ready".
        if (nesting_ == 0) emit statusText(QStringLiteral("Numora - Executing ..."));
        ++nesting_;
    } else if (code == 54) {
        // The guard keeps an unmatched 54 from driving nesting_ below zero.
        if (nesting_ > 0) --nesting_;
        if (nesting_ == 0) emit statusText(QStringLiteral("Ready"));
    }
    if (code < 50) emit displayChanged();
}

// ---- input, keyboard mode and pauses ----

int IdeEngineHost::onKeyboardLine(char* buf) {
    InteractiveWindow* w = interactive_;
    if (buf == nullptr) return 0;
    // A buffer holding only byte 1 opens a keyboard session, or a nested level if one is open.
    // Byte 2 leaves a level and, at level 0, ends keyboard mode. Both answer 0 without reading a
    // line.
    if (buf[0] == 1 && buf[1] == 0) {
        if (w->keyboardMode())
            w->enterNested();
        else
            w->setKeyboardMode(true);
        emit keyboardSessionChanged(true);
        return 0;
    }
    if (buf[0] == 2 && buf[1] == 0) {
        if (w->leaveNested() <= 0) {
            w->setKeyboardMode(false);
            emit keyboardSessionChanged(false);
        }
        return 0;
    }
    emit keyboardLineRequested();
    // A line the IDE gave runs where the user is; only a typed line needs the window.
    if (!w->hasPendingText()) w->setFocus();
    return w->readLine(buf);
}

// ---- the debugger's notices ----

void IdeEngineHost::onDebugLine(const char* file, int line) { emit debugLine(file, line); }

void IdeEngineHost::onPhase(const char* name, int phase) { emit phaseNotice(name, phase); }

}  // namespace numora
