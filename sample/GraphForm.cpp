/*
 * Sets up a separate top-level window with its name, title, form font, and twip position and size;
 * its cyan window colour is painted because autoFillBackground is on.
 */
#include "sample/GraphForm.h"

#include "sample/Twips.h"

namespace sample {

GraphForm::GraphForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("NUMOGRP2"));
    setWindowTitle(QStringLiteral("Numora Graphic window in another form"));
    setFont(Twips::formFont(font()));
    move(Twips::point(6675, 1530));
    resize(Twips::size(4440, 4455));
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 255, 255));
    setPalette(p);
    setAutoFillBackground(true);
}

}  // namespace sample
