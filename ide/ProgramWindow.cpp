/*
 * Implements the Program window's editor. It loads and saves files, reading CR LF line ends as
 * single line feeds and writing them back as CR LF when the file had any. Edits set `modified_`
 * through `textChanged`, except while `loading_` marks a text set by the code itself. The run
 * range is a snapshot `captured_` of the text with inclusive offsets `runStart_` and `runEnd_`
 * into it, plus `savedStart_` and `savedEnd_`, the selection to restore. `runText` reads from the
 * snapshot, so edits after a capture do not change what runs. While `running_` is set, editing
 * menu items and most keys are held back.
 */
#include "ide/ProgramWindow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ide/BPWindow.h"

namespace numora {

ProgramWindow::ProgramWindow(QWidget* parent) : TextEditorWindow(parent), popup_(new QMenu(this)) {
    setKeyHandler([this](QKeyEvent* e) { return onKey(e); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) modified_ = true;
    });
    // `preparePopup` enables items by position, so Set and Reset must stay the first two actions.
    popup_->addAction(QStringLiteral("Set"), this, [this] { emit setBreakpointRequested(); });
    popup_->addAction(QStringLiteral("Reset"), this, [this] { emit resetBreakpointRequested(); });
    popup_->addSeparator();
    popup_->addAction(QStringLiteral("Cut"), this, [this] {
        if (!running_) cut();
    });
    popup_->addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy);
    popup_->addAction(QStringLiteral("Paste"), this, [this] {
        if (!running_) paste();
    });
    popup_->addSeparator();
    popup_->addAction(QStringLiteral("Find..."), this, [this] { find(); });
    popup_->addAction(QStringLiteral("Find Next"), this, [this] { findNext(); });
    popup_->addAction(QStringLiteral("Replace All..."), this, [this] {
        if (!running_) replaceAll();
    });
}

// A program without a name is listed as "untitled", the name `askSaveChanges` writes such a
// program to.
std::string ProgramWindow::listedFile() const { return fileName_.empty() ? std::string("untitled") : fileName_; }

int ProgramWindow::caretLine() const {
    if (document()->isEmpty()) return 0;
    // Lines count from 1, taken at the selection start; an empty document gives 0.
    return document()->findBlock(textCursor().selectionStart()).blockNumber() + 1;
}

void ProgramWindow::preparePopup() {
    const bool at = breakpoints_ != nullptr && breakpoints_->hasBreakpoint(listedFile(), caretLine());
    const QList<QAction*> items = popup_->actions();
    items.at(0)->setEnabled(!at);
    items.at(1)->setEnabled(at);
}

void ProgramWindow::contextMenuEvent(QContextMenuEvent* event) {
    preparePopup();
    // The menu opens a little below the click.
    popup_->exec(event->globalPos() + QPoint(0, 50));
}

bool ProgramWindow::onKey(QKeyEvent* e) {
    // Outside a run no key is intercepted; during one, only F5 to F10 inclusive pass.
    if (!running_) return false;
    // During a run only the run keys get through (to the frame's shortcuts).
    return !(e->key() >= Qt::Key_F5 && e->key() <= Qt::Key_F10);
}

int ProgramWindow::loadFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return CannotOpen;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return CannotOpen;
    const long size = std::ftell(f.get());
    // A negative size means the position could not be read (`CannotOpen`); more than
    // `maxFileBytes` gives `NoMemory`.
    if (size < 0 || size > maxFileBytes) return size < 0 ? CannotOpen : NoMemory;
    std::rewind(f.get());
    std::string bytes(size_t(size), '\0');
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return ShortRead;
    // A final byte of value 26 becomes a blank.
    if (!bytes.empty() && bytes.back() == 26) bytes.back() = ' ';
    // The editor counts one character per line end.
    std::string text;
    text.reserve(bytes.size());
    bool crlf = false;
    // "a\r\nb\rc" becomes "a\nb\nc" with `crlf` true; a lone CR alone becomes LF without setting
    // `crlf`.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                crlf = true;
                continue;
            }
            text += '\n';
            continue;
        }
        text += bytes[i];
    }
    // `loading_` keeps this `setText` from marking the program modified.
    loading_ = true;
    setText(text);
    loading_ = false;
    crlf_ = crlf;
    captureRunRange();
    modified_ = false;
    fileName_ = path;
    emit fileChanged();
    return Done;
}

int ProgramWindow::saveFile(const std::string& path) {
    const std::string target = path.empty() ? fileName_ : path;
    if (target.empty()) return CannotOpen;
    std::string bytes = text();
    // After a load that had CR LF, every line feed is written as CR LF, including lines that had a
    // lone CR.
    if (crlf_) {
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 16);
        for (char c : bytes) {
            if (c == '\n') out += '\r';
            out += c;
        }
        bytes.swap(out);
    }
    FILE* f = std::fopen(target.c_str(), "wb");
    if (f == nullptr) return CannotOpen;
    // Both the write and the close are checked; on failure the name and the modified flag stay as
    // they were.
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!whole || !closed) return ShortWrite;
    modified_ = false;
    // `fileChanged` is emitted only when the name actually changes.
    const bool renamed = fileName_ != target;
    fileName_ = target;
    if (renamed) emit fileChanged();
    return Done;
}

void ProgramWindow::clearText() {
    loading_ = true;
    setText(std::string());
    loading_ = false;
    captured_.clear();
    // With an empty capture and zero offsets, `hasRunRange` is false.
    runStart_ = runEnd_ = savedStart_ = savedEnd_ = 0;
    modified_ = false;
    fileName_.clear();
    crlf_ = false;
    emit fileChanged();
}

void ProgramWindow::captureRunRange() {
    captured_ = text();
    const QTextCursor c = textCursor();
    savedStart_ = c.selectionStart();
    savedEnd_ = c.selectionEnd();
    // The selection end is exclusive and `runEnd_` inclusive: a selection from 10 to 20 runs
    // offsets 10 to 19. Without a selection the whole text runs; an empty text gives `runEnd_` -1
    // and so no range.
    if (savedStart_ != savedEnd_) {
        runStart_ = savedStart_;
        runEnd_ = savedEnd_ - 1;
    } else {
        runStart_ = 0;
        runEnd_ = int(captured_.size()) - 1;
    }
}

bool ProgramWindow::hasRunRange() const {
    return runStart_ >= 0 && runStart_ < int(captured_.size()) && runStart_ <= runEnd_;
}

std::string ProgramWindow::runText(int& firstLine) const {
    firstLine = 0;
    if (!hasRunRange()) return {};
    // The end is clamped in case a range set through `setRunRange` reaches past the snapshot.
    const int end = std::min(runEnd_, int(captured_.size()) - 1);
    // This gives the zero-based line of the start. In "a\nb\nc" with `runStart_` 2, one line feed
    // lies in offsets 0 to 2, so the line is 1. With `runStart_` 1, the count of 1 drops to 0
    // below.
    firstLine = int(std::count(captured_.begin(), captured_.begin() + runStart_ + 1, '\n'));
    // The start's own line feed belongs to the line before it.
    if (captured_[size_t(runStart_)] == '\n') --firstLine;
    return captured_.substr(size_t(runStart_), size_t(end - runStart_ + 1));
}

void ProgramWindow::resetRunRange() {
    QTextCursor c = textCursor();
    const int n = int(toPlainText().size());
    // The text may have become shorter since the selection was saved, so both ends are clamped to
    // its length.
    c.setPosition(std::min(savedStart_, n));
    c.setPosition(std::min(savedEnd_, n), QTextCursor::KeepAnchor);
    setTextCursor(c);
    runStart_ = runEnd_ = 0;
    captured_.clear();
}

// `buf` must hold `lineBytes` bytes. At most `lineBytes`-1 bytes are copied, from the selection
// start up to and including the line feed, then a terminating zero, and the count is returned.
int ProgramWindow::readCurrentLine(char* buf) const {
    const std::string t = text();
    size_t s = size_t(std::min(textCursor().selectionStart(), int(t.size())));
    size_t n = 0;
    while (s + n < t.size() && n < size_t(lineBytes - 1)) {
        ++n;
        if (t[s + n - 1] == '\n') break;
    }
    std::memcpy(buf, t.data() + s, n);
    buf[n] = '\0';
    return int(n);
}

namespace {
// Where line n (from 1) starts and ends (after its line feed); false past the text.
bool lineBounds(const std::string& t, int n, size_t& start, size_t& end) {
    start = 0;
    for (int line = 1; line < n && start != std::string::npos; ++line) {
        start = t.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start > t.size()) return false;
    end = t.find('\n', start);
    end = end == std::string::npos ? t.size() : end + 1;
    return true;
}
}  // namespace

bool ProgramWindow::isLineSelected(int n) const {
    size_t start = 0, end = 0;
    if (n < 1 || !lineBounds(text(), n, start, end)) return false;
    const QTextCursor c = textCursor();
    // The selection must cover the line exactly, including its line feed; an empty last line never
    // counts as selected.
    return size_t(c.selectionStart()) == start && size_t(c.selectionEnd()) == end && start != end;
}

void ProgramWindow::setRunRange(const RunRange& r) {
    // The values are taken as they are; `hasRunRange` and `runText` check them when used.
    runStart_ = r.start;
    runEnd_ = r.end;
    savedStart_ = r.savedStart;
    savedEnd_ = r.savedEnd;
}

bool ProgramWindow::selectLine(int n) {
    const std::string t = text();
    size_t start = 0, end = 0;
    if (!lineBounds(t, n, start, end)) return false;
    // Selecting scrolls; the window keeps its horizontal place.
    const int h = horizontalScrollBar()->value();
    QTextCursor c = textCursor();
    c.setPosition(int(start));
    c.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
    horizontalScrollBar()->setValue(h);
    return true;
}

}  // namespace numora
