/*
 * Paints a filled circle in one colour, green until setColor changes it; setColor repaints only
 * when the colour actually differs.
 */
#include "sample/ErrorIndicator.h"

#include <QPainter>
#include <algorithm>

namespace sample {

ErrorIndicator::ErrorIndicator(QWidget* parent) : QWidget(parent) {}

void ErrorIndicator::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void ErrorIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color_);
    p.setBrush(color_);
    // The circle takes the shorter side and is centred along the longer one: a 40 by 20 widget
    // gives side 19 at (10, 0).
    const int side = std::min(width(), height()) - 1;
    p.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace sample
