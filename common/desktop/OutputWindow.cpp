#include "common/desktop/OutputWindow.h"

#include <QKeyEvent>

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
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setKeyHandler([](QKeyEvent*) { return true; });
}

void OutputWindow::writeText(const std::string& engineText, int mode) {
    const std::string text = stripCarriageReturns(engineText);
    const int feeds = int(std::count(text.begin(), text.end(), '\n'));
    const std::string now = this->text();
    const int length = int(now.size());
    int start = length, end = length, replaced = 0;
    if (mode == 0) {
        start = end = 0;
    } else if (mode == 1 && writePos_ >= 0 && writePos_ < length) {
        // Overwrite as many whole lines as the new text holds.
        start = end = writePos_;
        while (end < length && replaced < feeds)
            if (now[size_t(end++)] == '\n') ++replaced;
    }
    replaceRange(start, end, text);
    if (mode != 1 || writePos_ < 0 || writePos_ >= length)
        writePos_ = int(this->text().size());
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
    const std::string now = text();
    size_t cut = 0;
    int dropped = 0;
    while (cut < now.size() && dropped < linesDropped)
        if (now[cut++] == '\n') ++dropped;
    replaceRange(0, int(cut), std::string());
    lines_ = std::max(0, lines_ - dropped);
    writePos_ = int(text().size());
    setCaret(writePos_);
}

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
