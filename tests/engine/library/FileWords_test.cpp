// The file words of the commands that name files (save, load, diary, type, delete, chdir,
// _savelib, _loadlib): a word is the whole path as typed, as long as a path may be, and a
// command's extension is added only when the word's last component holds no dot. Each
// command writes or reads exactly the file its word names and makes no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/library/BuiltinChecks.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

namespace fs = std::filesystem;

// Two components of 120 characters, the second dotted: longer than any cut a word had.
const std::string longFolder = std::string(120, 'f') + "/" + std::string(120, 'g') + ".h";

// Every regular file below root, relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

class FileWords : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& d : {std::string("my.data"), std::string("v1.2/run.3"), longFolder})
            dir.subdirectory(d);
        ASSERT_EQ(run(host, {"B = [1 2; 3 4.5]"}), "");
    }
    // The files that the commands made: those below the scratch directory afterwards
    // that were not there before. Every command must succeed.
    std::set<std::string> madeBy(const std::vector<std::string>& commands) {
        const std::set<std::string> before = filesUnder(dir.path());
        for (const std::string& c : commands) EXPECT_EQ(run(host, {c}), "") << c;
        std::set<std::string> made;
        for (const std::string& f : filesUnder(dir.path()))
            if (before.count(f) == 0) made.insert(f);
        return made;
    }
    bool holdsB() { return matches(valueOf(host, "B"), {R, 2, 2, {1, 3, 2, 4.5}}); }

    ScratchDirectory dir;
    EngineHost host;
};

TEST_F(FileWords, SaveLoadAndDiaryUseExactlyTheNamedFile) {
    struct Case {
        std::string word;
        std::string file;
    };
    const std::string absolute = (dir.path() / "my.data" / "abs").string();
    const std::vector<Case> workspace = {
        {"out", "out.mat"},
        {"my.data/out", "my.data/out.mat"},
        {"my.data/out.v2", "my.data/out.v2"},
        {"data.table", "data.table"},  // the extension is kept whole
        {"v1.2/run.3/x", "v1.2/run.3/x.mat"},
        {longFolder + "/vals", longFolder + "/vals.mat"},
        {absolute, "my.data/abs.mat"},
    };
    for (const Case& c : workspace) {
        EXPECT_EQ(madeBy({"save " + c.word + " B"}), std::set<std::string>{c.file}) << c.word;
        ASSERT_EQ(run(host, {"B = 0", "load " + c.word}), "") << c.word;
        EXPECT_TRUE(holdsB()) << c.word;
        fs::remove(dir.path() / c.file);
        EXPECT_NE(run(host, {"load " + c.word}), "") << c.word << ": read a file it does not name";
    }
    // The text form adds no extension, also below a dotted folder.
    EXPECT_EQ(madeBy({"save my.data/plain B /ascii"}), std::set<std::string>{"my.data/plain"});

    // A diary word is its file whole: no extension is added.
    const std::vector<Case> diaries = {
        {"my.data/session", "my.data/session"},
        {"v1.2/run.3/log.txt", "v1.2/run.3/log.txt"},
        {longFolder + "/d", longFolder + "/d"},
    };
    setEnginePrint(host.engine(), true);
    for (const Case& c : diaries) {
        EXPECT_EQ(madeBy({"diary " + c.word, "x = 5", "diary off"}), std::set<std::string>{c.file}) << c.word;
        EXPECT_NE(ScratchDirectory::read(dir.path() / c.file).find("x ="), std::string::npos) << c.word;
    }
    setEnginePrint(host.engine(), false);
}

TEST_F(FileWords, TypeDeleteChdirAndLibrariesTakeWholePaths) {
    // type adds ".m" only to a last component without a dot.
    ScratchDirectory::write(dir.path() / longFolder / "show.m", "a = 1\n");
    ScratchDirectory::write(dir.path() / "my.data" / "show.m", "b = 2\n");
    for (const std::string& word : {longFolder + "/show", std::string("my.data/show")}) {
        host.clearRecords();
        ASSERT_EQ(run(host, {"type " + word}), "") << word;
        EXPECT_NE(host.printedText().find(word == "my.data/show" ? "   b = 2\r\n" : "   a = 1\r\n"), std::string::npos)
            << host.printedText();
    }

    // Libraries always get ".mlb" added, whatever dots the word holds.
    for (const std::string& word : {longFolder + "/lib", std::string("my.data/lib.v2")}) {
        EXPECT_EQ(madeBy({"_savelib " + word}), std::set<std::string>{word + ".mlb"}) << word;
        ASSERT_EQ(run(host, {"clear", "_loadlib " + word}), "") << word;
        EXPECT_TRUE(holdsB()) << word;
    }

    ScratchDirectory::write(dir.path() / longFolder / "junk.txt", "x");
    ASSERT_EQ(run(host, {"delete " + longFolder + "/junk.txt"}), "");
    EXPECT_FALSE(fs::exists(dir.path() / longFolder / "junk.txt"));

    ASSERT_EQ(run(host, {"chdir " + longFolder}), "");
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path() / longFolder));
}

}  // namespace
