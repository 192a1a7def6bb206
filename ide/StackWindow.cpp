/*
 * Builds the Stack window's table text and shows it in an editor that cannot be edited. frameText
 * writes a header, one line for each frame that is not null and a last line for the current file,
 * with lines ending in CR LF. listFrames strips the CRs before it hands the text to the editor.
 */
#include "ide/StackWindow.h"

#include <algorithm>
#include <string>

#include "ide/NumoStack.h"

namespace numora {

StackWindow::StackWindow(QWidget* parent) : TextEditorWindow(parent) {
    setKeyHandler([](QKeyEvent*) { return true; });
}

void StackWindow::focusInEvent(QFocusEvent* event) {
    TextEditorWindow::focusInEvent(event);
    emit activated();
}

std::string StackWindow::baseName(const std::string& file) {
    const size_t dot = file.rfind('.');
    // A name without '.', or one whose only '.' leads it such as ".cfg", is returned whole.
    if (dot == std::string::npos || dot == 0) return file;
    // '/' separates path parts here as '\' and a drive's ':' do in names given the other way.
    const size_t sep = file.find_last_of("\\:/", dot - 1);
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    return file.substr(start, dot - start);
}

std::string StackWindow::frameText(const NumoStack& frames, const std::string& currentFile) {
    std::string t = "Function            \tLine  Trace  File\r\n";
    for (int i = 0; i < frames.count(); ++i) {
        const NumoStack::Frame* f = frames.slot(i);
        if (f == nullptr) continue;
        t += baseName(f->file) + "            \t";
        const std::string digits = std::to_string(f->line);
        for (int k = 5 - std::min(int(digits.size()), 4); k > 0; --k) t += "  ";
        t += digits;
        t += f->followed ? "  Y\t" : "  N\t";
        t += f->file + "\r\n";
    }
    const std::string base = baseName(currentFile);
    // With no current file the last line reads "Program".
    if (base.empty())
        t += "Program            \t\t  \r\n";
    else
        t += base + "            \t\t" + currentFile + "\r\n";
    return t;
}

void StackWindow::listFrames(const NumoStack& frames, const std::string& currentFile) {
    std::string t = frameText(frames, currentFile);
    // The editor takes lines ending in LF alone.
    t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
    setText(t);
    viewport()->update();
}

}  // namespace numora
