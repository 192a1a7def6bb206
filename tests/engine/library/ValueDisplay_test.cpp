// Value display: the engine's own formatting under "EnginePrint" for every
// display mode and both compact settings, the chunked emission with its yield
// and abort, the value records handed to the host when the switch is off,
// disp, and the format command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "common/NumoFile.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/ValueDisplay.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

using namespace builtin_checks;

namespace {

QalixValueRecord recordOf(int type, int rows, int cols, std::vector<double>& data, const char* name = "") {
    QalixValueRecord rec{};
    rec.rows = rows;
    rec.cols = cols;
    rec.type = int16_t(type);
    std::snprintf(rec.name, sizeof rec.name, "%s", name);
    rec.data = data.empty() ? nullptr : data.data();
    return rec;
}

class ValueDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { setEnginePrint(host.engine(), true); }
    void TearDown() override { setEnginePrint(host.engine(), false); }

    // The text displayValue emits for one record in a mode and compact setting.
    std::string show(int mode, int compact, QalixValueRecord rec, const char* header = nullptr) {
        host.clearRecords();
        host.engine()->displayMode = mode;
        host.engine()->compactFlag = compact;
        displayValue(*host.engine(), &rec, header);
        return host.printedText();
    }
    std::string showReal(int mode, int compact, std::vector<double> values, int rows = 1) {
        int cols = int(values.size()) / rows;
        return show(mode, compact, recordOf(QalixTypeReal, rows, cols, values));
    }

    EngineHost host;
};

}  // namespace

// One real scalar in every mode, loose: "  " + the padded element + CR LF, then the loose CR LF.
TEST_F(ValueDisplayTest, RealScalarsInEveryMode) {
    const std::string pi15 = "3.141592653589793";
    struct Case {
        int mode;
        double x;
        std::string row;
    } cases[] = {
        // short: "%.0f" in an integer column; "%.4f" once the %g text has a point.
        {1, 3, "    3"},
        {1, -7, "     -7"},
        {1, 0.5, "     0.5000"},
        {1, -2.5, "      -2.5000"},
        {1, 1e-10, std::string(12, ' ') + "0"},  // %g gives "1e-10": no point, an integer column
        {1, 1e10, "    10000000000"},            // measured on its printed text, not on "1e+10"
        {1, 123456.5, "    123456"},             // "%.6g" has no point: an integer column
        {1, inf, "       Inf"},
        {1, -inf, "        -Inf"},
        {1, notANumber, "       NaN"},
        {1, -notANumber, "       NaN"},
        // short e
        {2, 3, "    3"},
        {2, 0.5, "      5.0000E-01"},
        {2, -1.25e-300, "       -1.2500E-300"},
        {2, 1e300, "1e+300"},  // %g has no point: an integer column printed "%.0f" (below)
        // long and long e
        {3, M_PI, "     " + pi15},
        {3, 2, "    2"},
        {4, 0.5, "      5.000000000000000E-01"},
        {4, inf, "       Inf"},
        // hex: the bytes of the double, most significant first
        {5, 1.0, "      3ff0000000000000"},
        {5, -2.0, "     c000000000000000"},  // "c" is not a digit, "e" would count
        // sign: "+", "-" or "0"; NaN counts as positive
        {6, 5, "    +"},
        {6, -5, "     -"},
        {6, -0.0, "    0"},
        {6, notANumber, "    +"},
        // bank
        {7, 2.5, "     2.50"},
        {7, -1234.567, "      -1234.57"},
        {7, inf, "       Inf"},
        // default: "%.*g" with the display digits (6)
        {0, 0.5, "     0.5"},
        {0, M_PI, "     3.14159"},
        {0, 1e-10, "     1e-10"},
        {0, -inf, "        -Inf"},
    };
    for (const Case& c : cases) {
        std::string row = c.row;
        if (c.mode == 2 && c.x == 1e300) {
            char big[400];
            std::snprintf(big, sizeof big, "%.0f", 1e300);
            row = std::string("    ") + big;
        }
        EXPECT_EQ(showReal(c.mode, 0, {c.x}), "  " + row + "\r\n\r\n") << "mode " << c.mode << " value " << c.x;
        EXPECT_EQ(showReal(c.mode, 1, {c.x}), "  " + row + "\r\n") << "compact, mode " << c.mode << " value " << c.x;
    }
}

// The default mode follows the display-digits option, also far beyond 17 digits
// (the text is not cut) and below zero (printf's default precision).
TEST_F(ValueDisplayTest, DefaultModeFollowsTheDisplayDigits) {
    QalixSetOption(host.engine(), QalixDisplayDigits, 3, nullptr);
    EXPECT_EQ(showReal(0, 1, {M_PI}), "       3.14\r\n");
    QalixSetOption(host.engine(), QalixDisplayDigits, -1, nullptr);
    EXPECT_EQ(showReal(0, 1, {1.0 / 3}), "       0.333333\r\n");
    QalixSetOption(host.engine(), QalixDisplayDigits, 600, nullptr);
    char full[1000];
    std::snprintf(full, sizeof full, "%.600g", 1e-300 / 3);
    ASSERT_GT(std::string(full).size(), 500u);
    // Only the point and the minus sign count single: six blanks of padding.
    EXPECT_EQ(showReal(0, 1, {1e-300 / 3}), "        " + std::string(full) + "\r\n");
    QalixSetOption(host.engine(), QalixDisplayDigits, 6, nullptr);
}

// A display-digits option beyond the longest exact decimal form of a double
// changes no text and costs no more than that form: the precision is clamped
// where it is used (10^8 digits made the C library build gigabytes).
TEST_F(ValueDisplayTest, HugeDisplayDigitsShowTheExactForm) {
    const std::vector<double> values = {1e-300 / 3, M_PI, -1.0 / 3, 4.9e-324};
    QalixSetOption(host.engine(), QalixDisplayDigits, 767, nullptr);
    const std::string exact = showReal(0, 1, values);
    ASSERT_GT(exact.size(), 700u);
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    for (int digits : {768, 100'000'000}) {
        QalixSetOption(host.engine(), QalixDisplayDigits, digits, nullptr);
        EXPECT_EQ(showReal(0, 1, values), exact) << digits;
    }
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes of peak growth";
    QalixSetOption(host.engine(), QalixDisplayDigits, 6, nullptr);
}

// Columns are measured one by one; one fraction makes its whole column "%.4f".
TEST_F(ValueDisplayTest, MatrixColumnsAreMeasuredSeparately) {
    // [1 0.5; 3 40] in column order
    EXPECT_EQ(showReal(1, 1, {1, 3, 0.5, 40}, 2),
              "      1     0.5000\r\n"
              "      3   40.0000\r\n");
    EXPECT_EQ(showReal(1, 0, {1, 3, 2, 40}, 2),
              "      1      2\r\n"
              "      3    40\r\n\r\n");
    // A 1 x 3 named x with a header, loose: the worked example of the display layout.
    std::vector<double> x{1, 2, 3};
    EXPECT_EQ(show(1, 0, recordOf(QalixTypeReal, 1, 3, x, "x"), "x = [1 2 3]\r\n"),
              "x = [1 2 3]\r\nx =\r\n      1    2    3\r\n\r\n");
}

// Numbers whose printed text is longer than their measure ("1e+06" printed "%.0f") never run
// into a neighbour: each row splits on blanks into exactly its elements, in every mode that
// prints whole numbers apart.
TEST_F(ValueDisplayTest, ElementsNeverRunTogether) {
    const std::vector<double> values{1, 1e6, 1e-3, -1e10, notANumber};
    auto tokens = [](const std::string& line) {
        std::vector<std::string> out;
        size_t i = 0;
        while ((i = line.find_first_not_of(" \r\n", i)) != std::string::npos) {
            size_t end = line.find_first_of(" \r\n", i);
            out.push_back(line.substr(i, end - i));
            i = end;
        }
        return out;
    };
    auto readBack = [](const std::string& token) {
        return token == "NaN" ? notANumber : std::strtod(token.c_str(), nullptr);
    };
    auto sameNumber = [](double shown, double x) {
        if (std::isnan(x)) return std::isnan(shown);
        return std::fabs(shown - x) <= 5e-3 * std::max(1.0, std::fabs(x));  // bank shows two places
    };
    for (int mode : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // As a row: one line of five numbers.
        std::vector<std::string> row = tokens(showReal(mode, 1, values));
        ASSERT_EQ(row.size(), values.size());
        for (size_t k = 0; k < values.size(); ++k) EXPECT_TRUE(sameNumber(readBack(row[k]), values[k])) << row[k];
        // As a column: one number a line.
        std::string column = showReal(mode, 1, values, int(values.size()));
        std::vector<std::string> all = tokens(column);
        ASSERT_EQ(all.size(), values.size()) << column;
        for (size_t k = 0; k < values.size(); ++k) EXPECT_TRUE(sameNumber(readBack(all[k]), values[k])) << all[k];
    }
    // The whole-number column is measured on its printed "%.0f" text, so the layout keeps the
    // padding rule with that width; a fraction column keeps its own measure.
    EXPECT_EQ(showReal(1, 1, {1, 1e6, 1e-3}), "      1    1000000     0.0010\r\n");
    EXPECT_EQ(showReal(1, 1, {-1e10, 2}, 1), "       -10000000000    2\r\n");
    // A complex element whose parts print wider than measured still stands apart.
    std::vector<double> z{1e6, -1e6, 1, 1};
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeComplex, 1, 2, z)), "      1000000-  1000000j    1+1j\r\n");
}

TEST_F(ValueDisplayTest, ComplexElementsWriteTheSignApart) {
    // 1 - 2i: real "1" (width 1), imaginary measured "-2" (width 2), written as "-" and "2".
    std::vector<double> a{1, -2};
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeComplex, 1, 1, a)), "      1-  2j\r\n");
    std::vector<double> b{0.5, 0.25};
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeComplex, 1, 1, b)), "       0.5000+ 0.2500j\r\n");
    // NaN imaginary part takes "+"; a -0 imaginary part is shown as 0 after "+".
    std::vector<double> c{2, notANumber, 3, -0.0};
    EXPECT_EQ(show(1, 0, recordOf(QalixTypeComplex, 2, 1, c)),
              "      2+   NaNj\r\n"
              "      3+    0j\r\n\r\n");
    std::vector<double> d{-1.5, -1e-3};
    EXPECT_EQ(show(2, 1, recordOf(QalixTypeComplex, 1, 1, d)), "        -1.5000E+00-    1.0000E-03j\r\n");
}

// [1-2i, 0.5+0.25i] in every mode: the imaginary column is measured with its
// sign but printed without it, after the "-" or "+".
TEST_F(ValueDisplayTest, ComplexRowInEveryMode) {
    struct Case {
        int mode;
        std::string row;
    } cases[] = {
        {1, "      1-  2j     0.5000+ 0.2500j"},
        {2, "      1-  2j      5.0000E-01+  2.5000E-01j"},
        {3, "      1-  2j     0.500000000000000+ 0.250000000000000j"},
        {4, "      1-  2j      5.000000000000000E-01+  2.500000000000000E-01j"},
        {5, "        3ff0000000000000-4000000000000000j     3fe0000000000000+  3fd0000000000000j"},
        {6, "      +-+j    +++j"},
        {7, "       1.00-   2.00j     0.50+ 0.25j"},
        {0, "      1-  2j     0.5+ 0.25j"},
    };
    for (const Case& c : cases) {
        std::vector<double> z{1, -2, 0.5, 0.25};
        EXPECT_EQ(show(c.mode, 1, recordOf(QalixTypeComplex, 1, 2, z)), c.row + "\r\n") << "mode " << c.mode;
        EXPECT_EQ(show(c.mode, 0, recordOf(QalixTypeComplex, 1, 2, z, "z")), "z =\r\n" + c.row + "\r\n\r\n")
            << "loose, mode " << c.mode;
        // Strings and the empty matrix look the same in every mode.
        std::vector<double> s = codesOf("a b");
        EXPECT_EQ(show(c.mode, 1, recordOf(QalixTypeString, 1, 3, s)), "  a b\r\n");
        std::vector<double> none;
        EXPECT_EQ(show(c.mode, 0, recordOf(QalixTypeEmpty, 0, 0, none)), "[]\r\n\r\n");
    }
}

TEST_F(ValueDisplayTest, StringsEmptyAndUndefined) {
    std::vector<double> s = codesOf("abc");
    EXPECT_EQ(show(1, 0, recordOf(QalixTypeString, 1, 3, s, "s")), "s =\r\n  abc\r\n\r\n");
    EXPECT_EQ(show(3, 1, recordOf(QalixTypeString, 1, 3, s)), "  abc\r\n");
    // A string longer than 512 characters is cut at 512.
    std::vector<double> longText = codesOf(std::string(600, 'q'));
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeString, 1, 600, longText)), "  " + std::string(512, 'q') + "\r\n");
    std::vector<double> none;
    EXPECT_EQ(show(1, 0, recordOf(QalixTypeEmpty, 0, 0, none, "e")), "e =\r\n[]\r\n\r\n");
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeEmpty, 0, 0, none)), "[]\r\n");
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeUndefined, 0, 0, none, "u")), "u =\r\nResult is undefined\r\n");
    EXPECT_EQ(show(1, 0, recordOf(QalixTypeUnassignedOutput, 0, 0, none)), "Result is undefined\r\n\r\n");
}

TEST_F(ValueDisplayTest, CompactHeaderLosesOneBlankLine) {
    std::vector<double> x{4};
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeReal, 1, 1, x), "x\r\n\r\n"), "x\r\n      4\r\n");
    EXPECT_EQ(show(1, 0, recordOf(QalixTypeReal, 1, 1, x), "x\r\n\r\n"), "x\r\n\r\n      4\r\n\r\n");
    EXPECT_EQ(show(1, 1, recordOf(QalixTypeReal, 1, 1, x), "x\r\n"), "x\r\n      4\r\n");
}

// Rows go out in chunks of eight with a yield before each further chunk.
TEST_F(ValueDisplayTest, LongDisplayIsEmittedInChunksWithYields) {
    std::vector<double> column(20);
    for (int k = 0; k < 20; ++k) column[size_t(k)] = k;
    host.clearRecords();
    host.engine()->displayMode = 1;
    host.engine()->compactFlag = 0;
    QalixValueRecord rec = recordOf(QalixTypeReal, 20, 1, column, "v");
    displayValue(*host.engine(), &rec, nullptr);
    EXPECT_EQ(host.yields, 2);
    ASSERT_EQ(host.printed.size(), 3u);
    EXPECT_EQ(host.printed[0].text.rfind("v =\r\n", 0), 0u);
    EXPECT_EQ(host.printed[1].text.rfind("        8\r\n", 0), 0u);
    EXPECT_EQ(host.printed[2].text, "      16\r\n      17\r\n      18\r\n      19\r\n\r\n");
}

namespace {
int abortOnYield(int, void* ctx) {
    QalixAbort(static_cast<QalixProgram*>(ctx));
    return 0;
}
}  // namespace

namespace {
struct AbortAt {
    QalixProgram* engine;
    int at;
    int calls = 0;
};
int abortOnCall(int, void* ctx) {
    auto* a = static_cast<AbortAt*>(ctx);
    if (++a->calls == a->at) QalixAbort(a->engine);
    return 0;
}
}  // namespace

TEST_F(ValueDisplayTest, AbortWhileYieldingStopsAfterTheBufferedRows) {
    QalixSetCallBack(host.engine(), QalixYield, host.engine(), reinterpret_cast<void*>(&abortOnYield));
    std::vector<double> column(30, 1.0);
    host.clearRecords();
    QalixValueRecord rec = recordOf(QalixTypeReal, 30, 1, column);
    displayValue(*host.engine(), &rec, nullptr);
    ASSERT_EQ(host.printed.size(), 1u);
    std::string eight;
    for (int k = 0; k < 8; ++k) eight += "      1\r\n";
    EXPECT_EQ(host.printed[0].text, eight);
    host.clearError();
}

namespace {
// Replaces the variable v with a scalar at the first yield, as a host may.
struct Replacer {
    QalixProgram* engine;
    int yields = 0;
};
int replaceOnYield(int, void* ctx) {
    auto* r = static_cast<Replacer*>(ctx);
    if (r->yields++ > 0) return 0;
    std::vector<double> one{99};
    QalixValueRecord rec = recordOf(QalixTypeReal, 1, 1, one, "v");
    QalixSetValue(r->engine, "v", &rec);
    return 0;
}
}  // namespace

// The host runs at a long display's yields and may replace the variable shown
// there: the display goes on whole with the value it began with.
TEST_F(ValueDisplayTest, AVariableReplacedWhileItIsShownIsShownWhole) {
    Replacer r{host.engine()};
    QalixSetCallBack(host.engine(), QalixYield, &r, reinterpret_cast<void*>(&replaceOnYield));
    host.engine()->displayMode = 1;
    host.engine()->compactFlag = 1;
    host.clearRecords();
    ASSERT_EQ(host.evaluate("v = (1:30)'\n"), 0);
    EXPECT_GE(r.yields, 3);
    std::string shown;
    for (int k = 1; k <= 30; ++k) shown += std::string(k < 10 ? 8 : 6, ' ') + std::to_string(k) + "\r\n";
    EXPECT_NE(host.printedText().find(shown), std::string::npos) << host.printedText();
    EXPECT_EQ(host.elementsOf(host.record("v")), std::vector<double>{99});

    // A short row first yields while it is written, after it has been measured whole.
    r.yields = 1;  // past the replacing yield: shown as it is
    host.clearRecords();
    ASSERT_EQ(host.evaluate("v = 1:3000\n"), 0);
    const std::string whole = host.printedText();
    r.yields = 0;
    host.clearRecords();
    ASSERT_EQ(host.evaluate("v = 1:3000\n"), 0);
    EXPECT_GE(r.yields, 1);
    EXPECT_EQ(host.printedText(), whole);
    EXPECT_EQ(host.elementsOf(host.record("v")), std::vector<double>{99});
}

// A long row yields to the host after every few thousand elements, while it
// is measured and while it is written; an abort there ends the display with
// whole rows only.
TEST_F(ValueDisplayTest, LongRowsYieldAndCanBeAborted) {
    constexpr int columns = 100'000;
    std::vector<double> row(columns);
    for (int k = 0; k < columns; ++k) row[size_t(k)] = k + 1;
    host.clearRecords();
    host.engine()->displayMode = 1;
    host.engine()->compactFlag = 1;
    QalixValueRecord rec = recordOf(QalixTypeReal, 1, columns, row, "x");
    displayValue(*host.engine(), &rec, nullptr);
    EXPECT_GE(host.yields, 2 * columns / 4096);
    const std::string text = host.printedText();
    EXPECT_EQ(text.rfind("x =\r\n  ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 10), "  100000\r\n");
    EXPECT_EQ(host.engine()->errorCode.load(), 0);

    // Aborted while measured (at the first yield) and while written (at the
    // second, in the last of three rows: the rows before it stay whole).
    std::vector<double> three(3 * 1500, 7.0);
    host.clearRecords();
    QalixValueRecord whole = recordOf(QalixTypeReal, 3, 1500, three, "x");
    displayValue(*host.engine(), &whole, nullptr);
    const std::string all = host.printedText();
    const std::string firstTwoRows = all.substr(0, all.find("\r\n", all.find("\r\n", all.find("\r\n") + 2) + 2) + 2);
    const struct Case {
        std::vector<double>* data;
        int rows;
        int abortAt;
        std::string shown;
    } cases[] = {
        {&row, 1, 1, "x =\r\n"},
        {&row, 1, 2, "x =\r\n"},
        {&three, 3, 1, "x =\r\n"},
        {&three, 3, 2, firstTwoRows},
    };
    for (const Case& c : cases) {
        AbortAt abort{host.engine(), c.abortAt};
        QalixSetCallBack(host.engine(), QalixYield, &abort, reinterpret_cast<void*>(&abortOnCall));
        host.clearRecords();
        QalixValueRecord r = recordOf(QalixTypeReal, c.rows, int(c.data->size()) / c.rows, *c.data, "x");
        displayValue(*host.engine(), &r, nullptr);
        EXPECT_EQ(host.printedText(), c.shown) << c.rows << " rows, abort at yield " << c.abortAt;
        EXPECT_EQ(abort.calls, c.abortAt);
        EXPECT_NE(host.engine()->errorCode.load(), 0);
        host.clearError();
    }
    QalixSetCallBack(host.engine(), QalixYield, host.engine(), reinterpret_cast<void*>(&abortOnYield));
    // Through the language: the run ends with the abort and no partial row.
    host.clearRecords();
    EXPECT_EQ(host.evaluate("x = 1:200000"), errorAbort);
    EXPECT_EQ(host.printedText().find("  1  "), std::string::npos) << host.printedText().substr(0, 80);
}

TEST_F(ValueDisplayTest, DisplayTextGoesToTheDiaryWithALineEnd) {
    char path[] = "/tmp/numora_diary_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    auto diary = std::make_unique<NumoFile>();
    diary->setName(path);
    diary->setMode("wb");
    ASSERT_NE(diary->open(), nullptr);
    // The engine writes to this file meanwhile; its own waits in diary.
    std::swap(host.engine()->diaryFile, diary);
    host.engine()->diaryOn = 1;
    std::vector<double> s = codesOf("hi");
    show(1, 1, recordOf(QalixTypeString, 1, 2, s));
    host.engine()->diaryOn = 0;
    std::swap(host.engine()->diaryFile, diary);
    std::FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    diary->close();
    std::remove(path);
    EXPECT_EQ(std::string(buf, n), "  hi\r\n");
}

// Through the interface: Print shows assignments with the echo line, disp without name or header.
TEST_F(ValueDisplayTest, PrintAndDispThroughTheEngine) {
    ASSERT_EQ(host.setReal("x", 1, 3, {1, 2, 3}), 0);
    host.clearRecords();
    ASSERT_EQ(run(host, {"x = x"}), "");
    const std::string text = host.printedText();
    EXPECT_NE(text.find("x =\r\n      1    2    3\r\n\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("x = x", 0), 0u) << text;  // the echo line comes first
    host.clearRecords();
    ASSERT_EQ(run(host, {"disp(x)"}), "");
    EXPECT_EQ(host.printedText(), "      1    2    3\r\n\r\n");
    host.clearRecords();
    ASSERT_EQ(run(host, {"disp('it''s')"}), "");
    EXPECT_EQ(host.printedText(), "  it's\r\n\r\n");
}

// The worked display example through the language: echo line, name, the row, the loose blank line.
TEST_F(ValueDisplayTest, AssignedMatrixShowsTheEchoLineFirst) {
    host.clearRecords();
    ASSERT_EQ(run(host, {"x = [1 2 3]"}), "");
    EXPECT_EQ(host.printedText(), "x = [1 2 3]\r\nx =\r\n      1    2    3\r\n\r\n");
    host.clearRecords();
    ASSERT_EQ(run(host, {"format compact", "z = [1-2i; 0.5]"}), "");
    EXPECT_EQ(host.printedText(), "z = [1-2i; 0.5]\r\nz =\r\n       1.0000-  2j\r\n       0.5000+  0j\r\n");
}

// With the switch off the host gets one record per value (code 1); disp's has no name and no header.
TEST_F(ValueDisplayTest, RecordsGoToTheHostWhenEnginePrintIsOff) {
    setEnginePrint(host.engine(), false);
    ASSERT_EQ(host.setReal("x", 1, 2, {5, 6}), 0);
    host.clearRecords();
    ASSERT_EQ(run(host, {"x = x"}), "");
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.printed[0].code, 1);
    ASSERT_TRUE(host.printed[0].hasRecord);
    EXPECT_STREQ(host.printed[0].record.name, "x");
    EXPECT_TRUE(host.printed[0].hasText);
    EXPECT_EQ(host.printed[0].data, (std::vector<double>{5, 6}));
    host.clearRecords();
    ASSERT_EQ(run(host, {"disp(x)"}), "");
    ASSERT_EQ(host.printed.size(), 1u);
    ASSERT_TRUE(host.printed[0].hasRecord);
    EXPECT_STREQ(host.printed[0].record.name, "");
    EXPECT_FALSE(host.printed[0].hasText);
    EXPECT_EQ(int(host.printed[0].record.type), int(QalixTypeReal));
}

TEST_F(ValueDisplayTest, DispTakesExactlyOneArgument) {
    ASSERT_EQ(host.setReal("x", 1, 1, {1}), 0);
    host.clearRecords();
    EXPECT_EQ(run(host, {"disp"}), "while executing 'disp'\r\nToo few arguments !\r\n");
    EXPECT_EQ(run(host, {"disp(x, x)"}), "while executing 'disp'\r\nToo many arguments !\r\n");
    // Only the error text reaches the host; no value is shown.
    EXPECT_EQ(host.printedText().find("      1\r\n"), std::string::npos);
}

TEST_F(ValueDisplayTest, FormatSetsModesAndTellsTheHost) {
    struct Case {
        const char* line;
        int result;
        int mode;
        int compact;
    } cases[] = {
        {"format long", 3, 3, 0},    {"format", 0, 0, 0},        {"format short e", 2, 2, 0},
        {"format SHORT E", 2, 2, 0}, {"format Long e", 4, 4, 0}, {"format hex", 5, 5, 0},
        {"format +", 6, 6, 0},       {"format bank", 7, 7, 0},   {"format compact", 9, 7, 1},
        {"format short", 1, 1, 1},   {"format LOOSE", 10, 1, 0}, {"format   long   x", 3, 3, 0},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        ASSERT_EQ(run(host, {c.line}), "") << c.line;
        ASSERT_EQ(host.hostCommands.size(), 1u) << c.line;
        EXPECT_EQ(host.hostCommands[0], c.result) << c.line;
        EXPECT_EQ(host.engine()->displayMode, c.mode) << c.line;
        EXPECT_EQ(host.engine()->compactFlag, c.compact) << c.line;
    }
    host.clearRecords();
    EXPECT_EQ(run(host, {"format shortish"}), "while executing 'format'\r\nInvalid operand !\r\n");
    EXPECT_TRUE(host.hostCommands.empty());
    EXPECT_EQ(host.engine()->displayMode, 3);
}

// The mode set by format shapes what the next display shows.
TEST_F(ValueDisplayTest, FormatChangesTheNextDisplay) {
    ASSERT_EQ(host.setReal("h", 1, 1, {0.5}), 0);
    ASSERT_EQ(run(host, {"format long e", "format compact"}), "");
    host.clearRecords();
    ASSERT_EQ(run(host, {"disp(h)"}), "");
    EXPECT_EQ(host.printedText(), "        5.000000000000000E-01\r\n");
}
