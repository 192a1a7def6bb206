#include "ide/InteractiveWindow.h"

#include <QKeyEvent>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/views/VNotifier.h"

namespace numora {

InteractiveWindow::InteractiveWindow(QWidget* parent) : TextEditorWindow(parent) {
    setKeyHandler([this](QKeyEvent* e) { return onKey(e); });
}

bool InteractiveWindow::onKey(QKeyEvent* e) {
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        enterPressed();
        return true;
    }
    if (ctrl && e->key() == Qt::Key_Z && keyboard_) {
        endMark_ = true;
        // A given line still to be read is the session's last; the window's own text is not.
        if (pending_.empty()) enterPressed();
        return true;
    }
    return false;
}

void InteractiveWindow::cancelWait() {
    if (!waiting_ || keyboard_) return;
    cancelled_ = true;
    waiting_ = false;
}

void InteractiveWindow::enterPressed() {
    if (!inputEnabled_) return;
    const std::string t = text();
    const size_t s = size_t(caret());
    if (t.find('\n', s + 1) == std::string::npos || s >= t.size()) {
        // The caret is on the last line: end it, leaving the caret before the break.
        const int end = int(t.size());
        replaceRange(end, end, "\n");
        setCaret(end);
    }
    if (waiting_)
        waiting_ = false;
    else
        emit runRequested();
}

void InteractiveWindow::giveLine(std::string text) {
    pending_ = std::move(text);
    if (waiting_ && keyboard_) waiting_ = false;
}

int InteractiveWindow::takePending(char* buf) {
    std::string line = std::move(pending_);
    pending_.clear();
    // Ended with Ctrl+Z while it waited, the line carries the end mark a typed one would.
    if (keyboard_ && endMark_ && (line.empty() || line.back() != char(26))) line += char(26);
    endMark_ = false;
    const size_t n = std::min(line.size(), size_t(lineChars));
    std::memcpy(buf, line.data(), n);
    buf[n] = 0;
    emit givenLineRead();
    return int(n);
}

int InteractiveWindow::readLine(char* buf) {
    if (buf == nullptr) return 0;
    if (!pending_.empty()) return takePending(buf);
    cancelled_ = false;
    endMark_ = false;
    if (keyboard_) waitForLine();
    if (cancelled_) return 0;
    // A line given while the session waited goes before the window's own.
    if (!pending_.empty()) return takePending(buf);
    for (;;) {
        const std::string t = text();
        const size_t s = std::min(size_t(caret()), t.size());
        const size_t lastFeed = s == 0 ? std::string::npos : t.rfind('\n', s - 1);
        const size_t p = lastFeed == std::string::npos ? 0 : lastFeed + 1;
        if (p >= t.size()) {
            waitForLine();
            if (cancelled_) return 0;
            if (!pending_.empty()) return takePending(buf);
            continue;
        }
        size_t q = t.find('\n', s);
        if (q == std::string::npos) {
            if (!keyboard_) {
                waitForLine();
                if (cancelled_) return 0;
                if (!pending_.empty()) return takePending(buf);
                continue;
            }
            q = t.size();
        }
        const size_t through = q < t.size() ? q + 1 : q;
        const bool marked = keyboard_ && endMark_;
        endMark_ = false;
        setCaret(int(std::min(q + 1, t.size())));
        // A statement that does not fit the engine's line is not cut, which
        // would run part of it (a file command would name another file): the
        // engine is handed what fits and told the whole length, and refuses
        // the line with its "Line too long" error.
        const size_t statement = q - p + (marked ? 1 : 0);
        if (statement > size_t(lineChars)) {
            std::memcpy(buf, t.data() + p, size_t(lineChars));
            buf[lineChars] = 0;
            return int(std::min(statement, size_t(INT_MAX)));
        }
        // A keyboard line ended with Ctrl+Z carries code 26 after its text.
        size_t n = std::min(through - p, size_t(lineChars) - (marked ? 1 : 0));
        std::memcpy(buf, t.data() + p, n);
        if (marked) buf[n++] = 26;
        buf[n] = 0;
        return int(n);
    }
}

QString InteractiveWindow::restingTitle() const {
    if (!keyboard_) return QStringLiteral("Interactive");
    if (level_ < 2) return QStringLiteral("Keyboard Commands :");
    return QStringLiteral("Keyboard Commands : (#%1)").arg(level_);
}

void InteractiveWindow::waitForLine() {
    waiting_ = true;
    if (!keyboard_)
        emit titleChanged(QStringLiteral("Interactive : waiting..."));
    else if (level_ < 2)
        emit titleChanged(QStringLiteral("Keyboard : waiting..."));
    else
        emit titleChanged(QStringLiteral("Keyboard (#%1) : waiting...").arg(level_));
    const bool wasEnabled = inputEnabled_;
    inputEnabled_ = true;
    VNotifier::waitUntil([this] { return !waiting_; });
    inputEnabled_ = wasEnabled;
    emit titleChanged(restingTitle());
}

void InteractiveWindow::setKeyboardMode(bool on) {
    keyboard_ = on;
    if (on) {
        inputEnabled_ = false;
        endMark_ = false;
        level_ = 1;
    } else {
        level_ = 0;
    }
    emit titleChanged(restingTitle());
    emit keyboardModeChanged(on);
}

int InteractiveWindow::enterNested() {
    ++level_;
    emit titleChanged(restingTitle());
    return level_;
}

int InteractiveWindow::leaveNested() {
    if (level_ > 0) --level_;
    emit titleChanged(restingTitle());
    return level_;
}

}  // namespace numora
