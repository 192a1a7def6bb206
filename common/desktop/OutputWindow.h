#pragma once
// OutputWindow - the window everything the engine prints goes to. Engine
// texts end lines in CR LF; the window shows them with the CRs stripped.
// Results are written at a write position (the end unless "home" moved it
// to the top, after which new results overwrite the old lines), and the
// window keeps at most about 500 lines by dropping the oldest 100 at a time.
// Texts such as help come through a small staging area: one text of 2000
// characters or more is replaced by a notice that the printout is too long,
// so a runaway text cannot flood the window. Keys never edit it.

#include <string>

#include "common/desktop/TextEditorWindow.h"

namespace numora {

class OutputWindow : public TextEditorWindow {
public:
    static constexpr int lineLimit = 500;
    static constexpr int linesDropped = 100;
    // Staged text stops short of this many characters.
    static constexpr int stagingLimit = 2000;
    static constexpr const char* tooLong = "*** printout is too long ! ***";

    explicit OutputWindow(QWidget* parent = nullptr);

    // Mode 0 writes at the start, 1 at the write position, 2 at the end.
    void writeText(const std::string& engineText, int mode = 1);
    // Stages text (every bare line feed getting its carriage return) and
    // writes what is staged at the write position.
    void appendText(const std::string& text);
    // Stages a line break without writing it.
    void newLine();
    // Writes what is staged, after a line break when withBreak is set.
    void flush(bool withBreak);
    // Empties the window.
    void clearText();
    // Later results overwrite the window from its first line.
    void home();
    int lineCount() const { return lines_; }

private:
    void dropOldestLines();
    // Characters in the window (a line break counts one).
    int textLength() const;
    void writeStaged();

    int lines_ = 0;
    int writePos_ = -1;
    std::string staged_;
};

}  // namespace numora
