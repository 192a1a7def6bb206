#pragma once
// PauseForm - the window that answers a pause of the engine: "Press OK to
// continue", the seconds left of a timed pause, and OK, which stops the pause
// (the form says so with stopped()) and hides the form. Shown modeless while a
// timed pause counts down, modally for a pause until OK. Esc and the close key
// stop the pause as OK does: a window that only hid would leave the pause
// running with nothing left to end it.

#include <QDialog>

class QAction;
class QLabel;

namespace sample {

class PauseForm : public QDialog {
    Q_OBJECT

public:
    explicit PauseForm(QWidget* parent = nullptr);

    // The seconds label ("3 sec"; empty for a pause until OK).
    void setSecondsText(const QString& text);
    QString secondsText() const;
    QAction* stopAction() const { return stop_; }

    // Esc and the close key (QDialog's reject) stop the pause as OK does.
    void reject() override;

signals:
    void stopped();

private:
    QLabel* seconds_;
    QAction* stop_;
};

}  // namespace sample
