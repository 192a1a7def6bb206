// help and _help: topics from a help file the test writes (valid, and damaged in each of
// the ways a reader could overrun), topics from the comment lines of program files, the
// not-found line, and the listings of built-in names without words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/HelpFile.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

struct Topic {
    std::string name;
    std::string text;
};

void put16(std::string& bytes, size_t at, uint32_t v) {
    bytes[at] = char(v & 0xff);
    bytes[at + 1] = char((v >> 8) & 0xff);
}

void put32(std::string& bytes, size_t at, uint32_t v) {
    put16(bytes, at, v & 0xffff);
    put16(bytes, at + 2, v >> 16);
}

// A help file in the layout the reader expects: the count plus one at byte 3, a directory
// of 52-byte entries from byte 63 (offset, then the name from the field's second byte),
// then each topic as a 4-byte header with its length in bytes 2-3 and the text.
std::string helpFile(const std::vector<Topic>& topics) {
    std::string bytes(63 + 52 * topics.size(), '\0');
    put16(bytes, 3, uint32_t(topics.size() + 1));
    for (size_t k = 0; k < topics.size(); ++k) {
        const size_t entry = 63 + 52 * k;
        put32(bytes, entry, uint32_t(bytes.size()));
        bytes.replace(entry + 5, topics[k].name.size(), topics[k].name);
        std::string header(4, '\0');
        put16(header, 2, uint32_t(topics[k].text.size()));
        bytes += header + topics[k].text;
    }
    return bytes;
}

const std::string longText = [] {
    std::string s;
    for (int k = 0; k < 40; ++k) s += "Line " + std::to_string(k) + " of a topic longer than one buffer.\r\n";
    return s;
}();

const std::vector<Topic> topics = {
    {"plot", "PLOT draws lines.\r\n"},
    {"sin", "SIN sine of the elements.\r\n"},
    {"long", longText},
};

std::string notFound(const std::string& word) { return "Could Not Find Help on \"" + word + "\" !\r\n"; }

class HelpCommands : public ::testing::Test {
protected:
    ScratchDirectory dir;
    EngineHost host;

    // Program files written after the engine was made are found once the index is read
    // again, as the host asks for it.
    void rescan() { host.engine()->globalTable->scanPath(nullptr); }
    // What one help command sent to the host's help-text callback ("<none>" when nothing).
    std::string answer(const std::string& command) {
        host.texts.clear();
        host.clearRecords();
        const std::string error = run(host, {command});
        if (!error.empty()) return error;
        EXPECT_EQ(host.printedText(), "") << command;
        return host.texts.size() == 1 ? host.texts[0] : "<none>";
    }
};

TEST_F(HelpCommands, TopicsComeFromTheHelpFileThenFromProgramFileComments) {
    ScratchDirectory::write(dir.path() / "numora.hlp", helpFile(topics));
    ScratchDirectory::write(dir.path() / "adds.m", "% adds,\t1\r\nfunction y = adds(x)\r\ny = x + 1;\r\n");
    ScratchDirectory::write(dir.path() / "later.m", "function y = later(x)\n%  first\n%\tsecond\ny = x;\n% not this\n");
    ScratchDirectory::write(dir.path() / "bare.m", "function y = bare(x)\ny = x;\n");
    // A help file topic wins over a program file of the same name.
    ScratchDirectory::write(dir.path() / "plot.m", "% from the file\n");
    struct Case {
        const char* command;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"help plot", "PLOT draws lines.\r\n"},
        {"help PLOT", "PLOT draws lines.\r\n"},
        {"_help Sin", "SIN sine of the elements.\r\n"},
        {"help adds", " adds, 1\r\n"},
        {"help later", "  first\r\n second\r\n"},
        {"help bare", notFound("bare")},
        {"help nothing", notFound("nothing")},
        {"help plot nothing sin", "PLOT draws lines.\r\n" + notFound("nothing") + "SIN sine of the elements.\r\n"},
        // A topic longer than any fixed buffer comes whole.
        {"help long", longText},
    };
    for (const Case& c : cases) EXPECT_EQ(answer(c.command), c.answer) << c.command;
}

TEST_F(HelpCommands, WithoutAHelpFileProgramFilesAnswer) {
    const auto sub = dir.subdirectory("lib");
    ScratchDirectory::write(sub / "Faraway.M", "%far away\n");
    ASSERT_EQ(run(host, {"_NUMOPATH = '" + sub.string() + "'"}), "");
    EXPECT_EQ(answer("help faraway"), "far away\r\n");
    EXPECT_EQ(answer("help plot"), notFound("plot"));
    // The help file is also found along the search list.
    ScratchDirectory::write(sub / "NUMORA.HLP", helpFile(topics));
    EXPECT_EQ(answer("help plot"), "PLOT draws lines.\r\n");
    // A damaged one is named by its own name in the error line.
    ScratchDirectory::write(sub / "NUMORA.HLP", helpFile(topics).substr(0, 70));
    EXPECT_EQ(answer("help plot"), failure("help", "NUMORA.HLP :  File read/write error !"));
}

TEST_F(HelpCommands, DamagedHelpFilesAreRefusedWithoutOverrun) {
    const std::string valid = helpFile(topics);
    const size_t firstEntry = 63, plotTopic = 63 + 52 * topics.size();
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto with = [&](auto change) {
        std::string b = valid;
        change(b);
        return b;
    };
    const std::vector<Case> cases = {
        {"count past the end", with([](std::string& b) { put16(b, 3, 0xffff); })},
        {"too short for its count", valid.substr(0, 4)},
        {"directory cut off", valid.substr(0, firstEntry + 30)},
        {"offset outside the file", with([&](std::string& b) { put32(b, firstEntry, 0xfffffff0u); })},
        {"offset just past the end", with([&](std::string& b) { put32(b, firstEntry, uint32_t(b.size())); })},
        {"header cut by the end", with([&](std::string& b) { put32(b, firstEntry, uint32_t(b.size() - 2)); })},
        {"length past the end", with([&](std::string& b) { put16(b, plotTopic + 2, 0xffff); })},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write(dir.path() / "numora.hlp", c.bytes);
        EXPECT_EQ(answer("help plot"), failure("help", "numora.hlp :  File read/write error !")) << c.what;
    }
    // An entry that points outside the file does not hurt lookups of other topics.
    ScratchDirectory::write(dir.path() / "numora.hlp",
                            with([&](std::string& b) { put32(b, firstEntry, 0xfffffff0u); }));
    EXPECT_EQ(answer("help sin"), "SIN sine of the elements.\r\n");
    // A count of zero or one holds no topic.
    for (uint32_t count : {0u, 1u}) {
        ScratchDirectory::write(dir.path() / "numora.hlp", with([&](std::string& b) { put16(b, 3, count); }));
        EXPECT_EQ(answer("help plot"), notFound("plot")) << count;
    }
}

TEST_F(HelpCommands, UnterminatedNamesEndAtTheirField) {
    // A 47-character name fills its field; the next entry's offset bytes follow it directly.
    const std::string full(47, 'q');
    std::vector<Topic> t = {{full, "full name\r\n"}, {"next", "next topic\r\n"}};
    std::string bytes = helpFile(t);
    bytes[63 + 4] = 'X';
    ScratchDirectory::write(dir.path() / "numora.hlp", bytes);
    EXPECT_EQ(answer("help " + full), "full name\r\n");
    EXPECT_EQ(answer("help " + full + "q"), notFound(full + "q"));
    EXPECT_EQ(answer("help next"), "next topic\r\n");
    // The last entry's name runs to the end of the file.
    std::string last(63 + 52, '\0');
    put16(last, 3, 2);
    for (size_t k = 63 + 4; k < last.size(); ++k) last[k] = 'z';
    ScratchDirectory::write(dir.path() / "numora.hlp", last);
    EXPECT_EQ(answer("help " + std::string(47, 'z')), failure("help", "numora.hlp :  File read/write error !"));
    EXPECT_EQ(answer("help zz"), notFound("zz"));
}

// Random damage to a valid file: every lookup finds, misses or refuses, and the sanitizer
// build sees no read outside what was read from the file.
TEST_F(HelpCommands, RandomlyDamagedFilesNeverOverrun) {
    const std::string valid = helpFile(topics);
    const auto path = dir.path() / "damaged.hlp";
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = valid;
        const int changes = 1 + int(random() % 4);
        for (int k = 0; k < changes; ++k) bytes[random() % bytes.size()] = char(random() & 0xff);
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        ScratchDirectory::write(path, bytes);
        NumoFile file;
        file.setName(path.c_str());
        file.setMode("rb");
        ASSERT_NE(file.open(), nullptr);
        HelpFile help;
        if (!help.load(file)) continue;
        for (const Topic& t : topics) {
            std::string text;
            const HelpFile::Result r = help.topic(t.name, text);
            if (r == HelpFile::Result::Found) {
                EXPECT_LE(text.size(), bytes.size()) << round;
                EXPECT_NE(bytes.find(text), std::string::npos) << round;
            }
        }
    }
}

bool isSorted(const std::vector<std::string>& lines) {
    for (size_t k = 1; k < lines.size(); ++k) {
        std::string a = lines[k - 1], b = lines[k];
        for (char& c : a) c = char(std::tolower((unsigned char)c));
        for (char& c : b) c = char(std::tolower((unsigned char)c));
        if (a > b) return false;
    }
    return true;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

TEST_F(HelpCommands, WithoutWordsTheBuiltinNamesAreListed) {
    ScratchDirectory::write(dir.path() / "sq.m", "function y = sq(x)\ny = x * x;\n");
    ScratchDirectory::write(dir.path() / "_under.m", "function y = _under(x)\ny = x;\n");
    rescan();
    ASSERT_EQ(run(host, {"v = sq(2)", "w = _under(1)"}), "");
    struct Case {
        const char* command;
        const char* header;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"help", "help", {"   sin", "   help", "   sq", "   who"}, {"   _help", "   _under", "   v", "   pi"}},
        {"_help", "_help", {"   _help", "   _list", "   _under"}, {"   sin", "   sq", "   v"}},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        host.texts.clear();
        ASSERT_EQ(run(host, {c.command}), "") << c.command;
        EXPECT_TRUE(host.texts.empty()) << c.command;
        std::vector<std::string> lines = linesOf(host.printedText());
        ASSERT_GE(lines.size(), 3u) << c.command;
        EXPECT_EQ(lines.front(), c.header);
        EXPECT_EQ(lines.back(), " ");
        lines.erase(lines.begin());
        lines.pop_back();
        EXPECT_TRUE(isSorted(lines)) << c.command;
        for (const std::string& p : c.present)
            EXPECT_NE(std::find(lines.begin(), lines.end(), p), lines.end()) << c.command << " lacks " << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(std::find(lines.begin(), lines.end(), a), lines.end()) << c.command << " shows " << a;
    }
}

TEST_F(HelpCommands, ModuleFunctionsAreMarkedInTheListing) {
    ASSERT_EQ(::setenv("NUMORA_MODULE_PATH", NUMORA_TEST_MODULE_DIR, 1), 0);
    ASSERT_EQ(run(host, {"_loaddll testmod"}), "");
    ::unsetenv("NUMORA_MODULE_PATH");
    host.clearRecords();
    ASSERT_EQ(run(host, {"help"}), "");
    const std::string text = host.printedText();
    EXPECT_NE(text.find("\r\n   tm_add \tDLL function\r\n"), std::string::npos) << text;
    // The graphics module's functions are the system's own.
    EXPECT_EQ(text.find("plot \tDLL function"), std::string::npos);
}

}  // namespace
