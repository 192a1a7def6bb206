// The body of a called user function runs in its caller's run of the run loop
// (a few calls deep; deeper calls take a run of their own). What a host sees
// must be what a run of its own per call gives: the values, the end of the
// callee's level at its return, break or last word, and on an error the
// loops ended, the stopped-on-error notices, the traceback with a line per
// level and the value record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"

namespace {

class CallBodies : public ::testing::Test {
protected:
    void SetUp() override {
        write("inner.m", "function y = inner(x)\nfor k = 1:2\n  if k == x, y = missing + 1; end\nend\ny = x;\n");
        write("firstover.m",
              "function y = firstover(v, t)\nfor k = 1:3\n  if v(k) > t, y = k; return, end\nend\ny = 0;\n");
        write("plain.m", "function y = plain(x)\ny = x * 2;\n");
        write("sinf.m", "function y = sinf(x)\ny = sin(x);\n");
        write("bad.m", "function y = bad(x)\ny = nothere;\n");
        write("nothing.m", "function nothing(x)\n");
        write("twolevel.m", "function y = twolevel(x)\nz = plain(x);\ny = z + bad(x);\n");
        write("rec.m", "function y = rec(n)\nif n > 0, y = rec(n - 1) + 1; else y = missing; end\n");
        write("recok.m", "function y = recok(n)\nif n > 0, y = recok(n - 1) + 1; else y = 0; end\n");
        write("recflat.m", "function y = recflat(n)\ny = 1;\nfor k = 1:n, y = y + recflat(k - 1); end\n");
        write("show.m", "function y = show(x)\ny = x + 1\nq = 3;\n");
        write("loopret.m",
              "function y = loopret(n)\ny = 0;\nfor a = 1:n\n for b = 1:n\n  y = y + 1;\n"
              "  if y == 5, return, end\n end\nend\n");
        write("brk.m", "function y = brk(n)\ny = 0;\nwhile 1, y = y + 1; if y >= n, break, end, end\n");
        write("deep.m",
              "function y = deep(x)\ny = 0;\nfor a = 1:2, for b = 1:2, for c = 1:2, y = y + inner(3); end, end, end\n");
        write("errloop.m",
              "function y = errloop(x)\nfor a = 1:2, for b = 1:2, y = a + b + (a == 2) * missing; end, end\n");
        write("countio.m", "function [a, b] = countio(x, y)\na = nargin;\nb = nargout;\n");
        ASSERT_EQ(host.evaluate(files.searchPath()), 0) << host.errorText();
    }
    void write(const char* name, const char* text) { files.write(name, text); }
    int stoppedNotices() const {
        int n = 0;
        for (const EngineHost::Phase& p : host.phases) n += p.phase == QalixPhaseStoppedOnError ? 1 : 0;
        return n;
    }
    double value(const char* name) { return firstElement(host, name); }

    MFileFolder files{"numora_call_bodies_"};
    EngineHost host;
};

TEST_F(CallBodies, RunsAndEndsAsARunOfItsOwnWould) {
    struct Case {
        const char* text;
        const char* name;  // a variable and its value afterwards
        double value;
    };
    const Case cases[] = {
        {"s = 0; for j = 1:3, s = s + firstover([1 5 9], j*3); end", "s", 5},  // return inside the callee's loop
        {"for k = 1:3, a = loopret(k); end", "a", 5},                          // return from two loops deep
        {"a = loopret(4);", "a", 5},
        {"a = brk(4);", "a", 4},                                       // the callee's break ends its own loop only
        {"for k = 1:2, for m = 1:2, a = deep(k); end, end", "a", 24},  // loops of caller and callee, past four
        {"x = 1; for k = 1:3, x = plain(x); if x > 4, break, end, end", "x", 8},
        {"y = plain(plain(plain(1)));", "y", 8},
        {"t = recok(12);", "t", 12},   // deeper than the calls one run runs
        {"t = recflat(5);", "t", 32},  // calls at every depth, each in a loop
        {"r = 1; w = sinf(r);", "w", std::sin(1.0)},
        {"v = 3; q = 5; for j = 1:3, q = inner(j + 5); end", "q", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.phases.clear();
        ASSERT_EQ(host.evaluate(c.text), 0) << host.errorText();
        EXPECT_EQ(value(c.name), c.value);
        EXPECT_TRUE(host.phases.empty());
        EXPECT_EQ(host.engine()->frameStack->count(), 0);
        EXPECT_EQ(host.engine()->callDepth, 0);
        EXPECT_EQ(host.engine()->currentStack->count(), 0);
    }
    ASSERT_EQ(host.evaluate("[p, q] = countio(1, 2);"), 0) << host.errorText();
    EXPECT_EQ(value("p"), 2.0);
    EXPECT_EQ(value("q"), 2.0);
    // A result the callee shows is shown on every pass.
    host.clearRecords();
    ASSERT_EQ(host.evaluate("for k = 1:2, a = show(k); end"), 0) << host.errorText();
    std::vector<double> shown;
    for (const auto& p : host.printed)
        if (p.hasRecord && !p.data.empty()) shown.push_back(p.data[0]);
    EXPECT_EQ(shown, (std::vector<double>{2, 3}));
}

TEST_F(CallBodies, AnErrorEndsEveryLevelInOrder) {
    struct Case {
        const char* text;
        int code;
        int notices;        // stopped-on-error notices: one per level and per loop ended
        size_t levels;      // traceback lines
        const char* first;  // the traceback's first line
    };
    const Case cases[] = {
        {"for j = 1:3, q = inner(j); end", errorUndefinedVariable, 5, 1, "Error in inner.m  Line 1\r\n"},
        {"r = 1; w = bad(r);", errorUndefinedVariable, 2, 1, "Error in bad.m  Line 1\r\n"},
        {"r = 1; for k = 1:2, w = bad(r); end", errorUndefinedVariable, 3, 1, "Error in bad.m  Line 1\r\n"},
        {"v = 3; z = twolevel(v);", errorUndefinedVariable, 3, 2, "Error in bad.m  Line 1\r\n"},
        {"v = 3; for k = 1:2, z = twolevel(v); end", errorUndefinedVariable, 4, 2, "Error in bad.m  Line 1\r\n"},
        {"t = rec(5);", errorUndefinedVariable, 13, 6, "Error in rec.m  Line 1\r\n"},
        {"t = rec(12);", errorUndefinedVariable, 27, 13, "Error in rec.m  Line 1\r\n"},
        {"for k = 1:2, a = errloop(k); end", errorUndefinedVariable, 5, 1, "Error in errloop.m  Line 1\r\n"},
        {"t = recok(120);", errorStackTooDeep, 201, 100, "Error in recok.m  Line 1\r\n"},
        // Refused before the body runs: no traceback line.
        {"p = countio(1, 2, 3);", errorTooManyArguments, 1, 0, ""},
        {"[p, q, r] = countio(1);", errorTooManyOutputs, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.phases.clear();
        EXPECT_EQ(host.evaluate(c.text), c.code) << host.errorText();
        EXPECT_EQ(stoppedNotices(), c.notices);
        const std::vector<std::string> lines = host.traceLines();
        ASSERT_EQ(lines.size(), c.levels);
        if (!lines.empty()) {
            EXPECT_EQ(lines.front(), c.first);
        }
        EXPECT_EQ(host.engine()->frameStack->count(), 0);
        EXPECT_EQ(host.engine()->callDepth, 0);
        EXPECT_EQ(host.engine()->currentTable, host.engine()->globalTable.get());
    }
}

TEST_F(CallBodies, TheValueRecordIsTheCallersWhenTheCalleeRecordsNothing) {
    // The caller's record, left unfilled until the next statement, is filled as before the
    // call when the callee fills none of its own (an error first, no statement at all), and
    // names the caller's variable, not a local of the same position.
    struct Case {
        const char* text;
        int code;
        const char* name;
        int type;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"r = 1; w = bad(r);", errorUndefinedVariable, "r", QalixTypeUndefined, {}},
        {"r = 4; nothing(r);", 0, "r", QalixTypeUndefined, {}},
        {"r = 4; r2 = 7; nothing(r)", 0, "r2", QalixTypeReal, {7}},
        {"v = 3; z = twolevel(v);", errorUndefinedVariable, "z", QalixTypeUndefined, {}},
        {"y = 2; for k = 1:3, y = plain(y); end", 0, "y", QalixTypeReal, {16}},
        {"r = 1; w = sinf(r);", 0, "w", QalixTypeReal, {std::sin(1.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.evaluate(c.text), c.code) << host.errorText();
        EXPECT_EQ(std::string(host.lastRecord.name), c.name);
        EXPECT_EQ(host.lastRecord.type, c.type);
        if (c.type == QalixTypeReal) {
            EXPECT_EQ(host.elementsOf(host.lastRecord), c.values);
        }
    }
}

}  // namespace
