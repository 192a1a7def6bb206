/*
 * Owns the engine and serves its callbacks on the GUI thread. The constructor registers static
 * entry functions with this session as their context. Each entry casts the context back and calls
 * a member, so the session must outlive the engine, which closeEngine and the destructor release.
 * runInteractive and runScript bracket each run with beginBusy and endBusy. These flip running(),
 * lock the Interactive input and drive the status text through the nesting count in hostCommand.
 * Values and texts go to the Output window and the diary, while dialogs or the Interactive window
 * answer the engine's requests.
 */
#include "ide/EngineSession.h"

#include <QWidget>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "common/desktop/OutputWindow.h"
#include "ide/InteractiveWindow.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"

namespace numora {

EngineSession::EngineSession(InteractiveWindow* interactive, OutputWindow* output, QWidget* window, QObject* parent)
    : QObject(parent), interactive_(interactive), output_(output), window_(window) {
    // InitQalix fills engine_ through its out-parameter, and every callback below is registered
    // against it.
    InitQalix(&engine_);
    QalixSetCallBack(engine_, QalixPrint, this, reinterpret_cast<void*>(&EngineSession::printEntry));
    QalixSetCallBack(engine_, QalixYield, this, reinterpret_cast<void*>(&EngineSession::yieldEntry));
    QalixSetCallBack(engine_, QalixHostCommand, this, reinterpret_cast<void*>(&EngineSession::hostCommandEntry));
    QalixSetCallBack(engine_, QalixText, this, reinterpret_cast<void*>(&EngineSession::textEntry));
    QalixSetCallBack(engine_, QalixKeyboardLine, this, reinterpret_cast<void*>(&EngineSession::keyboardLineEntry));
    QalixSetCallBack(engine_, QalixInputRequest, this, reinterpret_cast<void*>(&EngineSession::inputRequestEntry));
    QalixSetCallBack(engine_, QalixPause, this, reinterpret_cast<void*>(&EngineSession::pauseEntry));
    QalixSetCallBack(engine_, QalixDebugLine, this, reinterpret_cast<void*>(&EngineSession::debugLineEntry));
    QalixSetCallBack(engine_, QalixPhaseNotice, this, reinterpret_cast<void*>(&EngineSession::phaseEntry));
    // The IDE formats values itself, so it keeps the diary of what it shows.
    QalixSetCallBack(engine_, QalixDiary, this, reinterpret_cast<void*>(&EngineSession::diaryEntry));
    // The yield before each statement is what lets Abort reach a running loop.
    QalixSetOption(engine_, QalixDebugNotify, 1, nullptr);
}

EngineSession::~EngineSession() { closeEngine(); }

void EngineSession::closeEngine() {
    if (engine_ != nullptr) CloseQalix(engine_);
    // With engine_ null, a second call skips CloseQalix, and runInteractive, runScript, abort and
    // reportError refuse from then on.
    engine_ = nullptr;
    diaryFile_.close();
    diaryOn_ = false;
}

QPoint EngineSession::dialogPosition() const {
    // Without a placement widget, or once that widget is deleted (it is held in a QPointer),
    // dialogs get the point (0, 0).
    return placeAt_ != nullptr ? placeAt_->mapToGlobal(QPoint(0, 0)) : QPoint();
}

// ---- runs ----

void EngineSession::beginBusy() {
    outputAbort_ = false;
    interactive_->setInputEnabled(false);
    // Example: if the program itself sends 53 and 54, the count goes 0→1 (showing "Executing"),
    // then 1→2, then 2→1. endBusy's 54 brings it to 0 and shows "Ready".
    hostCommand(53);
    running_ = true;
    emit runStarted();
}

void EngineSession::endBusy(int code) {
    // running_ drops before the input is re-enabled and runEnded is emitted, so both already see
    // the run as over.
    running_ = false;
    hostCommand(54);
    interactive_->setInputEnabled(true);
    emit runEnded(code);
}

int EngineSession::runInteractive() {
    if (running_ || engine_ == nullptr) return -1;
    beginBusy();
    // During this run the engine reads its source lines from the Interactive window. runScript
    // clears this reader so only its given text is read.
    QalixSetCallBack(engine_, QalixSourceLine, interactive_, reinterpret_cast<void*>(&InteractiveWindow::lineReader));
    QalixValueRecord last{};
    int result = 0;
    // The engine fills last and result, but only its return code is used.
    const int code = QalixEvaluate(engine_, &last, &result);
    endBusy(code);
    return code;
}

int EngineSession::runScript(const std::string& text, int firstLine) {
    if (running_ || engine_ == nullptr) return -1;
    beginBusy();
    QalixSetCallBack(engine_, QalixSourceLine, nullptr, nullptr);
    const int code = QalixScript(engine_, text.c_str(), firstLine, 1);
    endBusy(code);
    return code;
}

void EngineSession::abort() {
    // The flag is set even with no run, so a waiting input dialog or pause box closes too.
    // beginBusy and showResult reset it.
    outputAbort_ = true;
    if (running_ && engine_ != nullptr) QalixAbort(engine_);
}

void EngineSession::reportError() {
    if (engine_ == nullptr) return;
    char text[QALIX_ERROR_TEXT_BYTES] = {};
    QalixGetError(engine_, text);
    VMessageBox::showError(window_, std::string(), text);
}

// ---- output and diary ----

void EngineSession::showResult(const QalixValueRecord* rec, const char* text) {
    // The flag is cleared first, so an earlier abort does not cut this value short. The second
    // lambda runs the event loop between pieces and stops the formatter once outputAbort_ is set.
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

void EngineSession::showText(const char* text) {
    if (text == nullptr) return;
    output_->appendText(text);
    if (!format_.compact) output_->flush(true);
    // A loose "x = 3" reaches the diary as "x = 3\r\n", while a compact one arrives unchanged and
    // is not flushed.
    toDiary(format_.compact ? std::string(text) : std::string(text) + "\r\n");
}

void EngineSession::toDiary(const std::string& text) {
    if (!diaryOn_ || !diaryFile_.isOpen() || text.empty()) return;
    diaryFile_.write(text.data(), int(text.size()));
    // Each write is flushed, so the file matches what has been shown so far.
    diaryFile_.flush();
}

bool EngineSession::openDiary() {
    diaryFile_.setName(diaryName_.c_str());
    // "ab" appends, so switching the diary on again adds to the file instead of replacing it.
    diaryFile_.setMode("ab");
    diaryOn_ = diaryFile_.open() != nullptr;
    if (!diaryOn_) VMessageBox::showError(window_, "Error Writing Diary", "Could not open diary file");
    return diaryOn_;
}

void EngineSession::onDiary(const char* text) {
    const std::string word = text != nullptr ? text : "";
    if (word.empty()) {
        // An empty word flips the state. Turning it off closes the file, and turning it on reopens
        // the file under diaryName_.
        diaryOn_ = !diaryOn_;
        if (!diaryOn_)
            diaryFile_.close();
        else if (!diaryFile_.isOpen())
            openDiary();
    } else if (strcasecmp(word.c_str(), "on") == 0) {
        diaryOn_ = true;
        if (!diaryFile_.isOpen()) openDiary();
    } else if (strcasecmp(word.c_str(), "off") == 0) {
        diaryOn_ = false;
        diaryFile_.close();
    } else {
        // The word is the whole path: a name cut short could name some other file.
        diaryName_ = word;
        // The old file is closed before the new name is opened. If opening fails, openDiary leaves
        // the diary off.
        diaryFile_.close();
        openDiary();
    }
}

void EngineSession::hostCommand(int code) {
    if (code == 9) {
        format_.compact = true;
    } else if (code == 10) {
        format_.compact = false;
    } else if (code < 50) {
        // Every code below 50 other than 9 and 10 is a display mode, and negative codes become 1:
        // -3 sets mode 1, and 5 sets mode 5.
        format_.mode = code < 0 ? 1 : code;
    } else if (code == 51) {
        output_->clearText();
    } else if (code == 52) {
        output_->home();
    } else if (code == 53) {
        // Only the outermost 53, and the 54 that returns the count to zero, change the status
        // text.
        if (nesting_ == 0) emit statusText(QStringLiteral("Numora - Executing ..."));
        ++nesting_;
    } else if (code == 54) {
        // An unmatched 54 leaves the count at zero instead of making it negative.
        if (nesting_ > 0) --nesting_;
        if (nesting_ == 0) emit statusText(QStringLiteral("Ready"));
    }
    // Codes 9 and 10 are also below 50, so changes to the compact flag emit displayChanged as
    // well.
    if (code < 50) emit displayChanged();
}

// ---- input, keyboard mode and pauses ----

void EngineSession::answerInput(char* buf) {
    // The request: prompt, a zero byte, then the option letter.
    const std::string prompt(buf, strnlen(buf, replyChars));
    // The letter is read just past the prompt's terminating zero. strnlen cuts a prompt of
    // replyChars or more characters at that length.
    const char letter = buf[prompt.size() + 1];
    std::string reply;
    if (letter == 'f') {
        // A cancelled dialog gives an empty reply through value_or, and 'm' always replies with an
        // empty string.
        reply = VFileDialog::openFile(window_, "Select A Numora Program:", "*.*", prompt).value_or(std::string());
    } else if (letter == 'm') {
        VMessageBox::show(window_, "Input", prompt);
    } else if (letter == 'y') {
        reply.assign(1, VMessageBox::askYesNo(window_, "Input", prompt) ? '1' : '0');
    } else {
        const QPoint at = dialogPosition();
        // The input dialog closes early once outputAbort_ becomes true.
        reply = InputDialog::ask(prompt, std::string(), window_, at.x(), at.y(), [this] {
                    return outputAbort_;
                }).value_or(std::string());
    }
    // Replies are cut to what the engine's request buffer holds.
    const size_t n = std::min(reply.size(), size_t(replyChars));
    // Example: a 600-character reply copies 512 characters and puts the zero at buf[512], so the
    // buffer needs replyChars + 1 bytes.
    std::memcpy(buf, reply.data(), n);
    buf[n] = '\0';
}

int EngineSession::keyboardLine(char* buf) {
    InteractiveWindow* w = interactive_;
    if (buf == nullptr) return 0;
    // A line holding the single byte 1 opens a keyboard level, and one holding 2 closes a level;
    // neither is read as input. The true signal is sent at each opening, but false only when
    // leaveNested reports no level left.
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
    // A line the IDE gave runs where the user is; only a typed line needs the window.
    if (!w->hasPendingText()) w->setFocus();
    return w->readLine(buf);
}

// ---- the engine's callback entries ----

int EngineSession::printEntry(int, QalixValueRecord* rec, const char* text, void* session) {
    static_cast<EngineSession*>(session)->showResult(rec, text);
    return 0;
}

int EngineSession::yieldEntry(int, void* session) {
    auto* s = static_cast<EngineSession*>(session);
    // A tight loop yields once per pass; spacing the passes keeps the windows
    // a turn every few milliseconds without the loop paying a pass per statement.
    const auto now = std::chrono::steady_clock::now();
    // lastYield_ starts at the clock's epoch, so the first yield always runs the event loop.
    // Example: yields arriving every 0.5 ms turn the loop about once in four calls.
    if (now - s->lastYield_ < yieldSpacing) return 0;
    s->lastYield_ = now;
    VNotifier::yield();
    return 0;
}

void EngineSession::hostCommandEntry(int code, void* session, int, int, int) {
    static_cast<EngineSession*>(session)->hostCommand(code);
}

void EngineSession::textEntry(const char* text, void* session) { static_cast<EngineSession*>(session)->showText(text); }

int EngineSession::keyboardLineEntry(char* buf, void* session) {
    return static_cast<EngineSession*>(session)->keyboardLine(buf);
}

void EngineSession::inputRequestEntry(char* buf, void* session) {
    if (buf != nullptr) static_cast<EngineSession*>(session)->answerInput(buf);
}

void EngineSession::pauseEntry(int seconds, void* session, int code, const char* caption, const char* text) {
    auto* s = static_cast<EngineSession*>(session);
    // Only code 0 shows a box. For example, 3 seconds become 3000 ms, while zero or negative
    // seconds pass 0.
    if (code != 0) return;
    const QPoint at = s->dialogPosition();
    const int ms = seconds > 0 ? seconds * 1000 : 0;
    AboutBox::showWaiting(caption != nullptr ? caption : "", text != nullptr ? text : "", s->window_, ms, at.x(),
                          at.y(), 85, 38, [s] { return s->outputAbort_; });
}

void EngineSession::diaryEntry(const char* text, void* session) { static_cast<EngineSession*>(session)->onDiary(text); }

void EngineSession::debugLineEntry(const char* file, int line, void* session) {
    // The signal is emitted inside the engine's callback, so a directly connected slot finishes
    // before the engine goes on.
    emit static_cast<EngineSession*>(session)->debugLine(file, line);
}

void EngineSession::phaseEntry(const char* name, int phase, void* session) {
    emit static_cast<EngineSession*>(session)->phaseNotice(name, phase);
}

}  // namespace numora
