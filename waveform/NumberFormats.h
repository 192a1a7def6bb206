#pragma once
// The texts the waveform editor writes numbers into, in one place: the status window's
// readouts (a number scaled to an engineering unit), the clipboard's sample lines, the
// progress texts and the set-up dialog's fields, with the readers of clipboard text. Each
// form is fixed by what users and other programs read, so every one is table-tested, and
// the unit scaling multiplies in the order the readouts always did, so the last digits
// come out the same. Number text is the C locale's; non-finite values are written Inf,
// -Inf and NaN.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class DataPointList;

class NumberFormats {
public:
    // A readout number: 6 significant digits, fixed notation when the decimal exponent of
    // the leading digit lies in -1 ... 5, exponential otherwise; trailing zeros after the
    // point dropped, the point itself kept ("500.", "0.", "0.25", "5.e-02").
    static std::string readoutNumber(double v);

    struct Scaled {
        double value;
        std::string unit;
    };
    // A value in unit moved to the unit that suits it: MHz below 1 to KHz and then "Hz ",
    // us below 1 to ns ("sec" for 0), us above 1000 to ms and then sec.
    static Scaled scaleToUnit(double v, const std::string& unit);
    // prefix, the scaled number, a tab and the unit.
    static std::string valueReadout(const std::string& prefix, double v, const std::string& unit);
    // The same for a value that may lie beyond the doubles (a difference of two values far
    // apart): one within them reads as the double it is, one beyond in exponential notation.
    static std::string valueReadout(const std::string& prefix, long double v, const std::string& unit);
    // prefix, the integer and suffix ("%s%ld%s").
    static std::string indexReadout(const std::string& prefix, long index, const std::string& suffix);
    // "Mode: V/T - " or "Mode: X/Y - " and at most 18 characters of text.
    static std::string modeCaption(bool vtMode, const std::string& text);

    // One clipboard line: "%g" and CR LF.
    static std::string clipboardLine(double v);
    // The clipboard text of samples first ... last, one line each; progress (when given)
    // receives the percentage every n / 20 + 1 samples.
    static std::string clipboardText(const DataPointList& list, int first, int last,
                                     const std::function<void(int)>& progress = {});
    // The samples of clipboard text: white-space separated tokens, each read as a decimal
    // number (its leading number; 0 when it has none). Null for a text of no tokens or of
    // more than DataPointList::maxCount. progress as above, by the index just read.
    static std::unique_ptr<DataPointList> parseClipboardText(std::string_view text,
                                                             const std::function<void(int)>& progress = {});

    // The copy and paste progress text ("%d%%") and the progress window's ("%d %").
    static std::string percentText(int n);
    static std::string progressText(int n);

    // A dialog field: the value with digits significant digits ("%.*g").
    static std::string fieldText(double v, int digits);
    // A decimal integer ("%ld").
    static std::string integerText(long v);

    // The output window's value columns. measureText: "%.6g" without a trailing '.', and
    // "%.4f" when that holds a '.'; a column whose measured texts hold no '.' is an integer
    // column. cellText: "%.0f" in an integer column, else "%.4f", after as many blanks as
    // 2 x width less the text's length and its digit-like characters (0-9, '+', 'e', 'E'):
    // a digit counts as two blanks, which lines columns up in a proportional font.
    static std::string measureText(double v);
    static std::string cellText(double v, bool integerColumn, int width);
};
