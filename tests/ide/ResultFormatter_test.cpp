#include "ide/ResultFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using numora::ResultFormatter;

namespace {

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
    for (const Case& c : cases) {
        ResultFormatter f;
        f.mode = c.mode;
        EXPECT_EQ(f.formatNumber(c.v), c.text) << "mode " << c.mode << " value " << c.v;
    }
}

TEST(ResultFormatter, MatrixColumnsAlignWholeAndFractionalColumnsApart) {
    ResultFormatter f;
    std::vector<double> whole = {1, 3, 2, 4};
    QalixValueRecord a = record(2, 2, QalixTypeReal, "", whole);
    EXPECT_EQ(shown(f, &a), "      1    2\r\n      3    4\r\n\r\n");
    std::vector<double> mixed = {1.5, 2};
    QalixValueRecord b = record(1, 2, QalixTypeReal, "x", mixed);
    EXPECT_EQ(shown(f, &b), "x =\r\n       1.5000    2\r\n\r\n");
    std::vector<double> complex = {1, -2};
    QalixValueRecord c = record(1, 1, QalixTypeComplex, "", complex);
    EXPECT_EQ(shown(f, &c), "      1-  2j\r\n\r\n");
}

TEST(ResultFormatter, StringsEmptiesAndCompactText) {
    ResultFormatter f;
    std::vector<double> chars(600, 'a');
    QalixValueRecord s = record(1, 600, QalixTypeString, "", chars);
    EXPECT_EQ(shown(f, &s), "  " + std::string(512, 'a') + "\r\n\r\n");
    std::vector<double> none;
    QalixValueRecord e = record(0, 0, QalixTypeEmpty, "", none);
    EXPECT_EQ(shown(f, &e), "[]\r\n\r\n");
    f.compact = true;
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
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 16);
    EXPECT_EQ(all.substr(all.size() - 2), "\r\n");
    EXPECT_NE(all.substr(all.size() - 4), "\r\n\r\n");
}
