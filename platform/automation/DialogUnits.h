#pragma once
// DialogUnits - the layout unit of controls' dialogs and property pages. Their
// places are given in dialog units, which follow the dialog's font: a unit
// across is a quarter of the font's average character width, a unit down an
// eighth of its height, so a page keeps its proportions in any font.

#include <QFontMetrics>
#include <QRect>

namespace numora {

class DialogUnits {
public:
    // The pixel rectangle of x, y, w, h in dialog units of the font.
    static QRect rect(const QFontMetrics& fm, int x, int y, int w, int h);
};

}  // namespace numora
