// What a name means is settled when the statement using it runs, from the tables as they
// stand then: a name stored by an earlier statement (of the same line, an eval, a script,
// load) is that variable; global ties a function's variable to the one global variable
// whenever the function was compiled; compiling enters, hides and removes nothing; a
// statement that never ran or failed leaves no name behind; names typed in a keyboard
// session held in a function are that function's. Each row runs on a fresh engine three
// ways: its lines typed one at a time, joined into one line, and as the body of a loop in a
// script file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"
#include "numeng1.h"

namespace {

using Values = std::vector<double>;

// What a variable reads as: its elements, or one of these alone.
constexpr double unnamed = -999.0;
constexpr double noElementsNamed = -998.0;

Values namedValues(EngineHost& host, const char* name) {
    QalixValueRecord rec{};
    if (host.getRecord(name, &rec) != 0 || rec.type == QalixTypeUndefined) return {unnamed};
    const Values v = host.elementsOf(rec);
    return v.empty() ? Values{noElementsNamed} : v;
}

struct NamedValue {
    const char* name;
    Values values;
};

struct NameRow {
    const char* what;
    std::vector<std::string> lines;
    int error;                       // the error the lines end with (their last statement's)
    std::vector<std::string> after;  // typed one at a time afterwards, each without error
    std::vector<NamedValue> expected;
};

enum class NameWay { OneAtATime, OneLine, ScriptLoop };

class NameMeaning : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("ff.m", "function y = ff(x)\ny = x + 100;\n");
        folder.write("cnt.m",
                     "function y = cnt(d)\nglobal counter\nif isempty(counter), counter = 0; end\n"
                     "counter = counter + d;\ny = counter;\n");
        folder.write("gset.m", "function y = gset(v)\nglobal gv\ngv = v;\ny = v;\n");
        folder.write("gget.m", "function y = gget(d)\nglobal gv\ny = gv + d;\n");
        folder.write("gout.m", "function y = gout(v)\nglobal y\ny = v;\n");
        folder.write("fg.m", "function fg()\nglobal a\na = 7;\n");
        folder.write("gld.m", ("function y = gld()\nglobal gg\nload " + file("gsave.mat") + "\ny = gg;\n").c_str());
        folder.write("callff.m", "function y = callff(x)\ny = ff(x);\n");
        folder.write("kb1.m", "function y = kb1(x)\nkeyboard\ny = x + sin(1);\n");
        folder.write("setsin.m", "sin = [10 20 30];\n");
        folder.write("p.m", "q = 1;\n");
    }

    std::string file(const char* name) const { return (folder.dir / name).string(); }

    // Runs the row's lines the given way on host; answers the error of the run.
    int runLines(EngineHost& host, const NameRow& row, NameWay way) {
        EXPECT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
        int error = 0;
        if (way == NameWay::OneAtATime) {
            for (const std::string& line : row.lines) error = host.evaluate(line);
            return error;
        }
        std::string joined;
        for (const std::string& line : row.lines)
            joined += (joined.empty() ? "" : (way == NameWay::OneLine ? "; " : "\n")) + line;
        if (way == NameWay::OneLine) return host.evaluate(joined);
        folder.write("rowscript.m", ("for pass = 1:1\n" + joined + "\nend\n").c_str());
        // The file is new since the path was scanned.
        EXPECT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
        return host.evaluate("rowscript");
    }

    void check(const NameRow& row) {
        for (NameWay way : {NameWay::OneAtATime, NameWay::OneLine, NameWay::ScriptLoop}) {
            const char* how = way == NameWay::OneAtATime ? "one line at a time"
                              : way == NameWay::OneLine  ? "as one line"
                                                         : "in a script's loop";
            SCOPED_TRACE(std::string(row.what) + ", " + how);
            EngineHost host;
            const int error = runLines(host, row, way);
            EXPECT_EQ(error, row.error) << host.errorText();
            for (const std::string& line : row.after)
                EXPECT_EQ(host.evaluate(line), 0) << line << ": " << host.errorText();
            for (const NamedValue& x : row.expected) {
                const Values got = namedValues(host, x.name);
                ASSERT_EQ(got.size(), x.values.size()) << x.name;
                for (size_t k = 0; k < got.size(); ++k)
                    EXPECT_NEAR(got[k], x.values[k], 1e-9) << x.name << "(" << k + 1 << ")";
            }
        }
    }

    MFileFolder folder{"numora_names_"};
};

TEST_F(NameMeaning, AStatementFindsWhatItsNamesMeanWhenItRuns) {
    const std::string gsave = "save " + file("gsave.mat") + " gg";
    const std::string ffsave = "save " + file("ffsave.mat") + " ff";
    const std::string ffload = "load " + file("ffsave.mat");
    const NameRow rows[] = {
        // A function's global is the one global variable, whenever the function was compiled.
        {"a function's global keeps its value between calls",
         {"y1 = cnt(1)", "y2 = cnt(1)", "y3 = cnt(1)", "global counter", "c = counter"},
         0,
         {},
         {{"y1", {1}}, {"y2", {2}}, {"y3", {3}}, {"c", {3}}}},
        {"two functions share a global", {"y = gset(5)", "z = gget(0)"}, 0, {}, {{"z", {5}}, {"gv", {5}}}},
        {"an output declared global hands back the global's value",
         {"w = gout(4)", "global y", "y = 9", "u = gout(5)"},
         0,
         {},
         {{"w", {4}}, {"u", {5}}, {"y", {5}}}},
        {"a global no one set is empty", {"z = gget(0)"}, 0, {}, {{"z", {noElementsNamed}}}},
        {"a function stores the command level's global, relations follow",
         {"global gv", "gv = 1", "b := gv + 1", "y = gset(5)"},
         0,
         {},
         {{"gv", {5}}, {"b", {6}}}},
        {"declared global after the store",
         {"gv = 1", "b := gv + 1", "global gv", "y = gset(5)"},
         0,
         {},
         {{"gv", {5}}, {"b", {6}}}},
        {"a function's global is the workspace's variable, which stays",
         {"a = 1", "b := a + 1", "fg"},
         0,
         {"w = a"},
         {{"a", {7}}, {"b", {8}}, {"w", {7}}}},
        {"load in a function stores its global",
         {"global gg", "gg = 7", gsave, "gg = 1", "y = gld()"},
         0,
         {},
         {{"y", {7}}, {"gg", {7}}}},
        // A variable named like a function file stays the variable.
        {"a function calling the file leaves the variable",
         {"ff = [7 8]", "y = callff(1)"},
         0,
         {"z = ff(2)", "w = ff"},
         {{"y", {101}}, {"z", {8}}, {"w", {7, 8}}, {"ff", {7, 8}}}},
        // A store earlier in the line is seen by the statements after it.
        {"indexed after the store", {"ff = [10 20 30]", "z = ff(2)"}, 0, {}, {{"z", {20}}}},
        {"read after the store", {"ff = 10", "z = ff + 1"}, 0, {}, {{"z", {11}}}},
        {"element and operator stores after the store",
         {"ff = [1 2 3]", "ff(2) = 5", "ff += 1"},
         0,
         {},
         {{"ff", {2, 6, 4}}}},
        {"in a loop", {"for k = 1:3, ff = k*[1 2 3]; z(k) = ff(2); end"}, 0, {}, {{"z", {2, 4, 6}}}},
        {"a store by eval", {"eval('sin = [10 20 30]'); y = sin(2)"}, 0, {}, {{"y", {20}}}},
        {"a store by a script", {"setsin; y = sin(2)"}, 0, {}, {{"y", {20}}}},
        {"a store by load", {"ff = [4 5 6]", ffsave, "clear ff", ffload + "; y = ff(2)"}, 0, {}, {{"y", {5}}}},
        {"a return list's target named like a script",
         {"z = [10 20 30]", "[r, p] = sort([3 1 2])", "v = z(p)"},
         0,
         {},
         {{"p", {2, 3, 1}}, {"v", {20, 30, 10}}}},
        // A store that never ran leaves the name as it was.
        {"a built-in", {"if 0, sin = 1; end", "y = sin(0)"}, 0, {"e = exist('sin')"}, {{"y", {0}}, {"e", {1}}}},
        {"a constant", {"x = pi", "if 0, pi = 3; end", "x = pi"}, 0, {}, {{"x", {M_PI}}}},
        {"a built-in until the pass that stores",
         {"for k = 1:2, if k == 2, sum = [7 8]; end, y = sum([1 2]); if k == 1, y1 = y; end, end"},
         0,
         {},
         {{"y1", {3}}, {"y", {7, 8}}}},
        // A failed store makes no name.
        {"an undefined value", {"c = zz9"}, errorUndefinedVariable, {"e = exist('c')"}, {{"c", {unnamed}}, {"e", {0}}}},
        {"an undefined value defining a relation",
         {"c := zz9"},
         errorUndefinedVariable,
         {"e = exist('c')"},
         {{"c", {unnamed}}, {"e", {0}}}},
    };
    for (const NameRow& row : rows) check(row);
}

// A keyboard session held in a function: names typed there are the function's.
TEST_F(NameMeaning, NamesTypedInAKeyboardSessionAreTheFunctions) {
    const struct Case {
        const char* what;
        const char* before;
        std::vector<const char*> typed;
        double y;  // kb1's result
        std::vector<NamedValue> expected;
    } cases[] = {
        {"a constant and a built-in assigned",
         "",
         {"pi = 3", "x = pi", "sin = 4\x1a"},
         3 + std::sin(1.0),
         {{"p", {M_PI}}, {"s", {0}}, {"pi", {unnamed}}, {"sin", {unnamed}}}},
        {"a function file's name read beside the workspace's variable",
         "ff = [7 8]",
         {"x = ff(1)\x1a"},
         101 + std::sin(1.0),
         {{"z", {8}}, {"ff", {7, 8}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineHost host;
        ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
        if (c.before[0] != 0) {
            ASSERT_EQ(host.evaluate(c.before), 0) << host.errorText();
        }
        for (const char* line : c.typed) host.queueKeyboardLine(line);
        ASSERT_EQ(host.evaluate("y = kb1(1)"), 0) << host.errorText();
        EXPECT_EQ(host.printedText().find("Undefined"), std::string::npos) << host.printedText();
        EXPECT_NEAR(namedValues(host, "y")[0], c.y, 1e-12);
        for (const char* line : {"p = pi", "s = sin(0)", "z = ff(2)"}) host.evaluate(line);
        for (const NamedValue& x : c.expected) EXPECT_EQ(namedValues(host, x.name), x.values) << x.name;
    }
}

}  // namespace
