/*
 * Turns a format text into pieces and prints one value per piece. split walks the text once,
 * applying backslash escapes and starting a new piece at each conversion after the first;
 * parseConversion then reads each piece's flags, width, precision, length and letter into its
 * fields. format rebuilds a printf spec from those fields alone, never from the written text, and
 * passes it with the value to snprintf through appendPrinted, between the literal text before and
 * after the conversion.
 */
#include "engine/library/FormatPieces.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Marks a piece without a '%' conversion while split runs; parseConversion replaces it with the
// text length, so the whole piece reads as literal text.
constexpr size_t noConversion = std::string::npos;

// Appends what snprintf makes of one value under a format we built ourselves.
template <class T>
void appendPrinted(std::string& out, const std::string& spec, T value) {
    // Output under 256 bytes takes one call; longer output, possible since a width may reach
    // fieldLimit, is printed again into a buffer sized from the first count, and a negative count
    // appends nothing.
    char small[256];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), size_t(n));
}

// Inf, -Inf and NaN, padded to the width like a string.
void appendNonFinite(std::string& out, const FormatPieces::Piece& p, double x) {
    // NaN is tested first, so its sign is ignored; only '-' and the width carry over, so a '0'
    // flag never pads these words with zeros.
    std::string text = std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf");
    if (x > 0 && p.flags.find('+') != std::string::npos)
        text = "+Inf";
    else if (x > 0 && p.flags.find(' ') != std::string::npos)
        text = " Inf";
    std::string spec = "%";
    if (p.flags.find('-') != std::string::npos) spec += '-';
    if (p.width >= 0) spec += std::to_string(p.width);
    spec += 's';
    appendPrinted(out, spec, text.c_str());
}

// The flags and width of a piece as printf text, starting with "%".
std::string head(const FormatPieces::Piece& p) {
    std::string spec = "%" + p.flags;
    if (p.width >= 0) spec += std::to_string(p.width);
    return spec;
}

std::string withPrecision(const FormatPieces::Piece& p) {
    std::string spec = head(p);
    if (p.precision >= 0) spec += "." + std::to_string(p.precision);
    return spec;
}

// The value truncated toward zero as a 64-bit integer, saturated outside that range.
long long truncated(double x) {
    const double t = std::trunc(x);
    // This constant rounds to 2^63 as a double, so every t below it converts without overflow;
    // 1e19 gives LLONG_MAX.
    if (t >= 9223372036854775807.0) return LLONG_MAX;
    if (t <= -9223372036854775807.0) return LLONG_MIN;
    return static_cast<long long>(t);
}

int characterCode(double x) {
    // Keeps the low 8 bits of the truncated value: 321 gives 65, -1 gives 255, and NaN or an
    // infinity gives 0.
    return std::isfinite(x) ? static_cast<int>(static_cast<unsigned long long>(truncated(x)) & 0xFFu) : 0;
}

// Reads a run of digits as a field size, cut to the bound.
int readNumber(const std::string& s, size_t& p) {
    int value = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        value = value * 10 + (s[p] - '0');
        // Clamping at each digit keeps value from overflowing however long the run is: "99999"
        // reads as 4096.
        if (value > FormatPieces::fieldLimit) value = FormatPieces::fieldLimit;
        ++p;
    }
    return value;
}

}  // namespace

std::vector<FormatPieces::Piece> FormatPieces::split(const std::string& f) {
    std::vector<Piece> pieces;
    Piece current;
    current.convStart = noConversion;
    bool seenConversion = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        // A backslash before any other character, or at the end of the text, is kept as written.
        if (c == '\\' && i + 1 < f.size()) {
            const char n = f[i + 1];
            const char mapped = n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n == '\\' ? '\\' : 0;
            if (mapped != 0) {
                current.text += mapped;
                ++i;
                continue;
            }
        }
        // A '%' as the last character is no conversion and stays literal text.
        if (c == '%' && i + 1 < f.size()) {
            if (f[i + 1] == '%') {
                current.text += "%%";
                ++i;
                continue;
            }
            // The first conversion stays with the leading text: "a=%d, b=%5.2f" gives "a=%d, b="
            // and "%5.2f", the second with convStart 0.
            if (seenConversion && !current.text.empty()) {
                pieces.push_back(std::move(current));
                current = Piece();
            }
            seenConversion = true;
            current.convStart = current.text.size();
            current.text += '%';
            continue;
        }
        current.text += c;
    }
    if (!current.text.empty()) pieces.push_back(std::move(current));
    for (Piece& p : pieces) parseConversion(p);
    return pieces;
}

void FormatPieces::parseConversion(Piece& p) {
    p.cls = None;
    if (p.convStart == noConversion) {
        p.convStart = p.convEnd = p.text.size();
        return;
    }
    const std::string& s = p.text;
    // Flags may repeat in any order; each is stored once, so "%--5d" keeps flags "-".
    size_t q = p.convStart + 1;
    while (q < s.size() && std::strchr("-+ #0", s[q]) != nullptr) {
        if (p.flags.find(s[q]) == std::string::npos) p.flags += s[q];
        ++q;
    }
    if (q < s.size() && s[q] >= '0' && s[q] <= '9') p.width = readNumber(s, q);
    // A '.' without digits gives precision 0, as in printf.
    if (q < s.size() && s[q] == '.') {
        ++q;
        p.precision = readNumber(s, q);
    }
    if (q < s.size() && (s[q] == 'h' || s[q] == 'l' || s[q] == 'L')) {
        p.length = s[q++];
        if (p.length != 'L' && q < s.size() && s[q] == p.length) ++q;
    }
    // convEnd includes the conversion letter; when the text ends first, the whole rest counts as
    // the refused conversion.
    p.convEnd = q < s.size() ? q + 1 : s.size();
    if (q >= s.size()) return;
    const char c = s[q];
    // Anything else ('*', '$', 'n', '[', 'p', ...) leaves the piece without a conversion.
    if (std::strchr("eEfFgG", c) != nullptr) {
        // Both classes print the same double, since the rebuilt spec leaves out the length.
        p.cls = (p.length == 'l' || p.length == 'L') ? Double : Float;
    } else if (c == 'c' || c == 's') {
        if (p.length != 0) return;  // wide characters are not offered
        p.cls = c == 'c' ? Char : String;
    } else if (std::strchr("diuoxX", c) != nullptr) {
        if (p.length == 'L') return;
        p.cls = p.length == 'h' ? Short : p.length == 'l' ? Long : Integer;
    } else {
        return;
    }
    p.conversion = c;
}

std::string FormatPieces::literal(const std::string& text, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < to && text[i + 1] == '%') ++i;
    }
    return out;
}

void FormatPieces::format(const Piece& p, double x, std::string& out) {
    out += literal(p.text, 0, p.convStart);
    // A refused conversion such as "%n" is copied out as written and never reaches snprintf.
    if (p.cls == None) {
        out.append(p.text, p.convStart, p.convEnd - p.convStart);
        out += literal(p.text, p.convEnd, p.text.size());
        return;
    }
    switch (p.cls) {
    case Float:
    case Double:
        if (!std::isfinite(x))
            appendNonFinite(out, p, x);
        else
            appendPrinted(out, withPrecision(p) + p.conversion, x);
        break;
    case Char: {
        std::string spec = "%";
        if (p.flags.find('-') != std::string::npos) spec += '-';
        if (p.width >= 0) spec += std::to_string(p.width);
        appendPrinted(out, spec + 'c', characterCode(x));
        break;
    }
    case String: {
        // A character code of 0 gives an empty string, so only width padding appears.
        const char text[2] = {static_cast<char>(characterCode(x)), 0};
        std::string spec = "%";
        if (p.flags.find('-') != std::string::npos) spec += '-';
        if (p.width >= 0) spec += std::to_string(p.width);
        if (p.precision >= 0) spec += "." + std::to_string(p.precision);
        appendPrinted(out, spec + 's', static_cast<const char*>(text));
        break;
    }
    default: {
        if (!std::isfinite(x)) {
            appendNonFinite(out, p, x);
            break;
        }
        const double t = std::trunc(x);
        const bool isSigned = p.conversion == 'd' || p.conversion == 'i';
        if (isSigned) {
            long long v;
            if (p.cls == Short) {
                // The low 16 bits read as signed: 40000 under %hd prints -25536, 70000 prints
                // 4464.
                v = static_cast<int16_t>(
                    static_cast<uint16_t>(static_cast<unsigned long long>(truncated(t)) & 0xFFFFu));
            } else if (std::fabs(t) < 9.2e18) {
                v = static_cast<long long>(t);
            } else {
                // Beyond 64 bits the whole value is still printed, digit for digit.
                appendPrinted(out, head(p) + ".0f", t);
                break;
            }
            appendPrinted(out, withPrecision(p) + "lld", v);
        } else {
            // Negative values wrap: -1 under %u masks to 4294967295, under %lu prints
            // 18446744073709551615.
            unsigned long long u = static_cast<unsigned long long>(truncated(t));
            if (p.cls == Short)
                u &= 0xFFFFull;
            else if (p.cls == Integer)
                u &= 0xFFFFFFFFull;
            appendPrinted(out, withPrecision(p) + "ll" + p.conversion, u);
        }
        break;
    }
    }
    out += literal(p.text, p.convEnd, p.text.size());
}
