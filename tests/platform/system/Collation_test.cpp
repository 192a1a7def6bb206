#include "platform/system/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace numora;

TEST(Collation, PairTable) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "abc", 0},     {"", "", 0},          {"", "a", -1},     {"a", "ab", -1},  // a prefix sorts first
        {"_x", "1x", -1},                                                                 // punctuation before digits
        {" x", "_x", -1},                                                // white space and punctuation by code
        {"9", "a", -1},                                                  // digits before letters
        {"9", "A", -1},        {"Zeta", "alpha", 1},                     // letters without case first
        {"alpha", "Beta", -1}, {"abc", "ABC", -1},                       // tie: lower case first
        {"ABC", "abc", 1},     {"aBc", "abC", 1},                        // first differing position decides
        {"a", "B", -1},        {"A", "b", -1},       {"ab", "AB1", -1},  // length decides before case
        {"z", "\xe9", -1},                                               // bytes of 128 and above after letters
        {"x_y", "xay", -1},    {"x1", "x_", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collateNames(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(collateNames(c.b, c.a), -c.expected) << "reversed " << c.a;
    }
}

TEST(Collation, SortsANameListing) {
    std::vector<std::string> names = {"zeros", "Ans", "ans", "_NUMOPATH", "x2", "X1", "1st", "x10", "pi"};
    std::sort(names.begin(), names.end(), CollateLess());
    std::vector<std::string> expected = {"_NUMOPATH", "1st", "ans", "Ans", "pi", "X1", "x10", "x2", "zeros"};
    EXPECT_EQ(names, expected);
}
