/*
 * Checks ProfileFile, an INI text that parse builds and text returns. Lookups match section and
 * key case-blind and take the first match. setValue and removeSection change only the lines they
 * must and keep the file's line ends. The file helpers readString, writeString, load and save run
 * in a fresh temporary directory per test against missing, oversized, FIFO, directory and
 * symlinked paths. entries() proves that no temporary file is left behind.
 */
#include "platform/system/ProfileFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace numora;
namespace fs = std::filesystem;

namespace {

// CRLF text with edge cases: a leading comment, keys differing only in case, quoted values, a line
// without '=', blanks around key and value, a header with inner spaces, and the same section name
// twice.
const char* const kSample =
    "; settings written by hand\r\n"
    "[Setup]\r\n"
    "Amplitude = 2.5 \r\n"
    "amplitude=9\r\n"
    "Name=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "no equals sign here\r\n"
    "  Spaced Key  =  a = b  \r\n"
    "\r\n"
    "[ download ]\r\n"
    "TraceNum=3\r\n"
    "[SETUP]\r\n"
    "Frequency=50\r\n";

// Binary mode so line ends are compared byte for byte.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the buffer must be writable; a fresh directory
        // per test keeps the entry counts exact.
        std::string tmpl = (fs::temp_directory_path() / "numora-ini-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Counts what is in the test directory; tests use it to show that a write left no temporary
    // beside its target.
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
    fs::path dir_;
};

}  // namespace

TEST(ProfileLookup, CaseBlindFirstMatchTable) {
    ProfileFile f = ProfileFile::parse(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: absent
    } cases[] = {
        {"Setup", "Amplitude", "2.5"},    // white space around the value dropped
        {"setup", "AMPLITUDE", "2.5"},    // case-blind, the first entry wins over "amplitude=9"
        {"Setup", "Name", "  quoted  "},  // one pair of quotes dropped, inner blanks kept
        {"Setup", "Single", "x"},
        {"Setup", "Half", "\"open"},  // unmatched quote kept
        {"Setup", "Empty", ""},       // present but empty
        {"Setup", "no equals sign here", nullptr},
        {"Setup", "Spaced Key", "a = b"},  // first '=' splits
        {"Download", "TraceNum", "3"},     // header name trimmed, case-blind
        {"Setup", "Frequency", nullptr},   // a second [SETUP] is never searched
        {"Setup", "TraceNum", nullptr},    // a section ends at the next header
        {"Upload", "TraceNum", nullptr},
        {"", "Amplitude", nullptr},  // lines before the first header belong to no section
    };
    for (const Case& c : cases) {
        auto v = f.value(c.section, c.key);
        if (c.expected) {
            ASSERT_TRUE(v.has_value()) << c.section << "/" << c.key;
            EXPECT_EQ(*v, c.expected) << c.section << "/" << c.key;
        } else {
            // The streamed message dereferences v, but gtest builds it only when the check fails,
            // that is, only when v holds a value.
            EXPECT_FALSE(v.has_value()) << c.section << "/" << c.key << " gave " << *v;
        }
    }
}

TEST(ProfileLookup, LineEndsOfEveryKindAndEndMark) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        // The same two sections with CR LF, LF and CR line ends in turn, followed by the end mark
        // that parse drops while keeping every other byte.
        std::string text = std::string("[a]") + eol + "k=1" + eol + "[b]" + eol + "k=2" + eol + "\x1a";
        ProfileFile f = ProfileFile::parse(text);
        EXPECT_EQ(f.value("a", "k").value_or("?"), "1");
        EXPECT_EQ(f.value("B", "K").value_or("?"), "2");
        EXPECT_EQ(f.text(), text.substr(0, text.size() - 1));  // only the end mark goes
    }
}

TEST(ProfileRewrite, KeepsEveryOtherLineAndTheOrder) {
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } cases[] = {
        {"replace the first match in place, key spelt as in the file", "SETUP", "AMPLITUDE", "7",
         std::string(kSample).replace(std::string(kSample).find("Amplitude = 2.5 "), 16, "Amplitude=7")},
        {"new key after the section's last non-blank line", "setup", "Fresh", "v",
         std::string(kSample).insert(std::string(kSample).find("\r\n\r\n[ download ]") + 2, "Fresh=v\r\n")},
        {"new key in the last section", "download", "StopAddress", "511",
         std::string(kSample).insert(std::string(kSample).find("[SETUP]"), "StopAddress=511\r\n")},
        {"new section at the end, with the file's line end", "Upload", "MakeName", "Generic",
         std::string(kSample) + "[Upload]\r\nMakeName=Generic\r\n"},
    };
    // Each expected text is kSample with one edit. A replaced line becomes key=value with no
    // blanks, keeping the file's spelling of the key (16 is the length of "Amplitude = 2.5 "). A
    // new key goes after the section's last non-blank line, or before the next header when it
    // belongs to the later [ download ] section. A new section is appended with the file's CRLF.
    for (const Case& c : cases) {
        ProfileFile f = ProfileFile::parse(kSample);
        ASSERT_TRUE(f.setValue(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(f.text(), c.expected) << c.what;
        // The new value must also read back through value.
        EXPECT_EQ(f.value(c.section, c.key).value_or("?"), c.value) << c.what;
    }
}

TEST(ProfileRewrite, UnterminatedLastLineAndEmptyFile) {
    ProfileFile f = ProfileFile::parse("[s]\nk=1");
    ASSERT_TRUE(f.setValue("s", "j", "2"));
    // The last line had no line end, so it gets an LF before the new line; an empty text also uses
    // LF.
    EXPECT_EQ(f.text(), "[s]\nk=1\nj=2\n");

    ProfileFile empty = ProfileFile::parse("");
    ASSERT_TRUE(empty.setValue("windows", "device", "PDF,pdf,file:"));
    EXPECT_EQ(empty.text(), "[windows]\ndevice=PDF,pdf,file:\n");
}

TEST(ProfileRewrite, RemovesEverySectionOfTheNameAndNothingElse) {
    ProfileFile f = ProfileFile::parse("; head\n[a]\nk=1\n\n[B]\nj=2\n[b]\nj=3\n[c]\nm=4");
    // The name is trimmed and compared case-blind, so both [B] and [b] go, each up to the next
    // header; the comment and the blank line that belongs to [a] stay.
    EXPECT_TRUE(f.removeSection(" b "));
    EXPECT_EQ(f.text(), "; head\n[a]\nk=1\n\n[c]\nm=4");
    // No section of that name is left, so removeSection reports false.
    EXPECT_FALSE(f.removeSection("b"));
    EXPECT_TRUE(f.removeSection("c"));
    // The unterminated "m=4" goes with [c], and the text ends after [a]'s blank line.
    EXPECT_EQ(f.text(), "; head\n[a]\nk=1\n\n");
    EXPECT_FALSE(f.value("c", "m"));
}

TEST(ProfileRewrite, RefusesTextsThatWouldMakeNewLines) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"s\n[x]", "k", "v"}, {"s]", "k", "v"}, {"s", "k\r", "v"},           {"s", "a=b", "v"}, {"s", "", "v"},
        {"s", ";k", "v"},     {"s", "[k", "v"}, {"s", "k", "1\nInjected=2"}, {"s", "k", "1\r"},
    };
    // Each case would add a line end, a bracket, an '=' inside the key, an empty key, or a key
    // starting with ';' or '['. setValue must return false and leave the parsed text untouched.
    for (const Case& c : cases) {
        ProfileFile f = ProfileFile::parse("[s]\nk=old\n");
        EXPECT_FALSE(f.setValue(c.section, c.key, c.value)) << c.section << "/" << c.key << "/" << c.value;
        EXPECT_EQ(f.text(), "[s]\nk=old\n");
    }
}

TEST_F(ProfileFiles, WriteThenReadThroughTheFile) {
    fs::path p = dir_ / "waveform.ini";
    // A missing file reads as the given default.
    EXPECT_EQ(ProfileFile::readString(p, "Setup", "Amplitude", "1"), "1");  // missing file
    ASSERT_TRUE(ProfileFile::writeString(p, "Setup", "Amplitude", "2.5"));
    ASSERT_TRUE(ProfileFile::writeString(p, "Setup", "Frequency", "100"));
    // Found case-blind, so Amplitude is replaced in place rather than added twice.
    ASSERT_TRUE(ProfileFile::writeString(p, "setup", "amplitude", "3"));
    EXPECT_EQ(readFile(p), "[Setup]\nAmplitude=3\nFrequency=100\n");
    EXPECT_EQ(ProfileFile::readString(p, "SETUP", "FREQUENCY", "x"), "100");
    EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

TEST_F(ProfileFiles, HandEditedFileKeepsItsBytesAndMode) {
    fs::path p = dir_ / "hand.ini";
    writeFile(p, kSample);
    // Mode 0640 lets the test see that the rewrite keeps the target's permission bits.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ProfileFile::writeString(p, "Download", "TraceNum", "4"));
    std::string expected = kSample;
    // 10 is the length of "TraceNum=3": only that line changes, and the CRLF ends stay.
    expected.replace(expected.find("TraceNum=3"), 10, "TraceNum=4");
    EXPECT_EQ(readFile(p), expected);
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileFiles, FailedWritesReportFailureAndKeepThePreviousFile) {
    // The target's directory is missing: nothing can be written.
    EXPECT_FALSE(ProfileFile::writeString(dir_ / "missing" / "a.ini", "s", "k", "v"));

    // The target is a directory: the rename fails and the temporary goes.
    fs::create_directory(dir_ / "taken.ini");
    ProfileFile f = ProfileFile::parse("[s]\nk=v\n");
    // With a directory as the target, save fails, and the only entry left is that directory, so
    // its temporary was removed.
    EXPECT_FALSE(f.save(dir_ / "taken.ini"));
    EXPECT_EQ(entries(), 1u);
    // ... nor is a path that cannot be read replaced by a file of one entry.
    EXPECT_FALSE(ProfileFile::writeString(dir_ / "taken.ini", "s", "k", "v"));
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.ini"));

    // An oversized file reads as empty and is never rewritten.
    fs::path big = dir_ / "big.ini";
    // The 8 bytes of "[s]\nk=1\n" plus maxFileBytes semicolons put the file past the limit.
    std::string data = "[s]\nk=1\n" + std::string(ProfileFile::maxFileBytes, ';');
    writeFile(big, data);
    EXPECT_EQ(ProfileFile::readString(big, "s", "k", "none"), "none");
    EXPECT_FALSE(ProfileFile::writeString(big, "s", "k", "2"));
    EXPECT_EQ(fs::file_size(big), data.size());
    // big.ini and taken.ini; neither failed write left anything else.
    EXPECT_EQ(entries(), 2u);
}

TEST_F(ProfileFiles, AFifoInTheFilesPlaceIsNotWaitedOn) {
    fs::path p = dir_ / "fifo.ini";
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    bool ok = true;
    // load must give up on a FIFO instead of blocking for a writer; ok reports the failure and the
    // text stays empty.
    ProfileFile f = ProfileFile::load(p, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.text(), "");
    EXPECT_FALSE(ProfileFile::writeString(p, "s", "k", "v"));
}

// A profile kept as a link into another folder is written through the link, which stays a
// link, and a FIFO in a profile's place is refused and stays, whichever way it is written.
TEST_F(ProfileFiles, ALinkIsWrittenThroughAndAFifoIsRefused) {
    fs::create_directory(dir_ / "real");
    const fs::path linked = dir_ / "real" / "a.ini", link = dir_ / "a.ini", fifo = dir_ / "b.ini";
    // The link target is relative to the link's own directory, so it resolves to real/a.ini.
    fs::create_symlink("real/a.ini", link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        bool (*write)(const fs::path& path);
    } writers[] = {
        {"a value", [](const fs::path& p) { return ProfileFile::writeString(p, "s", "k", "new"); }},
        {"a whole profile", [](const fs::path& p) { return ProfileFile::parse("[s]\nk=new\n").save(p); }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        // Reset for each writer so both start from the same old content.
        writeFile(linked, "[s]\nk=old\n");
        EXPECT_TRUE(writer.write(link));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(readFile(linked), "[s]\nk=new\n");
        EXPECT_FALSE(writer.write(fifo));
        EXPECT_TRUE(fs::is_fifo(fifo));
        // The three entries are real, a.ini and b.ini, and real holds only a.ini.
        EXPECT_EQ(entries(), 3u);  // no temporary left
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 1);
    }
}
