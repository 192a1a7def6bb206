/*
 * Passes focus changes on to QLineEdit first, then reports them with focusGained or focusLost.
 */
#include "waveform/views/MyEditLine.h"

void MyEditLine::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit focusGained(this);
}

void MyEditLine::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit focusLost(this);
}
