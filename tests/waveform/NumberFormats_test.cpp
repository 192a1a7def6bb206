/*
 * Checks the text forms of numbers shown by the editor: six-digit readouts that keep their point,
 * readouts moved to a fitting unit, index, mode and progress captions, and the CRLF clipboard
 * text, both written and parsed back, with its progress callbacks.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "waveform/DataPointList.h"
#include "waveform/NumberFormats.h"

TEST(ReadoutText, NumbersKeepSixDigitsAndTheirPoint) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {500, "500."},         {0, "0."},        {2.5, "2.5"},         {0.25, "0.25"},           {0.1, "0.1"},
        {1.0 / 3, "0.333333"}, {12.5, "12.5"},   {-0.5, "-0.5"},       {100000, "100000."},      {123456.7, "123457."},
        {0.05, "5.e-02"},      {1e-5, "1.e-05"}, {999999.7, "1.e+06"}, {1234567, "1.23457e+06"}, {0.09999996, "0.1"},
        {-2.5e-7, "-2.5e-07"}, {NAN, "NaN"},     {INFINITY, "Inf"},    {-INFINITY, "-Inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberFormats::readoutNumber(c.v), c.text) << c.v;
}

// The unit steps of the status window, multiplied in the readouts' own order.
TEST(ReadoutText, ValuesMoveToTheUnitThatSuitsThem) {
    // 0.5 MHz reads 500. KHz, and 0.0004 MHz reads 400. with Hz, which carries a trailing blank.
    // In these rows a negative value goes to the lowest step of its scale, so -2 us becomes -2000.
    // ns. V, Deg and an empty unit stay as given.
    struct Case {
        double v;
        const char* unit;
        const char* text;
    } cases[] = {
        {0.5, "MHz", "F = 500.\tKHz"},
        {0.0004, "MHz", "F = 400.\tHz "},
        {3, "MHz", "F = 3.\tMHz"},
        {0, "us", "F = 0.\tsec"},
        {0.25, "us", "F = 250.\tns"},
        {2500, "us", "F = 2.5\tms"},
        {5000000, "us", "F = 5.\tsec"},
        {999, "us", "F = 999.\tus"},
        {-2, "us", "F = -2000.\tns"},
        {-0.5, "MHz", "F = -500000.\tHz "},
        {0.5, "V", "F = 0.5\tV"},
        {0.5, "", "F = 0.5\t"},
        {4.8828125, "us", "F = 4.88281\tus"},
        {1e-9, "Deg", "F = 1.e-09\tDeg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormats::valueReadout("F = ", c.v, c.unit), c.text) << c.v << " " << c.unit;
}

// A difference of two values far apart, which may lie beyond the doubles: within them it
// reads as the double it is; beyond them as a double's readout would go on.
TEST(ReadoutText, DifferencesBeyondTheDoublesReadOutWhole) {
    // Values past DBL_MAX still read in six digits. When the unit moves, the scaling is applied
    // too: 2 * DBL_MAX us reads e+302 sec and -2 * DBL_MAX MHz reads e+314 Hz.
    struct Case {
        long double v;
        const char* unit;
        const char* text;
    } cases[] = {
        {2.0L, "V", "dV = 2.\tV"},
        {0.801603L, "V", "dV = 0.801603\tV"},
        {static_cast<long double>(DBL_MAX), "V", "dV = 1.79769e+308\tV"},
        {2.0L * 1.7e308, "V", "dV = 3.4e+308\tV"},
        {2.0L * DBL_MAX, "V", "dV = 3.59539e+308\tV"},
        {-2.0L * DBL_MAX, "", "dV = -3.59539e+308\t"},
        {2.0L * DBL_MAX, "us", "dV = 3.59539e+302\tsec"},
        {-2.0L * DBL_MAX, "MHz", "dV = -3.59539e+314\tHz "},
        {static_cast<long double>(INFINITY), "V", "dV = Inf\tV"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormats::valueReadout("dV = ", c.v, c.unit), c.text) << double(c.v) << " " << c.unit;
}

TEST(ReadoutText, IndexModeAndProgressTexts) {
    EXPECT_EQ(NumberFormats::indexReadout("t(", 1024, ") = "), "t(1024) = ");
    EXPECT_EQ(NumberFormats::indexReadout("dx = ", -3, ""), "dx = -3");
    EXPECT_EQ(NumberFormats::modeCaption(true, "NORMAL"), "Mode: V/T - NORMAL");
    // A long name is cut after 18 characters, keeping the blank that ends them.
    EXPECT_EQ(NumberFormats::modeCaption(false, "a library name of many letters"), "Mode: X/Y - a library name of ");
    EXPECT_EQ(NumberFormats::percentText(37), "37%");
    EXPECT_EQ(NumberFormats::progressText(0), "0 %");
    EXPECT_EQ(NumberFormats::progressText(100), "100 %");
    EXPECT_EQ(NumberFormats::fieldText(256000, 5), "2.56e+05");
    EXPECT_EQ(NumberFormats::fieldText(1 / 256000.0, 5), "3.9063e-06");
    EXPECT_EQ(NumberFormats::fieldText(1000, 5), "1000");
    EXPECT_EQ(NumberFormats::fieldText(1.0 / 3, 10), "0.3333333333");
    EXPECT_EQ(NumberFormats::integerText(2048), "2048");
}

TEST(ClipboardText, LinesAndProgress) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0.5, "0.5\r\n"}, {1e-7, "1e-07\r\n"}, {123456789, "1.23457e+08\r\n"},
                 {-0.0, "-0\r\n"}, {NAN, "NaN\r\n"},    {-INFINITY, "-Inf\r\n"}};
    // Clipboard lines use six significant digits and CRLF endings, -0 keeps its sign, and NaN and
    // -Inf are spelt as in the readouts.
    for (const Case& c : cases) EXPECT_EQ(NumberFormats::clipboardLine(c.v), c.text) << c.v;

    auto list = DataPointList::make(45);
    for (int i = 0; i < 45; ++i) list->set(i, i * 0.5);
    std::vector<int> shown;
    // The range is inclusive: 2 through 46 gives 45 lines, and indices 45 and 46, past the list,
    // come out as 0.
    std::string text = NumberFormats::clipboardText(*list, 2, 46, [&](int p) { shown.push_back(p); });
    EXPECT_EQ(text.substr(0, 9), "1\r\n1.5\r\n2");
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 45u);
    EXPECT_EQ(text.substr(text.size() - 10), "22\r\n0\r\n0\r\n");  // 44 is the list's last; then past it
    // Every 45 / 20 + 1 = 3 samples, trunc(k * 100 / 45).
    EXPECT_EQ(shown, (std::vector<int>{0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93}));
    // A first index above the last gives an empty text.
    EXPECT_EQ(NumberFormats::clipboardText(*list, 5, 4), "");
}

TEST(ClipboardText, ParsedTokenByToken) {
    std::vector<int> shown;
    // Tokens split on blanks, tabs, CR and LF, and the empty line adds none. In these rows abc
    // reads as 0, 0x10 as 16 and 7x as its leading 7.
    auto list = NumberFormats::parseClipboardText("1 2.5\r\n-3e2\tabc\n\n0x10 7x", [&](int p) { shown.push_back(p); });
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 6);
    const double expected[] = {1, 2.5, -300, 0, 16, 7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list->at(i), expected[i]) << i;
    EXPECT_EQ(shown, (std::vector<int>{0, 20, 40, 60, 80, 100}));  // every 6 / 20 + 1 = 1 value

    shown.clear();
    list = NumberFormats::parseClipboardText(" 42 ", [&](int p) { shown.push_back(p); });
    ASSERT_TRUE(list);
    EXPECT_EQ(list->at(0), 42.0);
    EXPECT_EQ(shown, (std::vector<int>{0}));
    // A text with no tokens gives no list at all rather than an empty one.
    EXPECT_FALSE(NumberFormats::parseClipboardText(""));
    EXPECT_FALSE(NumberFormats::parseClipboardText(" \r\n\t"));
}
