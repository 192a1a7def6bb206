#include "waveform/views/ValueDisplay.h"

#include <QFontMetrics>
#include <algorithm>

#include "waveform/NumberFormats.h"

ValueDisplay::ValueDisplay(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ValueDisplay::setPrefix(const std::string& text) {
    prefix_ = text.substr(0, maxChars);
    refresh();
}

void ValueDisplay::setUnit(const std::string& text) {
    unit_ = text.substr(0, maxChars);
    refresh();
}

void ValueDisplay::showValue(long double value) {
    value_ = value;
    setReadout(NumberFormats::valueReadout(prefix_, value, unit_));
}

int ValueDisplay::longestWidth() const {
    // Six significant digits: at most a sign, six digits, a point and a three-digit
    // exponent. The scaling may swap the unit for any of these.
    int widest = 0;
    for (const std::string& unit :
         {unit_, std::string("KHz"), std::string("Hz "), std::string("ns"), std::string("sec"), std::string("ms")}) {
        const std::string text = prefix_ + "-8.88888e-888  " + unit;
        widest = std::max(widest, fontMetrics().horizontalAdvance(QString::fromLatin1(text.c_str())));
    }
    return widest + 2 * margin() + 2;
}

void ValueDisplay::setReadout(const std::string& text) {
    text_ = text;
    // The tab shows as a few blanks; the readout keeps it.
    QString shown = QString::fromLatin1(text.c_str());
    shown.replace(QLatin1Char('\t'), QStringLiteral("  "));
    setText(shown);
}
