// sprintf and sscanf over every conversion, flag, width and precision the format
// parser accepts, the forms it refuses, and the argument and size errors; fprintf and
// fscanf round trips through files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/library/DeviceChecks.h"

using namespace builtin_checks;
using namespace device_checks;

namespace {

// One sprintf case: call is script text, so the doubled backslashes in the C++ literals reach the
// script as single backslash escapes for sprintf to interpret.
struct PrintRow {
    const char* call;  // arguments of sprintf
    std::string expected;
};

class FormattedIOTest : public ::testing::Test {
protected:
    EngineHost host;
    ScratchDir dir;
};

}  // namespace

// Each row becomes one script line, "y = sprintf(" + call + ")", and y's text must equal the
// expected string exactly. Several rows are worked cases. '%hd' of 70000 wraps to 70000 - 65536 =
// 4464. '%u' of -1 gives 2^32 - 1. '%3s' pads each character of 'ab' to width 3. The matrix [1 2;
// 3 4] is consumed column by column, giving 1,3,2,4.
TEST_F(FormattedIOTest, SprintfConversionsFlagsWidthsAndPrecisions) {
    const std::vector<PrintRow> rows = {
        // integers: truncated toward zero, every flag, width and precision
        {"'%d', 42", "42"},
        {"'%d', 3.7", "3"},
        {"'%d', -3.7", "-3"},
        {"'%i', 12", "12"},
        {"'%5d|', 42", "   42|"},
        {"'%-5d|', 42", "42   |"},
        {"'%05d', 42", "00042"},
        {"'%+d', 42", "+42"},
        {"'% d', 42", " 42"},
        {"'%.3d', 7", "007"},
        {"'%hd', 70000", "4464"},
        {"'%ld', 3000000000", "3000000000"},
        {"'%d', 3000000000", "3000000000"},
        {"'%d', 1e20", "100000000000000000000"},
        {"'%u', -1", "4294967295"},
        {"'%lu', -1", "18446744073709551615"},
        {"'%hu', -1", "65535"},
        {"'%x', 255", "ff"},
        {"'%X', 255", "FF"},
        {"'%#x', 255", "0xff"},
        {"'%o', 8", "10"},
        {"'%#o', 8", "010"},
        {"'%lx', -1", "ffffffffffffffff"},
        // characters and strings: one character of the element's code
        {"'%c', 65", "A"},
        {"'%3c', 65", "  A"},
        {"'%-3c|', 65", "A  |"},
        {"'%s', 'abc'", "abc"},
        {"'%3s', 'ab'", "  a  b"},
        // floating point
        {"'%f', 1.5", "1.500000"},
        {"'%.2f', pi", "3.14"},
        {"'%8.3f|', pi", "   3.142|"},
        {"'%-8.3f|', pi", "3.142   |"},
        {"'%+.1f', 2", "+2.0"},
        {"'%08.2f', -1.5", "-0001.50"},
        {"'%e', 12345.678", "1.234568e+04"},
        {"'%E', 12345.678", "1.234568E+04"},
        {"'%.2e', 0.000123", "1.23e-04"},
        {"'%g', 0.0001", "0.0001"},
        {"'%g', 0.00001", "1e-05"},
        {"'%G', 0.00001", "1E-05"},
        {"'%#g', 1", "1.00000"},
        {"'%lf', 2.5", "2.500000"},
        {"'%Lf', 2.5", "2.500000"},
        {"'%F', 2.5", "2.500000"},
        // values that are not finite, in every conversion
        {"'%f', inf", "Inf"},
        {"'%f', -inf", "-Inf"},
        {"'%e', NaN", "NaN"},
        {"'%+f', inf", "+Inf"},
        {"'%5.1f|', inf", "  Inf|"},
        {"'%-5g|', -inf", "-Inf |"},
        {"'%d', NaN", "NaN"},
        {"'%x', inf", "Inf"},
        // pieces: literal text, percent signs, escapes, cycling and leftovers
        {"'a=%d, b=%f\\n', [1 2]", "a=1, b=2.000000\n"},
        {"'%d\\n', [1 2]", "1\n2\n"},
        {"'%d %d', 1", "1 "},
        {"'%d,', [1 2; 3 4]", "1,3,2,4,"},
        {"'%d%%', 5", "5%"},
        {"'100%%'", "100%%"},
        {"'a\\tb\\\\c\\q'", "a\tb\\c\\q"},
        {"'%d', []", ""},
        {"'%d', 1, [2 3]", "123"},
        // refused conversions are printed as written, never applied
        {"'%n', 5", "%n"},
        {"'%*d', 5", "%*d"},
        {"'%1$d', 5", "%1$d"},
        {"'%[a]', 5", "%[a]"},
        {"'%p', 5", "%p"},
        {"'%ls', 65", "%ls"},
        {"'%y|', 5", "%y|"},
        {"'%hhd', 300", "300"},
    };
    // ASSERT stops the loop at the first row whose script reports an error, and streaming row.call
    // names the failing row.
    for (const PrintRow& row : rows) {
        ASSERT_EQ(run(host, {std::string("y = sprintf(") + row.call + ")"}), "") << row.call;
        EXPECT_EQ(textOf(host, "y"), row.expected) << row.call;
    }
}

// Both widths here exceed any small fixed buffer.
TEST_F(FormattedIOTest, SprintfWidthsAndPrecisionsBeyondTheOldBuffer) {
    ASSERT_EQ(run(host, {"y = sprintf('%600d', 1)"}), "");
    // With width 600, the 1 is right-aligned after 599 blanks.
    EXPECT_EQ(textOf(host, "y"), std::string(599, ' ') + "1");
    ASSERT_EQ(run(host, {"y = sprintf('%.600f', 1e300)"}), "");
    const std::string big = textOf(host, "y");
    // 1e300 prints as 301 integer digits, then the point, then 600 fraction digits.
    ASSERT_EQ(big.size(), 301u + 1u + 600u);
    EXPECT_EQ(big.substr(0, 4), "1000");
    // The fraction starts at offset 302, just after the 301 digits and the point.
    EXPECT_EQ(big.substr(302), std::string(600, '0'));
    // Widths past the bound are cut to it, not refused or overrun.
    ASSERT_EQ(run(host, {"y = sprintf('%99999999999d', 1)"}), "");
    // The huge width is clamped, so the text is exactly 4096 characters long.
    EXPECT_EQ(textOf(host, "y").size(), 4096u);
}

TEST_F(FormattedIOTest, SprintfArgumentErrors) {
    // The three calls cover no arguments at all, a numeric format and an empty format.
    EXPECT_EQ(run(host, {"y = sprintf()"}), failure("sprintf", "Wrong number of input or output arguments !"));
    EXPECT_EQ(run(host, {"y = sprintf(5, 1)"}), failure("sprintf", "Invalid operand !"));
    EXPECT_EQ(run(host, {"y = sprintf('', 1)"}), failure("sprintf", "Invalid operand !"));
}

namespace {

// One sscanf case: data is the expected first output (type, two dimensions, values in storage
// order) and count is the expected second output n.
struct ScanRow {
    const char* call;  // arguments of sscanf
    Expect data;
    double count;
};

}  // namespace

// The '%2d' row reads fields at most two digits wide, so '12345' yields 12, 34, 5. Plain '%f'
// stores a float, hence the expected double(0.1f) against '%lf''s 0.1. A [2 2] size with only two
// values read pads the rest with zeros while n stays 2.
TEST_F(FormattedIOTest, SscanfConversionsAndSizes) {
    constexpr int R = QalixTypeReal;
    const std::vector<ScanRow> rows = {
        {"'1 2 3', '%lf'", {R, 3, 1, {1, 2, 3}}, 3},
        {"'1 2 3 4 5', '%d', [2 inf]", {R, 2, 2, {1, 2, 3, 4}}, 5},
        {"'1 2 3', '%d', inf", {R, 3, 1, {1, 2, 3}}, 3},
        {"'1 2 3', '%d', 2", {R, 2, 1, {1, 2}}, 2},
        {"'1 2', '%d', [2 2]", {R, 2, 2, {1, 2, 0, 0}}, 2},
        {"'10,20', '%d,'", {R, 2, 1, {10, 20}}, 2},
        {"'x=5 x=6', 'x=%d '", {R, 2, 1, {5, 6}}, 2},
        {"'x=5 x=6', 'x=%d'", {R, 1, 1, {5}}, 1},  // no white space in the format: the blank stops it
        {"'0x1f 017 9', '%i'", {R, 3, 1, {31, 15, 9}}, 3},
        {"'ff 0x10', '%x'", {R, 2, 1, {255, 16}}, 2},
        {"'17', '%o'", {R, 1, 1, {15}}, 1},
        {"'1e3 -2.5 .5', '%lf'", {R, 3, 1, {1000, -2.5, 0.5}}, 3},
        {"'0.1', '%f'", {R, 1, 1, {double(0.1f)}}, 1},
        {"'0.1', '%lf'", {R, 1, 1, {0.1}}, 1},
        {"'inf -Inf nan', '%lf'", {R, 3, 1, {inf, -inf, notANumber}}, 3},
        {"'AB', '%c'", {R, 2, 1, {65, 66}}, 2},
        {"'70000', '%hd'", {R, 1, 1, {4464}}, 1},
        {"'-1', '%ld'", {R, 1, 1, {4294967295.0}}, 1},
        {"'-7', '%d'", {R, 1, 1, {-7}}, 1},
        {"'12345', '%2d'", {R, 3, 1, {12, 34, 5}}, 3},
        {"'1 2 x', '%d'", {R, 2, 1, {1, 2}}, 2},
        {"'5 6', '%d %lf'", {R, 2, 1, {5, 6}}, 2},
    };
    for (const ScanRow& row : rows) {
        // Two outputs are requested so the count n can be checked next to the data.
        ASSERT_EQ(run(host, {std::string("[y, n] = sscanf(") + row.call + ")"}), "") << row.call;
        const Value y = valueOf(host, "y");
        // On mismatch, describe(y) shows what was actually stored.
        EXPECT_TRUE(matches(y, row.data)) << row.call << " gave " << describe(y);
        EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{row.count}) << row.call;
    }
}

TEST_F(FormattedIOTest, SscanfReadsNothingForStringAndRefusedConversions) {
    // Nothing read leaves the first result undefined, which no variable takes.
    for (const char* call : {"'abc', '%s'", "'5', '%n'", "'5', '%*d'", "'abc', '%[a-z]'", "'x', '%d'", "'', '%d'"}) {
        // Every call in this loop fails, so the error state is reset before each run.
        host.clearError();
        EXPECT_EQ(run(host, {std::string("[y, n] = sscanf(") + call + ")"}), failure("assign", "Undefined variable !"))
            << call;
        // The failed assignment must leave y without a real value.
        EXPECT_NE(valueOf(host, "y").type, QalixTypeReal) << call;
    }
}

TEST_F(FormattedIOTest, SscanfArgumentAndSizeErrors) {
    const std::string invalid = failure("sscanf", "Invalid operand !");
    EXPECT_EQ(run(host, {"[y, n] = sscanf('1')"}), failure("sscanf", "Wrong number of input or output arguments !"));
    EXPECT_EQ(run(host, {"[y, n] = sscanf(5, '%d')"}), invalid);
    EXPECT_EQ(run(host, {"[y, n] = sscanf('5', 5)"}), invalid);
    // Infinity is accepted as the second size element, as in [2 inf] earlier, but not as the
    // first.
    EXPECT_EQ(run(host, {"[y, n] = sscanf('1', '%d', [inf 2])"}), invalid);
    EXPECT_EQ(run(host, {"[y, n] = sscanf('1', '%d', [1 2 3])"}), invalid);
    EXPECT_EQ(run(host, {"[y, n] = sscanf('1', '%d', [1e9 1e9])"}), invalid);
    EXPECT_EQ(run(host, {"[y, n] = sscanf('1', '%d', NaN)"}), invalid);
    // Sizes are positive or the infinity forms: a negative count in either place is refused as
    // a zero row count is, and so is fscanf's.
    for (const char* size : {"-5", "-0.5", "[-1 inf]", "[0 inf]", "[2 -3]", "[-2 -3]", "-inf", "[-inf 2]"}) {
        host.clearError();
        // Each bad size is run on the same three-number input, so only the size differs between
        // cases.
        EXPECT_EQ(run(host, {std::string("[y, n] = sscanf('1 2 3', '%d', ") + size + ")"}), invalid) << size;
    }
    const std::string path = dir.file("three.txt");
    // The file is written and then reopened for reading, so fscanf sees the text '1 2 3'.
    ASSERT_EQ(run(host, {"h = _devopen('FILE', '" + path + "', 'w')", "fprintf(h, '1 2 3')", "_devclose(h)",
                         "h = _devopen('FILE', '" + path + "', 'r')"}),
              "");
    // Through fscanf the refusal is reported under the device routine's name.
    EXPECT_EQ(run(host, {"y = fscanf(h, '%d', -5)"}), failure("_devscanf", "Invalid operand !"));
    // The error is cleared first so that the close can run and release the handle.
    host.clearError();
    ASSERT_EQ(run(host, {"_devclose(h)"}), "");
}

TEST_F(FormattedIOTest, FprintfAndFscanfRoundTripThroughAFile) {
    const std::string path = dir.file("numbers.txt");
    // The two-conversion format cycles twice over the four values, producing two lines.
    ASSERT_EQ(run(host, {"h = _devopen('FILE', '" + path + "', 'w')", "k = fprintf(h, '%d %.3f\\n', [1 2.5 3 -4.25])",
                         "_devclose(h)"}),
              "");
    // k is the value fprintf returns for this write: 4.
    EXPECT_EQ(valueOf(host, "k").data, std::vector<double>{4});
    EXPECT_EQ(readBytes(path), "1 2.500\n3 -4.250\n");
    ASSERT_EQ(run(host, {"h = _devopen('FILE', '" + path + "', 'r')", "[y, n] = fscanf(h, '%d %lf', [2 inf])",
                         "_devclose(h)"}),
              "");
    const Value y = valueOf(host, "y");
    // Reading back with [2 inf] fills two rows per column in file order, so the matrix is 1, 2.5
    // in the first column and 3, -4.25 in the second.
    EXPECT_TRUE(matches(y, {QalixTypeReal, 2, 2, {1, 2.5, 3, -4.25}})) << describe(y);
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{4});
}

TEST_F(FormattedIOTest, FscanfWithAFixedSizeReportsTheStopInTheDeviceStatus) {
    const std::string path = dir.file("short.txt");
    writeBytes(path, "7 8");
    ASSERT_EQ(run(host, {"h = _devopen('FILE', '" + path + "', 'r')", "[y, n] = fscanf(h, '%d', 3)",
                         "[t, c] = _devinfo('ferror', h)"}),
              "");
    // Only two numbers exist, so the third slot of the fixed size 3 is padded with 0 and n is 2.
    EXPECT_TRUE(matches(valueOf(host, "y"), {QalixTypeReal, 3, 1, {7, 8, 0}}));
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{2});
    EXPECT_EQ(textOf(host, "t"), "Read error (bad format or end of file?)");
    // The next device operation clears it.
    ASSERT_EQ(run(host, {"_devseek(h, 0, 'b')", "[t, c] = _devinfo('ferror', h)"}), "");
    EXPECT_EQ(textOf(host, "t"), "");
    EXPECT_EQ(valueOf(host, "c").data, std::vector<double>{0});
}

TEST_F(FormattedIOTest, FprintfToAFullDeviceSetsTheWriteStatus) {
    // A file device opens regular files only: the full device is a serial port's setting.
    ASSERT_EQ(::setenv("NUMORA_COM9", "/dev/full", 1), 0);
    const std::string ran = run(
        host, {"h = _devopen('COM', '9', 'w')", "k = fprintf(h, '%d\\n', [1 2 3])", "[t, c] = _devinfo('ferror', h)"});
    ::unsetenv("NUMORA_COM9");
    ASSERT_EQ(ran, "");
    EXPECT_EQ(valueOf(host, "k").data, std::vector<double>{1});
    EXPECT_EQ(textOf(host, "t"), "Write error (EOF?)");
    // The status code is nonzero while the write error stands.
    EXPECT_NE(valueOf(host, "c").data, std::vector<double>{0});
}
