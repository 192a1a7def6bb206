#pragma once
// Twips - the sample's forms are laid out in twips (1/1440 inch), as the forms
// they stand in for were; at the screen's 96 pixels per inch a pixel is 15
// twips, so the forms keep their proportions and places on any display. Their
// text is written in a plain sans-serif font of 11 pixels (the first of a few
// common ones the machine has), the size and width their captions were made
// to fit.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace sample {

struct Twips {
    static constexpr int perPixel = 15;
    static constexpr int pixels(int twips) { return twips / perPixel; }
    static QRect rect(int left, int top, int width, int height) {
        return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
    }
    static QSize size(int width, int height) { return QSize(pixels(width), pixels(height)); }
    static QPoint point(int left, int top) { return QPoint(pixels(left), pixels(top)); }
    // The forms' font, from the widget's own.
    static QFont formFont(QFont base) {
        base.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                          QStringLiteral("Helvetica")});
        base.setStyleHint(QFont::SansSerif);
        base.setPixelSize(11);
        return base;
    }
};

}  // namespace sample
