#pragma once
// StackWindow - the IDE's "Stack" window: the debugger's open calls as a text
// table, one line per frame from the outermost call in (the caller's function,
// the line of the call, whether the debugger followed it, its file) and a last
// line for the file now running. The text cannot be edited; closing only
// hides the window.

#include <string>

#include "common/desktop/TextEditorWindow.h"

namespace numora {

class NumoStack;

class StackWindow : public TextEditorWindow {
    Q_OBJECT

public:
    explicit StackWindow(QWidget* parent = nullptr);

    // Rebuilds the window's text from the frames and the current file.
    void listFrames(const NumoStack& frames, const std::string& currentFile);
    // The table as the engine's text (lines end in CR LF).
    static std::string frameText(const NumoStack& frames, const std::string& currentFile);
    // A file name's base: the text between the last directory separator before
    // the last '.' and that '.'; a name without '.' is taken whole.
    static std::string baseName(const std::string& file);

signals:
    // The window took the focus.
    void activated();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace numora
