#pragma once
// VToolButton - a button of a program's tool bar: a push button, or a
// two-state button whose pressed state only the program sets (a click fires
// the command and leaves the state alone), with a tip and a command that
// the program may swap while it runs (Run becomes Abort). Setters change
// nothing when the value is already the current one, so updating the bar
// after every command costs little.

#include <QToolButton>
#include <functional>

namespace numora {

class VToolButton : public QToolButton {
public:
    enum Style { Push = 3, TwoState = 6 };
    using Command = std::function<bool(int item)>;

    VToolButton(Style style, int id, QWidget* parent = nullptr);

    Style style() const { return style_; }
    int id() const { return id_; }
    void setPressed(bool on);
    bool pressed() const { return isChecked(); }
    void setTip(const QString& tip);
    QString tip() const { return toolTip(); }
    // tag names the command so that setting the same one again is a no-op.
    void setCommand(int tag, Command command);
    int commandTag() const { return tag_; }
    void setEnabledState(bool on);

protected:
    // The program alone decides the pressed state.
    void nextCheckState() override {}

private:
    Style style_;
    int id_;
    int tag_ = -1;
    Command command_;
};

}  // namespace numora
