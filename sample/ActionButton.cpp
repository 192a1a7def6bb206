/*
 * Makes a push button mirror one QAction: a click triggers the action, and each change of the
 * action or resize of the button reruns follow, which copies the action's text, enabled state and
 * tip, wrapping a caption that is too wide.
 */
#include "sample/ActionButton.h"

#include <QAction>
#include <QFontMetrics>
#include <cstdlib>

namespace sample {

ActionButton::ActionButton(QAction* action, QWidget* parent) : QPushButton(parent), action_(action) {
    connect(this, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &ActionButton::follow);
    follow();
}

void ActionButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    follow();
}

void ActionButton::follow() {
    if (action_ == nullptr) return;
    QString caption = action_->text();
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(caption) > width() - 8) {
        int best = -1;
        // The blank nearest the middle wins, and on a tie the earlier one stays: for "Copy to
        // clipboard" (17 characters, middle 8) the blanks at 4 and 7 are 4 and 1 away, so 7
        // becomes the line break.
        for (int i = 0; i < caption.size(); ++i)
            if (caption[i] == ' ' &&
                (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
                best = i;
        if (best >= 0) caption[best] = '\n';
    }
    setText(caption);
    setEnabled(action_->isEnabled());
    setToolTip(action_->toolTip());
}

}  // namespace sample
