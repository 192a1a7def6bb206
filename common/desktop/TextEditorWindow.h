#pragma once
// TextEditorWindow - the text pane the desktop programs' text windows are
// built on (output, command lines, program text). Each key goes first to
// the owner's key handler, whose answer decides whether ordinary editing
// still sees it; text crosses to and from the engine as Latin-1 so one
// typed character is one engine code.

#include <QPlainTextEdit>
#include <functional>
#include <string>

class QKeyEvent;

namespace numora {

class TextEditorWindow : public QPlainTextEdit {
public:
    // Answers true when it consumed the key.
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    explicit TextEditorWindow(QWidget* parent = nullptr);

    void setKeyHandler(KeyHandler handler) { keys_ = std::move(handler); }

    std::string text() const;
    void setText(const std::string& text);
    int caret() const;
    void setCaret(int position);
    // Selects [start, end) and replaces it by text.
    void replaceRange(int start, int end, const std::string& text);
    // Selects line n (from 1) without its line break; false when there is none.
    bool selectTextLine(int n);

    // Undoes the last change, or warns that there is none to undo.
    void undoChange();
    bool canUndo() const;
    // Search: find asks for the text (" Search For:") and finds it after the
    // caret; findNext finds the last text again (asking when there is none);
    // replaceAll asks for the text and its replacement and replaces every
    // occurrence. Each answers whether it found anything.
    bool find();
    bool findNext();
    bool replaceAll();
    const std::string& searchText() const { return search_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string ask(const std::string& prompt, const std::string& initial, bool& answered);

    KeyHandler keys_;
    std::string search_;
};

}  // namespace numora
