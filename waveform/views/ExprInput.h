#pragma once
// ExprInput - the dialog in which the user types the expression that defines a waveform,
// with a check box the caller labels (the editing view asks "Enter an expression" and
// labels it "Auto Update"). It runs through a replaceable hook: tests are handed the real
// dialog to drive instead of a modal loop nobody could end.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ExprInput : public QDialog {
    Q_OBJECT

public:
    // Given the dialog, filled and with its text selected, in place of running it.
    using Hook = std::function<void(ExprInput& dialog)>;

    // Answers the edit line's text after OK (check then takes the box's state), nothing
    // after Cancel or closing (check unchanged). answer: the current expression, if any.
    static std::optional<std::string> ask(const std::string& prompt, const std::optional<std::string>& answer,
                                          bool& check, const std::string& checkLabel, QWidget* parent);
    static void setHook(Hook hook);

    QLabel* promptLabel() const { return prompt_; }
    QLineEdit* editLine() const { return edit_; }
    QCheckBox* checkBox() const { return check_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    explicit ExprInput(QWidget* parent);

    QLabel* prompt_;
    QLineEdit* edit_;
    QCheckBox* check_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool accepted_ = false;
};
