#pragma once
// InputDialog - the desktop programs' one-question dialog: a prompt, one edit
// line and OK. It answers the engine's input requests, so it waits in its own
// event loop while the engine run that asked stays suspended in its callback;
// the windows keep working, and an abort of the run ends the wait. Esc and
// the close box end it with no answer, and so does the closing of the window
// the dialog belongs to, so a program that is left never keeps waiting. The
// dialog goes through a replaceable hook so that tests can answer it.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace numora {

class InputDialog : public QDialog {
public:
    // Pixels per unit of the frame the dialog is described in.
    static constexpr int frameUnit = 2;
    using Hook = std::function<std::optional<std::string>(const std::string& prompt, const std::string& initial)>;

    // The dialog's height in frame units for a prompt of n characters: 60,
    // and 15 more for every full 15 characters.
    static int heightFor(int promptChars) { return 5 * (3 * (promptChars / 15) + 12); }

    // Asks the question at (x, y); the edit line starts with initial. Answers
    // the edit line's text on OK, nothing on Esc, on close, when the parent's
    // window closes or when stop() turned true first.
    static std::optional<std::string> ask(const std::string& prompt, const std::string& initial, QWidget* parent, int x,
                                          int y, const std::function<bool()>& stop);
    // Replaces the dialog; an empty hook restores it.
    static void setHook(Hook hook);

    // The two-question form: answers both edit lines on OK, nothing on Cancel
    // or close. Modal; an empty title leaves the dialog without one.
    using Answers = std::pair<std::string, std::string>;
    using TwoHook = std::function<std::optional<Answers>(const std::string& title, const std::string& firstPrompt,
                                                         const std::string& first, const std::string& secondPrompt,
                                                         const std::string& second)>;
    static std::optional<Answers> askTwo(const std::string& title, const std::string& firstPrompt,
                                         const std::string& first, const std::string& secondPrompt,
                                         const std::string& second, QWidget* parent);
    static void setTwoHook(TwoHook hook);

    QLineEdit* editLine() const { return edit_; }
    QPushButton* okButton() const { return button_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc: the wait ends with no answer (the dialog's own rejection would only hide it).
    void reject() override;

private:
    InputDialog(const std::string& prompt, QWidget* parent);

    QLabel* prompt_;
    QLineEdit* edit_;
    QPushButton* button_;
    bool accepted_ = false;
    bool waiting_ = false;
};

}  // namespace numora
