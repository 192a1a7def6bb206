/*
 * Tests wildcard matching and directory listing. matchesPattern ignores case and supports * and ?.
 * listDirectory returns the matching entries with their real names, sorted without regard to case
 * and flagged when they are directories. findRealName and findRealPath turn a name given in any
 * case into the file actually on disk. Each fixture test gets a fresh directory from mkdtemp,
 * which TearDown removes.
 */
#include "platform/system/DirectoryListing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace numora;
namespace fs = std::filesystem;

namespace {

class TempDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "numora-dir-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, inside the string's own buffer, so tmpl ends up
        // holding the real path.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    void make(const std::string& name, const std::string& content = "x") {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything lists it.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    std::vector<std::string> names(const std::vector<DirectoryEntry>& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.name);
        return out;
    }
    fs::path dir_;
};

}  // namespace

TEST(Wildcards, PatternTable) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"sin.m", "*.m", true},     {"SIN.M", "*.m", true}, {"sin.mat", "*.m", false}, {"sin.m", "*.*", true},
        {"README", "*.*", true},    {"README", "*", true},  {"a.m", "?.m", true},      {"ab.m", "?.m", false},
        {"lib.mlb", "*.MLB", true}, {"x", "", true},        {"abc", "a*c", true},      {"abcbc", "a*bc", true},
        {"abd", "a*c", false},      {"ab", "ab*", true},    {"a", "a**", true},
    };
    // The table shows that "*.*" also matches a name with no dot, an empty pattern matches
    // anything, and "a**" matches "a".
    for (const Case& c : cases) EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST_F(TempDirectory, ListingKeepsRealNamesAndMatchesCaseBlind) {
    make("Sin.M");
    make("cos.m");
    make("data.mat");
    make("Zeta.m");
    fs::create_directory(dir_ / "Sub.m");
    auto list = listDirectory(dir_.string(), "*.m");
    // Sub.m is a directory yet still matches, and the order ignores case: cos, Sin, Sub, Zeta.
    EXPECT_EQ(names(list), (std::vector<std::string>{"cos.m", "Sin.M", "Sub.m", "Zeta.m"}));
    EXPECT_TRUE(list[2].isDirectory);
    EXPECT_FALSE(list[1].isDirectory);

    auto all = listDirectory(dir_.string() + "/", "*.*");
    // A trailing slash is accepted, and "*.*" also lists "." and ".." ahead of the files.
    EXPECT_EQ(names(all), (std::vector<std::string>{".", "..", "cos.m", "data.mat", "Sin.M", "Sub.m", "Zeta.m"}));
    EXPECT_TRUE(listDirectory((dir_ / "missing").string(), "*").empty());
}

TEST_F(TempDirectory, PatternMayNameASubdirectory) {
    fs::create_directory(dir_ / "sub");
    make("sub/f.m");
    make("top.m");
    // A backslash in the pattern names a subdirectory, so only sub/f.m is listed and top.m is not.
    auto list = listDirectory(dir_.string(), "sub\\*.m");
    EXPECT_EQ(names(list), std::vector<std::string>{"f.m"});
}

TEST_F(TempDirectory, CaseBlindLookupOpensTheRealFile) {
    make("MyFunc.M", "function y = myfunc(x)\n");
    auto real = findRealName(dir_.string(), "myfunc.m");
    ASSERT_TRUE(real.has_value());
    EXPECT_EQ(*real, "MyFunc.M");

    auto path = findRealPath(dir_.string(), "MYFUNC.m");
    ASSERT_TRUE(path.has_value());
    std::FILE* f = std::fopen(path->c_str(), "rb");
    ASSERT_NE(f, nullptr) << *path;
    char buf[64] = {};
    std::fgets(buf, sizeof buf, f);
    std::fclose(f);
    EXPECT_STREQ(buf, "function y = myfunc(x)\n");
    // The lower-cased name alone does not open on this file system.
    EXPECT_EQ(std::fopen((dir_ / "myfunc.m").c_str(), "rb"), nullptr);
}

TEST_F(TempDirectory, CaseBlindLookupPrefersExactThenByteOrder) {
    make("data.M");
    make("DATA.m");
    make("Data.m");
    EXPECT_EQ(findRealName(dir_.string(), "Data.m").value_or(""), "Data.m");
    // With no exact match, the ties are broken by byte order: 'D' (0x44) sorts before 'd' (0x64),
    // so DATA.m beats data.M.
    EXPECT_EQ(findRealName(dir_.string(), "data.m").value_or(""), "DATA.m");
    EXPECT_FALSE(findRealName(dir_.string(), "nothere.m").has_value());
    // An empty name and a name that climbs out with "../" both find nothing.
    EXPECT_FALSE(findRealName(dir_.string(), "").has_value());
    EXPECT_FALSE(findRealName(dir_.string(), "../x").has_value());
}
