#pragma once
// OutputWindow - the window everything the engine prints goes to. Engine
// texts end lines in CR LF; the window shows them with the CRs stripped.
// Results are written at a write position (the end unless "home" moved it
// to the top, after which new results overwrite the old lines), and the
// window keeps at most about 500 lines by dropping the oldest 100 at a time.
// Keys never edit it; Ctrl+Y asks the owner to abort the running program.

#include <functional>
#include <string>

#include "common/desktop/TextEditorWindow.h"

namespace numora {

class OutputWindow : public TextEditorWindow {
public:
    static constexpr int lineLimit = 500;
    static constexpr int linesDropped = 100;

    explicit OutputWindow(QWidget* parent = nullptr);

    // Mode 0 writes at the start, 1 at the write position, 2 at the end.
    void writeText(const std::string& engineText, int mode = 1);
    // Empties the window.
    void clearText();
    // Later results overwrite the window from its first line.
    void home();
    int lineCount() const { return lines_; }

    void setAbortHandler(std::function<void()> abort) { abort_ = std::move(abort); }

private:
    void dropOldestLines();

    int lines_ = 0;
    int writePos_ = -1;
    std::function<void()> abort_;
};

}  // namespace numora
