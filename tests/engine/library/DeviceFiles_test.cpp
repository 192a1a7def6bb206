// File devices: open modes and their failures, handles, closing, unformatted read and
// write of each type word, sizes (infinite, negative, too large), seek (past the end too),
// line input, status texts and the info items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/library/DeviceChecks.h"

using namespace builtin_checks;
using namespace device_checks;

namespace {

// Each test gets a fresh EngineHost and its own ScratchDir, so handle numbers start over and files
// never leak between tests; the directory and its files are removed when the fixture is destroyed.
class DeviceFilesTest : public ::testing::Test {
protected:
    // Builds a statement that leaves the new handle in h; the file name and mode are placed
    // between single quotes without doubling, so names passed here must hold no quote character
    // (quoted() in DeviceChecks.h does the doubling).
    std::string open(const std::string& name, const std::string& mode) {
        return "h = _devopen('FILE', '" + dir.file(name) + "', '" + mode + "')";
    }
    EngineHost host;
    ScratchDir dir;
};

}  // namespace

// Write truncates, append adds at the end, and r+ overwrites in place; the first handle handed out
// here is 3.
TEST_F(DeviceFilesTest, OpenModesWriteAppendReadAndUpdate) {
    // The device word is given in lower case here and in upper case elsewhere, and both succeed;
    // on success the second output is an empty string, not an empty value.
    ASSERT_EQ(run(host, {"[h, t] = _devopen('file', '" + dir.file("a.txt") + "', 'w')"}), "");
    EXPECT_EQ(valueOf(host, "h").data, std::vector<double>{3});
    EXPECT_EQ(valueOf(host, "t").type, QalixTypeString);
    EXPECT_EQ(textOf(host, "t"), "");
    ASSERT_EQ(
        run(host, {"fprintf(h, 'one\\n')", "_devclose(h)", open("a.txt", "a"), "fprintf(h, 'two\\n')", "_devclose(h)"}),
        "");
    EXPECT_EQ(readBytes(dir.file("a.txt")), "one\ntwo\n");
    ASSERT_EQ(run(host, {open("a.txt", "r+"), "fprintf(h, 'ONE')", "_devclose(h)"}), "");
    // r+ replaced the first three bytes and kept the rest, so nothing was truncated.
    EXPECT_EQ(readBytes(dir.file("a.txt")), "ONE\ntwo\n");
    // A FILE device opened for reading cannot be written.
    ASSERT_EQ(run(host, {open("a.txt", "r"), "k = _devwrite(h, 'x')", "[t, c] = _devinfo('ferror', h)"}), "");
    // _devwrite reports the number of items written, 0 here, and the failure is left for ferror to
    // describe.
    EXPECT_EQ(valueOf(host, "k").data, std::vector<double>{0});
    EXPECT_EQ(textOf(host, "t"), "Write error - device full?)");
}

// A failed open that is not a call error returns -1 and a status text; a call error stops the run
// with a failure line instead.
TEST_F(DeviceFilesTest, FailedOpensGiveMinusOneAndTheirTexts) {
    struct Row {
        std::string call;
        std::string error;
        std::string text;
    } rows[] = {
        {"_devopen('FILE', '" + dir.file("missing") + "', 'r')", "", "Could not open file"},
        {"_devopen('FILE', '" + dir.file("m") + "', 'wx')", "", "Could not open file"},
        {"_devopen('FILE', '" + dir.path() + "', 'r')", "", "Could not open file"},
        {"_devopen('FILE', 'x')", failure("_devopen", "Wrong number of input or output arguments !"), "General Error"},
        {"_devopen('', 'x', 'r')", failure("_devopen", "Invalid operand !"), "General Error"},
        {"_devopen('DISK', 'x', 'r')", failure("_devopen", "Invalid operand !"), "Device not open"},
        {"_devopen('FILE', '', 'r')", failure("_devopen", "Invalid operand !"), "Device not open"},
        {"_devopen('FILE', '" + std::string(300, 'n') + "', 'w')", failure("_devopen", "Invalid operand !"),
         "Device not open"},
    };
    // clearError is called for every row because a failing row leaves the host in its error state
    // and the next run would not start.
    for (const Row& row : rows) {
        host.clearError();
        // h and t are reset first, so a -1 or text left by the previous row cannot make this row
        // pass.
        ASSERT_EQ(run(host, {"h = 0", "t = 0", "[h, t] = " + row.call}), row.error) << row.call;
        if (!row.error.empty()) continue;  // the run stopped before the targets were set
        EXPECT_EQ(valueOf(host, "h").data, std::vector<double>{-1}) << row.call;
        EXPECT_EQ(textOf(host, "t"), row.text) << row.call;
    }
    // No failed open left an entry behind: the list of open handles is empty.
    ASSERT_EQ(run(host, {"o = _devinfo('open')"}), "");
    EXPECT_EQ(valueOf(host, "o").type, QalixTypeEmpty);
}

// Handles are handed out lowest free number first: a = 3, b = 4, c = 5; closing [3 4] frees both
// (n = 2), so the next open takes 3 again.
TEST_F(DeviceFilesTest, HandlesAreReusedLowestFirstAndCloseCountsWhatItClosed) {
    ASSERT_EQ(run(host, {open("1", "w"), "a = h", open("2", "w"), "b = h", open("3", "w"), "c = h",
                         "n = _devclose([3 4])", open("4", "w"), "d = h", "o = _devinfo('open')"}),
              "");
    EXPECT_EQ(valueOf(host, "a").data, std::vector<double>{3});
    EXPECT_EQ(valueOf(host, "c").data, std::vector<double>{5});
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{2});
    EXPECT_EQ(valueOf(host, "d").data, std::vector<double>{3});
    // The open list is a column, here 3 then 5.
    EXPECT_TRUE(matches(valueOf(host, "o"), {R, 2, 1, {3, 5}}));
    // Of 1, 2, 3 and 99 only 3 was open and is counted (n = 1); _devclose() with no argument
    // closes the remaining handle 5 (m = 1); the item word matches in upper case too.
    ASSERT_EQ(run(host, {"n = _devclose([1 2; 3 99])", "m = _devclose()", "o = _devinfo('OPEN', 'files')"}), "");
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{1});
    EXPECT_EQ(valueOf(host, "m").data, std::vector<double>{1});
    EXPECT_EQ(valueOf(host, "o").type, QalixTypeEmpty);
    // Twelve devices: the table grows past its first ten slots.
    for (int k = 0; k < 12; ++k) ASSERT_EQ(run(host, {open("g" + std::to_string(k), "w")}), "");
    // Twelve opens starting at 3 give the handles 3 through 14.
    EXPECT_EQ(valueOf(host, "h").data, std::vector<double>{14});
}

namespace {

// One type word: the expression written, the exact file bytes expected, and what reading the whole
// file back with the same word must give.
struct TypeRow {
    const char* type;
    const char* data;
    std::string bytes;
    Expect readBack;
};

}  // namespace

TEST_F(DeviceFilesTest, UnformattedWriteAndReadOfEachTypeWord) {
    const float tenth = 0.1f;
    // Copied from the host's own float, so this row matches however the host stores it; the
    // integer rows spell their bytes low byte first.
    std::string floatBytes(reinterpret_cast<const char*>(&tenth), 4);
    const double oneAndHalf = 1.5;
    std::string doubleBytes(reinterpret_cast<const char*>(&oneAndHalf), 8);
    // Worked numbers: 'c' truncates 1.9 and -1.9 to 1 and -1 (byte ff); 's' stores 70000 (0x11170)
    // as its low 16 bits 0x1170 = 4464; 'i' and 'ui' both read ff ff back as 65535.
    const std::vector<TypeRow> rows = {
        {"c", "[1.9 -1.9]", std::string("\x01\xff", 2), {S, 2, 1, {1, -1}}},
        {"", "[65 66]", "AB", {S, 2, 1, {65, 66}}},
        {"uc", "[200 1]", std::string("\xc8\x01", 2), {S, 2, 1, {200, 1}}},
        {"d", "1.5", doubleBytes, {R, 1, 1, {1.5}}},
        {"f", "0.1", floatBytes, {R, 1, 1, {double(tenth)}}},
        {"i", "-1", std::string("\xff\xff", 2), {R, 1, 1, {65535}}},
        {"ui", "-1", std::string("\xff\xff", 2), {R, 1, 1, {65535}}},
        {"s", "[-2 70000]", std::string("\xfe\xff\x70\x11", 4), {R, 2, 1, {-2, 4464}}},
        {"us", "-2", std::string("\xfe\xff", 2), {R, 1, 1, {65534}}},
        {"l", "-3", std::string("\xfd\xff\xff\xff", 4), {R, 1, 1, {-3}}},
        {"ul", "-3", std::string("\xfd\xff\xff\xff", 4), {R, 1, 1, {4294967293.0}}},
        {"q", "7", "\x07", {S, 1, 1, {7}}},
    };
    for (const TypeRow& row : rows) {
        // An empty type word becomes the empty literal '', which writes the same bytes as the
        // character words.
        const std::string type = std::string("'") + row.type + "'";
        ASSERT_EQ(run(host, {open("t.bin", "w"), std::string("k = _devwrite(h, ") + row.data + ", " + type + ")",
                             "_devclose(h)"}),
                  "")
            << row.type;
        EXPECT_EQ(readBytes(dir.file("t.bin")), row.bytes) << row.type;
        ASSERT_EQ(run(host, {open("t.bin", "r"), "[y, n] = _devread(h, inf, " + type + ")", "_devclose(h)"}), "")
            << row.type;
        const Value y = valueOf(host, "y");
        EXPECT_TRUE(matches(y, row.readBack)) << row.type << " gave " << describe(y);
        // Each result is one column, so its row count equals the number of items read.
        EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{double(row.readBack.rows)}) << row.type;
    }
}

TEST_F(DeviceFilesTest, ReadSizesInfiniteNegativeShortAndTooLarge) {
    // Eleven bytes: five whole 16-bit values and one byte left over.
    writeBytes(dir.file("eleven"), std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06", 11));
    ASSERT_EQ(run(host, {open("eleven", "r"), "[y, n] = _devread(h, [2 inf], 's')", "[t, c] = _devinfo('ferror', h)"}),
              "");
    // [2 inf] reads in 2-row columns: five values fill 2 by 3 and the missing sixth is 0; the odd
    // last byte is not enough for a 16-bit value, so the read stops at end of file.
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 2, 3, {1, 2, 3, 4, 5, 0}})) << describe(valueOf(host, "y"));
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{5});
    EXPECT_EQ(textOf(host, "t"), "Read error (end of file?)");
    EXPECT_NE(valueOf(host, "c").data, std::vector<double>{0});

    // Sizes read as single bytes: a negative size reads its magnitude as a column, inf rows fit
    // the bytes that remain (11 bytes as 5 rows of 2 columns reads 10), and [1e3 1] gives 1000
    // rows with only 11 filled.
    struct Row {
        const char* size;
        Expect data;
        double count;
    } rows[] = {
        {"-4", {S, 4, 1, {1, 0, 2, 0}}, 4},
        {"[inf 2]", {S, 5, 2, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}}, 10},
        {"[inf inf]", {S, 1, 11, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}}, 11},
        {"[2 3]", {S, 2, 3, {1, 0, 2, 0, 3, 0}}, 6},
        {"[1e3 1]", {S, 1000, 1, {}}, 11},
    };
    for (const Row& row : rows) {
        // Each row seeks back to the start because the previous read moved the position.
        ASSERT_EQ(run(host, {"_devseek(h, 0, 'b')", std::string("[y, n] = _devread(h, ") + row.size + ", 'c')"}), "")
            << row.size;
        const Value y = valueOf(host, "y");
        EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{row.count}) << row.size;
        // Rows with no expected data compare only the number of elements.
        if (!row.data.data.empty())
            EXPECT_TRUE(matches(y, row.data)) << row.size << " gave " << describe(y);
        else
            EXPECT_EQ(y.rows * y.cols, row.data.rows * row.data.cols) << row.size;
    }
    // Sizes no device can deliver are refused cleanly, and at the end inf reads nothing.
    const std::string invalid = failure("_devread", "Invalid operand !");
    // None of these sizes names a type word, so the default word is used; each is refused as a
    // failure, not as a short read.
    for (const char* size : {"[1e9 1e9]", "1e12", "NaN", "[-inf 1]", "[]"}) {
        host.clearError();
        EXPECT_EQ(run(host, {std::string("[y, n] = _devread(h, ") + size + ")"}), invalid) << size;
    }
    host.clearError();
    // At the end of the file an inf by inf read succeeds and counts 0 items.
    ASSERT_EQ(run(host, {"_devseek(h, 0, 'e')", "[y, n] = _devread(h, [inf inf])"}), "");
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{0});
}

TEST_F(DeviceFilesTest, SeekTellEndOfFileAndLineInput) {
    writeBytes(dir.file("lines"), "first\nsecond\r\nthird");
    // _devgets keeps each line's terminator, so after "first\n" (6 bytes) and "second\r\n" (8
    // bytes) ftell is 14; the last line has none.
    ASSERT_EQ(run(host, {open("lines", "r"), "a = _devgets(h)", "b = _devgets(h)", "p = _devinfo('ftell', h)",
                         "c = _devgets(h)", "e = _devinfo('feof', [h 1; 2 h])", "d = _devgets(h)"}),
              "");
    EXPECT_EQ(textOf(host, "a"), "first\n");
    EXPECT_EQ(textOf(host, "b"), "second\r\n");
    EXPECT_EQ(valueOf(host, "p").data, std::vector<double>{14});
    EXPECT_EQ(textOf(host, "c"), "third");
    // feof answers per handle in the argument's shape; stored by columns [h 1; 2 h] is h, 2, 1, h,
    // giving 1, 0, 0, 1.
    EXPECT_TRUE(matches(valueOf(host, "e"), {R, 2, 2, {1, 0, 0, 1}}));
    EXPECT_EQ(valueOf(host, "d").type, QalixTypeString);
    EXPECT_EQ(textOf(host, "d"), "");
    struct Row {
        const char* call;
        double result;
        double position;
    } rows[] = {
        {"_devseek(h, 6, 'b')", 0, 6},
        {"_devseek(h, 2)", 0, 8},
        {"_devseek(h, 1, 'x')", 0, 9},
        {"_devseek(h, -3, 'c')", 0, 6},
        {"_devseek(h, 0, 'end')", 0, 19},
        // Past the end only the position moves: the end stays where the file ends.
        {"_devseek(h, 3)", 0, 22},
        {"_devseek(h, 20, 'b')", 0, 20},
        {"_devseek(h, 0, 'e')", 0, 19},
        {"_devseek(h, -5, 'e')", 0, 14},
        {"_devseek(h, 0, 'B')", 0, 14},  // the origin is compared exactly: B moves from here
        // Positions refused give 1 and leave the file where it was; the program goes on.
        {"_devseek(h, -100, 'b')", 1, 14},
        {"_devseek(h, 1e20, 'b')", 1, 14},
        {"_devseek(h, 1e12, 'b')", 1, 14},
        {"_devseek(h, -20, 'e')", 1, 14},
        {"_devseek(h, -15)", 1, 14},
        {"_devseek(h, 2147483647, 'e')", 1, 14},
        {"_devseek(h, NaN)", 1, 14},
        {"_devseek(h, -inf, 'c')", 1, 14},
        {"_devseek(h, -14)", 0, 0},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(run(host, {std::string("r = ") + row.call, "p = _devinfo('ftell', h)"}), "") << row.call;
        EXPECT_EQ(valueOf(host, "r").data, std::vector<double>{row.result}) << row.call;
        EXPECT_EQ(valueOf(host, "p").data, std::vector<double>{row.position}) << row.call;
    }
    const std::string invalid = failure("_devseek", "Invalid operand !");
    // An unknown handle or an empty offset stops the run with a failure, unlike a refused
    // position, which only returns 1.
    for (const char* call : {"_devseek(99, 0)", "_devseek(h, [])"}) {
        host.clearError();
        EXPECT_EQ(run(host, {std::string("r = ") + call}), invalid) << call;
    }
    host.clearError();
    EXPECT_EQ(run(host, {"r = _devseek(h)"}), failure("_devseek", "Wrong number of input or output arguments !"));
}

// A seek past the end of a file changes nothing but the position: seeks from the end still
// count from the file's last byte, and the file keeps its size. Only a write past the end
// makes it longer.
TEST_F(DeviceFilesTest, ASeekPastTheEndMovesOnlyThePosition) {
    for (const char* mode : {"r", "r+"}) {
        SCOPED_TRACE(mode);
        writeBytes(dir.file("ten"), "abcdefghij");
        // In a 10-byte file -2 from the end is offset 8, the letter i, both before and after the
        // seeks past the end.
        ASSERT_EQ(run(host, {open("ten", mode), "s = _devseek(h, 11, 'bof')", "s = [s, _devseek(h, -2, 'eof')]",
                             "[a, na] = _devread(h, 1)", "s = [s, _devseek(h, 20, 'bof')]", "e = _devinfo('feof', h)",
                             "[z, nz] = _devread(h, 1)", "s = [s, _devseek(h, -2, 'eof')]", "[b, nb] = _devread(h, 1)",
                             "_devclose(h)"}),
                  "");
        EXPECT_EQ(valueOf(host, "s").data, (std::vector<double>{0, 0, 0, 0}));
        EXPECT_EQ(textOf(host, "a"), "i");
        EXPECT_EQ(valueOf(host, "e").data, std::vector<double>{1});
        EXPECT_EQ(valueOf(host, "nz").data, std::vector<double>{0});
        EXPECT_EQ(textOf(host, "b"), "i");
        EXPECT_EQ(readBytes(dir.file("ten")), "abcdefghij");
    }
    // Writing at offset 12 lengthens the file to 13 bytes and fills offsets 10 and 11 with zero
    // bytes; -1 from the new end then reads the z.
    ASSERT_EQ(run(host, {open("ten", "r+"), "_devseek(h, 12, 'b')", "_devwrite(h, 'z')", "_devseek(h, -1, 'e')",
                         "[c, n] = _devread(h, 1)", "_devclose(h)"}),
              "");
    EXPECT_EQ(textOf(host, "c"), "z");
    EXPECT_EQ(readBytes(dir.file("ten")), std::string("abcdefghij\0\0z", 13));
}

TEST_F(DeviceFilesTest, InfoItemsAndStatusOfUnknownHandles) {
    ASSERT_EQ(run(host, {open("x", "w"), "[t, c] = _devinfo('ferror', 42)", "s = _devinfo('ferror', [h 42])",
                         "q = _devinfo('ftell', [h; 7])"}),
              "");
    // With two outputs, ferror on a handle that is not open gives this text and code 1.
    EXPECT_EQ(textOf(host, "t"), "not a valid device");
    EXPECT_EQ(valueOf(host, "c").data, std::vector<double>{1});
    // With one output and several handles the answer is numeric in the argument's shape: 42 gives
    // 0 here, and ftell gives 0 for the new handle and for the unknown 7.
    EXPECT_TRUE(matches(valueOf(host, "s"), {R, 1, 2, {0, 0}}));
    EXPECT_TRUE(matches(valueOf(host, "q"), {R, 2, 1, {0, 0}}));
    const std::string invalid = failure("_devinfo", "Invalid operand !");
    // Item words must match whole ('fer' is refused), and feof needs a handle.
    for (const char* call : {"_devinfo('', 3)", "_devinfo('bogus', 3)", "_devinfo('feof')", "_devinfo('fer', 3)"}) {
        host.clearError();
        EXPECT_EQ(run(host, {std::string("r = ") + call}), invalid) << call;
    }
    host.clearError();
    EXPECT_EQ(run(host, {"r = _devinfo()"}), failure("_devinfo", "Wrong number of input or output arguments !"));
    // Handles that are not open, including 0, 1, 2, NaN and inf, are refused by every device call;
    // only the message text is searched for, so the name of the failing call in the line is not
    // compared.
    for (const char* call : {"_devread(42, 1)", "_devwrite(1, 1)", "_devgets(2)", "fprintf(0, '%d', 1)",
                             "fscanf(NaN, '%d')", "_devread(inf, 1)"}) {
        host.clearError();
        EXPECT_NE(run(host, {std::string("r = ") + call}).find("Invalid operand !"), std::string::npos) << call;
    }
}
