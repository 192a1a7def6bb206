// What the output window shows of a printed value: its name, rows lined up for a
// proportional font, and long values handed over a few rows at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "waveform/ValuePrinter.h"

namespace {

QalixValueRecord recordOf(const char* name, int type, int rows, int cols, std::vector<double>& data) {
    QalixValueRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.type = std::int16_t(type);
    r.rows = rows;
    r.cols = cols;
    r.data = data.empty() ? nullptr : data.data();
    return r;
}

struct Printed {
    std::vector<std::string> pieces;
    int passes = 0;
    std::string all() const {
        std::string s;
        for (const std::string& p : pieces) s += p;
        return s;
    }
};

Printed print(const QalixValueRecord* rec, const char* text) {
    Printed p;
    ValuePrinter::print(
        rec, text, [&](const std::string& piece) { p.pieces.push_back(piece); }, [&] { ++p.passes; });
    return p;
}

}  // namespace

TEST(ValuePrinter, ValuesInTheirColumns) {
    std::vector<double> x = {1, 2, 3.5};
    QalixValueRecord rx = recordOf("x", QalixTypeReal, 1, 3, x);
    // 1 and 2 after four blanks (integer columns), 3.5000 after five.
    EXPECT_EQ(print(&rx, nullptr).all(), "x =\r\n      1    2     3.5000\r\n\r\n");

    std::vector<double> z = {1, 2, 3, -4.5};
    QalixValueRecord rz = recordOf("", QalixTypeComplex, 1, 2, z);
    EXPECT_EQ(print(&rz, nullptr).all(), "      1+2j    3-   4.5000j\r\n\r\n");

    std::vector<double> s = {'a', 'c', 'b', 'd'};
    QalixValueRecord rs = recordOf("s", QalixTypeString, 2, 2, s);
    EXPECT_EQ(print(&rs, "s = ['ab'; 'cd']\r\n").all(), "s = ['ab'; 'cd']\r\ns =\r\n  ab\r\n  cd\r\n\r\n");

    std::vector<double> none;
    QalixValueRecord re = recordOf("e", QalixTypeEmpty, 0, 0, none);
    EXPECT_EQ(print(&re, nullptr).all(), "e =\r\n[]\r\n\r\n");
    QalixValueRecord ru = recordOf("", QalixTypeUndefined, 0, 0, none);
    EXPECT_EQ(print(&ru, nullptr).all(), "Result is undefined\r\n\r\n");

    std::vector<double> odd = {NAN, INFINITY, -INFINITY};
    QalixValueRecord ro = recordOf("", QalixTypeReal, 3, 1, odd);
    // Written as the engine writes them; the column is as wide as "-Inf" (4 + 2).
    EXPECT_EQ(print(&ro, nullptr).all(), "           NaN\r\n           Inf\r\n          -Inf\r\n\r\n");

    const Printed text = print(nullptr, "just text\r\n");
    EXPECT_EQ(text.pieces, std::vector<std::string>{"just text\r\n"});
    EXPECT_EQ(text.passes, 0);
}

// A 20-row value goes in three pieces: before rows 8 and 16, and at the end.
TEST(ValuePrinter, LongValuesGoAFewRowsAtATime) {
    std::vector<double> v(20);
    for (int i = 0; i < 20; ++i) v[std::size_t(i)] = i + 1;
    QalixValueRecord r = recordOf("v", QalixTypeReal, 20, 1, v);
    const Printed p = print(&r, nullptr);
    ASSERT_EQ(p.pieces.size(), 3u);
    EXPECT_EQ(p.passes, 2);
    auto rows = [](const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); };
    EXPECT_EQ(rows(p.pieces[0]), 1 + 7);
    EXPECT_EQ(rows(p.pieces[1]), 8);
    EXPECT_EQ(rows(p.pieces[2]), 5 + 1);
    EXPECT_EQ(p.pieces[1].substr(0, 10), "        8\r");
}
