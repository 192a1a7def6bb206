#pragma once
// ActionButton - a form's push button for one command: the command is a
// QAction (its text, enabled state and tip), the button shows it and
// triggers it when clicked, and follows its changes. A caption wider than
// the button is broken onto two lines at the blank nearest its middle, as a
// form's button wraps its caption.

#include <QPointer>
#include <QPushButton>

class QAction;

namespace sample {

class ActionButton : public QPushButton {
    Q_OBJECT

public:
    ActionButton(QAction* action, QWidget* parent);

    QAction* action() const { return action_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private slots:
    void follow();

private:
    QPointer<QAction> action_;
};

}  // namespace sample
