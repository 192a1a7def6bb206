/*
 * Checks how ResultFormatter turns engine value records, or ready text, into the lines the Output
 * window prints. Records are built over a caller's vector of doubles, matrices column-major and
 * complex ones as interleaved real and imaginary parts, and handed to show with two callbacks: one
 * that takes each printed piece and one asked whether to go on. The mode and compact fields set
 * before show choose the number format and whether the closing blank line is kept. The layout test
 * reads each printed row back through matrixlayout and checks values, signs and right alignment.
 */
#include "ide/ResultFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/ide/MatrixLayout.h"

using numora::ResultFormatter;

namespace {

// Starts from a zeroed record, so strncpy copying at most sizeof name - 1 bytes always leaves a
// terminating NUL; data points into the caller's vector, which must outlive the record.
QalixValueRecord record(int rows, int cols, int type, const char* name, std::vector<double>& data) {
    QalixValueRecord r{};
    r.rows = rows;
    r.cols = cols;
    r.type = int16_t(type);
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.data = data.data();
    return r;
}

std::string shown(const ResultFormatter& f, const QalixValueRecord* rec, const char* text = nullptr) {
    std::string all;
    // The go-on callback always answers true, so the whole printout is collected into one string.
    f.show(
        rec, text, [&](const std::string& p) { all += p; }, [] { return true; });
    return all;
}

}  // namespace

TEST(ResultFormatter, NumbersByDisplayMode) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int mode;
        double v;
        const char* text;
    } cases[] = {
        {ResultFormatter::Short, 2, "2"},
        {ResultFormatter::Short, 1.5, "1.5000"},
        {ResultFormatter::ShortE, 1.5, "1.5000E+00"},
        {ResultFormatter::Long, 0.25, "0.250000000000000"},
        {ResultFormatter::Short, inf, "inf"},
        {ResultFormatter::Short, -inf, "-inf"},
        {ResultFormatter::Long, nan, "NaN"},
        {ResultFormatter::Hex, 1, "3ff0000000000000"},
        {ResultFormatter::PlusMinus, -0.0, "0"},
        {ResultFormatter::PlusMinus, -3, "-"},
        {ResultFormatter::PlusMinus, nan, "+"},
        {ResultFormatter::Bank, 2.5, "2.50"},
        {ResultFormatter::General, 1e10, "1e+10"},
        {8, 100, "100"},
    };
    // Whole numbers print without decimals in Short mode while 1.5 gets four; PlusMinus prints
    // only the sign, with negative zero as "0" and NaN as "+"; Hex gives the double's bit pattern;
    // and mode 8, past the named modes, still prints 100 as "100".
    for (const Case& c : cases) {
        ResultFormatter f;
        f.mode = c.mode;
        EXPECT_EQ(f.formatNumber(c.v), c.text) << "mode " << c.mode << " value " << c.v;
    }
}

TEST(ResultFormatter, MatrixColumnsAlignWholeAndFractionalColumnsApart) {
    ResultFormatter f;
    // Data is column-major, so {1, 3, 2, 4} prints the rows "1 2" and "3 4"; an unnamed value has
    // no "name =" line, and every printout ends with a blank line.
    std::vector<double> whole = {1, 3, 2, 4};
    QalixValueRecord a = record(2, 2, QalixTypeReal, "", whole);
    EXPECT_EQ(shown(f, &a), "    1  2\r\n    3  4\r\n\r\n");
    std::vector<double> mixed = {1.5, 2};
    QalixValueRecord b = record(1, 2, QalixTypeReal, "x", mixed);
    EXPECT_EQ(shown(f, &b), "x =\r\n    1.5000  2\r\n\r\n");
    // Each complex element is a real and imaginary pair: {1, -2} prints "1-2j" and {10, -0.0}
    // prints "10+0j", with the real parts right-aligned to the width of "10".
    std::vector<double> complex = {1, -2, 10, -0.0};
    QalixValueRecord c = record(2, 1, QalixTypeComplex, "", complex);
    EXPECT_EQ(shown(f, &c), "     1-2j\r\n    10+0j\r\n\r\n");
    // A whole-number column is as wide as its longest printed number: 1e6 prints "1000000".
    std::vector<double> g = {1, 1e6};
    QalixValueRecord d = record(1, 2, QalixTypeReal, "g", g);
    EXPECT_EQ(shown(f, &d), "g =\r\n    1  1000000\r\n\r\n");
}

// Every display mode, over matrices of mixed magnitudes, signs and whole numbers: each row
// holds one text per element, blanks apart, each reading back as its element, and every
// column's texts end in the same character column (the Output window's font is fixed-width).
TEST(ResultFormatter, EveryModeKeepsNumbersApartAndColumnsRightAligned) {
    using matrixlayout::Element;
    struct Matrix {
        const char* name;
        int rows, cols;
        std::vector<double> data;  // column-major
        bool complex;
    };
    const std::vector<Matrix> matrices = {
        {"g = [1 1e6]", 1, 2, {1, 1e6}, false},
        {"q = [1/3 2; -1e-5 1e6]", 2, 2, {1.0 / 3, -1e-5, 2, 1e6}, false},
        {"m = [1 100; 10000 2; -3 45]", 3, 2, {1, 10000, -3, 100, 2, 45}, false},
        {"mixed", 3, 3, {-123456.789, 1e-3, 42, 0.5, -2, -0.25, 7, 1e5, -1e6}, false},
        {"column of whole numbers and -1e-5", 3, 1, {1e6, -1e-5, -7}, false},
        {"complex", 2, 2, {1, 2, 1e6, -1e-5, -3.5, -400, 2, 0}, true},
    };
    // Modes 0 through 7 each get a fresh formatter over every matrix.
    for (int mode = 0; mode <= 7; ++mode) {
        ResultFormatter f;
        f.mode = mode;
        for (const Matrix& m : matrices) {
            SCOPED_TRACE(std::string(m.name) + ", mode " + std::to_string(mode));
            std::vector<double> data = m.data;
            QalixValueRecord rec = record(m.rows, m.cols, m.complex ? QalixTypeComplex : QalixTypeReal, "", data);
            std::string text = shown(f, &rec);
            // Carriage returns are dropped and empty lines skipped, so only the printed rows
            // remain, without the closing blank line.
            std::erase(text, '\r');
            std::vector<std::string> lines;
            for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
                if (nl > at) lines.push_back(text.substr(at, nl - at));
            ASSERT_EQ(int(lines.size()), m.rows) << text;
            std::vector<std::vector<Element>> rows;
            for (const std::string& line : lines)
                rows.push_back(m.complex ? matrixlayout::complexRow(line) : matrixlayout::realRow(line));
            for (int r = 0; r < m.rows; ++r) {
                ASSERT_EQ(int(rows[size_t(r)].size()), m.cols) << lines[size_t(r)];
                for (int c = 0; c < m.cols; ++c) {
                    const Element& e = rows[size_t(r)][size_t(c)];
                    // Element (r, c) of a column-major matrix sits at c * rows + r, and a complex
                    // one keeps its parts at 2k and 2k + 1.
                    const size_t k = size_t(c) * size_t(m.rows) + size_t(r);
                    const double re = m.complex ? data[2 * k] : data[k];
                    EXPECT_TRUE(matrixlayout::readsBack(e.real, re, mode)) << e.real << " for " << re;
                    if (m.complex) {
                        const double im = data[2 * k + 1];
                        // The sign printed before the imaginary part follows the imaginary value,
                        // so readsBack is given its magnitude.
                        EXPECT_EQ(e.sign, im < 0 ? '-' : '+') << lines[size_t(r)];
                        EXPECT_TRUE(matrixlayout::readsBack(e.imag, std::fabs(im), mode)) << e.imag << " for " << im;
                    }
                    // At least one blank before every element.
                    const size_t start = c == 0 ? 0 : rows[size_t(r)][size_t(c) - 1].end;
                    EXPECT_EQ(lines[size_t(r)][start], ' ') << lines[size_t(r)];
                    // Right alignment: in every row an element's real part and the whole element
                    // end at the same character as in the first row.
                    EXPECT_EQ(e.realEnd, rows[0][size_t(c)].realEnd) << lines[size_t(r)] << "\n" << lines[0];
                    EXPECT_EQ(e.end, rows[0][size_t(c)].end) << lines[size_t(r)] << "\n" << lines[0];
                }
            }
        }
    }
}

TEST(ResultFormatter, StringsEmptiesAndCompactText) {
    ResultFormatter f;
    std::vector<double> chars(600, 'a');
    QalixValueRecord s = record(1, 600, QalixTypeString, "", chars);
    // The 600 characters of the string print as the first 512, after a two-blank indent.
    EXPECT_EQ(shown(f, &s), "  " + std::string(512, 'a') + "\r\n\r\n");
    std::vector<double> none;
    QalixValueRecord e = record(0, 0, QalixTypeEmpty, "", none);
    EXPECT_EQ(shown(f, &e), "[]\r\n\r\n");
    f.compact = true;
    // Compact drops the closing blank line: "ab\r\n\r\n" passes as "ab\r\n".
    EXPECT_EQ(shown(f, nullptr, "ab\r\n\r\n"), "ab\r\n");
    EXPECT_EQ(shown(f, &e), "[]\r\n");
}

TEST(ResultFormatter, StoppedPrintoutKeepsTheRowsSoFar) {
    ResultFormatter f;
    std::vector<double> column(20, 7);
    QalixValueRecord r = record(20, 1, QalixTypeReal, "", column);
    std::vector<std::string> pieces;
    int asked = 0;
    f.show(
        &r, nullptr, [&](const std::string& p) { pieces.push_back(p); }, [&] { return ++asked < 2; });
    std::string all;
    for (auto& p : pieces) all += p;
    // Rows 1-16 were handed on; the stop came before row 17, without the blank line.
    EXPECT_EQ(asked, 2);
    // Sixteen line feeds and a final "\r\n" that is not doubled show the rows ended whole and no
    // closing blank line followed.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 16);
    EXPECT_EQ(all.substr(all.size() - 2), "\r\n");
    EXPECT_NE(all.substr(all.size() - 4), "\r\n\r\n");
}
