#include "common/desktop/TextEditorWindow.h"

#include <QKeyEvent>
#include <QTextCursor>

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

void TextEditorWindow::keyPressEvent(QKeyEvent* event) {
    if (keys_ && keys_(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace numora
