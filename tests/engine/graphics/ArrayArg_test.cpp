#include "engine/graphics/ArrayArg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<double> elements(const ArrayArg& a) { return std::vector<double>(a.data(), a.data() + a.count()); }

}  // namespace

TEST(ArrayArgTest, TypesAndTheirNames) {
    const double one[1] = {1}, six[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const double* data;
        int rows, cols;
        bool isComplex, isString;
        int type;
        const char* name;
    } cases[] = {
        {one, 1, 1, false, false, ArrayArg::real, "real"},
        {six, 2, 3, false, false, ArrayArg::realArray, "real array"},
        {one, 1, 1, true, false, ArrayArg::complexScalar, "complex"},
        {six, 1, 3, true, false, ArrayArg::complexArray, "complex array"},
        {six, 1, 3, false, true, ArrayArg::string, "string"},
        {six, 0, 3, false, false, ArrayArg::empty, "[]"},
        {nullptr, 2, 2, false, false, ArrayArg::empty, "[]"},
    };
    for (const Case& c : cases) {
        ArrayArg a;
        a.attachData(c.data, c.rows, c.cols, c.isComplex, c.isString);
        EXPECT_EQ(a.type(), c.type) << c.name;
        EXPECT_STREQ(a.typeName(), c.name);
    }
    EXPECT_STREQ(ArrayArg::typeName(ArrayArg::undefined), "undefined");
    EXPECT_STREQ(ArrayArg::typeName(ArrayArg::created), "unknown type");
    EXPECT_STREQ(ArrayArg::typeName(99), "unknown type");
}

// Strings read by rows: each row is one text, cut to the buffer, the last row serving rows past it.
TEST(ArrayArgTest, StringRowsReadAsTexts) {
    const double abc[3] = {'a', 'b', 'c'};
    ArrayArg a;
    a.attachData(abc, 1, 3, false, true);
    EXPECT_EQ(a.lines(), 3);
    EXPECT_EQ(a.lineLength(), 1);
    a.transpose();
    EXPECT_EQ(a.lines(), 1);
    EXPECT_EQ(a.lineLength(), 3);
    char text[8] = "xxxxxxx";
    a.rowToString(text, 0, sizeof text);
    EXPECT_STREQ(text, "abc");

    // ['ab'; 'cd'] in column order, with a code past a byte and one that is not a number.
    const double two[6] = {'a', 'c', 'b', 'd', 256 + 'e', NAN};
    ArrayArg m;
    m.attachData(two, 2, 3, false, true);
    m.transpose();
    struct Case {
        int row;
        size_t size;
        const char* text;
    } cases[] = {{0, 8, "abe"}, {1, 8, "cd "}, {5, 8, "cd "}, {-1, 8, "abe"}, {0, 2, "a"}, {1, 1, ""}};
    for (const Case& c : cases) {
        char out[8] = "zzzzzzz";
        m.rowToString(out, c.row, c.size);
        EXPECT_STREQ(out, c.text) << c.row << " " << c.size;
    }
    // Numbers are no text: the buffer stays as it was.
    ArrayArg n;
    n.attachData(abc, 1, 3, false, false);
    char untouched[4] = "uuu";
    n.rowToString(untouched, 0, sizeof untouched);
    EXPECT_STREQ(untouched, "uuu");
}

TEST(ArrayArgTest, RampsAndExtremes) {
    ArrayArg a;
    a.linspace(1, 5, 1, 5);
    EXPECT_EQ(elements(a), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(a.type(), ArrayArg::created);
    a.linspace(1, 1, 7, 9);
    EXPECT_EQ(elements(a), std::vector<double>{7});
    a.linspace(2, 2, 0, 3);
    double lo = 0, hi = 0;
    ASSERT_TRUE(a.minMax(&lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3);
    a.release();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(a.minMax(&lo, &hi));
}

// Polar pairs become x and y series; pairs that do not match stay as they are.
TEST(ArrayArgTest, PolarPairsBecomeCartesianSeries) {
    const double half = std::acos(0.0);
    struct Case {
        std::vector<double> r;
        int rRows, rCols;
        std::vector<double> t;
        int tRows, tCols;
        bool converted;
        std::vector<double> x, y;
        int rows, cols;
    } cases[] = {
        // A row of radii against a row of angles: one series.
        {{2, 3}, 1, 2, {0, half}, 1, 2, true, {2, 0}, {0, 3}, 2, 1},
        // Two radius series share one angle series of the same length.
        {{1, 2}, 2, 1, {0, half}, 2, 1, true, {1, 0}, {0, 2}, 2, 1},
        {{1, 2, 3, 4}, 2, 2, {0, half, 0, half}, 2, 2, true, {1, 0, 3, 0}, {0, 2, 0, 4}, 2, 2},
        // One radius series serves every angle series.
        {{1, 2}, 2, 1, {0, 0, half, half}, 2, 2, true, {1, 2, 0, 0}, {0, 0, 1, 2}, 2, 2},
        // Lengths differ, or several radius series and not as many angle series.
        {{1, 2, 3}, 1, 3, {0, 1}, 1, 2, false, {}, {}, 0, 0},
        {{1, 2, 3, 4, 5, 6}, 2, 3, {0, 1, 2, 3}, 2, 2, false, {}, {}, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ArrayArg r, t;
        r.attachData(c.r.data(), c.rRows, c.rCols, false, false);
        t.attachData(c.t.data(), c.tRows, c.tCols, false, false);
        ASSERT_EQ(ArrayArg::polarToCartesian(r, t), c.converted) << "case " << i;
        if (!c.converted) {
            EXPECT_EQ(t.data(), c.t.data()) << "case " << i;
            continue;
        }
        EXPECT_EQ(t.rows(), c.rows) << "case " << i;
        EXPECT_EQ(t.cols(), c.cols) << "case " << i;
        ASSERT_EQ(t.count(), static_cast<int>(c.x.size())) << "case " << i;
        for (size_t k = 0; k < c.x.size(); ++k) {
            EXPECT_NEAR(t.data()[k], c.x[k], 1e-12) << "case " << i << " x" << k;
            EXPECT_NEAR(r.data()[k], c.y[k], 1e-12) << "case " << i << " y" << k;
        }
    }
}
