// who, whos, clear, global, casesen, the predicates, setstr, exist, iscompiled, clock and
// pause, driven through the exported interface: the exact listing texts, which names each
// form of clear removes or keeps, and the answers of the queries over a table of values.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

// Each line ends in CR LF, and a line holding one space closes the listing, as who and whos print
// them.
std::string listing(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s + " \r\n";
}

// The two system variables every table shows, as who lists them.
std::string pwdSize() {
    // _NUMOPWD holds the current path as a 1 x n string, so a path of 6 characters lists as '1 x
    // 6' with a total of 6.
    const size_t n = std::filesystem::current_path().string().size();
    return "1 x " + std::to_string(n) + "\t" + std::to_string(n);
}

// dir is declared before host, so it is made before the host and removed after it.
class WorkspaceCommands : public ::testing::Test {
protected:
    ScratchDirectory dir;
    EngineHost host;

    // Type 0 is what valueOf answers for a name that has no value.
    bool exists(const char* name) { return valueOf(host, name).type != 0; }
    const SymbolEntry* globalEntry(const char* name) { return host.engine()->globalTable->find(name, 0); }
};

TEST_F(WorkspaceCommands, WhoAndWhosListTheVariablesSortedWithSizes) {
    ASSERT_EQ(setValue(host, "x", R, 2, 3, {1, 2, 3, 4, 5, 6}), 0);
    ASSERT_EQ(setValue(host, "longername", R, 1, 1, {7}), 0);
    ASSERT_EQ(setComplex(host, "z", 1, 2, {1, 2, 3, 4}), 0);
    ASSERT_EQ(run(host, {"e = []", "Beta = 1"}), "");
    host.clearRecords();
    // System variables come first, then the user's names, with uppercase Beta before the lowercase
    // ones. Names of up to four letters carry a trailing tab; the longer names shown here carry
    // none.
    ASSERT_EQ(run(host, {"who"}), "");
    EXPECT_EQ(host.printedText(),
              "Your variables are :\r\n" + listing({"    _NUMOPATH", "    _NUMOPWD", "    Beta\t", "    e\t",
                                                    "    longername", "    x\t", "    z\t"}));
    host.clearRecords();
    ASSERT_EQ(run(host, {"whos"}), "");
    // Size is rows x columns and Total is their product, so the empty e shows 0 x 0 and 0. NO has
    // a trailing space so it matches the width of YES.
    EXPECT_EQ(host.printedText(),
              "Your variables are :\r\nName\t\tSize\tTotal\tComplex\r\n" +
                  listing({"    _NUMOPATH\t1 x 1\t1\tNO ", "    _NUMOPWD\t" + pwdSize() + "\tNO ",
                           "    Beta\t\t1 x 1\t1\tNO ", "    e\t\t0 x 0\t0\tNO ", "    longername\t1 x 1\t1\tNO ",
                           "    x\t\t2 x 3\t6\tNO ", "    z\t\t1 x 2\t2\tYES"}));
}

TEST_F(WorkspaceCommands, ClearRemovesNamesAndKeepsGlobalsEmpty) {
    struct Case {
        const char* command;
        std::vector<const char*> gone;
        std::vector<const char*> kept;
        bool emptiesGlobal;
    };
    // clear A touches nothing because names are case-sensitive, and an unknown name is no error.
    // The word variables is matched in either case. Clearing g by name empties it but keeps it.
    const std::vector<Case> cases = {
        {"clear a", {"a"}, {"b", "c", "g"}, false},
        {"clear a c", {"a", "c"}, {"b", "g"}, false},
        {"clear A", {}, {"a", "b", "c", "g"}, false},  // names are case-sensitive by default
        {"clear nothing_here", {}, {"a", "b", "c", "g"}, false},
        {"clear variables", {"a", "b", "c"}, {"g"}, true},
        {"clear VARIABLES", {"a", "b", "c"}, {"g"}, true},
        {"clear g", {}, {"a", "b", "c", "g"}, true},
    };
    for (const Case& c : cases) {
        // A new host for each case, so each command acts on the same five fresh lines; the
        // fixture's host plays no part.
        EngineHost h;
        ASSERT_EQ(run(h, {"a = 1", "b = 2", "c = 3", "global g", "g = 4"}), "");
        ASSERT_EQ(run(h, {c.command}), "") << c.command;
        for (const char* n : c.gone) EXPECT_EQ(valueOf(h, n).type, 0) << c.command << ": " << n;
        for (const char* n : c.kept) EXPECT_NE(valueOf(h, n).type, 0) << c.command << ": " << n;
        // Whatever the command, g keeps its entry and its GLOBAL flag; only its kind tells whether
        // the value went.
        const SymbolEntry* g = h.engine()->globalTable->find("g", 0);
        ASSERT_NE(g, nullptr) << c.command;
        EXPECT_TRUE(g->hasFlag(SymbolEntry::GLOBAL)) << c.command;
        // A cleared global stays, empty.
        EXPECT_EQ(g->kind, c.emptiesGlobal ? int(SymbolEntry::EMPTY) : int(SymbolEntry::DARRAY)) << c.command;
        // The table still works for new names after the removal.
        EXPECT_EQ(run(h, {"a = 9", "y = a"}), "") << c.command;
        EXPECT_TRUE(matches(valueOf(h, "y"), {R, 1, 1, {9}})) << c.command;
    }
}

TEST_F(WorkspaceCommands, ClearAllRunsRestartAndClearFunctionsReloadsFromFiles) {
    // The bare clear runs restart.m, so its variable marks that the restart happened.
    ScratchDirectory::write(dir.path() / "restart.m", "restarted = 7\n");
    ScratchDirectory::write(dir.path() / "plusone.m", "function y = plusone(x)\ny = x + 1;\n");
    EngineHost h;
    // The first call loads plusone from its file.
    ASSERT_EQ(run(h, {"a = 1", "global g", "g = 2", "y = plusone(1)"}), "");
    EXPECT_TRUE(matches(valueOf(h, "y"), {R, 1, 1, {2}}));
    ASSERT_EQ(run(h, {"clear functions"}), "");
    // clear functions keeps variables but drops the loaded function: its entry is either gone or
    // no longer of a function kind.
    EXPECT_NE(valueOf(h, "a").type, 0);
    const SymbolEntry* f = h.engine()->globalTable->find("plusone", 0);
    EXPECT_TRUE(f == nullptr || (f->kind != SymbolEntry::FUNCTION_MPAR && f->kind != SymbolEntry::FUNCTION_1PAR));
    // The next call loads the file again and answers 6.
    ASSERT_EQ(run(h, {"y = plusone(5)"}), "");
    EXPECT_TRUE(matches(valueOf(h, "y"), {R, 1, 1, {6}}));

    ASSERT_EQ(run(h, {"clear"}), "");
    // A bare clear removes the user's variables, runs restart.m and leaves the global g as an
    // empty entry.
    EXPECT_EQ(valueOf(h, "a").type, 0);
    EXPECT_EQ(valueOf(h, "y").type, 0);
    EXPECT_TRUE(matches(valueOf(h, "restarted"), {R, 1, 1, {7}}));
    const SymbolEntry* g = h.engine()->globalTable->find("g", 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, SymbolEntry::EMPTY);
    // Built-in names and system variables survive clearing everything.
    ASSERT_EQ(run(h, {"y = sum([1 2 3]) + pi * 0"}), "");
    EXPECT_TRUE(matches(valueOf(h, "y"), {R, 1, 1, {6}}));
    EXPECT_NE(valueOf(h, "_NUMOPWD").type, 0);
}

TEST_F(WorkspaceCommands, GlobalDeclaresAndKeepsValues) {
    // A new name becomes an empty global, an existing x keeps its 5 and gains the flag, and
    // declaring x again is no error.
    ASSERT_EQ(run(host, {"global fresh", "x = 5", "global x", "global x"}), "");
    const SymbolEntry* fresh = globalEntry("fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->kind, SymbolEntry::EMPTY);
    EXPECT_TRUE(fresh->hasFlag(SymbolEntry::GLOBAL));
    const SymbolEntry* x = globalEntry("x");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->hasFlag(SymbolEntry::GLOBAL));
    EXPECT_TRUE(matches(valueOf(host, "x"), {R, 1, 1, {5}}));
    // Clearing a global by name keeps its entry, emptied.
    ASSERT_EQ(run(host, {"clear x"}), "");
    ASSERT_NE(globalEntry("x"), nullptr);
    EXPECT_EQ(globalEntry("x")->kind, SymbolEntry::EMPTY);
}

// global run inside a function, whose locals are the current table: the function's name is
// the one global variable from then on, the command level's variable of that name when there
// is one (which stays, global), else a new empty one.
TEST_F(WorkspaceCommands, GlobalInsideAFunction) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // command-level lines before the call
        const char* body;                 // the body of r = f()
        std::vector<double> r;            // what f answers; none for empty
        bool xStays;                      // x is still in the global table afterwards
        bool xGlobal;
        std::vector<double> x;  // its value; none for empty
    };
    // In the second case f's local 3 gives way to the command level's 7, so r is 7. In the first
    // and last cases the declared name is new, so r ends empty.
    const std::vector<Case> cases = {
        {"a new name: entered empty and global; the local is the global from then on",
         {},
         "x = 3;\nglobal x\nr = x;\n",
         {},
         true,
         true,
         {}},
        {"a plain variable and a local before: the local is the variable, which stays, global",
         {"x = 7"},
         "x = 3;\nglobal x\nr = x;\n",
         {7},
         true,
         true,
         {7}},
        {"a plain variable and no local: it becomes global", {"x = 7"}, "global x\nr = 1;\n", {1}, true, true, {7}},
        {"a global already: left alone", {"global x", "x = 7"}, "global x\nr = 1;\n", {1}, true, true, {7}},
        {"a global and a local before: the local is the new global y",
         {"global x", "x = 7"},
         "y = 3;\nglobal y x\nr = y;\n",
         {},
         true,
         true,
         {7}},
    };
    for (const Case& c : cases) {
        // f.m is rewritten before each new host is made, so each host sees that case's body.
        ScratchDirectory::write(dir.path() / "f.m", std::string("function r = f()\n") + c.body);
        EngineHost h;
        ASSERT_EQ(run(h, c.before), "") << c.what;
        ASSERT_EQ(run(h, {"r = f()"}), "") << c.what;
        if (c.r.empty())
            EXPECT_EQ(h.engine()->globalTable->find("r", 0)->kind, SymbolEntry::EMPTY) << c.what;
        else
            EXPECT_TRUE(matches(valueOf(h, "r"), {R, 1, 1, c.r})) << c.what;
        const SymbolEntry* x = h.engine()->globalTable->find("x", 0);
        // The branch below checks that a removed x has no value.
        ASSERT_EQ(x != nullptr, c.xStays) << c.what;
        if (x == nullptr) {
            EXPECT_EQ(valueOf(h, "x").type, 0) << c.what;
            continue;
        }
        EXPECT_EQ(x->hasFlag(SymbolEntry::GLOBAL), c.xGlobal) << c.what;
        if (c.x.empty())
            EXPECT_EQ(x->kind, SymbolEntry::EMPTY) << c.what;
        else
            EXPECT_TRUE(matches(valueOf(h, "x"), {R, 1, 1, c.x})) << c.what;
        // The command level keeps using the name as any other.
        ASSERT_EQ(run(h, {"x = 9", "y = x"}), "") << c.what;
        EXPECT_TRUE(matches(valueOf(h, "y"), {R, 1, 1, {9}})) << c.what;
    }
}

// Globals declared by a script and by a function are listed and cleared as the command
// level's own globals.
TEST_F(WorkspaceCommands, GlobalsOfScriptsAndFunctionsAreListedAndKeptByClear) {
    // A script and a function each declare a global; the engine name h is separate from the C++
    // host h.
    ScratchDirectory::write(dir.path() / "declare.m", "global s\ns = 4;\n");
    ScratchDirectory::write(dir.path() / "g.m", "function r = g()\nglobal h\nr = 1;\n");
    EngineHost h;
    // The script sets s to 4, while g declares h with no value.
    ASSERT_EQ(run(h, {"a = 1", "declare", "r = g()"}), "");
    for (const char* name : {"s", "h"}) {
        const SymbolEntry* e = h.engine()->globalTable->find(name, 0);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_TRUE(e->hasFlag(SymbolEntry::GLOBAL)) << name;
    }
    EXPECT_TRUE(matches(valueOf(h, "s"), {R, 1, 1, {4}}));
    h.clearRecords();
    ASSERT_EQ(run(h, {"whos"}), "");
    EXPECT_EQ(h.printedText(), "Your variables are :\r\nName\t\tSize\tTotal\tComplex\r\n" +
                                   listing({"    _NUMOPATH\t1 x 1\t1\tNO ", "    _NUMOPWD\t" + pwdSize() + "\tNO ",
                                            "    a\t\t1 x 1\t1\tNO ", "    h\t\t0 x 0\t0\tNO ",
                                            "    r\t\t1 x 1\t1\tNO ", "    s\t\t1 x 1\t1\tNO "}));
    // A bare clear removes a and r but keeps both globals, which who still lists, now emptied.
    ASSERT_EQ(run(h, {"clear"}), "");
    h.clearRecords();
    ASSERT_EQ(run(h, {"who"}), "");
    EXPECT_EQ(h.printedText(),
              "Your variables are :\r\n" + listing({"    _NUMOPATH", "    _NUMOPWD", "    h\t", "    s\t"}));
    for (const char* name : {"s", "h"}) {
        const SymbolEntry* e = h.engine()->globalTable->find(name, 0);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_TRUE(e->hasFlag(SymbolEntry::GLOBAL)) << name;
        EXPECT_EQ(e->kind, SymbolEntry::EMPTY) << name;
    }
    // A function compiled now sees the global and writes through to it.
    ScratchDirectory::write(dir.path() / "put.m", "function put(v)\nglobal s\ns = v;\n");
    // put.m is written after the host has started, so the path is scanned again for the engine to
    // find it.
    h.engine()->globalTable->scanPath(nullptr);
    // put writes its argument through the global declaration, so the command level's s becomes 5.
    ASSERT_EQ(run(h, {"put(5)", "y = s"}), "");
    EXPECT_TRUE(matches(valueOf(h, "y"), {R, 1, 1, {5}}));
}

TEST_F(WorkspaceCommands, CasesenSetsHowNamesCompare) {
    ASSERT_EQ(run(host, {"x = 3"}), "");
    // Names are case-sensitive by default, so X is not x and the run fails.
    EXPECT_NE(run(host, {"y = X"}), "");
    ASSERT_EQ(run(host, {"casesen off", "y = X"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {3}}));
    EXPECT_EQ(host.engine()->caseWord, 0);
    // A bare casesen turns sensitivity back on, and the current table then compares names the same
    // way.
    ASSERT_EQ(run(host, {"casesen"}), "");
    EXPECT_EQ(host.engine()->caseWord, 1);
    EXPECT_EQ(host.engine()->currentTable->caseSensitive(), 1);
    // The words match in any case: OFF followed by On leaves names case-sensitive.
    ASSERT_EQ(run(host, {"casesen OFF", "casesen On"}), "");
    EXPECT_EQ(host.engine()->caseWord, 1);
    // An unknown word fails and leaves the setting as it was.
    EXPECT_EQ(run(host, {"casesen maybe"}), failure("casesen", "Invalid operand !"));
    EXPECT_EQ(host.engine()->caseWord, 1);
}

TEST_F(WorkspaceCommands, PredicatesAnswerOverATableOfValues) {
    ASSERT_EQ(setValue(host, "m", R, 2, 3, {1, 2, 3, 4, 5, 6}), 0);
    ASSERT_EQ(setValue(host, "r", R, 1, 3, {1, 2, 3}), 0);
    ASSERT_EQ(setValue(host, "c", R, 3, 1, {1, 2, 3}), 0);
    ASSERT_EQ(setValue(host, "k", R, 1, 1, {4}), 0);
    ASSERT_EQ(setComplex(host, "z", 1, 1, {1, 2}), 0);
    ASSERT_EQ(run(host, {"e = []", "s = 'ab'"}), "");
    struct Case {
        const char* expression;
        double answer;
    };
    // The edge cases: a 1 x 1 value counts as a column and as a vector, the empty matrix is
    // neither a column nor real, a complex 1 x 1 is a scalar, and a string is real.
    const std::vector<Case> cases = {
        {"isempty(e)", 1},  {"isempty([])", 1}, {"isempty(m)", 0},  {"isempty(k)", 0},  {"isstr(s)", 1},
        {"isstr(m)", 0},    {"isstr(e)", 0},    {"iscmplx(z)", 1},  {"iscmplx(m)", 0},  {"iscol(c)", 1},
        {"iscol(r)", 0},    {"iscol(k)", 1},    {"iscol(e)", 0},    {"isrow(r)", 1},    {"isrow(c)", 0},
        {"isvector(k)", 1}, {"isvector(c)", 1}, {"isvector(m)", 0}, {"isscalar(k)", 1}, {"isscalar(r)", 0},
        {"isscalar(z)", 1}, {"isreal(m)", 1},   {"isreal(z)", 0},   {"isreal(e)", 0},   {"isreal(s)", 1},
    };
    for (const Case& c : cases) {
        // Each answer is a 1 x 1 real value, 1 or 0, held in y.
        ASSERT_EQ(run(host, {std::string("y = ") + c.expression}), "") << c.expression;
        EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {c.answer}})) << c.expression;
    }
    // The operands are left as they were.
    EXPECT_TRUE(matches(valueOf(host, "m"), {R, 2, 3, {1, 2, 3, 4, 5, 6}}));
}

TEST_F(WorkspaceCommands, SetstrMarksACopyAndRefusesNonNumbers) {
    ASSERT_EQ(setValue(host, "m", R, 1, 2, {65, 66}), 0);
    // setstr answers a string copy; m itself stays a number, so isstr(m) is 0.
    ASSERT_EQ(run(host, {"s = setstr(m)", "a = isstr(s)", "b = isstr(m)"}), "");
    EXPECT_EQ(valueOf(host, "s").type, QalixTypeString);
    EXPECT_TRUE(matches(valueOf(host, "a"), {R, 1, 1, {1}}));
    EXPECT_TRUE(matches(valueOf(host, "b"), {R, 1, 1, {0}}));
    // An expression is accepted: m + 1 gives the codes 66 and 67.
    ASSERT_EQ(run(host, {"t = setstr(m + 1)"}), "");
    EXPECT_EQ(valueOf(host, "t").type, QalixTypeString);
    EXPECT_TRUE(matches(valueOf(host, "t"), {QalixTypeString, 1, 2, {66, 67}}));
    EXPECT_EQ(run(host, {"u = setstr([])"}), failure("setstr", "Invalid operand !"));
}

TEST_F(WorkspaceCommands, ExistFindsFilesThenVariables) {
    ScratchDirectory::write(dir.path() / "thing.m", "q = 1\n");
    ScratchDirectory::write(dir.path() / "Notes.TXT", "text\n");
    ScratchDirectory::write(dir.path() / "twice.m", "q = 2\n");
    ScratchDirectory::write(dir.path() / "sq.m", "function y = sq(x)\ny = x * x;\n");
    EngineHost h;
    // Calling sq(2) loads sq, so iscompiled('sq') answers 1 below; twice is both a file and a
    // variable.
    ASSERT_EQ(run(h, {"v = 1", "twice = 3", "w = sq(2)"}), "");
    struct Case {
        const char* expression;
        double answer;
    };
    // A file answers 2 and wins over a variable of the same name. Notes.TXT is found as notes.txt
    // because case is ignored. 'v.m' answers 1, as the variable v does, since no such file exists.
    const std::vector<Case> cases = {
        {"exist('thing')", 2},   {"exist('notes.txt')", 2}, {"exist('twice')", 2},
        {"exist('v')", 1},       {"exist('nothing')", 0},   {"exist('v.m')", 1},
        {"iscompiled('sq')", 1}, {"iscompiled('v')", 0},    {"iscompiled('nothing')", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(h, {std::string("y = ") + c.expression}), "") << c.expression;
        EXPECT_TRUE(matches(valueOf(h, "y"), {R, 1, 1, {c.answer}})) << c.expression;
    }
    // Both take a name as text, so the number 5 and the value of v are refused.
    EXPECT_EQ(run(h, {"y = exist(5)"}), failure("exist", "Invalid operand !"));
    EXPECT_EQ(run(h, {"y = iscompiled(v)"}), failure("iscompiled", "Invalid operand !"));
}

TEST_F(WorkspaceCommands, ClockReadsTheLocalTime) {
    // The time is taken before the run, so the year that clock reports can only be the same or
    // later.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(run(host, {"t = clock"}), "");
    const Value t = valueOf(host, "t");
    ASSERT_EQ(t.type, R);
    ASSERT_EQ(t.rows, 1);
    ASSERT_EQ(t.cols, 6);
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_GE(t.data[0], local.tm_year + 1900);
    // Past the year only ranges are checked, since the time moves on between the two readings;
    // seconds up to 60 allow for a leap second.
    EXPECT_GE(t.data[1], 1);
    EXPECT_LE(t.data[1], 12);
    EXPECT_GE(t.data[2], 1);
    EXPECT_LE(t.data[2], 31);
    EXPECT_LE(t.data[3], 23);
    EXPECT_LE(t.data[4], 59);
    EXPECT_GE(t.data[5], 0);
    EXPECT_LT(t.data[5], 61);
}

TEST_F(WorkspaceCommands, PauseHandsTheHostTheSeconds) {
    ASSERT_EQ(setComplex(host, "z", 1, 1, {1, 2}), 0);
    // Each pause is handed to the host, which records it: 2.9 becomes 2 seconds, a bare pause
    // becomes -1, and pause(0) becomes 0.
    ASSERT_EQ(run(host, {"pause(2.9)", "pause", "pause(0)"}), "");
    ASSERT_EQ(host.pauses.size(), 3u);
    EXPECT_EQ(host.pauses[0].seconds, 2);
    EXPECT_EQ(host.pauses[0].text, "Press OK to continue : ");
    EXPECT_EQ(host.pauses[0].code, 0);
    EXPECT_EQ(host.pauses[1].seconds, -1);
    EXPECT_EQ(host.pauses[2].seconds, 0);
    // A complex operand and a second argument are both refused.
    EXPECT_EQ(run(host, {"pause(z)"}), failure("pause", "Invalid operand !"));
    EXPECT_EQ(run(host, {"pause('a', 2)"}), failure("pause", "Too many arguments !"));
    // Refused calls record no pause.
    EXPECT_EQ(host.pauses.size(), 3u);
}

}  // namespace
