// Multiple assignment [t1, t2, ...] = f(args): the targets' row is read like a
// matrix row, so brackets, strings and calls among the arguments must not
// disturb what the row recorded about its targets. Every case runs as a
// statement, inside eval and inside a function file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"

namespace {

namespace fs = std::filesystem;

// One variable the test reads back after a case has run, and the elements it must hold.
struct Expected {
    const char* name;
    // Column order means w = zeros(2, 2) with w(2, 1) = 3 reads back as {0, 3, 0, 0}.
    std::vector<double> values;  // column order
};

// One return list with the statements that set up its indexed targets, and every variable the list
// must leave behind.
struct Case {
    const char* setup;      // statements before the return list, ended by ';'
    const char* statement;  // the return list, without terminator
    std::vector<Expected> expected;
};

// pair.m gives two results of a user function (a call, not a built-in).
const Case cases[] = {
    {"b = [7 7 7];", "[a, b(2)] = size([1 2; 3 4])", {{"a", {2}}, {"b", {7, 2, 7}}}},
    {"A = [0 0];", "[A(2), k] = max([3 9])", {{"A", {0, 9}}, {"k", {2}}}},
    {"q = [0 0];", "[q(1), n] = size(['ab' 'cd'])", {{"q", {1, 0}}, {"n", {4}}}},
    {"q = [0 0];", "[r, q(2)] = size('[x] = (y')", {{"r", {1}}, {"q", {0, 8}}}},
    {"v = [0 0 0];", "[r, v(3)] = size(zeros(2, length([1 2 3])))", {{"r", {2}}, {"v", {0, 0, 3}}}},
    {"u = [0 0 0 0];", "[u(4), u(1)] = size([ones(1, 3); zeros(1, 3)])", {{"u", {3, 0, 0, 2}}}},
    {"w = zeros(2, 2);", "[w(2, 1), c] = size([1; 2; 3])", {{"w", {0, 3, 0, 0}}, {"c", {1}}}},
    {"m = [1 2; 3 4];", "[v, m(2, :)] = max([m(1, :); 5 6] - [1 1; 1 1])", {{"v", {4, 5}}, {"m", {1, 2, 2, 2}}}},
    {"t = [5 5];", "[s, t(2)] = pair([1 2; 3 4])", {{"s", {3}}, {"t", {5, 2}}}},
    {"t = [5 5];", "[t(1), s] = pair([[1 2]; [3 4]] + [0 0; size([9 9 9])])", {{"t", {4, 5}}, {"s", {2}}}},
};

class ReturnLists : public ::testing::Test {
protected:
    // Writes every function file before any test runs, then points the engine's search path at
    // them, so each TEST_F sees the same files.
    void SetUp() override {
        // The process id in the directory name keeps test processes that run at the same time from
        // sharing files.
        dir = fs::temp_directory_path() / ("numora_return_lists_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // pair returns x(2, 1) and then x(1, 2), so pair([1 2; 3 4]) yields 3 and 2, and [s, t(2)]
        // gives s = 3 and t = [5 2].
        write("pair.m", "function [p, q] = pair(x)\np = x(2, 1);\nq = x(1, 2);\n");
        // One function per case, handing back the case's targets as its results, in order.
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            std::string outs;
            // For the case [u(4), u(1)] this yields "u", so that function's result list is [u].
            for (size_t i = 0; i < c.expected.size(); ++i) outs += (i ? ", " : "") + std::string(c.expected[i].name);
            // The function body holds the setup and the return list, ends the list with ';' to
            // keep it quiet, and returns the targets as its results.
            write(caseFunction(k) + ".m",
                  "function [" + outs + "] = " + caseFunction(k) + "()\n" + c.setup + "\n" + c.statement + ";\n");
        }
        // If the search path is not set, the function file test and the pair cases cannot find
        // their files, so SetUp stops here.
        ASSERT_EQ(host.evaluate("_NUMOPATH = '" + dir.string() + "';"), 0) << host.errorText();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Case numbers are zero-based, so case 0's function is retcase1.
    static std::string caseFunction(size_t k) { return "retcase" + std::to_string(k + 1); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // ASSERT returns from this helper only, so a missing variable skips its element check while
    // the calling loop goes on.
    void expectValue(const std::string& name, const std::vector<double>& values, const std::string& where) {
        QalixValueRecord rec{};
        ASSERT_EQ(host.getRecord(name.c_str(), &rec), 0) << where << ": " << name;
        EXPECT_EQ(host.elementsOf(rec), values) << where << ": " << name;
    }

    EngineHost host;
    fs::path dir;
};

TEST_F(ReturnLists, BracketsStringsAndCallsAmongTheArguments) {
    for (const Case& c : cases) {
        // Setup and list go in one evaluate call, so the list runs as an ordinary statement.
        const std::string statement = std::string(c.setup) + " " + c.statement + ";";
        ASSERT_EQ(host.evaluate(statement), 0) << statement << "\n" << host.errorText();
        for (const Expected& x : c.expected) expectValue(x.name, x.values, statement);
    }
}

// The same list is passed as text to eval, so eval parses the brackets and strings inside the
// arguments.
TEST_F(ReturnLists, InsideEval) {
    for (const Case& c : cases) {
        const std::string text = std::string(c.setup) + " eval('" + doubledQuotes(c.statement) + ";');";
        ASSERT_EQ(host.evaluate(text), 0) << text << "\n" << host.errorText();
        for (const Expected& x : c.expected) expectValue(x.name, x.values, text);
    }
}

TEST_F(ReturnLists, InsideFunctionFiles) {
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        std::string results;
        // The caller collects results into r1, r2, and so on, so each expected value is checked by
        // its position in the function's result list.
        for (size_t i = 0; i < c.expected.size(); ++i) results += (i ? ", " : "") + ("r" + std::to_string(i + 1));
        const std::string call = "[" + results + "] = " + caseFunction(k) + "();";
        ASSERT_EQ(host.evaluate(call), 0) << c.statement << "\n" << host.errorText();
        for (size_t i = 0; i < c.expected.size(); ++i)
            expectValue("r" + std::to_string(i + 1), c.expected[i].values, c.statement);
    }
}

// A bracketed number or an expression as a target must be refused as a syntax error, both as a
// whole list and as one of several targets.
TEST_F(ReturnLists, TargetsThatAreNotNamesStayInvalidWhateverTheArguments) {
    const char* bad[] = {
        "[a 3] = size([1 2])",
        "[a, [1 2]] = size([1 2; 3 4])",
        "[a, b + 1] = max([3 9])",
    };
    for (const char* text : bad) {
        EXPECT_EQ(host.evaluate(std::string("b = 1; ") + text), errorSyntax) << text;
        EXPECT_NE(host.errorText().find("Invalid return arguments!"), std::string::npos) << text;
    }
}

}  // namespace
