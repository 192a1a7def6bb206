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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    KeyHandler keys_;
};

}  // namespace numora
