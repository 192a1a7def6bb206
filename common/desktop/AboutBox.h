#pragma once
// AboutBox - the desktop programs' about box and short timed messages: a
// message and an OK button. Modal, it is the about box (at start-up with a
// time limit, from Help without one); waiting, it stays open while the
// program keeps dispatching its own events, which is how an engine pause is
// answered without blocking the windows. OK, the timer and the close box all
// end it. The modal form goes through a replaceable hook so that tests never
// block on it.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace numora {

class AboutBox : public QDialog {
public:
    // Pixels per unit of the frames the boxes are described in.
    static constexpr int frameUnit = 2;
    using ModalHook = std::function<void(const std::string& title, const std::string& message, int milliseconds)>;

    // Shows the box modally; milliseconds > 0 closes it after that time.
    static void showModal(const std::string& title, const std::string& message, QWidget* parent, int milliseconds);
    // Shows the box at (x, y) with the given size in frame units and returns
    // when OK is pressed, the time runs out or stop() turns true.
    static void showWaiting(const std::string& title, const std::string& message, QWidget* parent, int milliseconds,
                            int x, int y, int width, int height, const std::function<bool()>& stop);
    // The product box of a program that names its version and carries a notice: the
    // message, the version text and the notice centred one above the other, the box
    // centred on the screen; modal, through the same hook as showModal.
    static void showProduct(const std::string& title, const std::string& message, const std::string& version,
                            const std::string& notice, QWidget* parent, int milliseconds);
    // Replaces the modal box; an empty hook restores it.
    static void setModalHook(ModalHook hook);

    QLabel* messageLabel() const { return message_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc ends the waiting form's loop as OK does (the dialog's own rejection would only hide it).
    void reject() override;

private:
    AboutBox(const std::string& title, const std::string& message, QWidget* parent, bool waiting);
    void place(double x, double y, double w, double h, QWidget* child);
    void closeBox();

    QLabel* message_;
    QPushButton* ok_;
    bool waiting_;
};

}  // namespace numora
