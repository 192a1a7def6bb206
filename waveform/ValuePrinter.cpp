/*
 * Turns an engine value record into the output window's text: an optional leading text, the
 * value's name, then one line per row of real, complex or string data, handed to flush in pieces.
 * Every column is measured across all its rows first, so each cell of a column gets the same width
 * and the same integer or decimal form. The data is stored column by column: element (row i,
 * column j) sits at j*rows+i, and complex data interleaves real and imaginary parts.
 */
#include "waveform/ValuePrinter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "waveform/NumberFormats.h"

namespace {

// The width and integer flag of each column of one part (real or imaginary) of a value.
struct Columns {
    std::vector<int> width;
    std::vector<bool> integer;
};

// Finds, per column, the widest text and whether any of its texts holds a decimal point. Stride 2
// with offset 0 or 1 picks the real or the imaginary half of complex data.
Columns measure(const double* data, int rows, int cols, int stride, int offset) {
    Columns c;
    c.width.assign(std::size_t(cols), 0);
    c.integer.assign(std::size_t(cols), true);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) {
            const std::string t = NumberFormats::measureText(
                data[(std::size_t(j) * std::size_t(rows) + std::size_t(i)) * stride + offset]);
            c.width[std::size_t(j)] = std::max(c.width[std::size_t(j)], int(t.size()));
            if (t.find('.') != std::string::npos) c.integer[std::size_t(j)] = false;
        }
    return c;
}

}  // namespace

void ValuePrinter::print(const QalixValueRecord* rec, const char* text, const Flush& flush, const Pass& pass) {
    std::string out;
    if (text != nullptr) out += text;
    if (rec == nullptr) {
        flush(out);
        return;
    }
    // strnlen stops at the field's size, so a name that fills the whole field without a terminator
    // is still read within the record.
    const std::string name(rec->name, strnlen(rec->name, sizeof rec->name));
    if (!name.empty()) out += name + " =\r\n";
    // Negative sizes count as 0, which leaves no data, so the value prints as empty or undefined
    // below.
    const int rows = std::max(rec->rows, 0), cols = std::max(rec->cols, 0);
    const bool hasData = rec->data != nullptr && rows > 0 && cols > 0;
    const int type = rec->type;
    // Before rows 8, 16, 24 ... the collected part goes, after a pass of the event loop.
    auto rowStart = [&](int r) {
        // With rowsPerPiece 7 the test r % 8 == 7 holds for r = 7, 15, 23, that is before the 8th,
        // 16th and 24th row; out is cleared after each flush, so no text is sent twice.
        if (r > 0 && r % (rowsPerPiece + 1) == rowsPerPiece) {
            if (pass) pass();
            flush(out);
            out.clear();
        }
    };
    if (type == QalixTypeReal && hasData) {
        const Columns c = measure(rec->data, rows, cols, 1, 0);
        for (int i = 0; i < rows; ++i) {
            rowStart(i);
            out += "  ";
            for (int j = 0; j < cols; ++j)
                out += NumberFormats::cellText(rec->data[std::size_t(j) * std::size_t(rows) + std::size_t(i)],
                                               c.integer[std::size_t(j)], c.width[std::size_t(j)] + 2);
            out += "\r\n";
        }
    } else if (type == QalixTypeComplex && hasData) {
        const Columns re = measure(rec->data, rows, cols, 2, 0), im = measure(rec->data, rows, cols, 2, 1);
        for (int i = 0; i < rows; ++i) {
            rowStart(i);
            out += "  ";
            for (int j = 0; j < cols; ++j) {
                const std::size_t at = (std::size_t(j) * std::size_t(rows) + std::size_t(i)) * 2;
                const double x = rec->data[at], y = rec->data[at + 1];
                out += NumberFormats::cellText(x, re.integer[std::size_t(j)], re.width[std::size_t(j)] + 2);
                // The imaginary part is written as a sign and its magnitude, so 1 - 2j gives a
                // minus and then 2, padded to the column's width without the extra 2 blanks.
                out += y < 0 ? "-" : "+";
                out += NumberFormats::cellText(y < 0 ? -y : y, im.integer[std::size_t(j)], im.width[std::size_t(j)]);
                out += "j";
            }
            out += "\r\n";
        }
    } else if (type == QalixTypeString && hasData) {
        for (int i = 0; i < rows; ++i) {
            rowStart(i);
            out += "  ";
            for (int j = 0; j < std::min(cols, stringRowChars); ++j) {
                const double code = rec->data[std::size_t(j) * std::size_t(rows) + std::size_t(i)];
                // Each number is a character code; values outside 0 ... 255 show as ?.
                out += code >= 0 && code < 256 ? char(int(code)) : '?';
            }
            out += "\r\n";
        }
    } else if (type == QalixTypeEmpty || ((type == QalixTypeReal || type == QalixTypeString) && !hasData)) {
        out += "[]\r\n";
    } else {
        out += "Result is undefined\r\n";
    }
    // A blank line closes every value, and the final flush sends whatever the last piece
    // collected.
    out += "\r\n";
    flush(out);
}
