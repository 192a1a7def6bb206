// What a name means is settled when the statement using it runs, from the tables as they
// stand then: a name stored by an earlier statement (of the same line, an eval, a script,
// load) is that variable; global ties a function's variable to the one global variable
// whenever the function was compiled; compiling enters, hides and removes nothing; a
// statement that never ran or failed leaves no name behind; names typed in a keyboard
// session held in a function are that function's; all of it in a function body as at the
// command level, for the constants' names as for any other. Each row runs on a fresh engine
// in every place statements run: its lines typed one at a time, joined into one line, as the
// body of a loop in a script file, as the body of a function file called from the command
// level, as a script a function calls, as evaluated text typed and in a function, and typed at
// a keyboard prompt (held in a function, or at the command level for lines only the command
// level runs). A script or evaluated text run from a function names the workspace's variables,
// so there the row's names are read at the command level.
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
    // Read at the command level after the lines, also when they ran in a function (a
    // workspace global, a name an `after` line sets); the function hands the others back.
    bool workspace = false;
};

enum class NameWay {
    OneAtATime,
    OneLine,
    ScriptLoop,
    FunctionBody,
    ScriptFromFunction,
    EvalTyped,
    EvalInFunction,
    KeyboardPrompt
};

struct NameRow {
    const char* what;
    std::vector<std::string> lines;
    int error;                       // the error the lines end with (their last statement's)
    std::vector<std::string> after;  // typed one at a time afterwards, each without error
    std::vector<NamedValue> expected;
    // False for lines only the command level runs: relations join workspace variables (a
    // function body has none), and evaluated text and scripts name the workspace's variables
    // wherever they run. Such lines skip the function body and are typed at a keyboard prompt
    // of the command level.
    bool inFunction = true;
    // A text the error's message holds, or null.
    const char* errorText = nullptr;
};

const char* wayName(NameWay way) {
    switch (way) {
    case NameWay::OneAtATime:
        return "one line at a time";
    case NameWay::OneLine:
        return "as one line";
    case NameWay::ScriptLoop:
        return "in a script's loop";
    case NameWay::FunctionBody:
        return "in a function's body";
    case NameWay::ScriptFromFunction:
        return "in a script a function calls";
    case NameWay::EvalTyped:
        return "evaluated at the command level";
    case NameWay::EvalInFunction:
        return "evaluated in a function";
    case NameWay::KeyboardPrompt:
        return "at a keyboard prompt";
    }
    return "";
}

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
        folder.write("gff.m", "function y = gff()\nglobal ff\ny = ff(2);\n");
        folder.write("gsin.m", "function y = gsin()\nglobal sin\ny = sin(2);\n");
        folder.write("gfk.m", "function y = gfk(k)\nglobal ff\nif k > 0, y = ff(k); else, y = 0; end\n");
        folder.write("sci.m", "for i = 1:3\nend\n");
        // Stores made by a call in the middle of an expression.
        folder.write("setg.m", "function y = setg()\nglobal g\ng = [100 200 300];\ny = 1;\n");
        folder.write("setg1.m", "function y = setg1()\nglobal g\ng(1) = 100;\ny = 1;\n");
        folder.write("seta.m", "function y = seta()\nglobal a\na = 2;\ny = 0;\n");
        folder.write("setabs.m", "function y = setabs()\nglobal a\na = abs(-3);\ny = 0;\n");
        folder.write("loopg.m", "function y = loopg()\nglobal g\nfor g = 7:8, end\ny = 0;\n");
        folder.write("s70.m", "a(1) = 70;\n");
        folder.write("f70.m", "function y = f70()\ns70\ny = 1;\n");
        folder.write("setconsts.m",
                     "pi = [1 2 3]; i = [4 5 6]; j = [7 8 9]; eps = [10 11 12];\n"
                     "NaN = [13 14 15]; inf = [16 17 18]; ans = [19 20 21];\n");
        // Records named like a function file, a built-in and a constant, and a library whose
        // functions no file on the search path defines (f2 calls f1, of five arguments).
        EngineHost maker;
        ASSERT_EQ(maker.evaluate("ff = [5 6]; sin = [9 10]; i = 3; save " + file("names.mat") + " ff sin i"), 0)
            << maker.errorText();
        // Every constant's name, and ans, as a record.
        ASSERT_EQ(maker.evaluate(folder.searchPath()), 0) << maker.errorText();
        ASSERT_EQ(maker.evaluate("clear; setconsts; save " + file("consts.mat") + " pi i j eps NaN inf ans"), 0)
            << maker.errorText();
        source.write("f1.m", "function y = f1(a, b, c, d, e)\ny = a*1e4 + b*1e3 + c*100 + d*10 + e;\n");
        source.write("f2.m", "function y = f2(x)\ny = f1(4, 3, 2, x, 1) + 0.5;\n");
        source.write("f3.m", "function [p, q] = f3(x)\np = x + 1;\nq = x + 2;\n");
        ASSERT_EQ(maker.evaluate(source.searchPath()), 0) << maker.errorText();
        ASSERT_EQ(maker.evaluate("clear; w = f2(1); [a, b] = f3(1); clear w a b; _savelib " + file("mylib")), 0)
            << maker.errorText();
    }

    std::string file(const char* name) const { return (folder.dir / name).string(); }

    // A function file of that name whose body is body; it hands back the names the row reads
    // as its own. Answers the statement that calls it.
    std::string writeFunction(const NameRow& row, const char* name, const std::string& body) const {
        std::string outputs;
        for (const NamedValue& x : row.expected)
            if (!x.workspace) outputs += std::string(outputs.empty() ? "" : ", ") + x.name;
        const std::string call = std::string(name) + "()";
        folder.write(
            (std::string(name) + ".m").c_str(),
            ("function " + (outputs.empty() ? "" : "[" + outputs + "] = ") + call + "\n" + body + "\n").c_str());
        return outputs.empty() ? std::string(name) : "[" + outputs + "] = " + call;
    }

    // Runs the row's lines the given way on host; answers the error of the run.
    int runLines(EngineHost& host, const NameRow& row, NameWay way) {
        EXPECT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
        int error = 0;
        if (way == NameWay::OneAtATime) {
            for (const std::string& line : row.lines) error = host.evaluate(line);
            return error;
        }
        std::string joined, oneLine;
        for (const std::string& line : row.lines) {
            joined += (joined.empty() ? "" : "\n") + line;
            oneLine += (oneLine.empty() ? "" : "; ") + line;
        }
        const std::string evaluated = "eval('" + doubledQuotes(oneLine) + "');";
        std::string call;
        switch (way) {
        case NameWay::OneLine:
            return host.evaluate(oneLine);
        case NameWay::EvalTyped:
            return host.evaluate(evaluated);
        case NameWay::ScriptLoop:
            folder.write("rowscript.m", ("for pass = 1:1\n" + joined + "\nend\n").c_str());
            call = "rowscript";
            break;
        case NameWay::FunctionBody:
            call = writeFunction(row, "rowfn", joined);
            break;
        case NameWay::ScriptFromFunction:
            folder.write("rowtext.m", (joined + "\n").c_str());
            folder.write("rowcaller.m", "function rowcaller()\nrowtext\n");
            call = "rowcaller";
            break;
        case NameWay::EvalInFunction:
            folder.write("rowcaller.m", ("function rowcaller()\n" + evaluated + "\n").c_str());
            call = "rowcaller";
            break;
        case NameWay::KeyboardPrompt:
            for (size_t k = 0; k < row.lines.size(); ++k)
                host.queueKeyboardLine(row.lines[k] + (k + 1 == row.lines.size() ? "\x1a" : ""));
            if (!row.inFunction) return host.evaluate("keyboard");
            call = writeFunction(row, "rowkb", "keyboard");
            break;
        case NameWay::OneAtATime:
            break;
        }
        // The files are new since the path was scanned.
        EXPECT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
        return host.evaluate(call);
    }

    void check(const NameRow& row) {
        for (NameWay way :
             {NameWay::OneAtATime, NameWay::OneLine, NameWay::ScriptLoop, NameWay::FunctionBody,
              NameWay::ScriptFromFunction, NameWay::EvalTyped, NameWay::EvalInFunction, NameWay::KeyboardPrompt}) {
            if (way == NameWay::FunctionBody && !row.inFunction) continue;
            SCOPED_TRACE(std::string(row.what) + ", " + wayName(way));
            EngineHost host;
            const int error = runLines(host, row, way);
            if (way == NameWay::KeyboardPrompt && row.error > 0) {
                // A keyboard prompt shows a line's error and takes the next line.
                EXPECT_EQ(error, 0) << host.errorText();
                EXPECT_NE(host.printedText().find(ErrorMessages::builtinMessage(row.error)), std::string::npos)
                    << host.printedText();
                if (row.errorText != nullptr) {
                    EXPECT_NE(host.printedText().find(row.errorText), std::string::npos) << host.printedText();
                }
            } else {
                EXPECT_EQ(error, row.error) << host.errorText();
                if (row.errorText != nullptr) {
                    EXPECT_NE(host.errorText().find(row.errorText), std::string::npos) << host.errorText();
                }
            }
            for (const std::string& line : row.after)
                EXPECT_EQ(host.evaluate(line), 0) << line << ": " << host.errorText();
            for (const NamedValue& x : row.expected) {
                const Values got = namedValues(host, x.name);
                // The other names, ways and rows are still checked.
                EXPECT_EQ(got.size(), x.values.size()) << x.name;
                if (got.size() != x.values.size()) continue;
                for (size_t k = 0; k < got.size(); ++k)
                    EXPECT_NEAR(got[k], x.values[k], 1e-9) << x.name << "(" << k + 1 << ")";
            }
        }
    }

    MFileFolder folder{"numora_names_"};
    MFileFolder source{"numora_names_library_"};
};

TEST_F(NameMeaning, AStatementFindsWhatItsNamesMeanWhenItRuns) {
    const std::string gsave = "save " + file("gsave.mat") + " gg";
    const std::string ffsave = "save " + file("ffsave.mat") + " ff";
    const std::string ffload = "load " + file("ffsave.mat");
    const std::string names = file("names.mat");
    const std::string consts = file("consts.mat");
    const std::string xqfile = file("xq.mat");
    // Every constant's name and ans indexed where each holds [1 2 3] + 3k.
    const std::string indexed = "w = [pi(2) i(2) j(2) eps(2) NaN(2) inf(2) ans(2)]";
    const Values secondElements = {2, 5, 8, 11, 14, 17, 20};
    const NameRow rows[] = {
        // A function's global is the one global variable, whenever the function was compiled.
        {"a function's global keeps its value between calls",
         {"y1 = cnt(1)", "y2 = cnt(1)", "y3 = cnt(1)", "global counter", "c = counter"},
         0,
         {},
         {{"y1", {1}}, {"y2", {2}}, {"y3", {3}}, {"c", {3}}}},
        {"two functions share a global", {"y = gset(5)", "z = gget(0)"}, 0, {}, {{"z", {5}}, {"gv", {5}, true}}},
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
         {{"gv", {5}}, {"b", {6}}},
         false},
        {"declared global after the store",
         {"gv = 1", "b := gv + 1", "global gv", "y = gset(5)"},
         0,
         {},
         {{"gv", {5}}, {"b", {6}}},
         false},
        {"a function's global is the workspace's variable, which stays",
         {"a = 1", "b := a + 1", "fg"},
         0,
         {"w = a"},
         {{"a", {7}}, {"b", {8}}, {"w", {7}}},
         false},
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
         {{"y", {101}}, {"z", {8}, true}, {"w", {7, 8}, true}, {"ff", {7, 8}}}},
        // A store earlier in the line is seen by the statements after it.
        {"indexed after the store", {"ff = [10 20 30]", "z = ff(2)"}, 0, {}, {{"z", {20}}}},
        {"read after the store", {"ff = 10", "z = ff + 1"}, 0, {}, {{"z", {11}}}},
        {"element and operator stores after the store",
         {"ff = [1 2 3]", "ff(2) = 5", "ff += 1"},
         0,
         {},
         {{"ff", {2, 6, 4}}}},
        {"in a loop", {"for k = 1:3, ff = k*[1 2 3]; z(k) = ff(2); end"}, 0, {}, {{"z", {2, 4, 6}}}},
        {"a store by eval", {"eval('sin = [10 20 30]'); y = sin(2)"}, 0, {}, {{"y", {20}}}, false},
        {"a store by a script", {"setsin; y = sin(2)"}, 0, {}, {{"y", {20}}}, false},
        {"a store by load", {"ff = [4 5 6]", ffsave, "clear ff", ffload + "; y = ff(2)"}, 0, {}, {{"y", {5}}}},
        {"a return list's target named like a script",
         {"z = [10 20 30]", "[r, p] = sort([3 1 2])", "v = z(p)"},
         0,
         {},
         {{"p", {2, 3, 1}}, {"v", {20, 30, 10}}}},
        // A store that never ran leaves the name as it was.
        {"a built-in", {"if 0, sin = 1; end", "y = sin(0)"}, 0, {"e = exist('sin')"}, {{"y", {0}}, {"e", {1}, true}}},
        {"a constant", {"x = pi", "if 0, pi = 3; end", "x = pi"}, 0, {}, {{"x", {M_PI}}}},
        {"a built-in until the pass that stores",
         {"for k = 1:2, if k == 2, sum = [7 8]; end, y = sum([1 2]); if k == 1, y1 = y; end, end"},
         0,
         {},
         {{"y1", {3}}, {"y", {7, 8}}}},
        // A failed store makes no name.
        {"an undefined value",
         {"c = zz9"},
         errorUndefinedVariable,
         {"e = exist('c')"},
         {{"c", {unnamed}, true}, {"e", {0}, true}}},
        {"an undefined value defining a relation",
         {"c := zz9"},
         errorUndefinedVariable,
         {"e = exist('c')"},
         {{"c", {unnamed}}, {"e", {0}}},
         false},
        // Records loaded, globals declared and variables stored after code naming a function,
        // built-in or constant of their name was compiled: the name is the variable when the
        // statement reading it runs.
        {"load of records named like a function file, a built-in and a constant",
         {"load " + names, "y = ff(2)", "z = sin(2)", "x = i*2"},
         0,
         {},
         {{"y", {6}}, {"z", {10}}, {"x", {6}}}},
        {"global of a function file's name", {"global ff", "ff = [1 2]", "y = gff()"}, 0, {}, {{"y", {2}}}},
        {"global of a built-in's name", {"global sin", "sin = [1 2]", "c = gsin()"}, 0, {}, {{"c", {2}}}},
        {"a function compiled before its global had a value",
         {"y0 = gfk(0)", "global ff", "ff = [1 2]", "y = gfk(2)"},
         0,
         {},
         {{"y0", {0}}, {"y", {2}}}},
        {"a loop that stores a function file's name after reading it",
         {"for k = 1:2, if k == 2, y = ff(2); end, ff = [7 8 9]; end"},
         0,
         {},
         {{"y", {8}}}},
        {"a loop that stores a built-in's name after reading it",
         {"for k = 1:2, if k == 2, y = sin(2); end, sin = [7 8 9]; end"},
         0,
         {},
         {{"y", {8}}}},
        {"a store never taken", {"c = 0", "if c, ff = [5 6]; end", "y = ff(1)"}, 0, {}, {{"y", {101}}}},
        {"a cleared variable", {"ff = [9 9];", "clear ff", "y = ff(1)"}, 0, {}, {{"y", {101}}}},
        {"a built-in's store never taken", {"if 0, sum = 3; end; y = sum([2 1])"}, 0, {}, {{"y", {3}}}},
        // The constants' names are names like any other.
        {"a loop that stores i after reading it",
         {"for k=1:2, if k==2, y = 3*i; end, i = 2; end"},
         0,
         {},
         {{"y", {6}}}},
        {"a loop that stores j after reading it",
         {"s = 0; for k = 1:3, if k > 1, s = s + j; end, j = k; end"},
         0,
         {},
         {{"s", {3}}}},
        {"a script storing i before its read", {"sci; x = i*2"}, 0, {}, {{"x", {6}}}, false},
        {"load storing i before its read", {"load " + names + "; x = i*2"}, 0, {}, {{"x", {6}}}},
        {"eval storing pi before its read", {"eval('pi = 3;'); y = pi*2"}, 0, {}, {{"y", {6}}}, false},
        // A name that means nothing when its text compiles is looked up when it runs, with any
        // number of arguments.
        {"_loadlib, then its functions", {"_loadlib mylib; z = f2(1)"}, 0, {}, {{"z", {43211.5}}}},
        {"_loadlib, then five arguments", {"_loadlib mylib; w = f1(1, 2, 3, 4, 5)"}, 0, {}, {{"w", {12345}}}},
        {"_loadlib by eval, then its functions", {"eval('_loadlib mylib'); z = f2(1)"}, 0, {}, {{"z", {43211.5}}}},
        // ... and with any number of outputs.
        {"_loadlib, then two outputs", {"_loadlib mylib; [p, q] = f3(1)"}, 0, {}, {{"p", {2}}, {"q", {3}}}},
        {"_loadlib, then an indexed target among two outputs",
         {"q = [7 7]", "_loadlib mylib; [p, q(2)] = f3(4)"},
         0,
         {},
         {{"p", {5}}, {"q", {7, 6}}}},
        {"_loadlib by eval, then two outputs",
         {"eval('_loadlib mylib'); [p, q] = f3(5)"},
         0,
         {},
         {{"p", {6}}, {"q", {7}}}},
        {"a variable read for two outputs",
         {"x = [1 2]", "[p, q] = x(1)"},
         errorTooManyOutputs,
         {},
         {{"p", {unnamed}, true}, {"q", {unnamed}, true}}},
        // The constants' names, and ans, indexed once a variable of their name holds a value;
        // a constant indexed is its value indexed.
        {"load storing the constants' names before they are indexed",
         {"load " + consts + "; " + indexed},
         0,
         {},
         {{"w", secondElements}}},
        {"a script storing the constants' names before they are indexed",
         {"setconsts; " + indexed},
         0,
         {},
         {{"w", secondElements}},
         false},
        {"eval storing pi before it is indexed", {"eval('pi = [1 2 3];'); w = pi(2)"}, 0, {}, {{"w", {2}}}, false},
        {"eval storing a constant's name before each subscript form",
         {"eval('eps = [1 2; 3 4];'); w = [eps(2, :) eps(:, 1)' eps(:)' eps(2, 2)]"},
         0,
         {},
         {{"w", {3, 4, 1, 3, 1, 3, 2, 4, 4}}},
         false},
        {"a constant indexed", {"w = pi(1)"}, 0, {}, {{"w", {M_PI}}}},
        {"a constant indexed past its one element", {"w = pi(2)"}, errorIndexOutOfRange, {}, {{"w", {unnamed}, true}}},
        // exist, clear, save and load name the variables the statements store.
        {"exist before and after a clear",
         {"x = [7 8]", "e1 = exist('x')", "clear x", "e2 = exist('x')"},
         0,
         {},
         {{"e1", {1}}, {"e2", {0}}}},
        {"save, clear and load of a stored variable",
         {"xq = 5", "save " + xqfile + " xq", "clear xq", "e = exist('xq')", "load " + xqfile, "y = xq + 1"},
         0,
         {},
         {{"e", {0}}, {"y", {6}}}},
    };
    for (const NameRow& row : rows) check(row);
}

// An operand is the value its variable held when the expression read it: a call, a script,
// eval, ++ or a relation's recomputation later in the same expression changes the variable,
// never an operand read before. An undefined subscript fails as a read of its own name.
TEST_F(NameMeaning, AnOperandIsTheValueItsVariableHeldWhenRead) {
    const NameRow rows[] = {
        {"a call stores a global read before it",
         {"global g", "g = [1 2 3]", "c = g + setg()"},
         0,
         {},
         {{"c", {2, 3, 4}}, {"g", {100, 200, 300}, true}}},
        {"a built-in's argument read before a call stores it",
         {"global g", "g = [1 2 3]", "c = max(g, setg())"},
         0,
         {},
         {{"c", {1, 2, 3}}}},
        {"a call's element store between two reads",
         {"global g", "g = [1 2 3]", "c = [g setg1() g]"},
         0,
         {},
         {{"c", {1, 2, 3, 1, 100, 2, 3}}, {"g", {100, 2, 3}, true}}},
        {"a script run from a function stores between two reads",
         {"a = [1 2 3]", "c = [a f70() a]"},
         0,
         {},
         {{"c", {1, 2, 3, 1, 70, 2, 3}}, {"a", {70, 2, 3}}},
         false},
        {"eval stores between two reads",
         {"a = [1 2]", "c = [a eval('a(1) = 70;') a]"},
         0,
         {},
         {{"c", {1, 2, 70, 2}}},
         false},
        {"an increment between two reads", {"a = [1 2]", "c = [a ++a]"}, 0, {}, {{"c", {1, 2, 2, 3}}, {"a", {2, 3}}}},
        {"a postfix increment reads first", {"a = 5", "b = a++"}, 0, {}, {{"b", {5}}, {"a", {6}}}},
        {"a relation recomputed between two reads",
         {"a = 1", "b := a * 10", "c = [b seta() b]"},
         0,
         {},
         {{"c", {10, 0, 20}}, {"b", {20}}},
         false},
        // Scalars are stored in place: a constant's, a computed value's, a loop's pass.
        {"a call's scalar store between two reads",
         {"global a", "a = 1", "c = [a seta() a]"},
         0,
         {},
         {{"c", {1, 0, 2}}}},
        {"a call's store of a computed scalar between two reads",
         {"global a", "a = 1", "c = [a setabs() a]"},
         0,
         {},
         {{"c", {1, 0, 3}}}},
        {"a call's loop over a global between two reads",
         {"global g", "g = 5", "c = [g loopg() g]"},
         0,
         {},
         {{"c", {5, 0, 8}}}},
        // The rows above ran every read through the operand stack; a loop's short way keeps
        // its scalars apart from it.
        {"a scalar read in a loop before a call stores it",
         {"global g", "s = 0", "for k = 1:2, g = k; s = s + g*setg(); end"},
         0,
         {},
         {{"s", {3}}}},
    };
    for (const NameRow& row : rows) check(row);
}

// Inside brackets a comma ends an element, so a ++ or -- after it is the next element's
// prefix form; so is one after a blank with a name next. Written against the name before
// it, it is that name's postfix form. Each row starts from a = 1, b = 2.
TEST_F(NameMeaning, BracketsTellAPrefixIncrementFromAPostfixOne) {
    const struct Row {
        const char* text;
        Values c, a, b;
    } rows[] = {
        {"c = [b, ++a]", {2, 2}, {2}, {2}},         {"c = [b, --a]", {2, 0}, {0}, {2}},
        {"c = [b,++a]", {2, 2}, {2}, {2}},          {"c = [b , ++a]", {2, 2}, {2}, {2}},
        {"c = [b; ++a]", {2, 2}, {2}, {2}},         {"c = [b ++a]", {2, 2}, {2}, {2}},
        {"c = [b ++ a]", {2, 2}, {2}, {2}},         {"c = [b++, a]", {2, 1}, {1}, {3}},
        {"c = [b++ a]", {2, 1}, {1}, {3}},          {"c = [b --]", {2}, {1}, {1}},
        {"c = [max(b, ++a), a]", {2, 2}, {2}, {2}}, {"c = max(b, ++a)", {2}, {2}, {2}},
    };
    for (const Row& r : rows) check({r.text, {"a = 1", "b = 2", r.text}, 0, {}, {{"c", r.c}, {"a", r.a}, {"b", r.b}}});
}

TEST_F(NameMeaning, AnUndefinedSubscriptIsItsOwnError) {
    const char* undefined = "zz9 :  Undefined variable !";
    const NameRow rows[] = {
        {"a read", {"x = [1 2]", "y = x(zz9)"}, errorUndefinedVariable, {}, {{"y", {unnamed}, true}}, true, undefined},
        {"a read of a row", {"x = [1 2]", "y = x(1, zz9)"}, errorUndefinedVariable, {}, {}, true, undefined},
        {"a store", {"x = [1 2]", "x(zz9) = 1"}, errorUndefinedVariable, {}, {}, true, undefined},
        {"a store naming the first of two",
         {"x = [1 2]", "x(zz9, zz8) = 1"},
         errorUndefinedVariable,
         {},
         {},
         true,
         undefined},
        {"a store that would make its variable",
         {"w(zz9) = 1"},
         errorUndefinedVariable,
         {"e = exist('w')"},
         {{"e", {0}, true}},
         true,
         undefined},
    };
    for (const NameRow& row : rows) check(row);
}

// clear removes the variable it names, never the function beside it, whatever was cleared,
// stored and compiled before: `who` no longer lists the name, and the name calls its function
// file again, the next time as the first.
TEST_F(NameMeaning, ClearRemovesTheVariableItNames) {
    folder.write("result.m", "function y = result(x)\ny = x + 200;\n");
    folder.write("clrres.m", "clear result\nresult = [3 4];\nclear result\n");
    const struct Row {
        const char* what;
        std::vector<const char*> lines;
        const char* name;
        double called;  // name(2) once the variable is gone
    } rows[] = {
        {"cleared twice, stored again", {"ff = 1", "clear ff", "clear ff", "ff = [7 8];"}, "ff", 102},
        {"read and stored after a clear in one line", {"clear ff; a = ff(2); ff = [2 -2 6 -1];"}, "ff", 102},
        {"stored once", {"ff = [7 8];"}, "ff", 102},
        {"a script that clears its name at both ends, run twice", {"clrres", "clrres", "result = 5;"}, "result", 202},
    };
    for (const Row& row : rows) {
        for (const char* clear : {"clear ", "clear", "clear variables"}) {
            const std::string clearLine = std::string(clear) == "clear " ? std::string("clear ") + row.name : clear;
            SCOPED_TRACE(std::string(row.what) + ", then " + clearLine);
            EngineHost host;
            ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
            for (const char* line : row.lines) ASSERT_EQ(host.evaluate(line), 0) << line << ": " << host.errorText();
            ASSERT_EQ(host.evaluate(clearLine), 0) << host.errorText();
            ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
            const size_t before = host.printedText().size();
            ASSERT_EQ(host.evaluate("who"), 0) << host.errorText();
            EXPECT_EQ(host.printedText().find(std::string("    ") + row.name, before), std::string::npos)
                << host.printedText().substr(before);
            ASSERT_EQ(host.evaluate(std::string("w = ") + row.name + "(2)"), 0) << host.errorText();
            EXPECT_EQ(namedValues(host, "w"), Values{row.called});
            // And again: the name's variable comes and goes as often as it is stored and cleared.
            ASSERT_EQ(host.evaluate(std::string(row.name) + " = [5 6]; " + clearLine), 0) << host.errorText();
            ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
            ASSERT_EQ(host.evaluate(std::string("w = ") + row.name + "(2)"), 0) << host.errorText();
            EXPECT_EQ(namedValues(host, "w"), Values{row.called});
        }
    }
}

// A script or evaluated text run from a function names the workspace's variables in every
// statement, as its stores do: clear, save, load, exist, who and global act on the workspace and
// leave the function's own variables alone. Each row runs from a function with a variable x of
// its own, through a script, eval, eval in a script and a script through eval.
TEST_F(NameMeaning, ATextRunFromAFunctionNamesTheWorkspacesVariables) {
    const std::string saved = file("xsaved.mat");
    const struct Row {
        const char* what;
        std::string text;                 // statements on one line
        std::vector<std::string> before;  // typed first
        std::vector<std::string> after;   // typed after the call
        std::vector<NamedValue> workspace;
        const char* shown;   // a text the run prints, or null
        const char* hidden;  // a text it must not print, or null
    } rows[] = {
        {"clear of a name",
         "x = [7 8]; clear x",
         {},
         {"e = exist('x')"},
         {{"x", {unnamed}}, {"e", {0}}},
         nullptr,
         nullptr},
        {"clear of the variables",
         "x = [7 8]; clear variables",
         {"w = 3"},
         {},
         {{"x", {unnamed}}, {"w", {unnamed}}},
         nullptr,
         nullptr},
        {"clear of everything",
         "x = [7 8]; clear",
         {"w = 3"},
         {},
         {{"x", {unnamed}}, {"w", {unnamed}}},
         nullptr,
         nullptr},
        {"save",
         "x = 5; save " + saved + " x",
         {},
         {"clear x", "load " + saved, "s = x"},
         {{"s", {5}}},
         nullptr,
         nullptr},
        {"load",
         "load " + saved + "; y = x + 1",
         {"x = 9", "save " + saved + " x", "clear x"},
         {},
         {{"x", {9}}, {"y", {10}}},
         nullptr,
         nullptr},
        {"exist of the function's own name", "e = exist('x')", {}, {}, {{"e", {0}}}, nullptr, nullptr},
        {"exist of a workspace variable",
         "e = exist('x')",
         {"x = [4 5]"},
         {},
         {{"e", {1}}, {"x", {4, 5}}},
         nullptr,
         nullptr},
        {"who", "wsv = 2; who", {}, {}, {{"wsv", {2}}}, "    wsv", "    x\t"},
        {"global", "global x; x = 6", {}, {"global x", "g = x"}, {{"g", {6}}}, nullptr, nullptr},
    };
    const struct Place {
        const char* what;
        const char* caller;    // the caller's statement that runs the text; null: eval of it
        bool scriptEvaluates;  // the script wstext.m holds eval of the text, not the text
    } places[] = {
        {"a script", "wstext", false},
        {"eval", nullptr, false},
        {"eval in a script", "wstext", true},
        {"a script through eval", "eval('wstext');", false},
    };
    for (const Row& row : rows) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(row.what) + ", through " + place.what);
            const std::string evaluated = "eval('" + doubledQuotes(row.text) + "');";
            folder.write("wstext.m", ((place.scriptEvaluates ? evaluated : row.text) + "\n").c_str());
            const std::string runs = place.caller != nullptr ? place.caller : evaluated;
            folder.write("wscaller.m", ("function r = wscaller()\nx = 1;\n" + runs + "\nr = x;\n").c_str());
            EngineHost host;
            ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
            for (const std::string& line : row.before)
                ASSERT_EQ(host.evaluate(line), 0) << line << ": " << host.errorText();
            const size_t printedBefore = host.printedText().size();
            EXPECT_EQ(host.evaluate("r = wscaller()"), 0) << host.errorText();
            const std::string printed = host.printedText().substr(printedBefore);
            // The function's own x is as it set it.
            EXPECT_EQ(namedValues(host, "r"), Values{1});
            if (row.shown != nullptr) {
                EXPECT_NE(printed.find(row.shown), std::string::npos) << printed;
            }
            if (row.hidden != nullptr) {
                EXPECT_EQ(printed.find(row.hidden), std::string::npos) << printed;
            }
            for (const std::string& line : row.after)
                EXPECT_EQ(host.evaluate(line), 0) << line << ": " << host.errorText();
            for (const NamedValue& x : row.workspace) EXPECT_EQ(namedValues(host, x.name), x.values) << x.name;
        }
    }
}

// A keyboard session held in a function: names typed there are the function's, and the
// function's statements after the session find them so; `global` typed there ties the
// function's name to the workspace's variable for the lines after it; a relation, which
// joins workspace variables, is refused with its own error; a store typed there leaves the
// operands the suspended expression read before the session as they were read.
TEST_F(NameMeaning, NamesTypedInAKeyboardSessionAreTheFunctions) {
    folder.write("kf.m", "function y = kf(v)\nkeyboard\ny = v * 2;\n");
    folder.write("kg.m", "function y = kg()\nkeyboard\ny = 1;\n");
    const struct Case {
        const char* what;
        const char* before;
        const char* call;
        std::vector<const char*> typed;
        std::vector<NamedValue> expected;
        const char* printed;  // a text the session prints, or null for no error at all
    } cases[] = {
        {"a constant and a built-in assigned",
         "",
         "y = kb1(1)",
         {"pi = 3", "x = pi", "sin = 4\x1a"},
         // The function's own sin after the session: its statement reads the variable.
         {{"y", {7}}, {"p", {M_PI}}, {"s", {0}}, {"pi", {unnamed}}, {"sin", {unnamed}}},
         nullptr},
        {"a function file's name read beside the workspace's variable",
         "ff = [7 8]",
         "y = kb1(1)",
         {"x = ff(1)\x1a"},
         {{"y", {101 + std::sin(1.0)}}, {"z", {8}}, {"ff", {7, 8}}},
         nullptr},
        {"global typed alone, then the name read and stored",
         "a = 1",
         "y = kf(3)",
         {"global a", "z = a", "a = 9\x1a"},
         {{"y", {6}}, {"a", {9}}},
         nullptr},
        {"global and a store on one line",
         "a = 1",
         "y = kf(3)",
         {"global a; a = 11\x1a"},
         {{"y", {6}}, {"a", {11}}},
         nullptr},
        {"a relation is refused",
         "q = 1",
         "y = kf(3)",
         {"r := q + v", "w = 5\x1a"},
         {{"y", {6}}, {"r", {unnamed}}, {"w", {unnamed}}},
         "Relations are not allowed in a function !"},
        {"a global stored between two reads of the suspended expression",
         "global a; a = [1 2 3]",
         "c = [a kg() a]",
         {"global a; a(1) = 70\x1a"},
         {{"c", {1, 2, 3, 1, 70, 2, 3}}, {"a", {70, 2, 3}}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineHost host;
        ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
        if (c.before[0] != 0) {
            ASSERT_EQ(host.evaluate(c.before), 0) << host.errorText();
        }
        for (const char* line : c.typed) host.queueKeyboardLine(line);
        ASSERT_EQ(host.evaluate(c.call), 0) << host.errorText();
        if (c.printed == nullptr) {
            EXPECT_EQ(host.printedText().find("Undefined"), std::string::npos) << host.printedText();
        } else {
            EXPECT_NE(host.printedText().find(c.printed), std::string::npos) << host.printedText();
        }
        for (const char* line : {"p = pi", "s = sin(0)", "z = ff(2)"}) host.evaluate(line);
        for (const NamedValue& x : c.expected) EXPECT_EQ(namedValues(host, x.name), x.values) << x.name;
        char relations[QALIX_NAME_LIST_BYTES] = {};
        ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoRelations, nullptr, relations), 0);
        EXPECT_STREQ(relations, "");
    }
}

// A host storing a name new to a running call (from its yield), then a keyboard line of that
// call making another: each is a variable of the call's own, neither taking the other's place.
TEST_F(NameMeaning, ACallTakesNewNamesFromTheHostAndFromItsKeyboardLines) {
    folder.write("kbh.m", "function y = kbh(x)\nkeyboard\ny = x;\n");
    EngineHost host;
    ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
    ASSERT_EQ(QalixSetOption(host.engine(), QalixDebugNotify, 1, nullptr), 0);
    bool stored = false;
    host.atYield = [&] {
        // Once inside the call (its argument x is there to read).
        QalixValueRecord x{};
        if (stored || host.getRecord("x", &x) != 0 || x.type != QalixTypeReal) return;
        const double five = 5;
        QalixValueRecord rec{};
        rec.rows = 1;
        rec.cols = 1;
        rec.type = QalixTypeReal;
        rec.data = const_cast<double*>(&five);
        stored = QalixSetValue(host.engine(), "hz", &rec) == 0;
    };
    host.queueKeyboardLine("kz = hz + 1");
    host.queueKeyboardLine("x = kz\x1a");
    ASSERT_EQ(host.evaluate("y = kbh(1)"), 0) << host.errorText();
    EXPECT_TRUE(stored);
    EXPECT_EQ(namedValues(host, "y"), Values{6});
    EXPECT_EQ(namedValues(host, "hz"), Values{unnamed});
    EXPECT_EQ(namedValues(host, "kz"), Values{unnamed});
}

}  // namespace
