// Blocks (if, while, for, break, return) and the program-file runner behind
// QalixScript, driven through the exported interface.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace {

class ControlFlow : public ::testing::Test {
protected:
    QalixProgram* e() { return host.engine(); }
    int eval(const std::string& text) { return host.evaluate(text); }
    QalixValueRecord record(const char* name) { return host.record(name); }
    std::vector<double> values(const char* name) { return host.elementsOf(record(name)); }
    double value(const char* name) {
        std::vector<double> d = values(name);
        return d.empty() ? -999.0 : d[0];
    }
    EngineHost host;
};

TEST_F(ControlFlow, TruthOfConditions) {
    struct Case {
        const char* condition;
        double branch;  // 1 the if part, 2 the else part
    } cases[] = {
        {"[]", 2}, {"[1 0]", 2}, {"[1 2; 3 4]", 1}, {"0+1i", 2}, {"'ab'", 1}, {"-0", 2}, {"1e-300", 1}, {"2+0i", 1},
    };
    for (const Case& c : cases) {
        std::string text = std::string("r = 0; if ") + c.condition + ", r = 1; else r = 2; end";
        ASSERT_EQ(eval(text), 0) << text << host.errorText();
        EXPECT_EQ(value("r"), c.branch) << c.condition;
    }
    ASSERT_EQ(eval("if 0, r = 1; elseif [], r = 2; elseif 3, r = 3; else r = 4; end"), 0);
    EXPECT_EQ(value("r"), 3.0);
    ASSERT_EQ(eval("if 0, r = 1; elseif 0, r = 2; end"), 0);
    EXPECT_EQ(value("r"), 3.0);  // no clause true, no else: nothing runs
    EXPECT_EQ(eval("if notDefinedYet, r = 1; end"), errorUndefinedVariable);
    EXPECT_EQ(e()->currentStack->count(), 0);
}

TEST_F(ControlFlow, WhileLoops) {
    ASSERT_EQ(eval("n = 0; while n < 5, n = n + 1; end"), 0) << host.errorText();
    EXPECT_EQ(value("n"), 5.0);
    ASSERT_EQ(eval("c = 3; while c, c = []; end"), 0) << host.errorText();  // [] ends the loop
    EXPECT_EQ(eval("while alsoUndefined, end"), errorUndefinedVariable);
    ASSERT_EQ(eval("n = 0; while 1, n = n + 1; if n == 3, break, end, end"), 0);
    EXPECT_EQ(value("n"), 3.0);
    // break inside if inside while: the rest of that pass does not run.
    ASSERT_EQ(eval("n = 0; m = 0; while n < 10, n = n + 1; if n > 2, break, end, m = m + 1; end"), 0);
    EXPECT_EQ(value("m"), 2.0);
}

TEST_F(ControlFlow, ForPassesOverColumns) {
    ASSERT_EQ(eval("c = 0; for v = [1 2 3; 4 5 6], c = c + 1; end"), 0) << host.errorText();
    EXPECT_EQ(value("c"), 3.0);
    EXPECT_EQ(values("v"), (std::vector<double>{3, 6}));
    EXPECT_EQ(record("v").rows, 2);
    ASSERT_EQ(eval("v = 9; for v = [], v = 1; end"), 0);
    EXPECT_EQ(value("v"), 9.0);  // no pass leaves the variable as it was
    ASSERT_EQ(eval("for z = [1+2i 3], end"), 0);
    EXPECT_EQ(record("z").type, QalixTypeComplex);
    EXPECT_EQ(values("z"), (std::vector<double>{3, 0}));
    ASSERT_EQ(eval("for ch = 'ab', end"), 0);
    EXPECT_EQ(value("ch"), 98.0);
    EXPECT_EQ(record("ch").type, QalixTypeReal);  // a fresh variable shows numbers
    ASSERT_EQ(eval("s = 0; for k = 1:10, if k == 4, break, end, s = s + k; end"), 0);
    EXPECT_EQ(value("s"), 6.0);
    EXPECT_EQ(value("k"), 4.0);
    EXPECT_EQ(eval("for k = notThere, end"), errorUndefinedVariable);
}

// A loop over a range gets exactly the made range's elements, in order, as many passes as it
// has elements, and leaves the variable at the last one (or untouched when there is none),
// also when the variable holds something else first or the body changes it.
TEST_F(ControlFlow, RangeLoopsPassOverTheMadeRangesElements) {
    ASSERT_EQ(eval("lo = 0.3; st = 0.1; hi = 0.6;"), 0);
    const char* ranges[] = {
        "1:5", "0:0.1:0.3", "0.1:0.1:1", "1:0.2:2", "10:-3:-5", "-1:0.7:2.5", "1.5:4", "1e15:1e15+4",
        "1:1", "0:1e-1:1",  "lo:st:hi",  "[2 5]:4", "-3:-1",    "1:3 + 1",    "(1:4)", "-(1:3)",
        "5:1", "1:0:5",     "2:-1:3",    "1:-1",    "(1:3)'",   "[1:3]",
    };
    const char* starts[] = {"k = -7;", "k = [1 2 3];", "k = 2i;"};
    for (const char* range : ranges) {
        for (const char* start : starts) {
            const std::string text = std::string(start) + " w = " + range + "; v = []; n = 0; for k = " + range +
                                     ", v = [v k]; n = n + 1; end";
            SCOPED_TRACE(text);
            ASSERT_EQ(eval(text), 0) << host.errorText();
            const QalixValueRecord w = record("w");
            const std::vector<double> made = values("w");
            EXPECT_EQ(value("n"), double(w.cols));
            if (w.rows == 1) {
                EXPECT_EQ(values("v"), made);
            }
            if (w.cols == 0) continue;
            const QalixValueRecord k = record("k");
            EXPECT_EQ(k.type, QalixTypeReal);
            EXPECT_EQ(k.rows, w.rows);
            EXPECT_EQ(k.cols, 1);
            const std::vector<double> last(made.end() - w.rows, made.end());
            EXPECT_EQ(values("k"), last);
        }
    }
    // No pass leaves the variable as it was, or undefined.
    ASSERT_EQ(eval("k = -7; for k = 5:1, k = 0; end"), 0);
    EXPECT_EQ(value("k"), -7.0);
    ASSERT_EQ(eval("for neverSet = 1:0.5:0, end; for neverSetEither = [], end"), 0);
    EXPECT_EQ(record("neverSet").type, record("neverSetEither").type);
    EXPECT_NE(record("neverSet").type, QalixTypeReal);
    // The body's own changes to the variable last until the next pass.
    ASSERT_EQ(eval("v = []; for k = 1:3, k = [k k]; v = [v k]; end"), 0);
    EXPECT_EQ(values("v"), (std::vector<double>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(values("k"), (std::vector<double>{3, 3}));
    ASSERT_EQ(eval("s = 0; for k = 1:4, s = s + k; k = 100; end"), 0);
    EXPECT_EQ(value("s"), 10.0);
    EXPECT_EQ(value("k"), 100.0);
    // A range the made row could not hold fails as making it fails.
    const int madeError = eval("w = 1:NaN;");
    EXPECT_NE(madeError, 0);
    EXPECT_EQ(eval("n = 0; for k = 1:NaN, n = 1; end"), madeError);
    EXPECT_EQ(value("n"), 0.0);
    EXPECT_EQ(eval("for k = 1:undefinedEnd, end"), 14);
    EXPECT_EQ(e()->currentStack->count(), 0);
}

// A range's end may call a function whose own loop ranges run the same code (recursion):
// each loop takes its own range.
TEST_F(ControlFlow, RangeLoopsInsideTheRangeOfAnother) {
    ASSERT_EQ(eval("_NUMOPATH = 'mfiles';"), 0);
    ASSERT_EQ(eval("a = rangesum(1); b = rangesum(2); c = rangesum(3); d = rangesum(4);"), 0) << host.errorText();
    EXPECT_EQ(value("a"), 1.0);
    EXPECT_EQ(value("b"), 3.0);
    EXPECT_EQ(value("c"), 10.0);
    EXPECT_EQ(value("d"), 66.0);
    ASSERT_EQ(eval("t = 0; for i = 1:3, for j = i:3, t = t + 10 * i + j; end, end"), 0);
    EXPECT_EQ(value("t"), 11.0 + 12 + 13 + 22 + 23 + 33);
    EXPECT_EQ(value("i"), 3.0);
    EXPECT_EQ(value("j"), 3.0);
}

// A loop over a range of a thousand million elements, left by a break, runs within an
// address space far smaller than the made range (8 GB): in a child process with the limit.
TEST_F(ControlFlow, HugeRangeLoopLeftByBreakNeedsNoRow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#else
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    ASSERT_GT(pages, 0);
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
        const bool ran = eval("for k = 1:1e9, if k > 5, break, end, end") == 0 && value("k") == 6.0 &&
                         eval("n = 0; for k = 1e9:-1:1, n = n + 1; if n == 3, break, end, end") == 0 &&
                         value("k") == 1e9 - 2;
        _exit(ran ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

TEST_F(ControlFlow, RangeVariableReassignedInTheBody) {
    // The passes are those of the range as it was when the loop started.
    ASSERT_EQ(eval("x = [1 2 3]; s = 0; for k = x, x = 0; s = s + k; end"), 0) << host.errorText();
    EXPECT_EQ(value("s"), 6.0);
    EXPECT_EQ(value("x"), 0.0);
    ASSERT_EQ(eval("x = [1 2 3]; s = 0; for k = x, x = [7 8 9 10 11]; s = s + k; end"), 0);
    EXPECT_EQ(value("s"), 6.0);
    ASSERT_EQ(eval("x = [4 5 6]; s = 0; for x = x, s = s + x; end"), 0) << host.errorText();
    EXPECT_EQ(value("s"), 15.0);
    EXPECT_EQ(value("x"), 6.0);
    ASSERT_EQ(eval("x = [1; 2]; n = 0; for x = x, n = n + 1; end"), 0);
    EXPECT_EQ(value("n"), 1.0);
}

TEST_F(ControlFlow, NestedLoopsPassBreakAndStopLevelByLevel) {
    // Loops nested 1 to 6 deep (deep enough for the innermost to be run by the for handler
    // rather than the run loop): every level passes over its range, a break leaves only the
    // innermost loop, and an error in the innermost body is reported once per level it stops.
    auto phaseThrees = [this](const std::string& text) {
        host.clearRecords();
        EXPECT_EQ(eval(text), errorUndefinedVariable) << text;
        int n = 0;
        for (const auto& p : host.phases) n += p.phase == 3 ? 1 : 0;
        return n;
    };
    const int outside = phaseThrees("n = 0; n = n + undefinedHere;");
    for (int depth = 1; depth <= 6; ++depth) {
        std::string open, close;
        for (int d = 0; d < depth; ++d) {
            open += "for i" + std::to_string(d) + " = 1:2, ";
            close += "end, ";
        }
        SCOPED_TRACE(open);
        ASSERT_EQ(eval("n = 0; " + open + "n = n + 1; " + close), 0) << host.errorText();
        EXPECT_EQ(value("n"), double(1 << depth));
        ASSERT_EQ(eval("n = 0; " + open + "n = n + 1; break, n = n + 100; " + close), 0) << host.errorText();
        EXPECT_EQ(value("n"), double(1 << (depth - 1)));
        EXPECT_EQ(value("i0"), depth == 1 ? 1.0 : 2.0);  // the outermost loop broken, or run out
        EXPECT_EQ(phaseThrees("n = 0; " + open + "n = n + undefinedHere; " + close), outside + depth);
        EXPECT_EQ(e()->currentStack->count(), 0);
    }
}

TEST_F(ControlFlow, ScriptTextRunsStatementByStatement) {
    ASSERT_EQ(QalixScript(e(), "a = 1;\nb = a + 1;\nreturn\nb = 99;\n", 0, 1), 0);
    EXPECT_EQ(value("b"), 2.0);  // return at the top of a script ends it
    ASSERT_EQ(QalixScript(e(), "% only comments\n\n   \n% more\n", 0, 1), 0);
    // A block over several lines is one statement.
    ASSERT_EQ(QalixScript(e(), "t = 0;\nfor k = 1:3\n  t = t + k;\nend\nu = t;\n", 0, 1), 0);
    EXPECT_EQ(value("u"), 6.0);
    // An error ends the script at the statement that failed; lines count blank and comment lines.
    EXPECT_EQ(QalixScript(e(), "w = 1;\n\n% note\nw = undefinedHere;\nw = 3;\n", 0, 1), errorUndefinedVariable);
    EXPECT_EQ(value("w"), 1.0);
    EXPECT_EQ(QalixGetValue(e(), QalixInfoCurrentLine, nullptr, nullptr), 4);
    // run = 0 only defines the functions of the text.
    ASSERT_EQ(QalixScript(e(), "v = 5;\nfunction y = defined(x)\ny = x + 2;\n", 0, 0), 0);
    ASSERT_EQ(eval("y = defined(1)"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 3.0);
    EXPECT_EQ(value("v"), -999.0);
}

// The host numbers the text's first line; numbers near the top of the int
// range stop at INT_MAX instead of overflowing, and the text still runs.
TEST_F(ControlFlow, ScriptLinesNumberedToTheEndOfTheIntRange) {
    const char* text = "a = 1;\n\nb = a + 1;\nw = undefinedHere;\n";
    const struct Case {
        int firstLine;
        int failingLine;
    } cases[] = {
        {0, 4}, {INT_MAX - 10, INT_MAX - 6}, {INT_MAX - 4, INT_MAX}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        ASSERT_EQ(eval("b = 0;"), 0);
        EXPECT_EQ(QalixScript(e(), text, c.firstLine, 1), errorUndefinedVariable);
        EXPECT_EQ(value("b"), 2.0);
        EXPECT_EQ(QalixGetValue(e(), QalixInfoCurrentLine, nullptr, nullptr), c.failingLine);
    }
    // Functions the text defines start counting from their line of it, in range too.
    QalixSetOption(e(), QalixDebugNotify, 1, nullptr);
    ASSERT_EQ(QalixScript(e(), "v = 5;\nfunction y = late(x)\ny = x + 2;\n", INT_MAX - 1, 1), 0) << host.errorText();
    host.clearRecords();
    ASSERT_EQ(eval("y = late(1);"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 3.0);
    int atTheTop = 0;
    for (const auto& d : host.debugLines) {
        EXPECT_GE(d.line, 0);
        atTheTop += d.line == INT_MAX ? 1 : 0;
    }
    EXPECT_GE(atTheTop, 1);
}

TEST_F(ControlFlow, ScriptPhasesFollowTheOptions) {
    host.clearRecords();
    ASSERT_EQ(QalixScript(e(), "a = 1;\nb = 2;\n", 0, 1), 0);
    std::vector<int> phases;
    for (const auto& p : host.phases) phases.push_back(p.phase);
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_TRUE(host.debugLines.empty());
    // Statement notification on, step mode off: entering and leaving, a debugger line per statement.
    QalixSetOption(e(), QalixDebugNotify, 1, nullptr);
    QalixSetOption(e(), QalixStepMode, 0, nullptr);
    host.clearRecords();
    ASSERT_EQ(QalixScript(e(), "a = 1;\n\nb = 2;\n", 0, 1), 0);
    phases.clear();
    for (const auto& p : host.phases) phases.push_back(p.phase);
    EXPECT_EQ(phases, (std::vector<int>{7, 6}));
    std::vector<int> lines;
    for (const auto& d : host.debugLines)
        if (!d.hasFile) lines.push_back(d.line);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], 1);
    EXPECT_EQ(lines[1], 3);
}

}  // namespace

namespace {

// A host yield that counts the engine's yields and, from a chosen one on, asks for an abort.
struct YieldCounter {
    QalixProgram* engine = nullptr;
    int yields = 0;
    int abortAt = 0;  // 0: never
    static int onYield(int, void* ctx) {
        auto* c = static_cast<YieldCounter*>(ctx);
        if (++c->yields == c->abortAt) QalixAbort(c->engine);
        return 0;
    }
};

}  // namespace

// With statement notices on, the host gets a yield on every pass of a loop, also when
// the whole loop stands on one line, and one yield per pass is enough.
TEST_F(ControlFlow, LoopPassesYieldToTheHost) {
    struct Case {
        const char* text;
        int passes;
    } cases[] = {
        {"for k = 1:200, z = k; end", 200},
        {"n = 0; while n < 150, n = n + 1; end", 150},
        {"for k = 1:40, for m = 1:5, z = m; end, end", 240},
        {"for k = 1:100\nz = k;\nend\n", 100},
        {"n = 0;\nwhile n < 80\nn = n + 1;\nend\n", 80},
    };
    // Stepping, and running with no line followed.
    for (int stepMode : {1, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(stepMode);
            YieldCounter counter{e()};
            ASSERT_EQ(QalixSetCallBack(e(), QalixYield, &counter, reinterpret_cast<void*>(&YieldCounter::onYield)), 0);
            ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);
            ASSERT_EQ(QalixSetOption(e(), QalixStepMode, stepMode, nullptr), 0);
            ASSERT_EQ(QalixScript(e(), c.text, 0, 1), 0) << c.text << host.errorText();
            EXPECT_GE(counter.yields, c.passes) << c.text;
            // A pass whose lines already yielded (one yield per line) adds none of its own.
            EXPECT_LE(counter.yields, 3 * c.passes + 8) << c.text;
        }
}

TEST_F(ControlFlow, AbortFromTheYieldStopsALoopOnOneLine) {
    const char* loops[] = {
        "for k = 1:10000000, z = k; end",
        "k = 0; while 1, k = k + 1; end",
        "for k = 1:10000000, end",
    };
    for (int stepMode : {1, 0})
        for (const char* text : loops) {
            SCOPED_TRACE(stepMode);
            YieldCounter counter{e(), 0, 50};
            ASSERT_EQ(QalixSetCallBack(e(), QalixYield, &counter, reinterpret_cast<void*>(&YieldCounter::onYield)), 0);
            ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);
            ASSERT_EQ(QalixSetOption(e(), QalixStepMode, stepMode, nullptr), 0);
            EXPECT_EQ(QalixScript(e(), text, 0, 1), errorAbort) << text;
            EXPECT_EQ(counter.yields, 50) << text;
            EXPECT_LE(value("k"), 50.0) << text;
            EXPECT_EQ(e()->currentStack->count(), 0) << text;
        }
}

namespace {

// Running with statement notices and no step mode, as a host that follows no lines does:
// the line a statement stands on is still known (an error names it), and a step mode set
// from a yield (a host's Break) has the line that yielded heard, before its statement runs,
// and every line after it.
TEST_F(ControlFlow, LinesAreKeptWithoutStepModeAndAStepAskedFromAYieldHearsTheNextLine) {
    const char* loop = "s = 0;\nfor k = 1:3\n  s = s + k;\n  t = s;\nend\nu = 1;\n";
    struct Case {
        const char* text;
        int stepAt;  // the yield that sets step mode (0: none)
        int code;
        int line;                // the current line once the run is over
        std::vector<int> heard;  // the first lines heard after the step mode was set
    } cases[] = {
        {"s = 0;\nfor k = 1:3\n  s = s + k;\n  w = undefinedHere;\nend\n", 0, errorUndefinedVariable, 4, {}},
        {"s = 0;\nfor k = 1:3\n  s = s + k;\n\n  t = s;\nend\n", 0, 0, 6, {}},
        // The fourth yield is line 4's in the first pass (the loop's yields are its statements'
        // lines); stepping hears the loop's end too.
        {loop, 4, 0, 6, {4, 5, 3, 4, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(eval("clear s t u"), 0);
        ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);
        ASSERT_EQ(QalixSetOption(e(), QalixStepMode, 0, nullptr), 0);
        int yields = 0;
        size_t heardFrom = 0;
        host.clearRecords();
        host.atYield = [&] {
            if (++yields != c.stepAt) return;
            QalixSetOption(e(), QalixStepMode, 1, nullptr);
            heardFrom = host.debugLines.size();
        };
        EXPECT_EQ(QalixScript(e(), c.text, 0, 1), c.code) << host.errorText();
        host.atYield = nullptr;
        EXPECT_EQ(QalixGetValue(e(), QalixInfoCurrentLine, nullptr, nullptr), c.line);
        std::vector<int> heard;
        for (size_t k = heardFrom; c.stepAt != 0 && k < host.debugLines.size() && heard.size() < c.heard.size(); ++k)
            if (!host.debugLines[k].hasFile) heard.push_back(host.debugLines[k].line);
        EXPECT_EQ(heard, c.heard);
    }
}

}  // namespace
