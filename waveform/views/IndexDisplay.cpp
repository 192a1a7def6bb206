/*
 * Formats the index between prefix and suffix through NumberFormats, and sizes the readout for the
 * widest 32-bit index.
 */
#include "waveform/views/IndexDisplay.h"

#include "waveform/NumberFormats.h"

IndexDisplay::IndexDisplay(QWidget* parent) : ValueDisplay(parent) {}

void IndexDisplay::setSuffix(const std::string& text) {
    suffix_ = text.substr(0, maxChars);
    refresh();
}

void IndexDisplay::showIndex(long index) {
    index_ = index;
    setReadout(NumberFormats::indexReadout(prefix_, index, suffix_));
}

int IndexDisplay::longestWidth() const {
    // The most negative 32-bit value is the longest text; margins on both sides plus 2 pixels.
    const std::string text = prefix_ + "-2147483648" + suffix_;
    return fontMetrics().horizontalAdvance(QString::fromLatin1(text.c_str())) + 2 * margin() + 2;
}
