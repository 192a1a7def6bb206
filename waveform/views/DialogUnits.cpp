/*
 * Converts rectangles given in dialog units to pixels with one horizontal and one vertical scale.
 * Each placement is remembered, so fit can redo them all after widening the horizontal scale.
 */
#include "waveform/views/DialogUnits.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

DialogUnits::DialogUnits(QWidget* dialog) : dialog_(dialog) {
    const QFontMetrics m(dialog->font());
    // With an average character width of 7 and a height of 16, one unit is 1.75 pixels across and
    // 2 pixels down.
    baseX_ = unitX_ = m.averageCharWidth() / 4.0;
    unitY_ = m.height() / 8.0;
}

void DialogUnits::setSize(int width, int height) {
    width_ = width;
    height_ = height;
    dialog_->resize(int(width * unitX_), int(height * unitY_));
}

void DialogUnits::place(QWidget* w, int x, int y, int width, int height) {
    placed_.push_back({w, x, y, width, height});
    w->setGeometry(int(x * unitX_), int(y * unitY_), int(width * unitX_), int(height * unitY_));
}

void DialogUnits::fit() {
    double needed = baseX_;
    for (const Placement& p : placed_) {
        QWidget* w = p.widget.data();
        if (w == nullptr || p.width <= 0) continue;
        const bool hasText =
            (qobject_cast<QLabel*>(w) != nullptr && !qobject_cast<QLabel*>(w)->text().isEmpty()) ||
            (qobject_cast<QAbstractButton*>(w) != nullptr && !qobject_cast<QAbstractButton*>(w)->text().isEmpty());
        if (!hasText) continue;
        // One pixel more than the text's own width: the unit's fractions are cut.
        needed = std::max(needed, (w->sizeHint().width() + 1) / double(p.width));
    }
    unitX_ = std::min(needed, 3 * baseX_);
    apply();
}

void DialogUnits::apply() {
    for (const Placement& p : placed_)
        if (QWidget* w = p.widget.data())
            w->setGeometry(int(p.x * unitX_), int(p.y * unitY_), int(p.width * unitX_), int(p.height * unitY_));
    if (width_ > 0 && height_ > 0) dialog_->resize(int(width_ * unitX_), int(height_ * unitY_));
}
