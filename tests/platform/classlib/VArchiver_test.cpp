/*
 * Tests VArchiver, which writes and reads integers, doubles, strings, containers, raw byte blocks
 * and registered objects in a file. The fixture gives each test a fresh temporary directory and
 * archive path. Its helpers read and write raw file bytes and build little-endian input by hand.
 * writeAll and readAll must stay in step: readAll reads the same items, of the same types, in the
 * same order. The later tests build on that round trip: exact byte layout, every truncation
 * refused, corruption survived, lengths checked before allocating, and failures that stick.
 */
#include "platform/classlib/VArchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/VContainer.h"
#include "platform/classlib/VObjArray.h"
#include "platform/classlib/VPathString.h"
#include "platform/classlib/VString.h"

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

class Archive : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer.
        std::string tmpl = (fs::temp_directory_path() / "numora-arc-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "test.mlb").string();
    }
    // Deletes the directory along with every archive the test wrote in it.
    void TearDown() override { fs::remove_all(dir_); }

    Bytes fileBytes() {
        std::ifstream in(path_, std::ios::binary);
        // Reads the whole file; a missing file gives an empty vector.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void setFileBytes(const Bytes& b) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // Appends v low byte first, as the archive encodes integers: 0x01020304 becomes 04 03 02 01.
    static void le32(Bytes& b, std::int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(std::uint32_t(v) >> (8 * i)));
    }
    // Lays out a string item the way putString does: the length without the terminator, then the
    // characters and a zero byte. For example "ab" gives 02 00 00 00 'a' 'b' 00.
    static void text(Bytes& b, const char* s) {
        le32(b, std::int32_t(std::strlen(s)));
        b.insert(b.end(), s, s + std::strlen(s) + 1);
    }

    // Writes one item of every encoded type; readAll reads them back.
    void writeAll() {
        VArchiver a(path_.c_str(), VArchiver::Create);
        ASSERT_TRUE(a.isOpen());
        // A raw block with no length prefix; the reader must know its size.
        a.putBytes("0204", 4);
        a.putInteger(0);
        a.putInteger(-1);
        a.putInteger(std::numeric_limits<std::int32_t>::min());
        a.putInteger(std::numeric_limits<std::int32_t>::max());
        a.putDouble(3.141592653589793);
        a.putDouble(-0.0);
        a.putDouble(std::numeric_limits<double>::infinity());
        a.putDouble(std::numeric_limits<double>::quiet_NaN());
        a.putDouble(std::numeric_limits<double>::denorm_min());
        a.putString("sin");
        a.putString("");
        // A null string is written and later reads back as "" (s2).
        a.putString(static_cast<const char*>(nullptr));
        // An embedded zero and a 0xFF byte: the four bytes survive because strings carry their
        // length.
        a.putString(std::string("a\0b\xff", 4));
        VContainer modules(6);
        modules.append("numeng");
        modules.append("visa32");
        a.putContainer(modules);
        // An empty container still keeps its element size of 276 through the archive.
        a.putContainer(VContainer(276));
        VObjArray files;
        // Slot 1 stays null, and slots 0 and 2 hold different classes, so reading must restore
        // each object's class and the gap.
        files.atPut(0, new VString("c:\\lib\\f.m"));
        files.atPut(2, new VPathString("/lib/g.m"));
        a.putObject(&files);
        // Deletes the two strings now that they are written.
        files.removeAndDestroyAll();
        // close reports whether every write reached the file, as FileFullWritesFail shows.
        EXPECT_TRUE(a.close());
    }

    // Reads what writeAll wrote; answers whether the archive stayed sound and, when it
    // did and check is set, checks every value.
    bool readAll(bool check = true) {
        VArchiver a(path_.c_str(), VArchiver::Read);
        if (!a.isOpen()) return false;
        // getObject makes only allowed classes; the "class not allowed here" case shows a
        // registered class refused when it is not on this list.
        a.allowClass(VObjArray::classInfo);
        a.allowClass(VString::classInfo);
        a.allowClass(VPathString::classInfo);
        char version[4];
        int got = a.getBytes(version, 4);
        std::int32_t i0 = a.getInteger(), i1 = a.getInteger(), i2 = a.getInteger(), i3 = a.getInteger();
        double d0 = a.getDouble(), d1 = a.getDouble(), d2 = a.getDouble(), d3 = a.getDouble(), d4 = a.getDouble();
        std::string s0, s1, s2, s3;
        a.getString(s0);
        a.getString(s1);
        a.getString(s2);
        a.getString(s3);
        VContainer c0, c1;
        a.getContainer(c0);
        a.getContainer(c1);
        // The array is owned here; its members are deleted by hand below.
        std::unique_ptr<VObject> obj(a.getObject());
        // A failed read must yield no object, and readAll answers the refusal.
        if (a.failed()) {
            EXPECT_EQ(obj, nullptr);
            return false;
        }
        if (!check) {
            // Even unchecked, the members are freed, so corrupted input that happens to parse
            // leaks nothing.
            if (auto* files = vclassCast<VObjArray>(obj.get())) files->removeAndDestroyAll();
            return true;
        }
        // Nothing may follow the last item.
        EXPECT_EQ(a.remaining(), 0);
        EXPECT_EQ(got, 4);
        EXPECT_EQ(std::string(version, 4), "0204");
        EXPECT_EQ(i0, 0);
        EXPECT_EQ(i1, -1);
        EXPECT_EQ(i2, std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(i3, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(d0, 3.141592653589793);
        EXPECT_TRUE(d1 == 0.0 && std::signbit(d1));
        EXPECT_EQ(d2, std::numeric_limits<double>::infinity());
        EXPECT_TRUE(std::isnan(d3));
        EXPECT_EQ(d4, std::numeric_limits<double>::denorm_min());
        EXPECT_EQ(s0, "sin");
        EXPECT_EQ(s1, "");
        EXPECT_EQ(s2, "");
        EXPECT_EQ(s3, std::string("a\0b\xff", 4));
        EXPECT_EQ(c0.count(), 2);
        EXPECT_EQ(c0.elementSize(), 6);
        EXPECT_EQ(std::memcmp(c0.data(), "numengvisa32", 12), 0);
        EXPECT_EQ(c1.count(), 0);
        EXPECT_EQ(c1.elementSize(), 276);
        auto* files = vclassCast<VObjArray>(obj.get());
        EXPECT_NE(files, nullptr);
        if (files) {
            // Ten slots, the default size of a VObjArray, although only three were used.
            EXPECT_EQ(files->size(), 10);
            EXPECT_EQ(files->at(0)->iam(), &VString::classInfo);
            EXPECT_EQ(*static_cast<VString*>(files->at(0)), "c:\\lib\\f.m");
            EXPECT_EQ(files->at(1), nullptr);
            EXPECT_EQ(files->at(2)->iam(), &VPathString::classInfo);
            EXPECT_EQ(*static_cast<VString*>(files->at(2)), "/lib/g.m");
            files->removeAndDestroyAll();
        }
        return true;
    }

    fs::path dir_;
    std::string path_;
};

}  // namespace

TEST_F(Archive, EveryEncodedTypeRoundTrips) {
    writeAll();
    EXPECT_TRUE(readAll());
}

TEST_F(Archive, EncodingIsLittleEndianWithZeroTerminatedStrings) {
    {
        // No close call: the archiver is ended with this block, before fileBytes reads the file.
        VArchiver a(path_.c_str(), VArchiver::Create);
        a.putInteger(0x01020304);
        a.putDouble(1.0);
        a.putString("ab");
        a.putString("");
        VContainer c(2);
        c.append("xy");
        a.putContainer(c);
        a.putBytes("12345", 5);
    }
    // The layout is as follows. The integer is 04 03 02 01. 1.0 is eight IEEE bytes, low first,
    // ending F0 3F. "ab" is length 2, then a, b and 0. "" is length 0 and then 0. The container is
    // count 1, element size 2, then x and y. Last come the five raw bytes.
    Bytes expected = {4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2,   0,   0,   0,   'a', 'b', 0,
                      0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0,    0,    'x', 'y', '1', '2', '3', '4', '5'};
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(Archive, EveryTruncationIsRefused) {
    writeAll();
    Bytes full = fileBytes();
    ASSERT_GT(full.size(), 100u);
    // Every proper prefix, the empty file included, must be refused.
    for (std::size_t len = 0; len < full.size(); ++len) {
        setFileBytes(Bytes(full.begin(), full.begin() + std::ptrdiff_t(len)));
        EXPECT_FALSE(readAll()) << "prefix of " << len << " bytes accepted";
    }
}

TEST_F(Archive, CorruptedBytesNeverCrash) {
    writeAll();
    Bytes full = fileBytes();
    for (std::size_t at = 0; at < full.size(); ++at) {
        // Each position is overwritten with zero, the largest positive byte, the sign bit alone
        // and all ones.
        for (unsigned char v : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes bad = full;
            bad[at] = v;
            setFileBytes(bad);
            // The result is ignored; the read must only finish without a memory fault.
            readAll(false);  // either sound or refused; the sanitizers watch the rest
        }
    }
}

TEST_F(Archive, LengthsAndCountsAreCheckedBeforeAllocating) {
    struct Case {
        const char* what;
        Bytes data;
        // Selects which read is made on the case's bytes.
        int item;  // 0 string, 1 container, 2 object
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, int item, auto build) {
        Bytes b;
        build(b);
        cases.push_back({what, b, item});
    };
    add("negative string length", 0, [](Bytes& b) { le32(b, -5); });
    add("huge string length", 0, [](Bytes& b) {
        le32(b, 0x7FFFFFFF);
        // The length claims 2^31 - 1 bytes, but only 60 follow.
        b.resize(64, 'a');
    });
    add("string without its zero byte", 0, [](Bytes& b) {
        le32(b, 3);
        // The length says 3, but the byte where the zero terminator belongs is 'd'.
        b.insert(b.end(), {'a', 'b', 'c', 'd'});
    });
    add("container count beyond the data", 1, [](Bytes& b) {
        le32(b, 1000000);
        le32(b, 276);
        b.resize(300);
    });
    add("container count times size overflows", 1, [](Bytes& b) {
        // 2^30 elements of 2^30 bytes each is 2^60 bytes.
        le32(b, 0x40000000);
        le32(b, 0x40000000);
    });
    add("negative container count", 1, [](Bytes& b) {
        le32(b, -1);
        le32(b, 4);
    });
    add("negative element size", 1, [](Bytes& b) {
        le32(b, 2);
        le32(b, -4);
    });
    add("zero element size with elements", 1, [](Bytes& b) {
        // Five elements of zero size are refused.
        le32(b, 5);
        le32(b, 0);
    });
    add("unknown class", 2, [](Bytes& b) { text(b, "NoSuchClass"); });
    add("class not allowed here", 2, [](Bytes& b) {
        // The bytes after the name are shaped like a container (count 0, size 1), but VContainer
        // is not on the allowed list.
        text(b, "VContainer");
        le32(b, 0);
        le32(b, 1);
    });
    add("huge slot count", 2, [](Bytes& b) {
        text(b, "VObjArray");
        // The slot count is close to 2^31.
        le32(b, 0x7FFFFFF0);
    });
    add("nesting bomb", 2, [](Bytes& b) {
        // 200 arrays nested one inside another, each claiming one slot, to be stopped at the
        // nesting limit.
        for (int i = 0; i < 200; ++i) {
            text(b, "VObjArray");
            le32(b, 1);
        }
        le32(b, 0);
    });
    for (const Case& c : cases) {
        setFileBytes(c.data);
        VArchiver a(path_.c_str(), VArchiver::Read);
        a.allowClass(VObjArray::classInfo);
        a.allowClass(VString::classInfo);
        if (c.item == 0) {
            std::string s;
            EXPECT_FALSE(a.getString(s)) << c.what;
            // A failed string read leaves the output empty.
            EXPECT_TRUE(s.empty()) << c.what;
        } else if (c.item == 1) {
            VContainer v(4);
            EXPECT_FALSE(a.getContainer(v)) << c.what;
            // A failed container read leaves no elements behind.
            EXPECT_EQ(v.count(), 0) << c.what;
        } else {
            bool ok = true;
            // getObject reports failure through the flag as well as with a null result.
            EXPECT_EQ(a.getObject(&ok), nullptr) << c.what;
            EXPECT_FALSE(ok) << c.what;
        }
        EXPECT_TRUE(a.failed()) << c.what;
        // Once failed, reads answer zeros and read nothing.
        EXPECT_EQ(a.getInteger(), 0) << c.what;
        // close answers false once any read has failed.
        EXPECT_FALSE(a.close()) << c.what;
    }
}

TEST_F(Archive, ShortByteBlockReportsItsCount) {
    setFileBytes({'0', '2'});
    VArchiver a(path_.c_str(), VArchiver::Read);
    char buf[4] = {};
    // Only two of the four bytes exist: the answer is the count actually read, and those bytes are
    // still stored in buf.
    EXPECT_EQ(a.getBytes(buf, 4), 2);
    EXPECT_TRUE(a.failed());
    EXPECT_EQ(std::string(buf, 2), "02");
}

TEST_F(Archive, OpenAndWriteFailuresAreReported) {
    VArchiver missing((dir_ / "none.mlb").c_str(), VArchiver::Read);
    EXPECT_FALSE(missing.isOpen());
    // A directory is not accepted as an archive to read.
    VArchiver directory(dir_.c_str(), VArchiver::Read);
    EXPECT_FALSE(directory.isOpen());
    VArchiver noName(nullptr, VArchiver::Read);
    EXPECT_FALSE(noName.isOpen());

    // A store that refers to itself ends at the nesting limit instead of recursing on.
    VArchiver a(path_.c_str(), VArchiver::Create);
    VObjArray loop;
    // The array holds itself in slot 0, so writing it would nest without end.
    loop.atPut(0, &loop);
    EXPECT_FALSE(a.putObject(&loop));
    EXPECT_TRUE(a.failed());
    // The failure sticks: later writes are refused.
    EXPECT_FALSE(a.putInteger(1));

    VArchiver reader;
    // A default-made archiver has no file; writes fail and an empty read answers 0.
    EXPECT_FALSE(reader.putInteger(1));  // nothing open
    EXPECT_EQ(reader.getBytes(nullptr, 0), 0);
}

TEST_F(Archive, FileFullWritesFail) {
    // /dev/full opens, but every write to it fails for lack of space; the test is skipped where
    // the device does not exist.
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    VArchiver a("/dev/full", VArchiver::Create);
    ASSERT_TRUE(a.isOpen());
    std::string big(100000, 'x');
    // Only close's result is checked, so a write failure found when buffered data goes out must
    // surface there.
    a.putString(big);
    EXPECT_FALSE(a.close());
}
