/*
 * Checks the path text helpers: backslashes read as slashes, a leading slash of either kind makes
 * a path absolute, keys fold only ASCII letters, and a default extension is added only when the
 * last component has none.
 */
#include "platform/system/PathText.h"

#include <gtest/gtest.h>

using namespace numora;

TEST(PathText, BackslashesReadAsSlashes) {
    EXPECT_EQ(mapPath("a\\b\\c.m"), "a/b/c.m");
    EXPECT_EQ(mapPath("/already/fine"), "/already/fine");
    EXPECT_EQ(mapPath(""), "");
    EXPECT_TRUE(isAbsolutePath("/tmp"));
    EXPECT_TRUE(isAbsolutePath("\\tmp"));
    EXPECT_FALSE(isAbsolutePath("tmp/x"));
    EXPECT_FALSE(isAbsolutePath(""));
}

TEST(PathText, KeysFoldOnlyAsciiLetters) {
    EXPECT_EQ(lowerKey("MyVar_1.M"), "myvar_1.m");
    // Bytes outside ASCII (a UTF-8 "É") are left alone.
    EXPECT_EQ(lowerKey("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");
    EXPECT_TRUE(equalsCaseBlind("Sin.M", "sin.m"));
    EXPECT_FALSE(equalsCaseBlind("sin.m", "sin.mm"));
    EXPECT_FALSE(equalsCaseBlind("[", "{"));  // 0x5B and 0x7B differ by 32 but are not letters
}

TEST(PathText, DefaultExtensionLooksAtTheLastComponentOnly) {
    const struct {
        const char* word;
        const char* path;
    } cases[] = {
        {"out", "out.mat"},
        {"out.txt", "out.txt"},
        {"out.text", "out.text"},  // the extension is kept whole
        {"my.data/out", "my.data/out.mat"},
        {"my.data\\out", "my.data/out.mat"},
        {"a.b/c.d/e.f", "a.b/c.d/e.f"},
        {"../out", "../out.mat"},
        {"/tmp/v1.2/run.3", "/tmp/v1.2/run.3"},
    };
    // Dots in directory names such as "my.data" or "v1.2" don't count, and backslashes become
    // slashes before the last component is found.
    for (const auto& c : cases) EXPECT_EQ(withDefaultExtension(c.word, ".mat"), c.path) << c.word;
    // 300 x's, a slash and 200 y's make 501 characters, which must come back whole with ".m"
    // appended.
    const std::string longWord = std::string(300, 'x') + "/" + std::string(200, 'y');
    EXPECT_EQ(withDefaultExtension(longWord, ".m"), longWord + ".m");
}
