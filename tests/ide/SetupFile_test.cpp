// The IDE's layout file: its bytes as the layout gives them, the breakpoint list's
// object encoding and slot growth, and a reader that refuses damage as a whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ide/SetupFile.h"

using numora::SetupFile;

namespace {

// Gives the four bytes of v low byte first; the unsigned cast makes a negative value its two's
// complement bytes, so -1 gives four 0xff bytes.
std::string le32(std::int32_t v) {
    std::string s;
    for (int k = 0; k < 4; ++k) s += char((std::uint32_t(v) >> (8 * k)) & 0xff);
    return s;
}

// Copies the double's bit pattern with memcpy and gives its eight bytes low byte first.
std::string le64(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    std::string s;
    for (int k = 0; k < 8; ++k) s += char((u >> (8 * k)) & 0xff);
    return s;
}

// Concatenates the four-byte form of each value; seven values make a 28-byte window record.
std::string record(std::vector<std::int32_t> v) {
    std::string s;
    for (auto x : v) s += le32(x);
    return s;
}

// Fills every field with a distinct value and adds two breakpoints, so a field written or read in
// the wrong place shows as a mismatch.
SetupFile sample() {
    SetupFile f;
    f.displayMode = 2;
    f.compact = 1;
    f.digits = 9;
    f.precision = 1e-12;
    f.mainX = 10, f.mainY = 20, f.mainWidth = 800, f.mainHeight = 600;
    f.program = {0, 0, 400, 300, 1, 0, 0};
    f.interactive = {0, 300, 400, 200, 1, 0, 1};
    f.output = {400, 0, 400, 500, 0, 1, 0};
    f.toolBar = 0;
    f.status = 1;
    f.stack = {5, 6, 7, 8, 0, 0, 0};
    f.breakpoints = {9, 10, 11, 12, 1, 0, 0};
    f.addBreakpoint("a.m at line 5");
    f.addBreakpoint("b.m at line 7");
    f.variables = {13, 14, 15, 16, 1, 1, 1};
    return f;
}

// The sample written out field by field from the layout, independently of the writer.
std::string sampleBytes() {
    std::string b = "Numora Configuration";
    // The 20-byte header text is followed by the version word, a reserved zero word, display mode,
    // compact flag, digits and the 8-byte precision, so the main window's record starts at offset
    // 48 and the program window's at 64.
    b += le32(3) + le32(0) + le32(2) + le32(1) + le32(9) + le64(1e-12);
    b += record({10, 20, 800, 600});
    b += record({0, 0, 400, 300, 1, 0, 0}) + record({0, 300, 400, 200, 1, 0, 1}) + record({400, 0, 400, 500, 0, 1, 0});
    b += le32(0) + le32(1);
    b += record({5, 6, 7, 8, 0, 0, 0}) + record({9, 10, 11, 12, 1, 0, 0});
    // 20 + 28 + 16 + 3 × 28 + 8 + 2 × 28 = 212 bytes come before the breakpoint list.
    EXPECT_EQ(b.size(), 212u);  // the list starts at its fixed offset
    // The list is the entry count, the array's class tag and name, "o" and its slot count; each
    // entry then gives its class, "o", a 32-bit length, the text and a NUL.
    b += le32(2) + "Bc" + "VObjArray\r\n" + "o" + le32(10);
    b += std::string("Bc") + "VString\r\n" + "o" + le32(13) + "a.m at line 5" + std::string(1, '\0');
    // The second string names its class with the tag "BC" and a 32-bit number instead of repeating
    // "VString".
    b += std::string("BC") + le32(1) + "o" + le32(13) + "b.m at line 7" + std::string(1, '\0');
    // One '0' byte for each of the eight slots the two entries leave empty.
    b += std::string(8, '0');
    // The variables window's record closes the file, which is why the list ends 28 bytes before
    // the end.
    b += record({13, 14, 15, 16, 1, 1, 1});
    return b;
}

std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

}  // namespace

TEST(SetupFile, WritesTheLayoutByteForByteAndReadsItBack) {
    const SetupFile f = sample();
    EXPECT_EQ(f.encode(), sampleBytes());
    SetupFile back;
    ASSERT_EQ(SetupFile::decode(sampleBytes(), back), SetupFile::Status::Ok);
    EXPECT_EQ(back, f);

    const std::string path = tempPath("numora.cfg");
    ASSERT_TRUE(f.write(path));
    SetupFile read;
    EXPECT_EQ(SetupFile::read(path, read), SetupFile::Status::Ok);
    EXPECT_EQ(read, f);
    std::remove(path.c_str());
    // Once the file is gone, reading reports Missing rather than damage.
    EXPECT_EQ(SetupFile::read(path, read), SetupFile::Status::Missing);
}

// A layout file kept as a link into another folder is written through the link, which stays
// a link; a FIFO in its place is refused and stays.
TEST(SetupFile, ALinkIsWrittenThroughAndAFifoIsRefused) {
    char made[] = "/tmp/numora-cfg-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::filesystem::path dir = made;
    std::filesystem::create_directory(dir / "real");
    { std::ofstream(dir / "real" / "numora.cfg") << "OLD"; }
    // The link is relative to its folder and points at the file in "real" that holds "OLD".
    std::filesystem::create_symlink("real/numora.cfg", dir / "numora.cfg");
    ASSERT_EQ(::mkfifo((dir / "fifo.cfg").c_str(), 0600), 0);
    const SetupFile f = sample();
    EXPECT_TRUE(f.write(dir / "numora.cfg"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "numora.cfg"));
    SetupFile read;
    EXPECT_EQ(SetupFile::read(dir / "real" / "numora.cfg", read), SetupFile::Status::Ok);
    EXPECT_EQ(read, f);
    EXPECT_FALSE(f.write(dir / "fifo.cfg"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.cfg"));
    // Only "real", the link and the FIFO remain, so the write left nothing beside the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);  // no temporary left
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1);
    std::filesystem::remove_all(dir);
}

TEST(SetupFile, EmptyListIsTheBareArrayOfTenSlots) {
    const std::string b = SetupFile().encode();
    // Cuts out the list: from offset 212 to just before the 28-byte record that ends the file.
    const std::string list = b.substr(212, b.size() - 212 - 28);
    EXPECT_EQ(list, le32(0) + "Bc" + "VObjArray\r\n" + "o" + le32(10) + std::string(10, '0'));
}

TEST(SetupFile, SlotsGrowByHalfWhenFullAndKeepWhatWasRead) {
    struct Case {
        int entries;
        std::int32_t expectedSlots;
    } cases[] = {{0, 10}, {10, 10}, {11, 15}, {15, 15}, {16, 22}, {23, 33}, {34, 49}};
    for (const Case& c : cases) {
        SetupFile f;
        for (int k = 0; k < c.entries; ++k) f.addBreakpoint("f.m at line " + std::to_string(k + 1));
        EXPECT_EQ(f.slotCount, c.expectedSlots) << c.entries;
        SetupFile back;
        ASSERT_EQ(SetupFile::decode(f.encode(), back), SetupFile::Status::Ok) << c.entries;
        EXPECT_EQ(back, f);
    }
    // A list read with more slots than it needs keeps them when written again.
    SetupFile wide = sample();
    // Forty slots is more than two entries need; decode keeps the count and encode writes it back
    // unchanged.
    wide.slotCount = 40;
    SetupFile back;
    ASSERT_EQ(SetupFile::decode(wide.encode(), back), SetupFile::Status::Ok);
    EXPECT_EQ(back.slotCount, 40);
    EXPECT_EQ(back.encode(), wide.encode());
}

TEST(SetupFile, RefusedFilesLeaveTheLayoutAlone) {
    const std::string good = sampleBytes();
    // Overwrites bytes at the offset without changing the file's length.
    auto at = [&](std::size_t offset, const std::string& bytes) {
        std::string b = good;
        b.replace(offset, bytes.size(), bytes);
        return b;
    };
    // The first entry's text follows the count (4), "Bc" (2), "VObjArray\r\n" (11), "o" (1), slot
    // count (4), "Bc" (2), "VString\r\n" (9), "o" (1) and its length (4); the slot count sits at
    // list + 18, and good.size() - 29 is the last empty slot, just ahead of the closing record.
    const std::size_t list = 212, firstText = list + 4 + 2 + 11 + 1 + 4 + 2 + 9 + 1 + 4;
    struct Case {
        const char* what;
        std::string bytes;
        SetupFile::Status status;
    } cases[] = {
        {"empty", "", SetupFile::Status::BadHeader},
        {"other header", at(0, "numora"), SetupFile::Status::BadHeader},
        {"version 2", at(20, le32(2)), SetupFile::Status::BadVersion},
        {"reserved word set", at(24, le32(1)), SetupFile::Status::BadVersion},
        {"header only", good.substr(0, 20), SetupFile::Status::Damaged},
        {"cut inside the list", good.substr(0, list + 30), SetupFile::Status::Damaged},
        {"cut before the last record", good.substr(0, good.size() - 1), SetupFile::Status::Damaged},
        {"trailing bytes", good + "x", SetupFile::Status::Damaged},
        {"display mode past the Format items", at(28, le32(8)), SetupFile::Status::Damaged},
        {"no digits", at(36, le32(0)), SetupFile::Status::Damaged},
        {"precision NaN", at(40, le64(std::nan(""))), SetupFile::Status::Damaged},
        {"main window far off", at(48, le32(-40000)), SetupFile::Status::Damaged},
        {"negative width", at(64 + 8, le32(-1)), SetupFile::Status::Damaged},
        {"count past the slots", at(list, le32(11)), SetupFile::Status::Damaged},
        {"count negative", at(list, le32(-1)), SetupFile::Status::Damaged},
        {"slots below ten", at(list + 18, le32(9)), SetupFile::Status::Damaged},
        {"slots past the file", at(list + 18, le32(90000)), SetupFile::Status::Damaged},
        {"other array class", at(list + 6, "VObjArrax"), SetupFile::Status::Damaged},
        {"other string class", at(list + 26, "VStrinG"), SetupFile::Status::Damaged},
        {"entry longer than the file", at(firstText - 4, le32(100000)), SetupFile::Status::Damaged},
        {"entry without its NUL", at(firstText + 13, "x"), SetupFile::Status::Damaged},
        {"NUL inside an entry", at(firstText + 3, std::string(1, '\0')), SetupFile::Status::Damaged},
        {"empty slot of another byte", at(good.size() - 29, "1"), SetupFile::Status::Damaged},
    };
    for (const Case& c : cases) {
        SetupFile f = sample();
        // Digits 77 differs from the 9 in the sample bytes, so any field a refused decode wrote
        // into f would make it differ from before.
        f.digits = 77;
        const SetupFile before = f;
        EXPECT_EQ(SetupFile::decode(c.bytes, f), c.status) << c.what;
        EXPECT_EQ(f, before) << c.what;
    }
}

TEST(SetupFile, SeededDamageIsReadCleanly) {
    const std::string good = sampleBytes();
    // A fixed seed makes the 4000 damaged files the same on every run.
    std::mt19937 rng(20261215);
    int accepted = 0;
    for (int n = 0; n < 4000; ++n) {
        std::string b = good;
        // One to four edits each: overwrite a byte, cut the file, insert one to eight copies of a
        // byte, or overwrite up to four bytes with a random word.
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % b.size();
            switch (rng() % 4) {
            case 0:
                b[at] = char(rng());
                break;
            case 1:
                b.resize(at);
                break;
            case 2:
                b.insert(at, 1 + rng() % 8, char(rng()));
                break;
            default:
                b.replace(at, std::min<std::size_t>(4, b.size() - at), le32(std::int32_t(rng())));
                break;
            }
            // Stops once the file is empty, since the next offset would be taken modulo zero.
            if (b.empty()) break;
        }
        SetupFile f;
        if (SetupFile::decode(b, f) == SetupFile::Status::Ok) {
            ++accepted;  // what is accepted is sound: it writes back to the same bytes
            EXPECT_EQ(f.encode(), b);
        }
    }
    // At least one damaged file must be refused.
    EXPECT_LT(accepted, 4000);
}
