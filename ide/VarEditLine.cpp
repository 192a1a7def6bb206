/*
 * Routes the edit line's navigation keys to its Variables window. The arrows and Enter go to
 * handleKey and never reach QLineEdit, so they do not move the line's cursor.
 */
#include "ide/VarEditLine.h"

#include <QKeyEvent>

#include "ide/VarWindow.h"

namespace numora {

VarEditLine::VarEditLine(VarWindow* window) : QLineEdit(window), window_(window) {}

void VarEditLine::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        window_->handleKey(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        window_->handleKey(Qt::Key_Down);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

}  // namespace numora
