// eval and the engine's evalText, driven through the exported interface over
// the .m files in mfiles/: values delivered to the caller, errors and the
// state left behind, and texts that evaluate themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace {

class EvaluatedText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText(); }

    QalixProgram* e() { return host.engine(); }
    int eval(const std::string& text) { return host.evaluate(text); }
    QalixValueRecord record(const char* name) { return host.record(name); }
    std::vector<double> values(const char* name) { return host.elementsOf(record(name)); }
    std::vector<std::string> traceLines() const { return host.traceLines(); }
    // Nothing of a stopped run is left over, and the engine runs the next text.
    void expectSound(const std::string& context) {
        SCOPED_TRACE(context);
        EXPECT_EQ(e()->currentStack->count(), 0);
        EXPECT_EQ(e()->frameStack->count(), 0);
        EXPECT_EQ(e()->callDepth, 0);
        EXPECT_EQ(e()->currentTable, e()->globalTable.get());
        EXPECT_EQ(e()->echoFlag, 0);
        ASSERT_EQ(eval("sound = eval('6 * 7');"), 0) << host.errorText();
        EXPECT_EQ(values("sound"), std::vector<double>{42});
    }

    EngineHost host;
};

TEST_F(EvaluatedText, ValuesOfTheTextAreTheResult) {
    struct Case {
        const char* text;
        std::vector<double> x;  // the value of x afterwards; {} for []
    } cases[] = {
        {"x = eval('')", {}},
        {"x = eval([])", {}},
        {"x = eval('1+1')", {2}},
        {"x = eval('3');", {3}},
        {"x = eval(['[1 ' '2]'])", {1, 2}},
        {"x = eval('   % only a comment')", {}},
        {"x = eval('y = 5')", {}},                 // an assignment delivers nothing
        {"x = eval('9;')", {}},                    // nor a statement ended by ';'
        {"x = eval('eval(''2+3'')')", {5}},        // an inner eval delivers through
        {"x = eval('twoout(4)')", {4}},            // output 1 of a user function
        {"x = eval('sort([3 1 2])')", {1, 2, 3}},  // output 1 of a multi-result built-in
        {"x = eval('w = 1; 8')", {}},              // after ';' values are shown, not delivered
        // Names in the text are the workspace's, also when a function evaluates it.
        {"g = 5; x = evloc(21)", {10}},
        {"x = eval('1+1 % with a comment')", {2}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(eval("x = -1;"), 0);
        ASSERT_EQ(eval(c.text), 0) << c.text << host.errorText();
        QalixValueRecord rec = record("x");
        EXPECT_EQ(host.elementsOf(rec), c.x) << c.text;
        if (c.x.empty()) {
            EXPECT_EQ(rec.rows * rec.cols, 0) << c.text;
        }
        EXPECT_EQ(e()->currentStack->count(), 0) << c.text;
    }
    ASSERT_EQ(eval("eval('1+1')"), 0) << host.errorText();
    EXPECT_EQ(values("ans"), std::vector<double>{2});
    EXPECT_EQ(values("y"), std::vector<double>{5});
}

TEST_F(EvaluatedText, SeveralOutputsComeFromTheCallInTheText) {
    struct Case {
        const char* text;
        std::vector<double> p, q;
    } cases[] = {
        {"[p, q] = eval('twoout(4)');", {4}, {8}},
        // Extra outputs of the call are dropped, not the ones asked for.
        {"[p, q] = eval('threeout(5)');", {5}, {10}},
        {"[p, q] = eval('max([4 9 2])');", {9}, {2}},
        // Outputs the text does not deliver are [].
        {"[p, q] = eval('7');", {7}, {}},
        {"[p, q] = eval('');", {}, {}},
        {"[p, q] = eval([]);", {}, {}},
        {"[p, q] = eval('z = 1');", {}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(eval("p = -1; q = -1;"), 0);
        ASSERT_EQ(eval(c.text), 0) << c.text << host.errorText();
        EXPECT_EQ(values("p"), c.p) << c.text;
        EXPECT_EQ(values("q"), c.q) << c.text;
        EXPECT_EQ(e()->currentStack->count(), 0) << c.text;
    }
    // More outputs than the function has: its own count check.
    EXPECT_NE(eval("[p, q] = eval('addone(1)');"), 0);
    expectSound("too many outputs");
}

TEST_F(EvaluatedText, WrongArgumentsAreRefused) {
    struct Case {
        const char* text;
        int code;
        const char* errorName;  // nullptr: not checked
    } cases[] = {
        {"eval(3)", errorInvalidOperand, nullptr},
        {"n = [1 2]; eval(n)", errorInvalidOperand, "n"},
        {"eval(notDefinedHere)", errorUndefinedVariable, "notDefinedHere"},
        {"eval('a = 1', 'b = 2')", errorTooManyArguments, nullptr},
        {"eval()", errorTooFewArguments, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.text), c.code) << c.text;
        if (c.errorName != nullptr) {
            EXPECT_STREQ(e()->errorName, c.errorName) << c.text;
        }
        expectSound(c.text);
    }
    EXPECT_EQ(record("a").type, -1);  // the text of a refused call never ran
}

TEST_F(EvaluatedText, ALineLongerThanTheParserTakesIsRefusedNotCut) {
    // x = 1, 600 blanks, + 1: cut after 512 characters it would set x to 1.
    ASSERT_EQ(eval("b = '          '; b = [b b b b b b b b b b]; b = [b b b b b b];"), 0) << host.errorText();
    ASSERT_EQ(eval("t = ['x = 1' b '+ 1'];"), 0) << host.errorText();
    EXPECT_EQ(eval("eval(t)"), errorSyntax);
    EXPECT_EQ(record("x").type, -1);
    expectSound("after the long line");
    // Past a short first line, the length of the rest does not matter: it never runs.
    ASSERT_EQ(eval("t = ['x = 2' 10 b 'x = 3'];"), 0) << host.errorText();
    ASSERT_EQ(eval("eval(t)"), 0) << host.errorText();
    EXPECT_EQ(values("x"), std::vector<double>{2});
    // A block runs with the lines it spans.
    ASSERT_EQ(eval("eval(['if 1' 10 'x = 4;' 10 'end'])"), 0) << host.errorText();
    EXPECT_EQ(values("x"), std::vector<double>{4});
}

TEST_F(EvaluatedText, AnErrorInTheTextStopsTheCaller) {
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"a = 1; eval('a = undefinedThing'); a = 2;", errorUndefinedVariable},
        {"a = 1; b = eval('a + undefinedThing'); a = 2;", errorUndefinedVariable},
        {"a = 1; eval('1 +'); a = 2;", errorSyntax},
        {"a = 1; b = eval('eval(''undefinedThing'')'); a = 2;", errorUndefinedVariable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.text), c.code) << c.text;
        EXPECT_EQ(values("a"), std::vector<double>{1}) << c.text;
        expectSound(c.text);
    }
    // Inside a function the traceback names the function's line that holds the eval.
    ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);
    ASSERT_EQ(QalixSetOption(e(), QalixStepMode, 0, nullptr), 0);
    EXPECT_EQ(eval("r = evalbad(1);"), errorUndefinedVariable);
    EXPECT_EQ(e()->traceText, "Error in evalbad.m  Line 3\r\n");
    expectSound("evalbad");
}

TEST_F(EvaluatedText, TextsThatEvaluateThemselvesStopAtTheFrameLimit) {
    const int levels = FrameStack::capacity / 2;                      // each level is a call or script and an eval
    ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);  // functions track their lines
    ASSERT_EQ(QalixSetOption(e(), QalixStepMode, 0, nullptr), 0);
    struct Case {
        const char* text;
        int traceLines;
        const char* first;
        const char* later;
    } cases[] = {
        {"s = 'eval(s)'; eval(s)", 0, nullptr, nullptr},
        {"eval('evalself')", levels, "Error in evalself.m  Line 2\r\n", "called by evalself.m  Line 2\r\n"},
        {"evalscr", levels, "Error in evalscr.m  Line 2\r\n", "Called by evalscr.m  Line 2\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.text), errorStackTooDeep) << c.text;
        EXPECT_NE(host.errorText().find("Function stack is too deep !"), std::string::npos) << c.text;
        std::vector<std::string> lines = traceLines();
        ASSERT_EQ(int(lines.size()), c.traceLines) << c.text;
        for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], k == 0 ? c.first : c.later) << c.text << k;
        expectSound(c.text);
    }
}

TEST_F(EvaluatedText, TheTextIsNotEchoedAndEchoComesBack) {
    e()->echoFlag = 1;
    host.clearRecords();
    ASSERT_EQ(QalixScript(e(), "x = eval('2 * 3');\n", 0, 1), 0) << host.errorText();
    EXPECT_EQ(values("x"), std::vector<double>{6});
    EXPECT_EQ(e()->echoFlag, 1);
    std::string printed = host.printedText();
    EXPECT_NE(printed.find("x = eval('2 * 3');"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("2 * 3\r\n"), std::string::npos) << printed;
    EXPECT_EQ(QalixScript(e(), "eval('x = nothingHere');\n", 0, 1), errorUndefinedVariable);
    EXPECT_EQ(e()->echoFlag, 1);
    e()->echoFlag = 0;
    expectSound("echo");
}

TEST_F(EvaluatedText, EvalTextRunsStatementsAndShowsTheirValues) {
    ASSERT_EQ(e()->evalText("t = 7; u = t + 1"), 0);
    EXPECT_EQ(e()->errorCode, 0) << host.errorText();
    EXPECT_EQ(values("u"), std::vector<double>{8});
    host.clearRecords();
    ASSERT_EQ(e()->evalText("2 + 2"), 0);
    EXPECT_EQ(values("ans"), std::vector<double>{4});  // not delivered: assigned and shown
    ASSERT_FALSE(host.printed.empty());
    EXPECT_EQ(host.printed.back().data, std::vector<double>{4});
    EXPECT_EQ(e()->currentStack->count(), 0);
    EXPECT_EQ(e()->evalText("s = 'eval(s)'; eval(s)"), 0);
    EXPECT_EQ(e()->errorCode, errorStackTooDeep);
    expectSound("evalText");
}

}  // namespace
