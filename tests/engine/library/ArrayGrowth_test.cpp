// Arrays and strings grown a piece at a time - by element assignment past the
// end and by w = [w x] - equal, value for value and shape for shape, the same
// arrays built in one step; a value shared with another cell is copied before
// it grows, so the other keeps its old value; display, relations and errors
// see what they saw before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"

namespace {

using builtin_checks::C;
using builtin_checks::R;
using builtin_checks::S;
using builtin_checks::Value;

class ArrayGrowthTest : public ::testing::Test {
public:
    Value get(const char* name) { return builtin_checks::valueOf(host, name); }
    // Runs one line, then expects g (grown) to equal o (made in one step) in class, shape and
    // elements.
    void expectGrownEqualsMade(const std::string& code, int type) {
        SCOPED_TRACE(code);
        ASSERT_EQ(host.evaluate(code), 0) << host.errorText();
        const Value g = get("g"), o = get("o");
        EXPECT_EQ(g.type, type);
        EXPECT_EQ(g.type, o.type);
        EXPECT_EQ(g.rows, o.rows);
        EXPECT_EQ(g.cols, o.cols);
        EXPECT_EQ(g.data, o.data);
    }
    EngineHost host;
};

TEST_F(ArrayGrowthTest, ElementAssignmentPastTheEndEqualsTheArrayMadeAtOnce) {
    const struct {
        const char* code;
        int type;
    } cases[] = {
        // A row by linear index, from nothing and from a scalar.
        {"g = []; for k = 1:3000, g(k) = k*k; end; o = (1:3000) .* (1:3000);", R},
        {"g = 1; for k = 2:500, g(length(g) + 1) = k; end; o = 1:500;", R},
        // A row by column index, a column by row index and by linear index.
        {"g = []; for k = 1:500, g(1, k) = -k; end; o = -(1:500);", R},
        {"g = []; for k = 1:500, g(k, 1) = k; end; o = (1:500)';", R},
        {"g = [1; 2]; for k = 3:500, g(k) = k; end; o = (1:500)';", R},
        // Gaps past the end are zeros.
        {"g = []; for k = 1:100, g(3*k) = k; end; o = zeros(1, 300); o(3:3:300) = 1:100;", R},
        // A matrix by whole columns, by whole rows, and by single elements past both sides.
        {"g = []; for k = 1:200, g(:, k) = [k; 2*k; 3*k]; end; o = [1:200; 2*(1:200); 3*(1:200)];", R},
        {"g = []; for k = 1:200, g(k, :) = [k 2*k 3*k]; end; o = [1:200; 2*(1:200); 3*(1:200)]';", R},
        {"g = []; for k = 1:40, g(k, k) = k; end; o = eye(40) .* ((1:40)' * ones(1, 40));", R},
        {"g = ones(2, 3); g(4, 5) = 9; o = [ones(2, 3) zeros(2, 2); zeros(2, 4) [0; 9]];", R},
        // Complex elements: the whole array becomes complex, and stays so as it grows.
        {"g = []; for k = 1:300, g(k) = k + 2i; end; o = (1:300) + 2i;", C},
        {"g = [1 2]; g(3) = 5i; for k = 4:100, g(k) = k; end; o = [1 2 5i 4:100];", C},
    };
    for (const auto& c : cases) expectGrownEqualsMade(c.code, c.type);
}

TEST_F(ArrayGrowthTest, JoiningOntoTheVariableEqualsTheArrayMadeAtOnce) {
    const struct {
        const char* code;
        int type;
    } cases[] = {
        {"g = []; for k = 1:3000, g = [g k]; end; o = 1:3000;", R},
        {"g = []; for k = 1:3000, g = [g; k]; end; o = (1:3000)';", R},
        {"g = []; for k = 1:200, g = [g k -k]; end; o = [1:200; -(1:200)]; o = o(:)';", R},
        {"g = [0; 0]; for k = 1:200, g = [g [k; -k]]; end; o = [0 1:200; 0 -(1:200)];", R},
        {"g = [0 0 0]; for k = 1:200, g = [g; [k k+1 k+2]]; end; o = [0:200; [0 2:201]; [0 3:202]]';", R},
        {"g = [1i]; for k = 1:200, g = [g k]; end; o = [1i 1:200];", C},
        {"g = [1 2]; g = [g 3i]; g = [g 4]; o = [1 2 3i 4];", C},
        // The variable joined to itself is copied as before.
        {"g = [1 2]; for k = 1:5, g = [g g]; end; o = [ones(1, 32); 2 * ones(1, 32)]; o = o(:)';", R},
        // [] pieces vanish.
        {"g = [1 2]; g = [g []]; o = [1 2];", R},
    };
    for (const auto& c : cases) expectGrownEqualsMade(c.code, c.type);
}

TEST_F(ArrayGrowthTest, StringsBuiltByJoiningEqualTheTextMadeAtOnce) {
    ASSERT_EQ(host.evaluate("g = ''; for k = 1:2000, g = [g sprintf('%d,', k)]; end"), 0) << host.errorText();
    std::string text;
    for (int k = 1; k <= 2000; ++k) text += std::to_string(k) + ",";
    const Value g = get("g");
    EXPECT_EQ(g.type, S);
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.cols, int(text.size()));
    EXPECT_EQ(g.data, builtin_checks::codesOf(text));
    // A number joined onto a string leaves a string; a string joined onto numbers makes one.
    expectGrownEqualsMade("g = 'ab'; g = [g 67]; o = 'abC';", S);
    expectGrownEqualsMade("g = [72 73]; g = [g '!']; o = 'HI!';", S);
}

TEST_F(ArrayGrowthTest, AValueSharedBeforeTheGrowthKeepsItsOldValue) {
    MFileFolder files("numora_growth_");
    files.write("growrow.m", "function y = growrow(x)\nfor k = 1:50, x(length(x) + 1) = k; end\ny = x;\n");
    files.write("joinrow.m", "function y = joinrow(x)\nfor k = 1:50, x = [x k]; end\ny = x;\n");
    files.write("buildall.m",
                "function [v, s, m] = buildall(n)\nv = [];\ns = '';\nm = [];\nfor k = 1:n\nv(k) = k;\n"
                "s = [s 'ab'];\nm = [m; [k -k]];\nend\n");
    ASSERT_EQ(host.evaluate(files.searchPath()), 0);
    // An argument shares the caller's array: growing it inside the function leaves the caller's.
    expectGrownEqualsMade("a = [7 8 9]; g = growrow(a); o = [7 8 9 1:50];", R);
    Value a = get("a");
    EXPECT_EQ(a.data, (std::vector<double>{7, 8, 9}));
    expectGrownEqualsMade("b = [7 8 9]; g = joinrow(b); o = [7 8 9 1:50];", R);
    EXPECT_EQ(get("b").data, (std::vector<double>{7, 8, 9}));
    // A copy taken before the growth keeps the old elements.
    expectGrownEqualsMade("g = []; for k = 1:10, g(k) = k; end; o = g; for k = 11:20, g(k) = k; end; o = [o 11:20];",
                          R);
    ASSERT_EQ(host.evaluate("p = 1:10; q = p; for k = 1:10, p = [p k]; end"), 0);
    EXPECT_EQ(get("q").cols, 10);
    EXPECT_EQ(get("p").cols, 20);
    // Grown inside a function, handed back as outputs.
    ASSERT_EQ(host.evaluate("[v, s, m] = buildall(300)"), 0) << host.errorText();
    expectGrownEqualsMade("g = v; o = 1:300;", R);
    expectGrownEqualsMade("g = m; o = [1:300; -(1:300)]';", R);
    const Value s = get("s");
    EXPECT_EQ(s.type, S);
    EXPECT_EQ(s.cols, 600);
}

// A variable that holds its array alone takes a short way for a scalar element; an argument of
// a function shares its caller's array and takes the general way. Both agree, in either index
// base, on values, shapes and errors - a 0 or 1 on a side of one place being a mask included.
TEST_F(ArrayGrowthTest, TheShortWayForOneElementAgreesWithTheGeneralWay) {
    MFileFolder files("numora_growth_ways_");
    files.write("setat.m", "function y = setat(x, k, v)\nx(k) = v;\ny = x;\n");
    files.write("setat2.m", "function y = setat2(x, i, j, v)\nx(i, j) = v;\ny = x;\n");
    ASSERT_EQ(host.evaluate(files.searchPath()), 0);
    const struct {
        const char* start;  // the value before
        const char* at;     // the subscripts
    } cases[] = {
        {"5", "1"},          {"5", "0"},          {"5", "2"},         {"5", "1, 1"},       {"5", "1, 3"},
        {"5", "0, 3"},       {"5", "3, 1"},       {"5", "3, 0"},      {"[1 2 3]", "1"},    {"[1 2 3]", "0"},
        {"[1 2 3]", "-1"},   {"[1 2 3]", "5"},    {"[1 2 3]", "2.9"}, {"[1 2 3]", "1, 0"}, {"[1 2 3]", "1, 5"},
        {"[1 2 3]", "0, 5"}, {"[1 2 3]", "2, 2"}, {"[1; 2]", "4"},    {"[1; 2]", "4, 1"},  {"[1; 2]", "1, 1"},
        {"eye(2)", "5"},     {"eye(2)", "3, 3"},  {"eye(2)", "2, 1"}, {"eye(2)", "0, 0"},  {"[1 2]", "NaN"},
        {"[1 2]", "1, inf"}, {"[1 2]", "1e12"},   {"'abc'", "5"},     {"[]", "1"},         {"[]", "2, 2"},
    };
    for (int base : {1, 0}) {
        ASSERT_EQ(QalixSetOption(host.engine(), QalixIndexBase, base, nullptr), 0);
        for (const auto& c : cases) {
            const bool two = std::string(c.at).find(',') != std::string::npos;
            const std::string label = std::string(c.start) + " (" + c.at + ") base " + std::to_string(base);
            SCOPED_TRACE(label);
            const int shortWay = host.evaluate(std::string("g = ") + c.start + "; g(" + c.at + ") = 7;");
            const int generalWay =
                host.evaluate(std::string("o = setat") + (two ? "2" : "") + "(" + c.start + ", " + c.at + ", 7);");
            EXPECT_EQ(shortWay, generalWay);
            if (shortWay != 0 || generalWay != 0) continue;
            const Value g = get("g"), o = get("o");
            EXPECT_EQ(g.type, o.type);
            EXPECT_EQ(g.rows, o.rows);
            EXPECT_EQ(g.cols, o.cols);
            EXPECT_EQ(g.data, o.data);
        }
    }
    ASSERT_EQ(QalixSetOption(host.engine(), QalixIndexBase, 1, nullptr), 0);
}

TEST_F(ArrayGrowthTest, DisplayRelationsAndErrorsSeeWhatTheyDidBefore) {
    // The grown variable is shown as the one made at once (after the echo of the statement).
    auto shown = [this]() {
        const std::string text = host.printedText();
        return text.substr(text.find('\n') + 1);
    };
    builtin_checks::setEnginePrint(host.engine(), true);
    host.clearRecords();
    ASSERT_EQ(host.evaluate("w = [1 2 3]"), 0);
    const std::string made = shown();
    host.clearRecords();
    ASSERT_EQ(host.evaluate("w = [1 2];"), 0);
    ASSERT_EQ(host.evaluate("w = [w 3]"), 0);
    EXPECT_EQ(shown(), made);
    host.clearRecords();
    ASSERT_EQ(host.evaluate("w = [1 2];"), 0);
    ASSERT_EQ(host.evaluate("w(3) = 3"), 0);
    EXPECT_EQ(shown(), made);
    EXPECT_NE(made.find("w ="), std::string::npos) << made;
    builtin_checks::setEnginePrint(host.engine(), false);
    // A relation that reads the variable is computed again after the growth.
    ASSERT_EQ(host.evaluate("w = [1 2]; t := sum(w); w = [w 3]; w(5) = 4;"), 0) << host.errorText();
    EXPECT_EQ(get("t").data, (std::vector<double>{10}));
    // A piece of the wrong shape is refused and the variable keeps its value.
    EXPECT_EQ(host.evaluate("w = [1 2]; w = [w; [1 2 3]];"), errorDimensions);
    EXPECT_EQ(get("w").data, (std::vector<double>{1, 2}));
    // Linear growth of a matrix stays refused.
    EXPECT_EQ(host.evaluate("M = eye(2); M(6) = 1;"), errorIndexOutOfRange);
    EXPECT_EQ(get("M").data, (std::vector<double>{1, 0, 0, 1}));
}

}  // namespace
