/*
 * Paints the default face: a green fill, a rounded frame and the centred name.
 */
#include "platform/automation/ControlFace.h"

#include <QPainter>
#include <QWidget>

namespace numora {

void ControlFace::paint(QWidget* control, const QString& name, const QColor& foreColor) {
    const QColor green(0, 255, 0);
    QPainter p(control);
    const QRect bounds = control->rect();
    p.fillRect(bounds, green);
    // Shrinking by one pixel keeps the frame's right and bottom lines inside the widget.
    p.drawRoundedRect(bounds.adjusted(0, 0, -1, -1), 2, 2);
    p.setPen(foreColor);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(green);
    p.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, name);
}

}  // namespace numora
