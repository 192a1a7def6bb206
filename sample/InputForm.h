#pragma once
// InputForm - the window that answers a text question of the engine: the
// prompt, one edit line and OK, which keeps what was typed as the answer and
// hides the form. A new prompt, and each showing of the form, shows the
// prompt over an empty edit line.

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;

namespace sample {

class InputForm : public QDialog {
    Q_OBJECT

public:
    explicit InputForm(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    QString prompt() const { return prompt_; }
    // What OK kept: empty until OK is pressed, emptied by setPrompt.
    QString answer() const { return answer_; }
    QLineEdit* editLine() const { return edit_; }
    QAction* okAction() const { return ok_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* text_;
    QLineEdit* edit_;
    QAction* ok_;
    QString prompt_;
    QString answer_;
};

}  // namespace sample
