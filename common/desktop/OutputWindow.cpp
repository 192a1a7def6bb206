#include "common/desktop/OutputWindow.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace numora {

namespace {
std::string stripCarriageReturns(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r') out.push_back(c);
    return out;
}
}  // namespace

OutputWindow::OutputWindow(QWidget* parent) : TextEditorWindow(parent) {
    setReadOnly(true);
    // Nothing of the window's text is ever undone; kept for undo, every write
    // and every trim would hold its text for good.
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setKeyHandler([](QKeyEvent*) { return true; });
}

void OutputWindow::writeText(const std::string& engineText, int mode) {
    const std::string text = stripCarriageReturns(engineText);
    const int feeds = int(std::count(text.begin(), text.end(), '\n'));
    // Positions come from the document's blocks (one per line): a copy of the
    // whole text per piece written would cost what the window holds each time.
    const int length = textLength();
    int start = length, end = length, replaced = 0;
    if (mode == 0) {
        start = end = 0;
    } else if (mode == 1 && writePos_ >= 0 && writePos_ < length) {
        // Overwrite as many whole lines as the new text holds.
        start = end = writePos_;
        for (QTextBlock b = document()->findBlock(start); replaced < feeds && b.isValid(); b = b.next()) {
            const int feed = b.position() + b.length() - 1;
            if (feed >= length) {
                end = length;
                break;
            }
            end = feed + 1;
            ++replaced;
        }
    }
    replaceRange(start, end, text);
    if (mode != 1 || writePos_ < 0 || writePos_ >= length)
        writePos_ = textLength();
    else
        writePos_ += int(text.size());
    lines_ += feeds - replaced;
    if (lines_ >= lineLimit) dropOldestLines();
}

void OutputWindow::appendText(const std::string& text) {
    // The limit is checked on the text as given, its carriage returns not yet added.
    if (int(staged_.size() + text.size()) < stagingLimit) {
        for (size_t k = 0; k < text.size(); ++k) {
            if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) staged_ += '\r';
            staged_ += text[k];
        }
    } else if (int(staged_.size()) < stagingLimit) {
        staged_ += tooLong;
    }
    writeStaged();
}

void OutputWindow::newLine() {
    if (int(staged_.size()) + 2 < stagingLimit) staged_ += "\r\n";
}

void OutputWindow::flush(bool withBreak) {
    if (withBreak) newLine();
    writeStaged();
}

void OutputWindow::writeStaged() {
    if (staged_.empty()) return;
    const std::string text = std::move(staged_);
    staged_.clear();
    writeText(text, 1);
}

void OutputWindow::dropOldestLines() {
    // Everything through the 100th line feed, or the whole text when it holds fewer.
    const QTextBlock after = document()->findBlockByNumber(linesDropped);
    const int cut = after.isValid() ? after.position() : textLength();
    const int dropped = after.isValid() ? linesDropped : document()->blockCount() - 1;
    replaceRange(0, cut, std::string());
    lines_ = std::max(0, lines_ - dropped);
    writePos_ = textLength();
    setCaret(writePos_);
}

int OutputWindow::textLength() const { return document()->characterCount() - 1; }

void OutputWindow::clearText() {
    setText(std::string());
    lines_ = 0;
    writePos_ = -1;
}

void OutputWindow::home() {
    writePos_ = 0;
    setCaret(0);
}

}  // namespace numora
