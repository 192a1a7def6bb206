#pragma once
// ControlFace - how the system's controls show themselves where nothing else
// covers them: their area filled green, a frame with rounded corners (a corner
// ellipse of 4 x 4) in the painter's own pen and brush, and the control's name
// centred on one line in the container's text colour on green.

#include <QColor>
#include <QString>

class QWidget;

namespace numora {

class ControlFace {
public:
    static void paint(QWidget* control, const QString& name, const QColor& foreColor);
};

}  // namespace numora
