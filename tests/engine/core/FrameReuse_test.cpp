// Call frames are kept after their pop and reused by the next call at the same
// depth. Each call must still start without locals or arguments of an earlier
// one, recursion must see a fresh frame per level, and nargin/nargout must be
// set for the functions that use them.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/DatumStack.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"

namespace {

class FrameReuse : public ::testing::Test {
protected:
    void SetUp() override {
        write("maybe.m", "function y = maybe(x)\nif x, w = 7; end\ny = w;\n");
        write("depth.m", "function y = depth(n)\nt = n;\nif n > 0, y = depth(n - 1) + t; else y = 0; end\n");
        write("counts.m", "function [a, b] = counts(x, y, z)\na = nargin;\nb = nargout;\n");
        write("upper.m", "function a = upper(x, y)\na = NARGIN;\n");
        write("own.m", "function a = own(nargin)\na = nargin;\n");
        write("plain.m", "function y = plain(x)\ny = x * 2;\n");
        write("same.m", "function x = same(x)\nx = x + 1;\n");
        write("many.m", "function y = many(x)\na = 1; b = 2; c = 3;\ny = x + a + b + c;\n");
        write("probe.m", "function y = probe(x)\nif x, q = 1; end\ny = q;\n");
        write("lastw.m", "function y = lastw(x)\ny = x;\nw = [x x x];\n");
        write("lastsame.m", "function x = lastsame(x)\nw = [x x];\n");
        ASSERT_EQ(host.evaluate(files.searchPath()), 0) << host.errorText();
    }
    void write(const char* name, const char* text) { files.write(name, text); }
    double value(const char* name) { return firstElement(host, name); }

    MFileFolder files{"numora_frame_reuse_"};
    EngineHost host;
};

TEST_F(FrameReuse, ReusedFrameStartsWithoutTheLocalsOfTheCallBefore) {
    // What a first call, in a frame never used before, leaves when w is not set.
    const int fresh = host.evaluate("r = maybe(0);");
    QalixValueRecord first{};
    const int firstFound = host.getRecord("r", &first);
    ASSERT_EQ(host.evaluate("r = maybe(1);"), 0) << host.errorText();
    EXPECT_EQ(value("r"), 7.0);
    EXPECT_EQ(host.engine()->frameStack->spareCount(), 1);
    // The same frame object serves the next call; the w of the call before is gone.
    EXPECT_EQ(host.evaluate("r = maybe(0);"), fresh);
    QalixValueRecord again{};
    EXPECT_EQ(host.getRecord("r", &again), firstFound);
    EXPECT_EQ(again.type, first.type);
    EXPECT_EQ(again.rows, first.rows);
    EXPECT_NE(value("r"), 7.0);
    EXPECT_EQ(host.engine()->frameStack->count(), 0);
}

TEST_F(FrameReuse, RecursionGetsOneFramePerLevelEveryTime) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(host.evaluate("r = depth(40);"), 0) << host.errorText();
        EXPECT_EQ(value("r"), 40.0 * 41.0 / 2.0);
    }
    EXPECT_EQ(host.engine()->frameStack->spareCount(), 41);
    EXPECT_EQ(host.engine()->callDepth, 0);
}

TEST_F(FrameReuse, CountsAreSetForFunctionsThatUseThem) {
    ASSERT_EQ(host.evaluate("[p, q] = counts(1, 2);"), 0) << host.errorText();
    EXPECT_EQ(value("p"), 2.0);
    EXPECT_EQ(value("q"), 2.0);
    ASSERT_EQ(host.evaluate("p = counts(1, 2, 3);"), 0) << host.errorText();
    EXPECT_EQ(value("p"), 3.0);
    // A frame whose count check failed is popped and reused like any other.
    EXPECT_EQ(host.evaluate("p = counts(1, 2, 3, 4);"), errorTooManyArguments);
    ASSERT_EQ(host.evaluate("p = counts(5);"), 0) << host.errorText();
    EXPECT_EQ(value("p"), 1.0);
    // Names are case-sensitive: NARGIN is a local of its own, never given a value.
    EXPECT_EQ(host.evaluate("u = upper(1);"), errorUndefinedVariable);
    EXPECT_NE(host.errorText().find("NARGIN"), std::string::npos) << host.errorText();
    // An argument named nargin takes the count, then the argument when one comes; the count is
    // let go then, whether the argument's array is shared or moved in: once the first calls
    // have settled the pools, calls take no more memory (one array a call was lost once). A
    // fresh engine's first call of the function already takes its frame's shortest way.
    EngineHost fresh;
    ASSERT_EQ(fresh.evaluate(files.searchPath()), 0) << fresh.errorText();
    const char* const calls = "for k = 1:2000, p = own(v); q = own(8); u = own(); end";
    ASSERT_EQ(fresh.evaluate("v = 7;"), 0) << fresh.errorText();
    ASSERT_EQ(fresh.evaluate(calls), 0) << fresh.errorText();
    const size_t before = mallinfo2().uordblks;
    ASSERT_EQ(fresh.evaluate(calls), 0) << fresh.errorText();
    EXPECT_LT(mallinfo2().uordblks, before + 2000 * 8);
    EXPECT_EQ(firstElement(fresh, "p"), 7.0);
    EXPECT_EQ(firstElement(fresh, "q"), 8.0);
    EXPECT_EQ(firstElement(fresh, "u"), 0.0);
}

TEST_F(FrameReuse, ArgumentsAndResultsOfManyCallsStayApart) {
    ASSERT_EQ(host.evaluate("a = 3; s = 0; for k = 1:200, s = s + plain(k) + plain(a); end"), 0) << host.errorText();
    EXPECT_EQ(value("s"), 2.0 * 200.0 * 201.0 / 2.0 + 200.0 * 6.0);
    EXPECT_EQ(value("a"), 3.0);
}

TEST_F(FrameReuse, FunctionsTakingTurnsAtOneDepthSeeOnlyTheirOwnLocals) {
    // What probe leaves in a frame never used before, when q is not set.
    EngineHost fresh;
    ASSERT_EQ(fresh.evaluate(files.searchPath()), 0) << fresh.errorText();
    const int unset = fresh.evaluate("r = probe(0);");
    QalixValueRecord first{};
    const int firstFound = fresh.getRecord("r", &first);
    // The frame at depth 1 serves functions of more and fewer locals, and one whose output is
    // its argument too, in turn; none may see a value another left. A nan row is probe's unset q.
    const double unsetQ = std::nan("");
    struct Step {
        const char* text;
        double r;
    } steps[] = {
        {"r = many(1);", 7.0},  {"r = probe(0);", unsetQ}, {"r = same(4);", 5.0},
        {"r = probe(1);", 1.0}, {"r = plain(3);", 6.0},    {"r = probe(0);", unsetQ},
        {"r = same(-1);", 0.0}, {"r = many(0);", 6.0},     {"r = probe(0);", unsetQ},
    };
    auto pass = [&] {
        for (const Step& step : steps) {
            if (!std::isnan(step.r)) {
                ASSERT_EQ(host.evaluate(step.text), 0) << step.text << ": " << host.errorText();
                EXPECT_EQ(value("r"), step.r) << step.text;
                continue;
            }
            EXPECT_EQ(host.evaluate(step.text), unset) << step.text;
            QalixValueRecord again{};
            EXPECT_EQ(host.getRecord("r", &again), firstFound) << step.text;
            EXPECT_EQ(again.type, first.type) << step.text;
            EXPECT_EQ(again.rows, first.rows) << step.text;
            EXPECT_EQ(again.cols, first.cols) << step.text;
        }
    };
    pass();
    // A steady state: every cell a call took is either kept by its frame or given back.
    const int freeCells = host.engine()->cellPool->freeCount();
    for (int round = 0; round < 3; ++round) pass();
    EXPECT_EQ(host.engine()->cellPool->freeCount(), freeCells);
    EXPECT_EQ(host.engine()->frameStack->count(), 0);
}

TEST_F(FrameReuse, AnOutputLeftUnsetStaysUnsetAfterAnotherFunctionSetItInTheSameFrame) {
    write("twoset.m", "function [a, b] = twoset(x)\na = x;\nb = x + 1;\n");
    write("oneset.m", "function [a, b] = oneset(x)\na = x;\n");
    // The path is read again so that the new files are found.
    ASSERT_EQ(host.evaluate(files.searchPath()), 0) << host.errorText();
    // What oneset gives for its unset b in a frame never used before.
    EngineHost fresh;
    ASSERT_EQ(fresh.evaluate(files.searchPath()), 0) << fresh.errorText();
    const int unset = fresh.evaluate("[p, q] = oneset(1);");
    QalixValueRecord first{};
    const int firstFound = fresh.getRecord("q", &first);
    // The frame at depth 1 takes turns between twoset, which sets b, and oneset, which does not.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(host.evaluate("[p, q] = twoset(2);"), 0) << host.errorText();
        EXPECT_EQ(value("q"), 3.0);
        EXPECT_EQ(host.evaluate("q = -1; [p, q] = oneset(1);"), unset) << round;
        QalixValueRecord again{};
        EXPECT_EQ(host.getRecord("q", &again), firstFound) << round;
        EXPECT_EQ(again.type, first.type) << round;
        EXPECT_EQ(again.rows, first.rows) << round;
        EXPECT_EQ(again.cols, first.cols) << round;
    }
}

TEST_F(FrameReuse, ARecordFilledFromALocalIsForgottenWhenItsCallEnds) {
    // The last statement of each fills the value record from a local array that goes with
    // the call; nothing after the call fills it again. The second function's output is its
    // argument too, so its locals are not filled by the plan.
    for (const char* text : {"if lastw(2), end", "if lastsame(3), end"}) {
        // A frame made for the call, then the same frame kept and used again.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(host.evaluate(text), 0) << text << ": " << host.errorText();
            EXPECT_EQ(host.lastRecord.type, QalixTypeUndefined) << text;
            const double* data = host.lastRecord.data;  // a packed field: read, never bound
            EXPECT_EQ(data, nullptr) << text;
        }
    }
    // A record of the caller's own variable is kept.
    ASSERT_EQ(host.evaluate("v = [1 2]; if lastw(2), end"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("v = [1 2 3 4]"), 0) << host.errorText();
    EXPECT_EQ(host.elementsOf(host.lastRecord), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(FrameReuse, ACallsResultAssignedToAVariableGivesThatVariablesRecord) {
    struct Case {
        const char* text;
        const char* name;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"for k = 1:3, r = plain(k); end", "r", {6}},
        {"r = plain(2); s = 1;", "s", {1}},
        {"for k = 1:3, r = plain(k); q = [k k]; end", "q", {3, 3}},
        {"for k = 1:3, q = [k k]; r = plain(k); end", "r", {6}},
        // The run goes on past the call in the caller's code.
        {"for k = 1:3, r = plain(k); t = r + k; end", "t", {9}},
        {"for k = 1:3, r = plain(k) + plain(1); end", "r", {8}},
        {"for k = 1:3, r = depth(k); end", "r", {6}},
        // The caller's name, not the output's, whichever was recorded before.
        {"y = 1; w = plain(5);", "w", {10}},
        {"global g; for k = 1:2, g = plain(k); end", "g", {4}},
        // The target is the argument too.
        {"x = 1; for k = 1:2, x = same(x); end", "x", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(host.evaluate(c.text), 0) << host.errorText();
        EXPECT_EQ(std::string(host.lastRecord.name), c.name);
        EXPECT_EQ(host.lastRecord.type, QalixTypeReal);
        EXPECT_EQ(host.elementsOf(host.lastRecord), c.values);
    }
    // A shown result is shown on every pass.
    host.clearRecords();
    ASSERT_EQ(host.evaluate("for k = 1:2, r = plain(k), end"), 0) << host.errorText();
    std::vector<std::string> shown;
    for (const auto& p : host.printed)
        if (p.hasRecord && !p.data.empty())
            shown.push_back(std::string(p.record.name) + "=" + std::to_string(int(p.data[0])));
    EXPECT_EQ(shown, (std::vector<std::string>{"r=2", "r=4"}));
}

TEST_F(FrameReuse, AFunctionReadAgainIsCalledWithItsNewLocals) {
    // Each version runs many times at one depth; after "clear functions" the next call reads
    // the file again and must see only the new version's names and values.
    struct Version {
        const char* text;
        double sum;
    } versions[] = {
        {"function y = shift(x)\ny = x + 1;\n", 55.0 + 10.0},
        {"function y = shift(x)\nt = 10; u = 20;\ny = x + t + u;\n", 55.0 + 300.0},
        {"function y = shift(x)\ny = x + 1;\n", 55.0 + 10.0},
        {"function y = shift(z)\nif z > 5, y = z; else y = -z; end\n", 40.0 - 15.0},
    };
    for (const Version& v : versions) {
        SCOPED_TRACE(v.text);
        write("shift.m", v.text);
        ASSERT_EQ(host.evaluate("clear functions"), 0) << host.errorText();
        ASSERT_EQ(host.evaluate(files.searchPath()), 0) << host.errorText();
        ASSERT_EQ(host.evaluate("s = 0; for k = 1:10, s = s + shift(k); end"), 0) << host.errorText();
        EXPECT_EQ(value("s"), v.sum);
    }
}

TEST_F(FrameReuse, FewerArgumentsOrOutputsThanDeclaredLeaveTheRestUnset) {
    write("pick.m", "function [a, b] = pick(x, y)\na = x;\nif x > 1, a = y; end\nb = a + 1;\n");
    ASSERT_EQ(host.evaluate(files.searchPath()), 0) << host.errorText();
    // One frame at depth 1 serves every call, each with as many arguments and outputs as it asks.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(host.evaluate("[p, q] = pick(2, 5);"), 0) << host.errorText();
        EXPECT_EQ(value("p"), 5.0);
        EXPECT_EQ(value("q"), 6.0);
        ASSERT_EQ(host.evaluate("p = pick(1);"), 0) << host.errorText();
        EXPECT_EQ(value("p"), 1.0);
        // The y of the call before is not this call's.
        EXPECT_EQ(host.evaluate("p = pick(2);"), errorUndefinedVariable);
        ASSERT_EQ(host.evaluate("p = pick(3, 4);"), 0) << host.errorText();
        EXPECT_EQ(value("p"), 4.0);
    }
    EXPECT_EQ(host.engine()->frameStack->count(), 0);
    EXPECT_EQ(host.engine()->callDepth, 0);
}

}  // namespace
