/*
 * Scales dialog units to pixels with truncating division; with an average width of 8 and a height
 * of 16, x 10 becomes 20 and y 3 becomes 6.
 */
#include "platform/automation/DialogUnits.h"

namespace numora {

QRect DialogUnits::rect(const QFontMetrics& fm, int x, int y, int w, int h) {
    const int cx = fm.averageCharWidth(), cy = fm.height();
    return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8);
}

}  // namespace numora
