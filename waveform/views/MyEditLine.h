#pragma once
// MyEditLine - an edit line that tells its owner when it gains and loses the keyboard
// focus, so a dialog can recompute the fields derived from it when the user leaves it.

#include <QLineEdit>

class MyEditLine : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void focusGained(MyEditLine* line);
    void focusLost(MyEditLine* line);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
