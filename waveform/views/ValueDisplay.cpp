#include "waveform/views/ValueDisplay.h"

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

void ValueDisplay::showValue(double value) {
    value_ = value;
    setReadout(NumberFormats::valueReadout(prefix_, value, unit_));
}

void ValueDisplay::setReadout(const std::string& text) {
    text_ = text;
    // The tab shows as a few blanks; the readout keeps it.
    QString shown = QString::fromLatin1(text.c_str());
    shown.replace(QLatin1Char('\t'), QStringLiteral("  "));
    setText(shown);
}
