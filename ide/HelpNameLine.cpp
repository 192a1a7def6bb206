/*
 * A line edit limited to maxChars characters. Return or Enter passes its text to the handler and
 * is accepted, so an enclosing dialog never receives the key.
 */
#include "ide/HelpNameLine.h"

#include <QKeyEvent>

namespace numora {

HelpNameLine::HelpNameLine(QWidget* parent) : QLineEdit(parent) { setMaxLength(maxChars); }

void HelpNameLine::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onEnter_) onEnter_(text().left(maxChars));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace numora
