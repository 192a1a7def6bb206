// The expression parser of input replies (code per form, what it refuses,
// values of compiled replies) and the program-file parser's own duties:
// look-ahead with blank and comment lines counted, echo, capture for eval,
// and the checks on the lines it reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YPParse.h"
#include "engine/core/YXParse.h"
#include "engine/support/CodeChecks.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

using namespace CodeWords;

namespace {

using code_checks::cat;
using code_checks::realConstant;

std::vector<int32_t> wordsOf(const YYParse& p) {
    const MachineContainr* c = p.code();
    return std::vector<int32_t>(c->words(), c->words() + p.codeIndex());
}

// What a compiled reply left on the operand stack.
struct Reply {
    int error = 0;
    int produced = 0;
    int kind = 0;
    int rows = -1;
    int cols = -1;
    bool complex = false;
    bool string = false;
    std::vector<double> data;
};

class EngineParsers : public ::testing::Test {
protected:
    QalixProgram* e() { return host.engine(); }
    int sym(const char* name) { return e()->globalTable->indexOf(name, 0); }
    void clearError() {
        EngineHost::clearError(e());
        e()->detailText[0] = 0;
        e()->traceText.clear();
    }
    std::string detail() { return e()->detailText; }

    // Compiles a reply; answers the code words written.
    std::vector<int32_t> compile(const std::string& reply) {
        clearError();
        YXParse p(e(), reply.c_str());
        p.reset();
        EXPECT_EQ(p.yyparse(), 1);
        return wordsOf(p);
    }

    // Compiles and runs a reply the way input does and takes the value it leaves.
    Reply run(const std::string& reply) {
        clearError();
        Reply r;
        StackQalix* stack = e()->currentStack;
        const int depth = stack->count();
        auto* p = new YXParse(e(), reply.c_str());
        p->reset();
        p->yyparse();
        if (e()->errorCode == 0) e()->runCodeInPlace(p->code());
        delete p;
        r.error = e()->errorCode;
        r.produced = stack->count() - depth;
        if (r.produced >= 1) {
            SymbolEntry* top = stack->peek(1);
            r.kind = top->kind;
            r.string = top->hasFlag(SymbolEntry::STRING);
            if (NumericArray* a = top->array()) {
                r.rows = a->rows();
                r.cols = a->cols();
                r.complex = a->isComplex() != 0;
                const size_t n = size_t(r.rows) * size_t(r.cols) * (r.complex ? 2 : 1);
                r.data.assign(a->data(), a->data() + n);
            }
        }
        while (stack->count() > depth) e()->releaseCell(stack->pop());
        return r;
    }

    // Compiles the first line of text with the program-file parser, as eval does.
    std::vector<int32_t> compileCapture(const std::string& text, int flags, int requested) {
        clearError();
        YPParse p(e(), text.c_str(), flags);
        p.open(requested, 0);
        p.yyparse();
        EXPECT_EQ(e()->errorCode, 0) << text << host.errorText();
        return wordsOf(p);
    }

    // Defines the functions of a text without running anything.
    void define(const char* text) { ASSERT_EQ(QalixScript(e(), text, 0, 0), 0) << host.errorText(); }

    EngineHost host;
};

using ExpressionParser = EngineParsers;
using ProgramFileParser = EngineParsers;

}  // namespace

// --- the expression parser ---

TEST_F(ExpressionParser, TerminatorsEndTheReply) {
    // One expression and a line end, ';' or ',' (what follows is not read), or a terminator alone.
    for (const char* text : {"7", "7;", "7,", "7\n", "7, 8", "7; x = 1"})
        EXPECT_EQ(compile(text), cat({realConstant(7), {STOP}})) << text;
    for (const char* text : {"\n", ";", ",", "   "}) EXPECT_EQ(compile(text), (std::vector<int32_t>{STOP})) << text;
    EXPECT_EQ(e()->errorCode, 0);
}

TEST_F(ExpressionParser, VariablesWithoutRelationOrIndexBookkeeping) {
    ASSERT_EQ(host.evaluate("x = [4 5 6];"), 0);
    const int x = sym("x");
    EXPECT_EQ(compile("x"), (std::vector<int32_t>{Varpush, x, STOP}));
    EXPECT_EQ(compile("x++"), (std::vector<int32_t>{Varpush, x, OperatorInc, x, STOP}));
    EXPECT_EQ(compile("x--"), (std::vector<int32_t>{Varpush, x, OperatorDec, x, STOP}));
    EXPECT_EQ(compile("++x"), (std::vector<int32_t>{OperatorInc, x, Varpush, x, STOP}));
    EXPECT_EQ(compile("--x"), (std::vector<int32_t>{OperatorDec, x, Varpush, x, STOP}));
    EXPECT_EQ(compile("x(2)"), cat({realConstant(2), {IndexOne, Varpush, x, Submatrix, STOP}}));
    EXPECT_EQ(compile("x (:)"), (std::vector<int32_t>{IndexAll, Varpush, x, Submatrix, STOP}));
    EXPECT_EQ(compile("x(1,:)"), cat({realConstant(1), {IndexRowAll, Varpush, x, Submatrix, STOP}}));
    EXPECT_EQ(compile("x(:,2)"), cat({realConstant(2), {IndexAllCol, Varpush, x, Submatrix, STOP}}));
    EXPECT_EQ(compile("x(:,:)"), (std::vector<int32_t>{IndexAllAll, Varpush, x, Submatrix, STOP}));
    EXPECT_EQ(compile("x(1,2)"), cat({realConstant(1), realConstant(2), {IndexRowCol, Varpush, x, Submatrix, STOP}}));
    EXPECT_EQ(compile("clock"), (std::vector<int32_t>{ClockOp, STOP}));
}

TEST_F(ExpressionParser, NewNamesBecomeUndefinedGlobals) {
    // Also while a function's locals are current: replies are read in global mode.
    SymbolTable* keep = e()->currentTable;
    SymbolTable locals(e(), SymbolTable::PROTOTYPE_TABLE);
    e()->currentTable = &locals;
    auto code = compile("neverSeenBefore + 1");
    e()->currentTable = keep;
    const int n = sym("neverSeenBefore");
    ASSERT_GE(n, 0);
    EXPECT_EQ(e()->globalTable->entryAt(n)->kind, SymbolEntry::UNDEF);
    EXPECT_EQ(locals.indexOf("neverSeenBefore", 0), -1);
    EXPECT_EQ(code, cat({{Varpush, n}, realConstant(1), {Add, STOP}}));
    EXPECT_EQ(run("neverSeenBefore + 1").error, errorUndefinedVariable);
}

TEST_F(ExpressionParser, BuiltinCallForms) {
    const int sinIndex = sym("sin");
    const int zeros = sym("zeros");
    const int size = sym("size");
    const int feval = sym("feval");
    ASSERT_GE(sinIndex, 0);
    ASSERT_GE(zeros, 0);
    ASSERT_GE(size, 0);
    ASSERT_GE(feval, 0);
    EXPECT_EQ(compile("sin(1)"), cat({realConstant(1), {Cmnd4, sinIndex, STOP}}));
    EXPECT_EQ(compile("2 -> sin"), cat({realConstant(2), {Cmnd4, sinIndex, STOP}}));
    EXPECT_EQ(compile("zeros(2, 3)"), cat({realConstant(2), realConstant(3), {Cmnd4, zeros, 2, STOP}}));
    EXPECT_EQ(compile("zeros()"), (std::vector<int32_t>{Cmnd4, zeros, 0, STOP}));
    EXPECT_EQ(compile("size(1)"), cat({realConstant(1), {Cmnd4, size, 0, 1, STOP}}));
    // A multi-result built-in alone is a dispatch with no arguments, not cmnd_noarg.
    EXPECT_EQ(compile("size"), (std::vector<int32_t>{Cmnd4, size, 0, 0, STOP}));
    // feval keeps four words for the call it builds at run time.
    std::vector<int32_t> s = {StrEval, 3, 's', 'i', 'n'};
    EXPECT_EQ(compile("feval('sin', 1)"),
              cat({s, realConstant(1), {Cmnd4, feval, 0, 2, STOP, STOP, STOP, STOP, STOP}}));
}

TEST_F(ExpressionParser, UserFunctionCallsCarryTheirArgumentCount) {
    define("function y = twice(x)\ny = 2 * x;\n");
    ASSERT_EQ(compile("twice(1)").size(), 8u);  // compiles the function on first use
    const int twice = sym("twice");
    ASSERT_GE(twice, 0);
    ASSERT_EQ(e()->globalTable->entryAt(twice)->kind, SymbolEntry::FUNCTION_MPAR);
    // No line-number word, even with statement notification on.
    QalixSetOption(e(), QalixDebugNotify, 1, nullptr);
    EXPECT_EQ(compile("twice(3)"), cat({realConstant(3), {Call, twice, 0, 1, STOP}}));
    EXPECT_EQ(compile("twice"), (std::vector<int32_t>{Call, twice, 0, 0, STOP}));
    QalixSetOption(e(), QalixDebugNotify, 0, nullptr);
    // A one-output function entry (kind 281) passes one output.
    ASSERT_NE(e()->globalTable->install("single", SymbolEntry::FUNCTION_1PAR, 0), nullptr);
    const int single = sym("single");
    EXPECT_EQ(compile("single(5)"), cat({realConstant(5), {Call, single, 1, 1, STOP}}));
    EXPECT_EQ(compile("single"), (std::vector<int32_t>{Call, single, 1, 0, STOP}));
    // Inside an expression the call's value takes part like any other.
    Reply r = run("twice(4) + 1");
    ASSERT_EQ(r.error, 0) << host.errorText();
    EXPECT_EQ(r.produced, 1);
    EXPECT_EQ(r.data, (std::vector<double>{9}));
}

TEST_F(ExpressionParser, StatementsAndStatementOnlyNamesAreSyntaxErrors) {
    define("function y = twice(x)\ny = 2 * x;\nfunction noResult(x)\nx = 1;\n");
    ASSERT_EQ(host.evaluate("v = 1;"), 0);
    ASSERT_NE(e()->globalTable->install("someScript", SymbolEntry::CMND_FILE, 0), nullptr);
    const char* refused[] = {
        "v = 1",    "v += 1",     "v(1) = 2",    "[a b] = size(1)", "v := 2",    "if 1, end",
        "return",   "break",      "format long", "disp(1)",         "disp",      "noResult(1)",
        "noResult", "someScript", "sin",         "zeros",           "sin(1, 2)", "!ls",
        "1 2",      "(1",         "twice = 3",
    };
    for (const char* text : refused) {
        compile(text);
        EXPECT_EQ(e()->errorCode, errorSyntax) << text;
    }
    // The report names the lowest acceptable token and marks the offending one.
    compile("(1");
    EXPECT_EQ(detail().rfind("Expecting ')' \r\n(1", 0), 0u) << detail();
    compile("v = 1");
    EXPECT_EQ(detail(), "\r\nv _=_ 1\r\n");
    EXPECT_EQ(run("v = 2").error, errorSyntax);
    QalixValueRecord rec{};
    host.getRecord("v", &rec);
    EXPECT_EQ(host.elementsOf(rec), (std::vector<double>{1}));  // the refused reply assigned nothing
}

TEST_F(ExpressionParser, MatrixRepliesMayContinueOverLines) {
    auto one = compile("[1 2; 3 4]");
    auto twoLines = compile("[1 2\n3 4]");
    auto opened = compile("[\n1 2;\n3 4]");
    EXPECT_EQ(e()->errorCode, 0);
    EXPECT_EQ(one, twoLines);
    EXPECT_EQ(one, opened);
    EXPECT_EQ(one, cat({realConstant(1),
                        realConstant(2),
                        {RowConcat, 2},
                        realConstant(3),
                        realConstant(4),
                        {RowConcat, 2, ColConcat, 2, STOP}}));
    Reply r = run("[1 2; 3 4]");
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.cols, 2);
    EXPECT_EQ(r.data, (std::vector<double>{1, 3, 2, 4}));
    r = run("[1 -2]");
    EXPECT_EQ(r.data, (std::vector<double>{1, -2}));
    r = run("[1 - 2]");
    EXPECT_EQ(r.data, (std::vector<double>{1, -2}));
    r = run("[1-2]");
    EXPECT_EQ(r.data, (std::vector<double>{-1}));
    r = run("[]");
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.produced, 1);
    EXPECT_EQ(r.kind, SymbolEntry::EMPTY);
    // An unclosed bracket at the end of the reply is a syntax error.
    EXPECT_EQ(run("[1 2").error, errorSyntax);
}

TEST_F(ExpressionParser, RepliesComputeTheirValues) {
    ASSERT_EQ(host.evaluate("x = 3;"), 0);
    struct Case {
        const char* reply;
        std::vector<double> data;
    } cases[] = {
        {"x+1", {4}},
        {"2*3", {6}},
        {"-2^2", {-4}},
        {"2^3^2", {512}},
        {"1:3+1", {1, 2, 3, 4}},
        {"(1:3)'", {1, 2, 3}},
        {"[1 2] .* [3 4]", {3, 8}},
        {"1 < 2 == 1", {1}},
        {"~0", {1}},
        {"x -> sqrt", {std::sqrt(3.0)}},
        {"3d", {std::cos(3 * M_PI / 180), std::sin(3 * M_PI / 180)}},
        {"size([1 2 3])", {1, 3}},
        {"abs(-4)", {4}},
    };
    for (const Case& c : cases) {
        Reply r = run(c.reply);
        ASSERT_EQ(r.error, 0) << c.reply << " " << host.errorText();
        EXPECT_EQ(r.produced, 1) << c.reply;
        ASSERT_EQ(r.data.size(), c.data.size()) << c.reply;
        for (size_t k = 0; k < c.data.size(); ++k) EXPECT_DOUBLE_EQ(r.data[k], c.data[k]) << c.reply;
    }
    Reply s = run("'it''s'");
    EXPECT_TRUE(s.string);
    EXPECT_EQ(s.data, (std::vector<double>{'i', 't', '\'', 's'}));
    // x++ increments x in place.
    Reply inc = run("x++");
    ASSERT_EQ(inc.error, 0);
    EXPECT_EQ(inc.produced, 1);
    QalixValueRecord rec{};
    host.getRecord("x", &rec);
    EXPECT_EQ(host.elementsOf(rec), (std::vector<double>{4}));
    // A terminator alone leaves nothing; input then pushes [] itself.
    EXPECT_EQ(run(";").produced, 0);
}

// A reply's brackets read ++ and -- as a statement's do: after a comma, or after a blank
// with a name next, the next element's prefix form; against the name before, its postfix.
TEST_F(ExpressionParser, BracketsTellAPrefixIncrementFromAPostfixOne) {
    const struct Case {
        const char* reply;
        std::vector<double> value, a, b;
    } cases[] = {
        {"[b, ++a]", {2, 2}, {2}, {2}}, {"[b, --a]", {2, 0}, {0}, {2}}, {"[b ++ a]", {2, 2}, {2}, {2}},
        {"[b++, a]", {2, 1}, {1}, {3}}, {"[b ++]", {2}, {1}, {3}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(host.evaluate("a = 1; b = 2;"), 0) << host.errorText();
        const Reply r = run(c.reply);
        ASSERT_EQ(r.error, 0) << c.reply << " " << host.errorText();
        EXPECT_EQ(r.data, c.value) << c.reply;
        for (const auto& [name, want] : {std::pair{"a", c.a}, std::pair{"b", c.b}}) {
            QalixValueRecord rec{};
            host.getRecord(name, &rec);
            EXPECT_EQ(host.elementsOf(rec), want) << c.reply << ": " << name;
        }
    }
}

TEST_F(ExpressionParser, LexicalErrorsAndLongLines) {
    compile("1e+");
    EXPECT_EQ(e()->errorCode, errorSyntax);
    EXPECT_NE(detail().find("Incorrect numeric format !"), std::string::npos);
    compile("'abc");
    EXPECT_EQ(e()->errorCode, errorSyntax);
    EXPECT_NE(detail().find("Missing quote in string !"), std::string::npos);
    // 512 characters fit a line, whatever its line end; a longer reply is refused whole
    // rather than cut into two lines.
    std::string sum = std::string(255, ' ') + "1+" + std::string(254, ' ') + "2";
    ASSERT_EQ(sum.size(), 512u);
    for (const char* end : {"", "\n", "\r\n", "\r"}) {
        Reply r = run(sum + end);
        ASSERT_EQ(r.error, 0) << host.errorText();
        EXPECT_EQ(r.data, (std::vector<double>{3}));
    }
    Reply cut = run(" " + sum);
    EXPECT_EQ(cut.error, errorSyntax);
    EXPECT_EQ(cut.produced, 0);
    EXPECT_EQ(detail().rfind("Line too long !", 0), 0u) << detail();
}

TEST_F(ExpressionParser, RandomRepliesCompileOrReportSafely) {
    // Seeded random replies from the characters replies are made of: each either
    // compiles to code that ends in STOP or reports a syntax error; none crashes.
    const std::string alphabet = "0123456789.eEijdr+-*/\\^'~&|<>=:;,()[] \t\n%#!xyzsinabfevl_";
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    int compiled = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
        auto code = compile(text);
        const int error = e()->errorCode;
        if (error == 0) {
            ASSERT_FALSE(code.empty()) << text;
            EXPECT_EQ(code.back(), STOP) << text;
            ++compiled;
        } else {
            EXPECT_EQ(error, errorSyntax) << text;
        }
    }
    EXPECT_GT(compiled, 0);
    // Nesting past the parser's stacks is reported, not grown.
    compile(std::string(200, '(') + "1" + std::string(200, ')'));
    EXPECT_EQ(e()->errorCode, errorSyntax);
    EXPECT_NE(detail().find("yacc stack overflow"), std::string::npos) << detail();
}

TEST_F(ExpressionParser, ParserCreatedByClassName) {
    const VClass* c = VClass::find("YXParse");
    ASSERT_NE(c, nullptr);
    VObject* o = c->create();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->iam(), &YXParse::classInfo);
    delete o;
}

// --- the program-file parser ---

TEST_F(ProgramFileParser, CommentOnlyTextEndsAtOnce) {
    YPParse p(e(), "% only comments\n\n   \n% more\n", 0);
    EXPECT_EQ(p.open(0, 0), 0);
    EXPECT_TRUE(p.atEnd());
    p.resetStatement();
    p.yyparse();
    EXPECT_EQ(wordsOf(p), (std::vector<int32_t>{STOP}));
    YPParse empty(e(), "", 0);
    EXPECT_NE(empty.open(0, 0), 0);
}

TEST_F(ProgramFileParser, LineNumbersCountBlankAndCommentLinesFromTheFirstNumber) {
    QalixSetOption(e(), QalixDebugNotify, 1, nullptr);
    YPParse p(e(), "a = 1;\n\n% note\nb = 2;\nc = 3;", 0);
    ASSERT_EQ(p.open(0, 10), 0);
    std::vector<int> current;
    std::vector<int> after;  // the line-number word after each statement, 0 for none
    while (!p.atEnd()) {
        p.resetStatement();
        p.yyparse();
        ASSERT_EQ(e()->errorCode, 0) << host.errorText();
        current.push_back(p.currentLineNumber);
        auto w = wordsOf(p);
        ASSERT_GE(w.size(), 3u);
        after.push_back(w[w.size() - 3] == LineNum ? w[w.size() - 2] : 0);
    }
    EXPECT_EQ(current, (std::vector<int>{11, 14, 15}));
    // No line follows the last statement, so none is named after it.
    EXPECT_EQ(after, (std::vector<int>{14, 15, 0}));
}

TEST_F(ProgramFileParser, NextLineBelowOneIsAnError) {
    YPParse p(e(), "a = 1;\n", 0);
    ASSERT_EQ(p.open(0, -5), 0);
    p.resetStatement();
    p.yyparse();
    EXPECT_EQ(e()->errorCode, errorFileReadWrite);
}

TEST_F(ProgramFileParser, EchoPrintsEachExecutedLine) {
    e()->echoFlag = 1;
    host.clearRecords();
    ASSERT_EQ(QalixScript(e(), "a = 1;\n% not shown\n\nb = a + 1;\nc = 3;", 0, 1), 0) << host.errorText();
    EXPECT_EQ(host.printedText(), "a = 1;\r\nb = a + 1;\r\nc = 3;\r\n");
    // A statement over several lines echoes each line as it is read.
    host.clearRecords();
    ASSERT_EQ(QalixScript(e(), "for k = 1:2\r\n  d = k;\r\nend\r\n", 0, 1), 0);
    EXPECT_EQ(host.printedText(), "for k = 1:2\r\n  d = k;\r\nend\r\n");
    e()->echoFlag = 0;
    host.clearRecords();
    ASSERT_EQ(QalixScript(e(), "a = 2;\n", 0, 1), 0);
    EXPECT_EQ(host.printedText(), "");
}

TEST_F(ProgramFileParser, CaptureRequestsTheCallersOutputs) {
    define("function [s, d] = sumdiff(a, b)\ns = a + b;\nd = a - b;\n");
    ASSERT_EQ(host.evaluate("x = [1 2 3];"), 0);
    compileCapture("sumdiff(1, 2)", 1, 2);  // compiles the function
    const int f = sym("sumdiff");
    ASSERT_EQ(e()->globalTable->entryAt(f)->kind, SymbolEntry::FUNCTION_MPAR);
    const int size = sym("size");
    const int ans = sym("ans");
    // A call statement, a call inside an expression, a multi-result built-in (with and
    // without arguments): nargout becomes 1000 + the requested count.
    EXPECT_EQ(compileCapture("sumdiff(1, 2)", 1, 2), cat({realConstant(1), realConstant(2), {Call, f, 1002, 2, STOP}}));
    EXPECT_EQ(compileCapture("-sumdiff(1, 2)", 1, 1),
              cat({realConstant(1), realConstant(2), {Call, f, 1001, 2, Negate, STOP}}));
    EXPECT_EQ(compileCapture("size(x)", 1, 2), (std::vector<int32_t>{Vareval, sym("x"), Cmnd4, size, 1002, 1, STOP}));
    EXPECT_EQ(compileCapture("size", 1, 2), (std::vector<int32_t>{CmndNoArg, size, 1002, 0, STOP}));
    // Other expressions stay as they are and are neither assigned nor shown.
    EXPECT_EQ(compileCapture("3", 1, 1), cat({realConstant(3), {STOP}}));
    EXPECT_EQ(compileCapture("sqrt(4)", 1, 1), cat({realConstant(4), {Cmnd4, sym("sqrt"), STOP}}));
    // A bare name delivers its value instead of showing it.
    EXPECT_EQ(compileCapture("x", 1, 1), (std::vector<int32_t>{Varpush, sym("x"), STOP}));
    // Without capture flags nothing is patched and the call is shown as ans.
    EXPECT_EQ(compileCapture("sumdiff(1, 2)", 0, 2),
              cat({realConstant(1), realConstant(2), {Call, f, 0, 2, Varpush, ans, Assign, PrintQueued, STOP}}));
    // The first statement ended by ';' or ',' ends capture for the rest of the text.
    auto code = compileCapture("y = 1; sumdiff(1, 2)", 1, 2);
    std::vector<int32_t> tail = {Call, f, 0, 2, Varpush, ans, Assign, PrintQueued, STOP};
    ASSERT_GE(code.size(), tail.size());
    EXPECT_EQ(std::vector<int32_t>(code.end() - std::ptrdiff_t(tail.size()), code.end()), tail);
}

TEST_F(ProgramFileParser, CapturedValuesReachTheCaller) {
    define("function [s, d] = sumdiff(a, b)\ns = a + b;\nd = a - b;\n");
    ASSERT_EQ(host.evaluate("x = [1 2 3];"), 0);
    StackQalix* stack = e()->currentStack;
    struct Case {
        const char* text;
        int requested;
        std::vector<std::vector<double>> values;  // top first
    } cases[] = {
        {"sumdiff(5, 3)", 2, {{8}, {2}}},
        {"x", 1, {{1, 2, 3}}},
        {"x(2) * 10", 1, {{20}}},
        {"size(x)", 2, {{1}, {3}}},
    };
    for (const Case& c : cases) {
        clearError();
        host.clearRecords();
        const int depth = stack->count();
        {
            YPParse p(e(), c.text, 1);
            ASSERT_EQ(p.open(c.requested, 0), 0);
            p.yyparse();
            ASSERT_EQ(e()->errorCode, 0) << c.text << host.errorText();
            e()->runCodeInPlace(p.code());
        }
        ASSERT_EQ(e()->errorCode, 0) << c.text << host.errorText();
        ASSERT_EQ(stack->count() - depth, int(c.values.size())) << c.text;
        for (size_t k = 0; k < c.values.size(); ++k) {
            NumericArray* a = stack->peek(int(k) + 1)->array();
            ASSERT_NE(a, nullptr) << c.text;
            EXPECT_EQ(std::vector<double>(a->data(), a->data() + a->rows() * a->cols()), c.values[k]) << c.text;
        }
        while (stack->count() > depth) e()->releaseCell(stack->pop());
        EXPECT_TRUE(host.printed.empty()) << c.text;  // nothing was shown
    }
}

TEST_F(ProgramFileParser, OverlongLineIsRefusedAfterTheLinesBeforeIt) {
    std::string text = "a = 1;\nb = 2 + " + std::string(600, '1') + ";\nc = 3;\n";
    EXPECT_EQ(QalixScript(e(), text.c_str(), 0, 1), errorSyntax);
    EXPECT_NE(host.errorText().find("Line too long !"), std::string::npos);
    QalixValueRecord rec{};
    host.getRecord("a", &rec);
    EXPECT_EQ(host.elementsOf(rec), (std::vector<double>{1}));
    EXPECT_NE(host.getRecord("c", &rec), 0);  // nothing after the long line ran
    // A long comment line is skipped whole, and counted as one line.
    QalixSetOption(e(), QalixDebugNotify, 1, nullptr);
    host.clearRecords();
    std::string comment = "f = 1;\n   % " + std::string(700, 'x') + " f = 2;\ng = f;\n";
    ASSERT_EQ(QalixScript(e(), comment.c_str(), 0, 1), 0) << host.errorText();
    host.getRecord("g", &rec);
    EXPECT_EQ(host.elementsOf(rec), (std::vector<double>{1}));
    std::vector<int> lines;
    for (const auto& d : host.debugLines)
        if (!d.hasFile) lines.push_back(d.line);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], 1);
    EXPECT_EQ(lines[1], 3);
    QalixSetOption(e(), QalixDebugNotify, 0, nullptr);
    // Exactly 512 characters is a whole line, whatever its line end.
    for (const char* end : {"\n", "\r\n", "\r"}) {
        ASSERT_EQ(host.evaluate("e = 0;"), 0);
        std::string line = "d = 4;" + std::string(506, ' ');
        ASSERT_EQ(line.size(), 512u);
        std::string t = line + end + "e = 5;\n";
        ASSERT_EQ(QalixScript(e(), t.c_str(), 0, 1), 0) << host.errorText();
        host.getRecord("e", &rec);
        EXPECT_EQ(host.elementsOf(rec), (std::vector<double>{5}));
    }
}

// With statement notification on, every debugger line of a script names one
// of its statement lines: none for the end of the text.
TEST_F(ProgramFileParser, DebugLinesNameStatementLinesOnly) {
    QalixSetOption(e(), QalixDebugNotify, 1, nullptr);
    struct Case {
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"f = 1;\n% note\ng = f;\n", {1, 3, 3}},
        {"f = 1;\ng = f;", {1, 2, 2}},
        {"f = 1\n\n\n", {1}},
        // A block is reported at its last line, then each line inside it.
        {"if 1\n  h = 2;\nend\n", {3, 2, 3}},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        ASSERT_EQ(QalixScript(e(), c.text, 0, 1), 0) << c.text << host.errorText();
        std::vector<int> lines;
        for (const auto& d : host.debugLines)
            if (!d.hasFile) lines.push_back(d.line);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    QalixSetOption(e(), QalixDebugNotify, 0, nullptr);
}

// The operation that ran last in an earlier statement is not part of a
// later statement's compile error.
TEST_F(ProgramFileParser, CompileErrorNamesNoEarlierOperation) {
    EXPECT_EQ(QalixScript(e(), "a = 1;\nb = (;\n", 0, 1), errorSyntax);
    const std::string text = host.errorText();
    EXPECT_EQ(text.find("while executing"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("Syntax error :", 0), 0u) << text;
    // A run-time error still names its operation.
    EXPECT_EQ(QalixScript(e(), "a = 1;\nb = [1 2] + [1 2 3];\n", 0, 1), errorDimensions);
    EXPECT_NE(host.errorText().find("while executing"), std::string::npos) << host.errorText();
}
