/*
 * Tests NumoFile over both of its sources, an in-memory text and a disk file: line reading with
 * each kind of line end, Ctrl-Z and small buffers, character reading and seeking, writing and
 * modes, and which paths open. The parameterized fixture builds the same content either way inside
 * a fresh temporary directory. Its lines helper reads until readLine returns 0 and checks guard
 * bytes around the buffer on every call. The disk fixture collects the debug output in a string,
 * so tests can check what a fault reports, and restores the previous sink afterwards.
 */
#include "common/NumoFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/DebugOutput.h"

namespace fs = std::filesystem;

namespace {

// Each test runs once over an in-memory text and once over a disk file.
class NumoFileSource : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable buffer; if it
        // fails, the ASSERT ends SetUp before dir_ is set.
        std::string tmpl = (fs::temp_directory_path() / "numora-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    bool fromDisk() const { return GetParam(); }

    std::unique_ptr<NumoFile> source(const std::string& content) {
        auto f = std::make_unique<NumoFile>();
        if (fromDisk()) {
            // A counter gives each source its own file, so several sources in one test never
            // overwrite each other.
            std::string path = (dir_ / ("src" + std::to_string(counter_++) + ".m")).string();
            std::ofstream(path, std::ios::binary) << content;
            f->setName(path.c_str());
            // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning
            // void; a failed open is reported and the test goes on.
            EXPECT_NE(f->open(), nullptr);
        } else {
            f->setText(content.c_str());
        }
        return f;
    }

    // Every line readLine gives, with a buffer of `size` bytes guarded on both sides.
    std::vector<std::string> lines(const std::string& content, int size) {
        auto f = source(content);
        std::vector<std::string> out;
        // 16 guard bytes on each side of the size-byte buffer; any write outside the buffer
        // changes one of them.
        std::vector<char> mem(std::size_t(size) + 32, '\x5A');
        char* buf = mem.data() + 16;
        // The bound stops a readLine that never returns 0 from looping for ever.
        for (int guard = 0; guard < 100000; ++guard) {
            int n = f->readLine(buf, size);
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(mem[std::size_t(i)], '\x5A') << "written before the buffer";
                EXPECT_EQ(mem[16 + std::size_t(size) + std::size_t(i)], '\x5A') << "written past the buffer";
            }
            // At most size-1 bytes, leaving room for the terminating zero.
            EXPECT_LE(n, size - 1);
            // 0 marks the end of the source.
            if (n == 0) break;
            // The terminator sits right after the n bytes, with no zero inside the line.
            EXPECT_EQ(std::string(buf).size(), std::size_t(n));
            out.emplace_back(buf, std::size_t(n));
        }
        return out;
    }

    fs::path dir_;
    int counter_ = 0;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_P(NumoFileSource, ReadLineOverTheLineEndTable) {
    // Each line keeps its own line end; a final Ctrl-Z becomes CR LF, and an empty source gives no
    // lines. For "x\r\r\ny\n" the first CR ends a line and the next CR LF is a line of its own, so
    // three lines come back.
    struct Case {
        const char* text;
        Lines expected;
    } cases[] = {
        {"a\r\nb\r\n", {"a\r\n", "b\r\n"}},
        {"a\nb\n", {"a\n", "b\n"}},
        {"a\rb\r", {"a\r", "b\r"}},
        {"a\r\nlast", {"a\r\n", "last"}},
        {"abc\x1a", {"abc\r\n"}},
        {"a\r\n\x1a", {"a\r\n", "\r\n"}},
        {"x\r\r\ny\n", {"x\r", "\r\n", "y\n"}},
        {"a\n\nb", {"a\n", "\n", "b"}},
        {"mixed\r\nends\nhere\rdone\x1a", {"mixed\r\n", "ends\n", "here\r", "done\r\n"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines(c.text, NumoFile::lineBufferSize), c.expected) << '"' << c.text << '"';
}

// The returned length counts what was written, not what was read: Ctrl-Z becomes CR LF, so "abc"
// plus 2 gives 5.
TEST_P(NumoFileSource, CtrlZLineAnswersItsNewLength) {
    auto f = source("abc\x1a");
    char buf[16];
    EXPECT_EQ(f->readLine(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "abc\r\n");
}

TEST_P(NumoFileSource, OverLongLinesAreCutWithinTheBuffer) {
    struct Case {
        std::string text;
        int size;
        Lines expected;
    };
    // With a 512-byte buffer a line gives at most 511 bytes: 600 q's and LF come back as 511 q's,
    // then the other 89 with the LF.
    std::string l600(600, 'q'), l511(511, 'r'), l510(510, 's');
    // A buffer of 2 holds one byte, so Ctrl-Z yields only LF and even a CR LF pair comes one byte
    // per call; from 3 up the pair is kept whole.
    std::vector<Case> cases = {
        {l600 + "\n", 512, {std::string(511, 'q'), std::string(89, 'q') + "\n"}},
        {l511 + "\r\n", 512, {l511, "\r\n"}},
        {l510 + "\r\n", 512, {l510, "\r\n"}},  // CR LF is not split across two lines
        {l510 + "\x1a", 512, {l510, "\r\n"}},  // no room for the pair: Ctrl-Z waits
        {l511 + "\x1a", 512, {l511, "\r\n"}},
        {"abcdef", 3, {"ab", "cd", "ef"}},
        {"a\r\nb", 3, {"a", "\r\n", "b"}},
        {"\x1a", 3, {"\r\n"}},
        {"\x1a", 2, {"\n"}},
        {"ab\r\n", 2, {"a", "b", "\r", "\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.text, c.size), c.expected) << c.text.size() << " chars, buffer " << c.size;
}

TEST_P(NumoFileSource, LinesReassembleTheTextForEveryBufferSize) {
    std::string text = "function y = f(x)\r\n% comment\ny = x.^2;\r\rend\n\r\nlast\x1a";
    // Whatever the buffer size, cutting may lose or repeat no byte: the joined lines equal the
    // text with its final Ctrl-Z turned into CR LF.
    std::string expected = text.substr(0, text.size() - 1) + "\r\n";
    // 3 is the smallest size that holds the CR LF pair with its terminator.
    for (int size = 3; size <= 40; ++size) {
        std::string joined;
        for (const std::string& l : lines(text, size)) joined += l;
        EXPECT_EQ(joined, expected) << "buffer " << size;
    }
}

TEST_P(NumoFileSource, CharacterReadingAndEnds) {
    auto f = source("A\xE9");
    EXPECT_FALSE(f->atEnd());
    EXPECT_EQ(f->peekChar(), 'A');
    EXPECT_EQ(f->getChar(), 'A');
    // ungetChar returns the character it put back and steps back one, so tell is 0 again and the
    // same character is read next.
    EXPECT_EQ(f->ungetChar('A'), 'A');
    EXPECT_EQ(f->tell(), 0);
    EXPECT_EQ(f->getChar(), 'A');
    // Text gives signed characters and 0 at the end; a file bytes and -1.
    EXPECT_EQ(f->peekChar(), fromDisk() ? 0xE9 : -23);
    EXPECT_EQ(f->getChar(), fromDisk() ? 0xE9 : -23);
    EXPECT_EQ(f->tell(), 2);
    // The end marker differs by source: 0 for text, -1 for a file.
    int end = f->getChar();
    EXPECT_EQ(end, fromDisk() ? -1 : 0);
    EXPECT_TRUE(f->atEnd());
    // Putting back the end marker moves nothing: the last character is not read twice.
    f->ungetChar(end);
    EXPECT_EQ(f->getChar(), end);
    EXPECT_EQ(f->peekChar(), fromDisk() ? -1 : 0);
}

TEST_P(NumoFileSource, SeekAndRead) {
    auto f = source("0123456789");
    EXPECT_EQ(f->size(), 10);
    // seek returns the position it reached.
    EXPECT_EQ(f->seek(4), 4);
    EXPECT_EQ(f->getChar(), '4');
    if (!fromDisk()) {
        // A text source clamps a seek to its bounds: -5 goes to 0 and 20 to the size, 10.
        EXPECT_EQ(f->seek(-5), 0);
        EXPECT_EQ(f->seek(20), 10);
        EXPECT_TRUE(f->atEnd());
    }
    EXPECT_EQ(f->seek(7), 7);
    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    // Five are asked for at position 7 of 10, so only 3 come back.
    EXPECT_EQ(f->read(buf, 5), 3);
    EXPECT_EQ(std::string(buf, 3), "789");
    if (!fromDisk()) {
        EXPECT_EQ(buf[3], '\0');  // a short text read ends with a zero
    }
    EXPECT_EQ(f->tell(), 10);
    // After close, reads give -1 and a seek returns 0.
    f->close();
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(f->getChar(), -1);
    EXPECT_EQ(f->seek(3), 0);
}

// The two runs are named Text and Disk by their parameter.
INSTANTIATE_TEST_SUITE_P(TextAndDisk, NumoFileSource, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Text"; });

namespace {

class NumoFileDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "numora-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "data.txt").string();
        // The captureless callback appends each debug text to debug_, passed as its context; the
        // previous sink is kept for TearDown.
        old_ = numora::setDebugSink([](void* c, const char* t) { *static_cast<std::string*>(c) += t; }, &debug_);
    }
    void TearDown() override {
        // The previous sink comes back before anything else, so later tests write to it again.
        numora::setDebugSink(old_);
        fs::remove_all(dir_);
    }
    std::string contents() {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
    std::string path_;
    std::string debug_;
    numora::DebugSinkSlot old_;
};

}  // namespace

TEST_F(NumoFileDisk, SizeOfAClosedFileLeavesItAsItWas) {
    std::ofstream(path_, std::ios::binary) << "12345";
    NumoFile f;
    f.setName(path_.c_str());
    f.setMode("w");  // measuring must not open it for writing and empty it
    EXPECT_EQ(f.size(), 5);
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(contents(), "12345");
    // A missing file measures 0.
    f.setName((dir_ / "missing").c_str());
    EXPECT_EQ(f.size(), 0);
}

TEST_F(NumoFileDisk, WriteThenReadBack) {
    NumoFile f;
    f.setName(path_.c_str());
    f.setMode("wb");
    ASSERT_NE(f.open(), nullptr);
    EXPECT_EQ(f.write("line 1\r\n", 8), 8);
    EXPECT_EQ(f.write("x", 1), 1);
    // Position and size both count the two writes, 8 and 1 bytes.
    EXPECT_EQ(f.tell(), 9);
    EXPECT_EQ(f.size(), 9);
    f.close();
    EXPECT_EQ(contents(), "line 1\r\nx");

    // Append mode adds after the 9 bytes already there.
    f.setMode("a");
    ASSERT_NE(f.open(), nullptr);
    f.write("yz", 2);
    f.setMode("rb");  // closes
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(contents(), "line 1\r\nxyz");
    // None of these calls reported a fault.
    EXPECT_TRUE(debug_.empty());
}

TEST_F(NumoFileDisk, FaultsGoToTheDebugOutput) {
    // A text source takes no writes: it returns 0 and reports to the debug output.
    NumoFile text(VString("abc"));
    EXPECT_EQ(text.write("x", 1), 0);
    EXPECT_EQ(debug_, "debugHelp: NUMO_FILE - 616\r\n");
    // Cleared so the second check sees only the disk read's report.
    debug_.clear();

    std::ofstream(path_, std::ios::binary) << "ab";
    NumoFile f;
    f.setName(path_.c_str());
    ASSERT_NE(f.open(), nullptr);
    char buf[8];
    EXPECT_EQ(f.read(buf, 8), 2);  // short read reported
    EXPECT_EQ(debug_, "debugHelp: NUMO_FILE - 616\r\n");
}

TEST_F(NumoFileDisk, OnlyPlainModeTextsOpen) {
    std::ofstream(path_, std::ios::binary) << "x";
    // Modes that open: r, a or w, with an optional b, t or + in the orders listed.
    for (const char* mode : {"rb", "r", "rt", "r+", "r+b", "rb+", "a", "ab", "w", "wb", "w+"}) {
        NumoFile f;
        f.setName(path_.c_str());
        f.setMode(mode);
        EXPECT_NE(f.open(), nullptr) << mode;
    }
    // Refused: empty, unknown letters, repeated or misplaced b, and extra suffixes.
    for (const char* mode : {"", "x", "rbb", "r,ccs=UTF-8", "re", "rx", "wm", "br"}) {
        NumoFile f;
        f.setName(path_.c_str());
        f.setMode(mode);
        EXPECT_EQ(f.open(), nullptr) << mode;
        EXPECT_FALSE(f.isOpen()) << mode;
    }
    EXPECT_EQ(contents(), "");  // a "w" mode above emptied it; the refused ones touched nothing
}

TEST_F(NumoFileDisk, FailedOpensLeaveItClosed) {
    NumoFile f;
    EXPECT_EQ(f.open(), nullptr);  // no name
    f.setName((dir_ / "missing.m").c_str());
    EXPECT_EQ(f.open(), nullptr);
    f.setName(dir_.c_str());  // a directory is not a file
    EXPECT_EQ(f.open(), nullptr);
    EXPECT_FALSE(f.isOpen());
    // A file that never opened counts as at its end.
    EXPECT_TRUE(f.atEnd());
    char buf[4] = "xyz";
    // readLine on a closed file returns 0 and leaves an empty string in the buffer.
    EXPECT_EQ(f.readLine(buf, 4), 0);
    EXPECT_STREQ(buf, "");
}

// openRegular opens regular files only; a FIFO without a writer is refused at
// once instead of waiting (an unguarded open would block this test for ever).
TEST_F(NumoFileDisk, OnlyRegularFilesOpenAsProgramFiles) {
    std::ofstream(path_, std::ios::binary) << "y = 1;\n";
    const std::string fifo = (dir_ / "pipe.m").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A regular file opens; a FIFO, a directory, a device and a missing path are refused.
    const struct Case {
        std::string path;
        bool opens;
    } cases[] = {
        {path_, true},
        {fifo, false},
        {dir_.string(), false},
        {"/dev/null", false},
        {(dir_ / "missing.m").string(), false},
    };
    for (const Case& c : cases) {
        NumoFile f;
        f.setName(c.path.c_str());
        f.setMode("rb");
        // The open state must agree with the result, so a refused path is left closed.
        EXPECT_EQ(f.openRegular() != nullptr, c.opens) << c.path;
        EXPECT_EQ(f.isOpen(), c.opens) << c.path;
    }
    NumoFile f;
    f.setName(path_.c_str());
    ASSERT_NE(f.openRegular(), nullptr);
    EXPECT_EQ(f.size(), 7);
    char buf[16];
    // The whole 7-byte line, LF included, is returned.
    EXPECT_EQ(f.readLine(buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "y = 1;\n");
}

TEST_F(NumoFileDisk, BackslashNamesAndTextReplaceTheFile) {
    fs::create_directory(dir_ / "sub");
    std::ofstream(dir_ / "sub" / "f.m", std::ios::binary) << "disk";
    NumoFile f;
    // Backslashes in the name are turned into slashes, so the name finds the file under sub.
    std::string name = dir_.string() + "\\sub\\f.m";
    f.setName(name.c_str());
    EXPECT_EQ(std::string(f.name()), dir_.string() + "/sub/f.m");
    ASSERT_NE(f.open(), nullptr);
    // Setting text replaces the open disk source: reads now come from the text, not the file.
    f.setText("text");
    EXPECT_TRUE(f.isText());
    char buf[16];
    EXPECT_EQ(f.readLine(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "text");

    // Creating by class name gives a NumoFile whose default mode is "rb".
    std::unique_ptr<VObject> made(VClass::createByName("NumoFile"));
    ASSERT_NE(vclassCast<NumoFile>(made.get()), nullptr);
    EXPECT_STREQ(static_cast<NumoFile*>(made.get())->mode(), "rb");
}
