/*
 * Checks the byte layout of the archive format behind waveform collections, strings, clipboard
 * sample lists and grid records. Expected bytes are built by hand from little-endian 32-bit
 * integers, the class markers "Bc" (class named on a CRLF line) and "BC" (class given by number),
 * the tracking byte "o" and a '0' byte for each empty slot. ArchiveWriter output must equal those
 * bytes exactly, and ArchiveReader must read them back. On damaged input the reader must end in
 * its failed state and leave the target object unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "WaveTestSupport.h"
#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"
#include "waveform/DataPointList.h"
#include "waveform/GridLines.h"
#include "waveform/WaveformList.h"

using wavetest::fixture;

namespace {

// Encodes v least significant byte first: 10 gives 0A 00 00 00, and -1 gives four FF bytes.
std::string int32Bytes(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// Serializes one waveform alone so its exact record can be spliced into a larger expected layout.
std::string recordOf(Waveform& w) {
    ArchiveWriter out;
    w.putTo(out);
    return out.take();
}

}  // namespace

// The 32 bytes are the item count (4), "Bc" (2), "VObjArray\r\n" (11), the tracking byte (1), the
// slot count 10 (4) and ten '0' bytes, one per empty slot.
TEST(ArchiveLayout, EmptyCollectionIsThirtyTwoBytes) {
    WaveformList list;
    ArchiveWriter out;
    list.putTo(out);
    std::string expected = int32Bytes(0) + "Bc" + "VObjArray\r\n" + "o" + int32Bytes(10) + std::string(10, '0');
    EXPECT_EQ(out.bytes(), expected);
    EXPECT_EQ(out.bytes().size(), 32u);
}

TEST(ArchiveLayout, TwoWaveformsNumberTheirClasses) {
    WaveformList list;
    auto a = std::make_unique<Waveform>();
    a->setName("a");
    auto b = std::make_unique<Waveform>();
    b->setName("b");
    // The records are taken before the moves, because add takes ownership.
    std::string ra = recordOf(*a), rb = recordOf(*b);
    list.add(std::move(a));
    list.add(std::move(b));
    ArchiveWriter out;
    list.putTo(out);
    // Only the first Waveform names its class. The second refers back to it as class number 1, and
    // the eight unused slots of ten stay '0'.
    std::string expected = int32Bytes(2) + "Bc" + "VObjArray\r\n" + "o" + int32Bytes(10) + "Bc" + "Waveform\r\n" + "o" +
                           ra + "BC" + int32Bytes(1) + "o" + rb + std::string(8, '0');
    EXPECT_EQ(out.bytes(), expected);
}

// Capacity starts at 10 and grows by half, truncated, only when an add finds it full: 10 → 15 → 22
// (from 22.5) → 33 → 49 (from 49.5) → 73.
TEST(ArchiveLayout, SlotCountGrowsByHalfWhenFull) {
    struct Case {
        int items;
        std::int32_t slots;
    } cases[] = {{0, 10}, {10, 10}, {11, 15}, {15, 15}, {16, 22}, {23, 33}, {34, 49}, {50, 73}};
    for (const Case& c : cases) {
        WaveformList list;
        for (int i = 0; i < c.items; ++i) list.add(std::make_unique<Waveform>());
        EXPECT_EQ(list.capacity(), c.slots) << c.items << " items";
        list.removeAt(0);
        EXPECT_EQ(list.capacity(), c.slots) << "never shrinks";
    }
}

TEST(ArchiveLayout, ReaderTakesTheFirstNSlotsOnly) {
    Waveform w;
    w.setName("first");
    Waveform extra;
    extra.setName("ignored");
    // The 12 slots are w, two empty slots, extra, then eight empty slots. The reader parses all of
    // them and has nothing left over, but keeps only the one item the count announces, and adopts
    // 12 as its capacity.
    std::string bytes = int32Bytes(1) + "Bc" + "VObjArray\r\n" + "o" + int32Bytes(12) + "Bc" + "Waveform\r\n" + "o" +
                        recordOf(w) + "00" + "BC" + int32Bytes(1) + "o" + recordOf(extra) + std::string(8, '0');
    ArchiveReader in(bytes);
    WaveformList list;
    ASSERT_TRUE(list.readFrom(in));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->name(), "first");
    EXPECT_EQ(list.capacity(), 12);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ArchiveLayout, DamagedEntriesGiveNoObject) {
    Waveform w;
    const std::string rec = recordOf(w);
    // The head announces one item in ten slots. Each case fills slot 0 in some way and pads the
    // other nine, so the named fault is the only thing wrong. "Truncated after the items" pads
    // only eight.
    const std::string head = int32Bytes(1) + "Bc" + "VObjArray\r\n" + "o" + int32Bytes(10);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"back-reference in an owned slot", head + "BO" + int32Bytes(0) + std::string(9, '0')},
        {"class not allowed here", head + "Bc" + "Setup\r\n" + "o" + rec + std::string(9, '0')},
        {"class number never defined", head + "BC" + int32Bytes(7) + "o" + rec + std::string(9, '0')},
        {"negative class number", head + "BC" + int32Bytes(-1) + "o" + rec + std::string(9, '0')},
        {"text-mode entry", head + "Ac" + "Waveform\r\n" + "o" + rec + std::string(9, '0')},
        {"unknown first byte", head + "Z" + std::string(9, '0')},
        {"bad tracking byte", head + "Bc" + "Waveform\r\n" + "x" + rec + std::string(9, '0')},
        {"class-name line without its end", head + "Bc" + std::string(60, 'W') + "\r\no"},
        {"array of the wrong class",
         int32Bytes(0) + "Bc" + "Waveform\r\n" + "o" + int32Bytes(10) + std::string(10, '0')},
        {"fewer slots than items", int32Bytes(3) + "Bc" + "VObjArray\r\n" + "o" + int32Bytes(2) + "00"},
        {"negative item count", int32Bytes(-1) + "Bc" + "VObjArray\r\n" + "o" + int32Bytes(10) + std::string(10, '0')},
        {"slot count beyond the bytes", int32Bytes(0) + "Bc" + "VObjArray\r\n" + "o" + int32Bytes(1000000) + "00"},
        {"truncated record", head + "Bc" + "Waveform\r\n" + "o" + rec.substr(0, rec.size() - 1)},
        {"truncated after the items", head + "Bc" + "Waveform\r\n" + "o" + rec + std::string(8, '0')},
    };
    for (const Case& c : cases) {
        ArchiveReader in(c.bytes);
        WaveformList list;
        // A read that replaced the list even in part would show up as a different count.
        list.add(std::make_unique<Waveform>());  // a damaged read leaves the list alone
        EXPECT_FALSE(list.readFrom(in)) << c.what;
        EXPECT_TRUE(in.failed()) << c.what;
        EXPECT_EQ(list.count(), 1) << c.what;
    }
}

// "ObjArray" without the leading V is accepted as the collection class.
TEST(ArchiveLayout, ClassNameWithoutTheLibraryPrefixIsFound) {
    std::string bytes = int32Bytes(0) + "Bc" + "ObjArray\r\n" + "o" + int32Bytes(10) + std::string(10, '0');
    ArchiveReader in(bytes);
    WaveformList list;
    EXPECT_TRUE(list.readFrom(in));
}

// A string's length counts its NUL: "abc" takes 4, an empty string takes 1, and a null pointer
// writes 0 with no bytes. Only the null pointer reads back with present false.
TEST(ArchiveStrings, LengthIncludesTheTerminator) {
    ArchiveWriter out;
    std::string text = "abc";
    out.putString(text);
    out.putString(nullptr);
    out.putString(std::string());
    EXPECT_EQ(out.bytes(),
              int32Bytes(4) + std::string("abc\0", 4) + int32Bytes(0) + int32Bytes(1) + std::string(1, '\0'));
    ArchiveReader in(out.bytes());
    bool present = false;
    EXPECT_EQ(in.getString(&present), "abc");
    EXPECT_TRUE(present);
    EXPECT_EQ(in.getString(&present), "");
    EXPECT_FALSE(present);
    EXPECT_EQ(in.getString(&present), "");
    EXPECT_TRUE(present);
    EXPECT_FALSE(in.failed());

    // A length beyond the bytes left fails instead of reading past them; a text with no
    // NUL inside its length still ends there.
    const std::string pastBytes = int32Bytes(100) + "abc";
    ArchiveReader past(pastBytes);
    past.getString();
    EXPECT_TRUE(past.failed());
    const std::string unterminatedBytes = int32Bytes(3) + "xyz" + int32Bytes(5);
    ArchiveReader unterminated(unterminatedBytes);
    // The 5 read next shows that exactly the three counted bytes were consumed.
    EXPECT_EQ(unterminated.getString(), "xyz");
    EXPECT_EQ(unterminated.getInt32(), 5);
}

TEST(ClipboardArchive, SampleListRoundTripsByteForByte) {
    const std::string bytes = fixture("clip.bin");
    auto list = DataPointList::fromClipboard(bytes);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->at(0), 0.5);
    EXPECT_EQ(list->at(1), -1.0);
    EXPECT_EQ(list->at(2), 2.0);
    EXPECT_EQ(list->toClipboard(), bytes);
}

TEST(ClipboardArchive, RefusesWhatIsNotOneSampleList) {
    // The substitutions show the layout: 18 bytes of class header, then the item count at bytes
    // 18–21, then the element size at bytes 22–25.
    const std::string good = fixture("clip.bin");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"no object", "0"},
        {"another class", "Bc" + std::string("Waveform\r\n") + "o" + good.substr(18)},
        {"element size 4", good.substr(0, 22) + int32Bytes(4) + good.substr(26)},
        {"count beyond the bytes", good.substr(0, 18) + int32Bytes(4) + good.substr(22)},
        {"negative count", good.substr(0, 18) + int32Bytes(-2) + good.substr(22)},
        {"short by one byte", good.substr(0, good.size() - 1)},
    };
    for (const Case& c : cases) EXPECT_FALSE(DataPointList::fromClipboard(c.bytes)) << c.what;
}

TEST(GridRecord, RoundTripsAndRefusesSpacingsThatAreNoDistance) {
    GridLines on;
    on.showGrid = 1;
    on.valueSpacing = 0.25;
    on.timeSpacing = 2e-3;
    ArchiveWriter out;
    on.putTo(out);
    std::string bytes = out.take();
    ASSERT_EQ(bytes.size(), 20u);
    GridLines back;
    ArchiveReader in(bytes);
    ASSERT_TRUE(back.readFrom(in));
    EXPECT_EQ(back.showGrid, 1);
    EXPECT_EQ(back.valueSpacing, 0.25);
    EXPECT_EQ(back.timeSpacing, 2e-3);

    // The writer stores these spacings as given. The reader refuses a zero, negative, NaN or
    // infinite spacing in either field and leaves its target at its defaults.
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        for (int which = 0; which < 2; ++which) {
            GridLines g = on;
            (which == 0 ? g.valueSpacing : g.timeSpacing) = bad;
            ArchiveWriter w;
            g.putTo(w);
            std::string b = w.take();
            GridLines kept;
            ArchiveReader r(b);
            EXPECT_FALSE(kept.readFrom(r)) << bad;
            EXPECT_TRUE(r.failed());
            EXPECT_EQ(kept.showGrid, 0);
            EXPECT_EQ(kept.valueSpacing, 1.0);
        }
    }
}
