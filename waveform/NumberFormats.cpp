/*
 * Builds the editor's number texts with snprintf and reads clipboard text back into a sample list.
 * A readout goes through scaledIn, which moves the value to a fitting unit, then readoutNumber,
 * which picks fixed or exponential notation from the rounded exponent. Clipboard writing and
 * parsing both call progress about every twentieth sample. Each double formatter hands a
 * non-finite value to nonFinite instead of snprintf.
 */
#include "waveform/NumberFormats.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "waveform/DataPointList.h"
#include "waveform/WaveUtilities.h"

namespace {

std::string nonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Inf" : "Inf";
}

// Drops the zeros that end the digits after a point, keeping the point.
void dropTrailingZeros(std::string& digits) {
    // Without a point the zeros are significant, and the point ends the loop: "500.000" becomes
    // "500.".
    if (digits.find('.') == std::string::npos) return;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

char firstLetter(const std::string& unit) { return unit.empty() ? '\0' : unit[0]; }

// The unit steps of the readouts, in the type of the value: a double, or a wider one for a
// value beyond the doubles.
template <class T>
std::pair<T, std::string> scaledIn(T value, const std::string& unit) {
    // Only the unit's first letter is tested, and a negative value always counts as below 1: -5
    // MHz becomes -5000000 "Hz ".
    std::string scaledUnit = unit;
    const char u = firstLetter(unit);
    if (value < 1.0) {
        if (u == 'M') {
            value = value * 1000;
            scaledUnit = "KHz";
            if (value < 1.0) {
                value = value * 1000;
                scaledUnit = "Hz ";
            }
        } else if (u == 'u') {
            // Zero reads "sec", not "ns"; 0.5 us gives 500 ns.
            scaledUnit = value == 0 ? "sec" : "ns";
            value = value * 1000;
        }
    }
    // Tests the unit after the first step, so only a value still in us moves up: 2500000 us gives
    // 2.5 sec.
    if (value > 1000.0 && firstLetter(scaledUnit) == 'u') {
        value = value * 0.001;
        scaledUnit = "ms";
        if (value > 1000.0) {
            value = value * 0.001;
            scaledUnit = "sec";
        }
    }
    return {value, scaledUnit};
}

}  // namespace

std::string NumberFormats::readoutNumber(double v) {
    if (!std::isfinite(v)) return nonFinite(v);
    char buf[64];
    // The exponent after rounding to 6 digits decides the notation (999999.7 is 1e+06).
    std::snprintf(buf, sizeof buf, "%.5e", v);
    std::string text = buf;
    std::size_t e = text.find('e');
    // For example 2.50000e-01 gives exponent -1; zero is set to 0 directly.
    int exponent = v == 0 ? 0 : std::atoi(text.c_str() + e + 1);
    if (exponent >= -1 && exponent <= 5) {
        // 5 - exponent decimals keep 6 significant digits: 500 prints "500.000", trimmed to
        // "500.".
        std::snprintf(buf, sizeof buf, "%.*f", 5 - exponent, v);
        std::string fixed = buf;
        // At exponent 5 the precision is 0 and %f prints no point (123457), so one is appended.
        if (fixed.find('.') == std::string::npos) fixed += '.';
        dropTrailingZeros(fixed);
        return fixed;
    }
    std::string mantissa = text.substr(0, e);
    dropTrailingZeros(mantissa);
    return mantissa + text.substr(e);
}

NumberFormats::Scaled NumberFormats::scaleToUnit(double v, const std::string& unit) {
    const auto [value, scaledUnit] = scaledIn(v, unit);
    return {value, scaledUnit};
}

std::string NumberFormats::valueReadout(const std::string& prefix, double v, const std::string& unit) {
    Scaled s = scaleToUnit(v, unit);
    return prefix + readoutNumber(s.value) + "\t" + s.unit;
}

std::string NumberFormats::valueReadout(const std::string& prefix, long double v, const std::string& unit) {
    // Non-finite and in-range values take the double overload, so their text matches it exactly.
    if (!std::isfinite(v) || std::fabs(v) <= DBL_MAX) return valueReadout(prefix, static_cast<double>(v), unit);
    const auto [value, scaledUnit] = scaledIn(v, unit);
    // Scaling runs in long double and may bring the value back into range: 1e310 us becomes 1e304
    // sec, read "1.e+304".
    if (std::fabs(value) <= DBL_MAX) return prefix + readoutNumber(static_cast<double>(value)) + "\t" + scaledUnit;
    // Its exponent calls for exponential notation, as a double's would.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5Le", value);
    const std::string text = buf;
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    dropTrailingZeros(mantissa);
    return prefix + mantissa + text.substr(e) + "\t" + scaledUnit;
}

std::string NumberFormats::indexReadout(const std::string& prefix, long index, const std::string& suffix) {
    return prefix + integerText(index) + suffix;
}

std::string NumberFormats::modeCaption(bool vtMode, const std::string& text) {
    return std::string(vtMode ? "Mode: V/T - " : "Mode: X/Y - ") + text.substr(0, 18);
}

std::string NumberFormats::clipboardLine(double v) {
    if (!std::isfinite(v)) return nonFinite(v) + "\r\n";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g\r\n", v);
    return buf;
}

std::string NumberFormats::clipboardText(const DataPointList& list, int first, int last,
                                         const std::function<void(int)>& progress) {
    std::string text;
    if (last < first) return text;
    const long n = long(last) - first + 1;
    // For n = 100, every is 6: calls come at k = 0, 6, ..., 96, so 100 is never reported.
    const long every = n / 20 + 1;
    text.reserve(static_cast<std::size_t>(n + 4) * 14);
    for (long k = 0; k < n; ++k) {
        if (progress && k % every == 0) progress(static_cast<int>(k * 100 / n));
        text += clipboardLine(list.at(static_cast<int>(first + k)));
    }
    return text;
}

std::unique_ptr<DataPointList> NumberFormats::parseClipboardText(std::string_view text,
                                                                 const std::function<void(int)>& progress) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    // Runs of the six C blank characters separate tokens, so no empty token arises.
    while (at < text.size()) {
        while (at < text.size() && blank(text[at])) ++at;
        std::size_t start = at;
        while (at < text.size() && !blank(text[at])) ++at;
        if (at > start) {
            // Checked before each push: exactly maxCount tokens pass, and one more makes the parse
            // null before any list is made.
            if (static_cast<std::int64_t>(tokens.size()) >= DataPointList::maxCount) return nullptr;
            tokens.push_back(text.substr(start, at - start));
        }
    }
    if (tokens.empty()) return nullptr;
    auto list = DataPointList::make(static_cast<std::int64_t>(tokens.size()));
    if (!list) return nullptr;
    const long count = static_cast<long>(tokens.size());
    const long every = count / 20 + 1;
    for (long i = 0; i < count; ++i) {
        list->set(static_cast<int>(i), textToDouble(tokens[static_cast<std::size_t>(i)]));
        // The last index reports 100 only when it falls on a step (count 21, every 2); a single
        // token reports 0, avoiding division by zero.
        if (progress && i % every == 0) progress(count == 1 ? 0 : static_cast<int>(i * 100 / (count - 1)));
    }
    return list;
}

std::string NumberFormats::percentText(int n) { return std::to_string(n) + "%"; }

std::string NumberFormats::progressText(int n) { return std::to_string(n) + " %"; }

std::string NumberFormats::fieldText(double v, int digits) {
    if (!std::isfinite(v)) return nonFinite(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

std::string NumberFormats::integerText(long v) { return std::to_string(v); }

std::string NumberFormats::measureText(double v) {
    if (!std::isfinite(v)) return nonFinite(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", 6, v);
    std::string text = buf;
    if (!text.empty() && text.back() == '.') text.pop_back();
    // Any '.', exponential forms included, switches to four decimals: 2.5 gives "2.5000" and
    // 1234567 gives "1234567.0000", while 1e+07 stays.
    if (text.find('.') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.4f", v);
        text = buf;
    }
    return text;
}

std::string NumberFormats::cellText(double v, bool integerColumn, int width) {
    std::string text;
    if (!std::isfinite(v)) {
        text = nonFinite(v);
    } else {
        // Room for any finite double in fixed notation, whose integer part runs to 309 digits.
        char buf[400];
        std::snprintf(buf, sizeof buf, integerColumn ? "%.0f" : "%.4f", v);
        text = buf;
    }
    int digits = 0;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '+' || c == 'e' || c == 'E') ++digits;
    // A digit counts twice and a point or sign once: "12.5000" at width 10 gives 20 - (7 + 6) = 7
    // blanks.
    const int blanks = 2 * width - (int(text.size()) + digits);
    return blanks > 0 ? std::string(std::size_t(blanks), ' ') + text : text;
}
