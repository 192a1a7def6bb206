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
