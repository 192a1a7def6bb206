/*
 * Draws 16x16 toolbar pictures with QPainter on a transparent pixmap for five fixed names, and
 * returns a null QIcon for any other name. The name test at the top means each later branch meets
 * only an accepted name.
 */
#include "common/desktop/ToolPictures.h"

#include <QPainter>
#include <QPixmap>

namespace numora {

QIcon ToolPictures::shared(const std::string& name) {
    if (name != "OpenButton" && name != "SaveButton" && name != "CutButton" && name != "CopyButton" &&
        name != "PasteButton")
        return QIcon();
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (name == "OpenButton") {
        p.setBrush(QColor(230, 200, 80));
        p.drawRect(1, 5, 13, 9);
        p.drawRect(1, 3, 5, 2);
    } else if (name == "SaveButton") {
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(1, 1, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 8, 5);
    } else if (name == "CutButton") {
        p.drawLine(4, 1, 11, 11);
        p.drawLine(11, 1, 4, 11);
        p.drawEllipse(2, 11, 4, 4);
        p.drawEllipse(10, 11, 4, 4);
    } else if (name == "CopyButton") {
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 9, 10);
        p.drawRect(5, 5, 9, 10);
    } else {
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(2, 2, 10, 13);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 9, 9);
    }
    return QIcon(pm);
}

}  // namespace numora
