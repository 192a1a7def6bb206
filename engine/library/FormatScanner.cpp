/*
 * Reads one value for a format piece from a source that gives one character of look-ahead. scan
 * first matches the piece's literal text before the conversion. It then reads a char itself, or
 * hands the numeric classes to readInteger or readFloat. Only after a value is stored does it
 * match the literal text that follows the conversion. The numeric readers collect accepted
 * characters into a field through takeIf, which stops at the width, and convert that field with
 * strtoll, strtoull or strtod.
 */
#include "engine/library/FormatScanner.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Tests the same six characters isspace accepts in the C locale, whatever the current locale is.
bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

void FormatScanner::skipSpace() {
    while (isSpace(source_.peek())) source_.take();
}

// A blank in the format skips any run of input blanks, including none, and '%%' matches one '%'
// after skipping blanks. ended tells the caller whether false came from the input running out,
// which scan turns into -1, or from a different character, which becomes 0.
bool FormatScanner::matchLiteral(const std::string& text, size_t from, size_t to, bool& ended) {
    ended = false;
    for (size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (isSpace(static_cast<unsigned char>(c))) {
            skipSpace();
            continue;
        }
        // For '%%', i moves onto the second '%', and c, still '%', is then matched against the
        // input.
        if (c == '%' && i + 1 < to && text[i + 1] == '%') {
            skipSpace();
            ++i;
        }
        const int next = source_.peek();
        if (next < 0) {
            ended = true;
            return false;
        }
        if (next != static_cast<unsigned char>(c)) return false;
        source_.take();
    }
    return true;
}

// A NUL byte is refused along with the end of input, because strchr would otherwise match the
// terminator of allowed.
bool FormatScanner::takeIf(const char* allowed, std::string& field, int width) {
    if (int(field.size()) >= width) return false;
    const int c = source_.peek();
    if (c <= 0 || std::strchr(allowed, c) == nullptr) return false;
    field += static_cast<char>(c);
    source_.take();
    return true;
}

int FormatScanner::readInteger(const FormatPieces::Piece& p, double& value) {
    // Without a width, the field is capped at FormatPieces::fieldLimit.
    const int width = p.width > 0 ? p.width : FormatPieces::fieldLimit;
    std::string field;
    takeIf("+-", field, width);
    int base = p.conversion == 'o' ? 8 : (p.conversion == 'x' || p.conversion == 'X') ? 16 : 10;
    const char* digits = base == 8 ? "01234567" : base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    bool anyDigit = false;
    // With i, a leading 0 followed by x switches to hex, and a bare 0 switches to octal: "0x1A"
    // gives 26 and "017" gives 15. With x or X, a 0x prefix is simply skipped. anyDigit is cleared
    // after the x, so "0x" alone holds no digit.
    if (p.conversion == 'i' || base == 16) {
        if (takeIf("0", field, width)) {
            anyDigit = true;
            if (takeIf("xX", field, width)) {
                base = 16;
                digits = "0123456789abcdefABCDEF";
                anyDigit = false;
            } else if (p.conversion == 'i') {
                base = 8;
                digits = "01234567";
            }
        }
    }
    while (takeIf(digits, field, width)) anyDigit = true;
    // With no digit, the result is -1 only when the input ended with nothing taken, otherwise 0;
    // characters already taken stay taken.
    if (!anyDigit) return source_.peek() < 0 && field.empty() ? -1 : 0;
    errno = 0;
    // Signed conversions use strtoll, the others strtoull reinterpreted as long long; only the low
    // bits are kept below.
    const long long n = (p.conversion == 'd' || p.conversion == 'i')
                            ? std::strtoll(field.c_str(), nullptr, base)
                            : static_cast<long long>(std::strtoull(field.c_str(), nullptr, base));
    // A Short target of 40000 keeps bits 0x9C40 and reads back as -25536. A Long target keeps the
    // low 32 bits as unsigned, and any other class keeps them as signed.
    const auto bits = static_cast<unsigned long long>(n);
    // The target's width: the value is what a variable of that type would hold.
    if (p.cls == FormatPieces::Short)
        value = static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu));
    else if (p.cls == FormatPieces::Long)
        value = static_cast<uint32_t>(bits & 0xFFFFFFFFu);
    else
        value = static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    return 1;
}

// Accepts an optional sign, then either inf, infinity or nan in any case, or digits with an
// optional fraction and exponent.
int FormatScanner::readFloat(const FormatPieces::Piece& p, double& value) {
    const int width = p.width > 0 ? p.width : FormatPieces::fieldLimit;
    std::string field;
    takeIf("+-", field, width);
    const int first = source_.peek();
    if (first == 'i' || first == 'I' || first == 'n' || first == 'N') {
        std::string word;
        // Letters are taken greedily within the width left after the sign. Any spelling other than
        // the three words, such as "infa", is a mismatch, and its letters stay consumed.
        while (takeIf("infatyINFATY", word, width - int(field.size()))) {
        }
        std::string lower;
        for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != "inf" && lower != "infinity" && lower != "nan") return 0;
        const double v = lower == "nan" ? std::nan("") : HUGE_VAL;
        // A '-' sign negates either result.
        value = (!field.empty() && field[0] == '-') ? -v : v;
    } else {
        bool anyDigit = false;
        while (takeIf("0123456789", field, width)) anyDigit = true;
        if (takeIf(".", field, width))
            while (takeIf("0123456789", field, width)) anyDigit = true;
        if (!anyDigit) return source_.peek() < 0 && field.empty() ? -1 : 0;
        // An 'e' is taken even when no digit follows; strtod stops before it, so "2e" stores 2
        // with the 'e' consumed.
        if (takeIf("eE", field, width)) {
            takeIf("+-", field, width);
            while (takeIf("0123456789", field, width)) {
            }
        }
        value = std::strtod(field.c_str(), nullptr);
    }
    // Rounding to float gives the value a float target would hold.
    if (p.cls == FormatPieces::Float) value = static_cast<float>(value);
    return 1;
}

int FormatScanner::scan(const FormatPieces::Piece& p, double& value) {
    // A string conversion has no target to read into, and a refused one reads nothing.
    if (p.cls == FormatPieces::None || p.cls == FormatPieces::String) return 0;
    bool ended = false;
    // Input that ends inside the leading literal already counts as ending before the conversion.
    if (!matchLiteral(p.text, 0, p.convStart, ended)) return ended ? -1 : 0;
    int result;
    if (p.cls == FormatPieces::Char) {
        // c reads width characters (one by default) without skipping blanks, but stores only the
        // first: "%3c" on "abc" stores 97 and takes all three.
        const int width = p.width > 0 ? p.width : 1;
        if (source_.peek() < 0) return -1;
        // The byte is read as signed char, so a byte of 200 stores -56.
        value = static_cast<signed char>(static_cast<unsigned char>(source_.peek()));
        for (int k = 0; k < width && source_.peek() >= 0; ++k) source_.take();
        result = 1;
    } else {
        skipSpace();
        if (source_.peek() < 0) return -1;
        const bool isFloat = p.cls == FormatPieces::Float || p.cls == FormatPieces::Double;
        result = isFloat ? readFloat(p, value) : readInteger(p, value);
    }
    // The trailing literal is matched only after a stored value, and its outcome does not change
    // the 1 returned.
    if (result == 1) matchLiteral(p.text, p.convEnd, p.text.size(), ended);
    return result;
}
