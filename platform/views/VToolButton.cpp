/*
 * Wraps QToolButton so that a click runs a swappable command with the button's id, and each setter
 * touches Qt only when the value changes.
 */
#include "platform/views/VToolButton.h"

namespace numora {

VToolButton::VToolButton(Style style, int id, QWidget* parent) : QToolButton(parent), style_(style), id_(id) {
    // Push buttons are never checkable, so setPressed does nothing for them.
    setCheckable(style == TwoState);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] {
        // A copy: the command may swap the button's command while it runs.
        const Command run = command_;
        if (run) run(id_);
    });
}

void VToolButton::setPressed(bool on) {
    if (style_ == TwoState && isChecked() != on) setChecked(on);
}

void VToolButton::setTip(const QString& tip) {
    if (toolTip() != tip) {
        setToolTip(tip);
        setStatusTip(tip);
    }
}

void VToolButton::setCommand(int tag, Command command) {
    // A tag equal to the current one keeps the old command even when a different function is
    // passed; tag_ starts at -1.
    if (tag == tag_) return;
    tag_ = tag;
    command_ = std::move(command);
}

void VToolButton::setEnabledState(bool on) {
    if (isEnabled() != on) setEnabled(on);
}

}  // namespace numora
