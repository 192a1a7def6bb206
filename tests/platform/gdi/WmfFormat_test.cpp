#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/gdi/WmfFormat.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/gdi/WmfRecorder.h"

using namespace numora;

namespace {

std::vector<uint8_t> bytesOf(std::initializer_list<int> words) {
    std::vector<uint8_t> out;
    for (int w : words) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    return out;
}

// A picture as the graphics record one: mapping, a coloured line, a filled
// triangle, and its objects freed at the end.
void recordSample(DrawContext& dc) {
    dc.setMapMode(gdiMapAnisotropic);
    dc.setWindowOrg(0, 5000);
    dc.setWindowExt(10000, -10000);
    const int pen = dc.createPen(gdiRgb(255, 0, 0), 1);
    dc.selectObject(pen);
    const int brush = dc.createBrush(gdiRgb(0, 0, 255));
    dc.selectObject(brush);
    const GdiPoint line[] = {{82, -4878}, {5000, 0}, {9000, 4000}};
    dc.polyline(line, 3);
    const GdiPoint triangle[] = {{1000, -1000}, {3000, -1000}, {2000, 2000}};
    dc.polygon(triangle, 3);
    dc.deleteObject(pen);
    dc.deleteObject(brush);
}

}  // namespace

TEST(WmfRecorder, EmptyPictureIsTheBareHeaderAndEndRecord) {
    // Memory type, 9-word header, version 3.00, 12 words in all, no objects,
    // largest record the 3-word end record, no members; then the end record.
    const std::vector<uint8_t> expected = bytesOf({1, 9, 0x300, 12, 0, 0, 3, 0, 0, 3, 0, 0});
    EXPECT_EQ(WmfRecorder::emptyPicture(), expected);
    EXPECT_TRUE(WmfPlayer::check(expected));
}

TEST(WmfRecorder, RecordsInThePublicLayout) {
    WmfRecorder rec;
    recordSample(rec);
    const std::vector<uint8_t> got = rec.bytes();
    const std::vector<uint8_t> expected = bytesOf({
        1,      9,
        0x300,  77,
        0,      2,
        10,     0,
        0,  // header: 77 words, 2 objects, largest record 10 words
        4,      0,
        0x0103, 8,  // SetMapMode anisotropic
        5,      0,
        0x020B, 5000,
        0,  // SetWindowOrg: y before x
        5,      0,
        0x020C, static_cast<uint16_t>(-10000),
        10000,  // SetWindowExt
        8,      0,
        0x02FA, 0,
        1,      0,
        0x00FF, 0x0000,  // CreatePenIndirect solid, width 1, red
        4,      0,
        0x012D, 0,  // SelectObject 0
        7,      0,
        0x02FC, 0,
        0x0000, 0x00FF,
        0,  // CreateBrushIndirect solid blue
        4,      0,
        0x012D, 1,  // SelectObject 1
        10,     0,
        0x0325, 3,
        82,     static_cast<uint16_t>(-4878),
        5000,   0,
        9000,   4000,  // Polyline
        10,     0,
        0x0324, 3,
        1000,   static_cast<uint16_t>(-1000),
        3000,   static_cast<uint16_t>(-1000),
        2000,   2000,
        4,      0,
        0x01F0, 0,  // DeleteObject
        4,      0,
        0x01F0, 1,
        3,      0,
        0,  // end
    });
    EXPECT_EQ(got, expected);
}

TEST(WmfRecorder, CoordinatesArePinnedToSixteenBitsAndLongLinesSplit) {
    WmfRecorder rec;
    const GdiPoint far[] = {{100000, -100000}, {-40000, 40000}};
    rec.polyline(far, 2);
    const std::vector<uint8_t> bytes = rec.bytes();
    const std::vector<uint8_t> record(bytes.begin() + 18, bytes.begin() + 18 + 16);
    EXPECT_EQ(record, bytesOf({8, 0, 0x0325, 2, 32767, 0x8000, 0x8000, 32767}));

    // 70000 points do not fit one record's count: pieces share end points.
    std::vector<GdiPoint> many(70000);
    for (size_t i = 0; i < many.size(); ++i) many[i] = {static_cast<int32_t>(i % 10000), static_cast<int32_t>(i % 7)};
    WmfRecorder longRec;
    longRec.polyline(many.data(), static_cast<int>(many.size()));
    WmfRecorder replay;
    ASSERT_TRUE(WmfPlayer::play(longRec.bytes(), replay));
    EXPECT_EQ(replay.bytes(), longRec.bytes());
    // Pieces start at 0, 32766 and 65532: two full records and one of 4468 points.
    EXPECT_EQ(longRec.recordWords(), 2u * (3 + 1 + 2 * 32767) + (3 + 1 + 2 * 4468));
}

// A recording of many records of mixed sizes, some larger than the room left where they
// begin, holds every record whole and in order, however its storage is laid out; the
// picture handed over is the same as the one copied.
TEST(WmfRecorder, ALargeRecordingKeepsEveryRecordWholeAndInOrder) {
    WmfRecorder rec;
    std::vector<uint16_t> expected;
    auto header = [&](size_t words, int function) {
        expected.push_back(static_cast<uint16_t>(words & 0xFFFF));
        expected.push_back(static_cast<uint16_t>(words >> 16));
        expected.push_back(static_cast<uint16_t>(function));
    };
    std::vector<GdiPoint> points(20000);
    for (int i = 0; i < 100000; ++i) {
        // Every thousandth record a long line; between them polygons of 3 to 11 points
        // and origin records.
        const int count = i % 1000 == 999 ? 20000 : 3 + i % 9;
        for (int k = 0; k < count; ++k) points[k] = {(i + k) % 10000, (i * 7 + k) % 9000 - 4500};
        if (i % 5 == 0) {
            rec.setWindowOrg(i % 10000, -(i % 5000));
            header(5, wmf::setWindowOrg);
            expected.push_back(static_cast<uint16_t>(-(i % 5000)));
            expected.push_back(static_cast<uint16_t>(i % 10000));
        }
        if (count > 11)
            rec.polyline(points.data(), count);
        else
            ASSERT_TRUE(rec.polygon(points.data(), count));
        header(4 + 2 * size_t(count), count > 11 ? wmf::polyline : wmf::polygon);
        expected.push_back(static_cast<uint16_t>(count));
        for (int k = 0; k < count; ++k) {
            expected.push_back(static_cast<uint16_t>(points[k].x));
            expected.push_back(static_cast<uint16_t>(points[k].y));
        }
    }
    ASSERT_EQ(rec.recordWords(), expected.size());
    const std::vector<uint8_t> copied = rec.bytes();
    ASSERT_EQ(copied.size(), 18 + 2 * expected.size() + 6);
    for (size_t w = 0; w < expected.size(); ++w) {
        const uint16_t got = static_cast<uint16_t>(copied[18 + 2 * w] | (copied[19 + 2 * w] << 8));
        ASSERT_EQ(got, expected[w]) << "word " << w;
    }
    EXPECT_EQ(rec.takePicture().bytes(), copied);
    EXPECT_FALSE(rec.failed());
    EXPECT_EQ(rec.recordWords(), 0u);
}

// A recording goes on from a picture that a recorder made with every object freed by copying
// its records as they are, which gives the same file as playing it in; any other picture
// (from a file, with an object left, or after records of its own) is left to be played.
TEST(WmfRecorder, ARecordingGoesOnFromACleanPictureAsItIs) {
    WmfRecorder made;
    recordSample(made);
    const WmfPicture clean = made.takePicture();
    ASSERT_TRUE(clean.clean());
    const WmfPicture copy = clean;
    EXPECT_EQ(copy.data(), clean.data());  // shared, not copied
    WmfRecorder left;
    left.selectObject(left.createPen(gdiRgb(1, 2, 3), 1));
    const WmfPicture withObject = left.takePicture();
    const GdiPoint more[] = {{10, 10}, {20, 30}, {40, 5}};
    auto after = [&](WmfRecorder& rec) {
        rec.selectObject(rec.createPen(gdiRgb(9, 9, 9), 1));
        rec.polyline(more, 3);
    };
    struct Case {
        const char* what;
        WmfPicture picture;
        bool recordFirst;  // the recording has records of its own already
        bool copied;
    } cases[] = {
        {"a clean picture", clean, false, true},
        {"the same bytes from a file", WmfPicture(clean.bytes()), false, false},
        {"a picture with an object left", withObject, false, false},
        {"a recording under way", clean, true, false},
    };
    for (const Case& c : cases) {
        WmfRecorder rec, played;
        if (c.recordFirst) rec.polyline(more, 2), played.polyline(more, 2);
        EXPECT_EQ(rec.continueFrom(c.picture), c.copied) << c.what;
        if (!c.copied) WmfPlayer::play(c.picture, rec);
        WmfPlayer::play(c.picture, played);
        after(rec);
        after(played);
        EXPECT_EQ(rec.takePicture().bytes(), played.bytes()) << c.what;
    }
}

// Pictures the graphics recorded are written one after another as they lie: the file is
// what playing them into one recording would give, byte for byte, pieces and all; a
// picture that is not clean is refused before anything is written, and a failed piece
// stops the writing there.
TEST(WmfRecorder, CleanPicturesAreWrittenJoinedAsARecordingOfThemWouldBe) {
    auto made = [](int objects, int lines) {
        WmfRecorder rec;
        recordSample(rec);
        std::vector<int> held;
        for (int k = 0; k < objects; ++k) held.push_back(rec.createBrush(gdiRgb(k, 0, 0)));
        std::vector<GdiPoint> long_(static_cast<size_t>(lines));
        for (int i = 0; i < lines; ++i) long_[static_cast<size_t>(i)] = GdiPoint{i, i % 7};
        if (lines >= 2) rec.polyline(long_.data(), lines);
        for (int h : held) rec.deleteObject(h);
        return rec.takePicture();
    };
    const WmfPicture small = made(0, 0), wide = made(5, 40000), other = made(2, 3);
    WmfRecorder left;
    left.selectObject(left.createPen(gdiRgb(1, 2, 3), 1));
    const WmfPicture withObject = left.takePicture();
    struct Case {
        const char* what;
        std::vector<WmfPicture> pictures;
        bool written;
    } cases[] = {
        {"no picture", {}, true},
        {"one picture", {small}, true},
        {"pictures of several objects and long records", {small, wide, other}, true},
        {"a picture from a file", {small, WmfPicture(other.bytes())}, false},
        {"a picture with an object left", {withObject}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        int pieces = 0;
        const bool written = WmfRecorder::writeJoined(c.pictures, [&](const void* data, size_t size) {
            const auto* b = static_cast<const uint8_t*>(data);
            out.insert(out.end(), b, b + size);
            ++pieces;
            return true;
        });
        EXPECT_EQ(written, c.written) << c.what;
        if (!c.written) {
            EXPECT_EQ(pieces, 0) << c.what;
            continue;
        }
        WmfRecorder played;
        for (const WmfPicture& p : c.pictures) ASSERT_TRUE(WmfPlayer::play(p, played)) << c.what;
        EXPECT_EQ(out, played.bytes()) << c.what;
        if (c.pictures.size() == 1) {
            EXPECT_TRUE(c.pictures.front() == out) << c.what;
        }
    }
    int pieces = 0;
    EXPECT_FALSE(WmfRecorder::writeJoined({small, other}, [&](const void*, size_t) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
}

TEST(WmfPlayer, ReplayIntoARecordingGivesTheSameBytes) {
    WmfRecorder first;
    recordSample(first);
    WmfRecorder second;
    ASSERT_TRUE(WmfPlayer::play(first.bytes(), second));
    EXPECT_EQ(second.bytes(), first.bytes());
}

TEST(WmfPlayer, RefusesMalformedPictures) {
    WmfRecorder rec;
    recordSample(rec);
    const std::vector<uint8_t> good = rec.bytes();
    struct Case {
        const char* what;
        size_t offset;  // byte to change; SIZE_MAX: cut the picture there instead
        int value;
        size_t cut;
    } cases[] = {
        {"wrong type", 0, 7, 0},
        {"wrong header size", 2, 8, 0},
        {"wrong version", 5, 2, 0},
        {"record size below 3", 18, 2, 0},
        {"record size beyond the data", 18, 0x7F, 0},
        {"point count beyond its record", 18 + 8 + 10 + 10 + 16 + 8 + 14 + 8 + 6, 0x40, 0},
        {"negative point count", 18 + 8 + 10 + 10 + 16 + 8 + 14 + 8 + 6 + 1, 0x80, 0},
        {"no end record", SIZE_MAX, 0, good.size() - 6},
        {"header cut", SIZE_MAX, 0, 10},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.offset == SIZE_MAX)
            bad.resize(c.cut);
        else
            bad[c.offset] = static_cast<uint8_t>(c.value);
        EXPECT_FALSE(WmfPlayer::check(bad)) << c.what;
    }
    EXPECT_TRUE(WmfPlayer::check(good));
    EXPECT_FALSE(WmfPlayer::play(nullptr, 0, *std::make_unique<WmfRecorder>()));
}

// Every cut of a picture and every byte of it set to a few values: the player never reads
// outside the bytes (the sanitizer build watches), and what it accepts records again into a
// picture it accepts.
TEST(WmfPlayer, DamagedPicturesPlaySafely) {
    WmfRecorder rec;
    recordSample(rec);
    const std::vector<uint8_t> good = rec.bytes();
    std::vector<std::vector<uint8_t>> variants;
    for (size_t n = 0; n < good.size(); ++n) variants.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
    for (size_t at = 0; at < good.size(); ++at)
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            variants.push_back(good);
            variants.back()[at] = static_cast<uint8_t>(value);
        }
    int accepted = 0;
    for (const std::vector<uint8_t>& bytes : variants) {
        WmfRecorder again;
        if (!WmfPlayer::play(bytes, again)) continue;
        ++accepted;
        EXPECT_TRUE(WmfPlayer::check(again.bytes()));
    }
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, static_cast<int>(variants.size()));
}

TEST(WmfPlayer, SkipsAPlaceableHeaderAndUnknownRecords) {
    WmfRecorder rec;
    recordSample(rec);
    std::vector<uint8_t> bytes = rec.bytes();
    std::vector<uint8_t> placeable = bytesOf({0xCDD7, 0x9AC6, 0, 0, 0, 10000, 10000, 1440, 0, 0, 0});
    // An unknown record (SetBkColor) before the end record.
    const std::vector<uint8_t> unknown = bytesOf({5, 0, 0x0201, 0, 0});
    bytes.insert(bytes.end() - 6, unknown.begin(), unknown.end());
    placeable.insert(placeable.end(), bytes.begin(), bytes.end());
    WmfRecorder replay;
    ASSERT_TRUE(WmfPlayer::play(placeable, replay));
    EXPECT_EQ(replay.bytes(), rec.bytes());
}

// The file is read by libwmf's converter, an independent reader of the format.
TEST(WmfPlayer, IndependentReaderConvertsOurFile) {
    if (access("/usr/bin/wmf2svg", X_OK) != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    WmfRecorder rec;
    recordSample(rec);
    const std::vector<uint8_t> bytes = rec.bytes();
    char dir[] = "/tmp/numora-wmf-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string wmfPath = std::string(dir) + "/picture.wmf";
    const std::string svgPath = std::string(dir) + "/picture.svg";
    {
        std::ofstream out(wmfPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const char* argv[] = {"wmf2svg", "-o", svgPath.c_str(), wmfPath.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/usr/bin/wmf2svg", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(svgPath);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(svg.find("polyline"), std::string::npos) << svg;
    EXPECT_NE(svg.find("polygon"), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke:red"), std::string::npos) << svg;  // the red pen
    EXPECT_NE(svg.find("fill:blue"), std::string::npos) << svg;   // the blue brush
    std::remove(wmfPath.c_str());
    std::remove(svgPath.c_str());
    rmdir(dir);
}
