/*
 * Turns engine doubles and value records into display text for the IDE. formatNumber picks a text
 * for each display mode. elementText and formatAligned reuse the fixed modes' formats for matrix
 * elements, and switch a column to "%.0f" when measuring finds no fraction in it. show builds a
 * whole printout: it measures every column first, then appends rows padded on the left to each
 * column's width. Every eighth row it asks between whether to go on and hands the text built so
 * far to piece; all lines end in CR LF.
 */
#include "ide/ResultFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace numora {

namespace {

// The precision is passed as printf's '*' argument, so ("%.*g", 6, v) prints v with 6 significant
// digits.
std::string printed(const char* format, int precision, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, precision, v);
    return buf;
}

std::string printed(const char* format, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Not-finite values get names in place of the C library's spelling.
bool specialName(double v, std::string& out) {
    if (std::isinf(v)) {
        out = v > 0 ? "inf" : "-inf";
        return true;
    }
    if (std::isnan(v)) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // In an IEEE 754 double the quiet-NaN flag is the top fraction bit, bit 51; a NaN without
        // that bit is signalling and is named sNaN.
        out = (bits & (uint64_t(1) << 51)) ? "NaN" : "sNaN";
        return true;
    }
    return false;
}

std::string general(double v, int digits) {
    std::string s;
    if (specialName(v, s)) return s;
    // "%g" drops trailing zeros, so with 6 digits 2.50 gives "2.5", 3 gives "3" and 1e6 gives
    // "1e+06".
    s = printed("%.*g", digits, v);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string hexOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char buf[17];
    // Prints the raw 64 bits, sign bit first, as 16 lowercase hex digits; buf holds those 16
    // digits and the NUL.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
    return buf;
}

std::string plusMinus(double v) {
    // Only the sign is shown; -0.0 compares equal to 0 and gives "0", and a NaN fails both tests
    // and gives "+".
    if (v == 0) return "0";
    return v < 0 ? "-" : "+";
}

// The four fixed modes print 4 or 15 decimals in plain or exponent form; any other mode gets the
// LongE format, so callers pass only Short to LongE.
const char* fixedFormat(int mode) {
    switch (mode) {
    case ResultFormatter::Short:
        return "%.4f";
    case ResultFormatter::ShortE:
        return "%.4E";
    case ResultFormatter::Long:
        return "%.15f";
    default:
        return "%.15E";
    }
}

}  // namespace

std::string ResultFormatter::formatNumber(double v) const {
    switch (mode) {
    case Short:
    case ShortE:
    case Long:
    case LongE: {
        std::string s = general(v, 6);
        // A value whose 6-digit general text has no '.', such as "42" or "1e+06", keeps that short
        // text. A value with a fraction gets the mode's fixed format, so 2.5 in Short mode becomes
        // "2.5000". Non-finite values keep their names.
        if (s.find('.') == std::string::npos || !std::isfinite(v)) return s;
        return printed(fixedFormat(mode), v);
    }
    case Hex:
        return hexOf(v);
    case PlusMinus:
        return plusMinus(v);
    case Bank: {
        std::string s;
        // Two decimals, so 3.14159 gives "3.14".
        return specialName(v, s) ? s : printed("%.2f", v);
    }
    default:
        // General mode and any unknown mode print "%g" with the user's digits.
        return general(v, digits);
    }
}

std::string ResultFormatter::elementText(double v, bool integralColumn) const {
    std::string s;
    // Modes outside Short to LongE, General included, print an element exactly as formatNumber
    // does.
    if (mode < Short || mode > LongE) return formatNumber(v);
    if (specialName(v, s)) return s;
    return integralColumn ? printed("%.0f", v) : printed(fixedFormat(mode), v);
}

std::string ResultFormatter::formatAligned(double v, bool integralColumn, int width) const {
    const std::string s = elementText(v, integralColumn);
    // The Output window's font gives every character the same width.
    const int pad = width - int(s.size());
    // A text as wide as width or wider comes back unpadded, so a column never cuts a value.
    return pad > 0 ? std::string(size_t(pad), ' ') + s : s;
}

void ResultFormatter::show(const QalixValueRecord* rec, const char* text,
                           const std::function<void(const std::string&)>& piece,
                           const std::function<bool()>& between) const {
    std::string out;
    if (text != nullptr) {
        std::string t = text;
        // In compact mode a text that ends in a blank line loses its last CR LF.
        if (compact && t.size() >= 4 && t.compare(t.size() - 4, 4, "\r\n\r\n") == 0) t.resize(t.size() - 2);
        out += t;
    }
    if (rec == nullptr) {
        // With no record, only the text goes out, as one piece.
        piece(out);
        return;
    }
    // The name may fill its array without a NUL, so strnlen bounds it by the array's size.
    if (rec->name[0] != 0) out += std::string(rec->name, strnlen(rec->name, sizeof rec->name)) + " =\r\n";
    const int rows = rec->rows > 0 ? rec->rows : 0;
    const int cols = rec->cols > 0 ? rec->cols : 0;
    const double* d = rec->data;
    bool stopped = false;
    // Before rows 8, 16, ...: hand on what is built and let the user stop it.
    auto rowBoundary = [&](int r) {
        // Only rows 8, 16, ... reach between; row 0 and all other rows pass without asking.
        if (r == 0 || r % rowsPerPiece != 0) return true;
        // When between answers false nothing is flushed here; the rows built since the last piece
        // still go out in the final piece call.
        if (!between()) return false;
        piece(out);
        out.clear();
        return true;
    };
    // Elements are stored column by column: with 3 rows, element (1, 2) is at 2*3+1 = 7.
    auto at = [&](int r, int c) { return size_t(c) * size_t(rows) + size_t(r); };
    // A column prints whole numbers when none of its values shows a fraction, and is as wide
    // as its widest value as printed: a whole-number column prints 1e6 as "1000000".
    struct Column {
        bool integral = true;
        int width = 0;
    };
    // The first pass decides integral from formatNumber's texts, and the second measures
    // elementText under that decision. For a Short-mode column {1, 2.5}, "2.5000" has a '.', so
    // the column is not integral, both texts print as "1.0000" and "2.5000", and the width is 6.
    auto measure = [&](int c, const auto& value) {
        Column col;
        for (int r = 0; r < rows; ++r)
            if (formatNumber(value(r, c)).find('.') != std::string::npos) col.integral = false;
        for (int r = 0; r < rows; ++r)
            col.width = std::max(col.width, int(elementText(value(r, c), col.integral).size()));
        return col;
    };
    // A real or complex record with elements but no data prints as undefined; with zero elements
    // the loops below print nothing.
    if ((rec->type == QalixTypeReal || rec->type == QalixTypeComplex) && d == nullptr && rows * cols > 0) {
        out += "Result is undefined\r\n";
    } else if (rec->type == QalixTypeReal) {
        auto value = [&](int r, int c) { return d[at(r, c)]; };
        std::vector<Column> column(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) column[size_t(c)] = measure(c, value);
        for (int r = 0; r < rows && !stopped; ++r) {
            if (!rowBoundary(r)) {
                stopped = true;
                break;
            }
            out += "  ";
            for (int c = 0; c < cols; ++c) {
                const Column& col = column[size_t(c)];
                // The extra 2 keeps at least two blanks before each column.
                out += formatAligned(value(r, c), col.integral, col.width + 2);
            }
            out += "\r\n";
        }
    } else if (rec->type == QalixTypeComplex) {
        // Complex data interleaves the parts: element k's real part is at 2k and its imaginary
        // part at 2k+1.
        auto re = [&](int r, int c) { return d[2 * at(r, c)]; };
        // The imaginary part is printed without its sign, which goes between the parts.
        auto im = [&](int r, int c) { return std::fabs(d[2 * at(r, c) + 1]); };
        std::vector<Column> reColumn(static_cast<size_t>(cols)), imColumn(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            reColumn[size_t(c)] = measure(c, re);
            imColumn[size_t(c)] = measure(c, im);
        }
        for (int r = 0; r < rows; ++r) {
            if (!rowBoundary(r)) {
                stopped = true;
                break;
            }
            out += "  ";
            for (int c = 0; c < cols; ++c) {
                const Column &reCol = reColumn[size_t(c)], &imCol = imColumn[size_t(c)];
                out += formatAligned(re(r, c), reCol.integral, reCol.width + 2);
                // The sign comes from the raw imaginary part, so -0.0 gets '+'.
                out += d[2 * at(r, c) + 1] < 0 ? "-" : "+";
                // The imaginary part is padded only to its own width, so shorter values get blanks
                // after the sign: "+ 2j" above "+10j".
                out += formatAligned(im(r, c), imCol.integral, imCol.width) + "j";
            }
            out += "\r\n";
        }
    } else if (rec->type == QalixTypeString) {
        for (int r = 0; r < rows; ++r) {
            if (!rowBoundary(r)) {
                stopped = true;
                break;
            }
            out += "  ";
            const int n = std::min(cols, stringRowLimit);
            for (int c = 0; c < n; ++c) {
                // Each element is a character code. A code between -129 and 256 is truncated to
                // its low byte, so -1 gives byte 0xFF; other codes, and a record without data,
                // print as a blank.
                const double code = d == nullptr ? 32.0 : d[at(r, c)];
                out.push_back(code > -129.0 && code < 256.0 ? char(int(code) & 0xFF) : ' ');
            }
            out += "\r\n";
        }
    } else if (rec->type == QalixTypeEmpty) {
        out += "[]\r\n";
    } else {
        out += "Result is undefined\r\n";
    }
    // A stopped printout gets no closing blank line, and compact mode never adds one.
    if (!compact && !stopped) out += "\r\n";
    // The last piece is sent even after a stop, carrying any rows not yet handed on.
    piece(out);
}

}  // namespace numora
