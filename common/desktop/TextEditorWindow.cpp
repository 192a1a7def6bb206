/*
 * A plain-text editing pane with a fixed-pitch font and no line wrapping. Its text passes in and
 * out as Latin-1 std::string, so each byte becomes one character. Its helpers select or replace
 * text by character position and keep the caret in view. The search helpers ask for text through a
 * dialog placed at the pane's top-left corner and keep the last search text in search_, which
 * find, findNext and replaceAll share. Each key press goes first to the owner's optional handler,
 * and only keys it declines reach ordinary editing.
 */
#include "common/desktop/TextEditorWindow.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "common/desktop/InputDialog.h"
#include "platform/views/VMessageBox.h"

namespace numora {

TextEditorWindow::TextEditorWindow(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    setFont(f);
}

std::string TextEditorWindow::text() const { return toPlainText().toLatin1().toStdString(); }

void TextEditorWindow::setText(const std::string& text) {
    setPlainText(QString::fromLatin1(text.data(), qsizetype(text.size())));
    // Loading text is not an edit, so the document starts out unmodified.
    document()->setModified(false);
}

int TextEditorWindow::caret() const { return textCursor().position(); }

void TextEditorWindow::setCaret(int position) {
    QTextCursor c = textCursor();
    c.setPosition(position);
    setTextCursor(c);
    ensureCursorVisible();
}

void TextEditorWindow::replaceRange(int start, int end, const std::string& text) {
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.insertText(QString::fromLatin1(text.data(), qsizetype(text.size())));
    setTextCursor(c);
    ensureCursorVisible();
}

bool TextEditorWindow::selectTextLine(int n) {
    // Lines count from 1. For "a\nb\nc" and n = 3, the two finds leave start at 4, and with no
    // later break end becomes 5, so "c" is selected.
    if (n < 1) return false;
    const std::string t = text();
    size_t start = 0;
    for (int line = 1; line < n; ++line) {
        start = t.find('\n', start);
        if (start == std::string::npos) return false;
        ++start;
    }
    size_t end = t.find('\n', start);
    if (end == std::string::npos) end = t.size();
    // The selection ends with the cursor at the line's end, and ensureCursorVisible could scroll
    // sideways to reach it. Restoring the old value keeps the horizontal view where it was.
    const int h = horizontalScrollBar()->value();
    QTextCursor c = textCursor();
    c.setPosition(int(start));
    c.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
    horizontalScrollBar()->setValue(h);
    return true;
}

void TextEditorWindow::undoChange() {
    if (canUndo())
        undo();
    else
        VMessageBox::showWarning(this, std::string(), "Warning: Cannot undo last change");
}

bool TextEditorWindow::canUndo() const { return document()->isUndoAvailable(); }

std::string TextEditorWindow::ask(const std::string& prompt, const std::string& initial, bool& answered) {
    const QPoint at = mapToGlobal(QPoint(0, 0));
    const std::optional<std::string> a = InputDialog::ask(prompt, initial, this, at.x(), at.y(), {});
    answered = a.has_value();
    return a.value_or(std::string());
}

bool TextEditorWindow::find() {
    bool answered = false;
    const std::string t = ask(" Search For:", search_, answered);
    // A cancelled or empty answer leaves search_ as it was and finds nothing.
    if (!answered || t.empty()) return false;
    search_ = t;
    return findNext();
}

bool TextEditorWindow::findNext() {
    // With no remembered text this asks for one. find stores a non-empty text before it calls
    // here, so the two never loop.
    if (search_.empty()) return find();
    // Searches forward from the current cursor and selects the match, without wrapping around at
    // the end.
    if (QPlainTextEdit::find(QString::fromLatin1(search_.data(), qsizetype(search_.size())),
                             QTextDocument::FindCaseSensitively))
        return true;
    return false;
}

bool TextEditorWindow::replaceAll() {
    bool answered = false;
    const std::string t = ask("Search For", search_, answered);
    if (!answered || t.empty()) return false;
    search_ = t;
    const std::string with = ask(" Replace With:", std::string(), answered);
    // An empty replacement is accepted and deletes each match.
    if (!answered) return false;
    const QString from = QString::fromLatin1(search_.data(), qsizetype(search_.size()));
    const QString to = QString::fromLatin1(with.data(), qsizetype(with.size()));
    // One edit block: a single Undo takes the whole replacement back.
    QTextCursor edit(document());
    edit.beginEditBlock();
    bool any = false;
    QTextCursor hit = document()->find(from, 0, QTextDocument::FindCaseSensitively);
    while (!hit.isNull()) {
        hit.insertText(to);
        any = true;
        // The next search starts after the inserted text, so a replacement that contains the
        // search text is not matched again. For example, replacing "a" with "aa" in "a" stops
        // after one hit.
        hit = document()->find(from, hit.position(), QTextDocument::FindCaseSensitively);
    }
    edit.endEditBlock();
    return any;
}

void TextEditorWindow::keyPressEvent(QKeyEvent* event) {
    // A handler that answers true takes the key, and the default editing never sees it.
    if (keys_ && keys_(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace numora
