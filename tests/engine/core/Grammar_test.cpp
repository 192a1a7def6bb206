// The statement parser: code words per statement form, lexer decisions,
// syntax error texts and line limits. Code is compiled through the engine's
// own parser; whole statements run through the exported interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YYParse.h"
#include "engine/support/CodeChecks.h"
#include "engine/support/EngineHost.h"

using namespace CodeWords;

namespace {

// Each test gets its own EngineHost, so symbols compiled in one test never reach another; within a
// test, names compiled earlier stay in the global table for later compiles.
class GrammarTest : public ::testing::Test {
protected:
    QalixProgram* engine() { return host.engine(); }
    // Compiles one top-level line of text; answers the code words written.
    std::vector<int32_t> compile(const std::vector<std::string>& lines) {
        // Compiling leaves any failure in the engine's errorCode and detailText rather than in the
        // answer, which is why the error tests call compile and then read those fields.
        return code_checks::compileLines(engine(), src, lines);
    }
    // The tests treat a negative index as a name the table does not hold, checking it with
    // ASSERT_GE before use.
    int sym(const char* name) { return engine()->globalTable->indexOf(name, 0); }
    // Copied into a std::string so the tests can use rfind prefix checks on it.
    std::string detail() { return engine()->detailText; }

    EngineHost host;
    code_checks::LineFeed src;
};

using code_checks::cat;
using code_checks::realConstant;

}  // namespace

// The two forms differ in one word: without a semicolon the value is queued for printing
// (PrintQueued), with one it is popped (Dpop); RelationRemove and RelationPropagate around the
// assignment both carry x's index.
TEST_F(GrammarTest, AssignmentPrintsAndPropagates) {
    auto code = compile({"x = 3"});
    int x = sym("x");
    ASSERT_GE(x, 0);
    EXPECT_EQ(code,
              cat({realConstant(3), {RelationRemove, x, Varpush, x, Assign, PrintQueued, RelationPropagate, x, STOP}}));
    code = compile({"x = 3;"});
    EXPECT_EQ(code, cat({realConstant(3), {RelationRemove, x, Varpush, x, Assign, Dpop, RelationPropagate, x, STOP}}));
}

// A bare name prints with PrintTop, and with a semicolon it compiles to nothing but STOP; a bare
// constant is assigned to ans instead.
TEST_F(GrammarTest, ExpressionAndBareNameStatements) {
    compile({"y = 1"});
    int y = sym("y");
    auto code = compile({"y"});
    EXPECT_EQ(code, (std::vector<int32_t>{Vareval, y, PrintTop, STOP}));
    EXPECT_EQ(compile({"y;"}), (std::vector<int32_t>{STOP}));
    code = compile({"3"});
    int ans = sym("ans");
    EXPECT_EQ(code, cat({realConstant(3), {Varpush, ans, Assign, PrintQueued, STOP}}));
}

// The words are postfix, so the order of operator words shows the grouping: in 2^3^2 the three
// constants come first and the inner MatrixPower, 3^2, runs first; in 1:3+1 Add precedes
// StepVector, whose operand 2 counts the range's parts; in 1 < 2 == 1 Less is emitted before the
// third constant, grouping from the left.
TEST_F(GrammarTest, OperatorPrecedence) {
    // -2^2 is -(2^2); 2^3^2 is 2^(3^2); 1:3+1 is 1:(3+1).
    EXPECT_EQ(compile({"-2^2;"}),
              cat({realConstant(2), realConstant(2), {MatrixPower, Negate, Varpush, sym("ans"), Assign, Dpop, STOP}}));
    EXPECT_EQ(compile({"2^3^2;"}), cat({realConstant(2),
                                        realConstant(3),
                                        realConstant(2),
                                        {MatrixPower, MatrixPower, Varpush, sym("ans"), Assign, Dpop, STOP}}));
    EXPECT_EQ(compile({"1:3+1;"}), cat({realConstant(1),
                                        realConstant(3),
                                        realConstant(1),
                                        {Add, StepVector, 2, Varpush, sym("ans"), Assign, Dpop, STOP}}));
    EXPECT_EQ(compile({"1 < 2 == 1;"}), cat({realConstant(1),
                                             realConstant(2),
                                             {Less},
                                             realConstant(1),
                                             {Equal, Varpush, sym("ans"), Assign, Dpop, STOP}}));
    // Only the subsequence is checked: a's value is pushed and the arrow compiles to Cmnd4 naming
    // sin.
    auto code = compile({"a = 1; a -> sin;"});
    int sinIndex = sym("sin");
    ASSERT_GE(sinIndex, 0);
    std::vector<int32_t> tail = {Vareval, sym("a"), Cmnd4, sinIndex};
    EXPECT_NE(std::search(code.begin(), code.end(), tail.begin(), tail.end()), code.end());
}

// The word after RowConcat is the element count: a spaced minus before a digit is a unary Negate
// giving 2 elements, while 1-2 is one Sub giving 1.
TEST_F(GrammarTest, MatrixLiteralsAndSigns) {
    // [1 -2] and [1 - 2] have two elements, [1-2] one.
    EXPECT_EQ(compile({"[1 -2];"}),
              cat({realConstant(1), realConstant(2), {Negate, RowConcat, 2, Varpush, sym("ans"), Assign, Dpop, STOP}}));
    EXPECT_EQ(compile({"[1 - 2];"}),
              cat({realConstant(1), realConstant(2), {Negate, RowConcat, 2, Varpush, sym("ans"), Assign, Dpop, STOP}}));
    EXPECT_EQ(compile({"[1-2];"}),
              cat({realConstant(1), realConstant(2), {Sub, RowConcat, 1, Varpush, sym("ans"), Assign, Dpop, STOP}}));
    // A trailing ; before ] starts no empty row, also across comment lines.
    auto two = cat({realConstant(1),
                    {RowConcat, 1},
                    realConstant(2),
                    {RowConcat, 1, ColConcat, 2, Varpush, sym("ans"), Assign, Dpop, STOP}});
    EXPECT_EQ(compile({"[1;2;];"}), two);
    EXPECT_EQ(compile({"[1;2;", "% comment", "];"}), two);
    // An empty matrix needs no concatenation and compiles to PushEmpty alone.
    EXPECT_EQ(compile({"[];"}), (std::vector<int32_t>{PushEmpty, Varpush, sym("ans"), Assign, Dpop, STOP}));
}

TEST_F(GrammarTest, NumbersAndStrings) {
    // 0d and 0r are real 1; 2i is complex; .5e-3 is a number.
    EXPECT_EQ(compile({"0d;"}), cat({realConstant(1), {Varpush, sym("ans"), Assign, Dpop, STOP}}));
    EXPECT_EQ(compile({"0r;"}), cat({realConstant(1), {Varpush, sym("ans"), Assign, Dpop, STOP}}));
    // Only the first word is checked, since the rest of a complex constant's encoding is not
    // asserted here.
    EXPECT_EQ(compile({"2i;"})[0], ComplexEval);
    EXPECT_EQ(compile({".5e-3;"}), cat({realConstant(.5e-3), {Varpush, sym("ans"), Assign, Dpop, STOP}}));
    EXPECT_EQ(compile({"1.;"}), cat({realConstant(1), {Varpush, sym("ans"), Assign, Dpop, STOP}}));
    // 'it''s' is the string it's; a byte above 127 is stored sign-extended.
    auto code = compile({"'it''s';"});
    EXPECT_EQ(std::vector<int32_t>(code.begin(), code.begin() + 6),
              (std::vector<int32_t>{StrEval, 4, 'i', 't', '\'', 's'}));
    // The byte 0xE9 is 233; read as a signed char it becomes 233 - 256 = -23.
    code = compile({"'\xE9';"});
    EXPECT_EQ(std::vector<int32_t>(code.begin(), code.begin() + 3), (std::vector<int32_t>{StrEval, 1, -23}));
    // a' is a transpose, not a string.
    compile({"a = 1;"});
    // Transpose followed by Conj makes a' the conjugate transpose.
    EXPECT_EQ(compile({"a';"}),
              (std::vector<int32_t>{Vareval, sym("a"), Transpose, Conj, Varpush, sym("ans"), Assign, Dpop, STOP}));
}

// The ... and .. continuations and the % and # comments must all yield exactly the words of the
// plain one-line statement.
TEST_F(GrammarTest, ContinuationCommentsAndCommands) {
    auto one = compile({"x = 1 + ...", "2;"});
    auto same = compile({"x = 1 + 2;"});
    EXPECT_EQ(one, same);
    EXPECT_EQ(compile({"x = 1 +..", "2;"}), same);
    EXPECT_EQ(compile({"x = 1 + 2; % note"}), same);
    EXPECT_EQ(compile({"x = 1 + 2; # note"}), same);
    // Command syntax: the rest of the line up to , ; or % is the parameter text.
    auto code = compile({"format long, x"});
    int fmt = sym("format");
    // The parameter text is pushed as a string before the Cmnd4 word naming the command.
    std::vector<int32_t> head = {StrEval, 4, 'l', 'o', 'n', 'g', Cmnd4, fmt};
    EXPECT_EQ(std::vector<int32_t>(code.begin(), code.begin() + 8), head);
    code = compile({"!dir"});
    // After ! the rest of the line becomes one string handed to SystemCall.
    EXPECT_EQ(code, (std::vector<int32_t>{StrEval, 3, 'd', 'i', 'r', SystemCall, STOP}));
    code = compile({"format"});
    // A command with no parameter text still receives a one-character string holding a blank.
    EXPECT_EQ(code, (std::vector<int32_t>{StrEval, 1, ' ', Cmnd4, fmt, STOP}));
}

// The While header holds two patched offsets; for this line the condition is Vareval a at 3 and 4
// with its STOP at 5, the empty body is the single STOP at 6, so the offsets are 6 and 7.
TEST_F(GrammarTest, BlocksArePatched) {
    auto code = compile({"while a, end"});
    ASSERT_EQ(code[0], While);
    EXPECT_EQ(code[5], STOP);  // the condition's STOP
    EXPECT_EQ(code[1], 6);     // the body starts after it
    EXPECT_EQ(code[2], 7);     // after the body's STOP
    // The If header here spans five words, so the condition begins at offset 5; the words at 2, 3
    // and 4 point to the elseif chain, the else part and the end.
    auto c2 = compile({"if a, b = 1, elseif c, b = 2, else b = 3, end"});
    ASSERT_EQ(c2[0], If);
    EXPECT_EQ(c2[0 + 5], Vareval);  // the condition
    int e = c2[2];                  // first elseif header
    ASSERT_GT(e, 0);
    EXPECT_EQ(c2[size_t(e)], If);
    EXPECT_EQ(c2[size_t(e) + 2], STOP);        // no further elseif
    EXPECT_NE(c2[3], STOP);                    // else part
    EXPECT_EQ(c2[4], int32_t(c2.size()) - 1);  // after the final STOP
    // The For header's third word, c3[2], is a table index for the loop variable.
    auto c3 = compile({"for i = 1:3", "  s = i;", "end"});
    ASSERT_EQ(c3[0], For);
    EXPECT_EQ(c3[1], 1);
    // The loop's variable i, which the compile named without hiding the constant i.
    ASSERT_NE(engine()->globalTable->keyAt(c3[2]), nullptr);
    EXPECT_EQ(*engine()->globalTable->keyAt(c3[2]), "i");
    EXPECT_TRUE(SymbolEntry::isVariableKind(engine()->globalTable->entryAt(c3[2])->kind));
    // find still answers the constant, so the loop variable sits at a different table index from
    // the one find returns for i.
    EXPECT_EQ(engine()->globalTable->find("i", 0)->kind, SymbolEntry::CONSTANT);
    EXPECT_EQ(c3[5], STOP);
}

TEST_F(GrammarTest, ReturnListRewritesTargets) {
    compile({"m = 1;"});
    auto code = compile({"[a, b(2)] = size(m);"});
    EXPECT_EQ(engine()->errorCode.load(), 0) << detail();
    // The targets' parsed code became no-operations; the assignments follow the call.
    EXPECT_EQ(code[0], Nop172);
    int a = sym("a"), b = sym("b");
    // A plain target is assigned with Assign; an indexed one pushes its index with IndexOne and
    // stores through ElementAssignList; each is followed by its relation words.
    std::vector<int32_t> plain = {Varpush, a, Assign, RelationRemove, a, RelationPropagate, a};
    EXPECT_NE(std::search(code.begin(), code.end(), plain.begin(), plain.end()), code.end());
    std::vector<int32_t> indexed = {IndexOne, Varpush, b, ElementAssignList, RelationRemove, b, RelationPropagate, b};
    EXPECT_NE(std::search(code.begin(), code.end(), indexed.begin(), indexed.end()), code.end());
}

TEST_F(GrammarTest, TargetsRebindNames) {
    compile({"sin = 2;"});
    EXPECT_EQ(engine()->errorCode.load(), 0);
    // Compiled, not run: the name is still the built-in's.
    EXPECT_EQ(engine()->globalTable->find("sin", 0)->kind, SymbolEntry::FUNCT);
    // Once the assignment has run, the name is the variable's.
    ASSERT_EQ(host.evaluate("sin = 2;"), 0) << host.errorText();
    // With sin now a variable, sin(1) compiles to IndexOne and Submatrix, an indexing, and not to
    // a built-in call.
    auto code = compile({"sin(1);"});
    EXPECT_EQ(code.back(), STOP);
    std::vector<int32_t> index = {IndexOne, Varpush, sym("sin"), Submatrix};
    EXPECT_NE(std::search(code.begin(), code.end(), index.begin(), index.end()), code.end());
}

// Each bad line, the detail text it must start with.
struct BadLine {
    std::vector<std::string> lines;
    const char* detail;
};

TEST_F(GrammarTest, SyntaxErrorTexts) {
    // Each detail is a prefix, not the whole text; the entry for f(1 includes the echoed line and
    // its marker, and an unclosed if only has to start with a line break.
    const BadLine table[] = {
        {{"f(1"}, "Expecting ')' \r\nf(1\r_\n_"},
        {{"x = )"}, "Expecting '(' \r\n"},
        {{"x = 'abc"}, "Missing quote in string !\n\r\n"},
        {{"x = 1e"}, "Incorrect numeric format !\r\n"},
        {{"x = 1e+"}, "Incorrect numeric format !\r\n"},
        {{"m = 1; [a 3] = size(m)"}, "Invalid return arguments!\r\n"},
        {{"if 1"}, "\r\n"},
        {{"x = = 2"}, "Expecting '(' \r\n"},
        // A comma inside brackets ends the element before it: no postfix form follows it.
        {{"b = 2; c = [b, ++]"}, "Expecting a variable"},
    };
    for (const BadLine& t : table) {
        compile(t.lines);
        EXPECT_EQ(engine()->errorCode.load(), errorSyntax) << t.lines[0];
        // rfind at position 0 only looks at the start, so it answers 0 exactly when the detail
        // begins with the expected text.
        EXPECT_EQ(detail().rfind(t.detail, 0), 0u) << t.lines[0] << " gave: " << detail();
    }
}

// Six characters of statement plus 505 blanks make 511, which compiles; one more blank makes 512
// and is refused.
TEST_F(GrammarTest, LinesOf511CharactersAndLonger) {
    std::string ok = "x = 1;" + std::string(505, ' ');
    ASSERT_EQ(ok.size(), 511u);
    compile({ok});
    EXPECT_EQ(engine()->errorCode.load(), 0);
    std::string tooLong = ok + " ";
    compile({tooLong});
    EXPECT_EQ(engine()->errorCode.load(), errorSyntax);
    EXPECT_EQ(detail().rfind("Line too long !", 0), 0u);
}

// Two hundred nested parentheses exceed the parser's stack; the test expects a syntax error naming
// the overflow, and the failure message shows only its first 80 characters.
TEST_F(GrammarTest, DeepNestingIsReportedNotOverflowed) {
    std::string deep = "x = " + std::string(200, '(') + "1" + std::string(200, ')');
    compile({deep});
    EXPECT_EQ(engine()->errorCode.load(), errorSyntax);
    EXPECT_EQ(detail().rfind("yacc stack overflow", 0), 0u) << detail().substr(0, 80);
}

// Whole statements through the exported interface.

TEST(StatementRun, AssignmentsShowTheirValues) {
    // evaluate answers 0 on success and an error code otherwise; printed collects one entry per
    // displayed value.
    EngineHost host;
    ASSERT_EQ(host.evaluate("x = 3"), 0) << host.errorText();
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_STREQ(host.printed[0].record.name, "x");
    EXPECT_EQ(host.printed[0].data, std::vector<double>{3});
    host.printed.clear();
    ASSERT_EQ(host.evaluate("y = 4;"), 0);
    // The semicolon suppresses the display, yet lastRecord still names the assigned variable.
    EXPECT_TRUE(host.printed.empty());
    EXPECT_STREQ(host.lastRecord.name, "y");
    ASSERT_EQ(host.evaluate("y"), 0);
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.printed[0].data, std::vector<double>{4});
}

TEST(StatementRun, StringsComplexAndConstants) {
    EngineHost host;
    ASSERT_EQ(host.evaluate("s = 'it''s';"), 0) << host.errorText();
    // Zero-initialized so fields that getRecord does not fill hold no stray values.
    QalixValueRecord rec{};
    ASSERT_EQ(host.getRecord("s", &rec), 0);
    EXPECT_EQ(rec.type, QalixTypeString);
    EXPECT_EQ(host.elementsOf(rec), (std::vector<double>{'i', 't', '\'', 's'}));
    ASSERT_EQ(host.evaluate("z = 2i;"), 0);
    ASSERT_EQ(host.getRecord("z", &rec), 0);
    EXPECT_EQ(rec.type, QalixTypeComplex);
    // A complex value whose imaginary part is 0 is stored real.
    ASSERT_EQ(host.evaluate("w = 0d;"), 0);
    ASSERT_EQ(host.getRecord("w", &rec), 0);
    EXPECT_EQ(rec.type, QalixTypeReal);
    ASSERT_EQ(host.evaluate("p = pi;"), 0);
    ASSERT_EQ(host.getRecord("p", &rec), 0);
    EXPECT_DOUBLE_EQ(host.elementsOf(rec)[0], 3.141592653589793);
    // The sign-extended byte is kept in the stored variable too, so its element reads -23.
    ASSERT_EQ(host.evaluate("e = '\xE9';"), 0);
    ASSERT_EQ(host.getRecord("e", &rec), 0);
    EXPECT_EQ(host.elementsOf(rec), std::vector<double>{-23});
}

TEST(StatementRun, UndefinedValuesAreRefused) {
    EngineHost host;
    EXPECT_EQ(host.evaluate("x = yy;"), errorUndefinedVariable);
    // The failed assignment makes no variable.
    QalixValueRecord rec{};
    // The answer of getRecord is not checked, since x must be absent; only the record's type is
    // asserted.
    host.getRecord("x", &rec, QalixInfoTypeAndSize);
    EXPECT_EQ(rec.type, QalixTypeUndefined);
}

TEST(StatementRun, ContinuationAndCommentLines) {
    EngineHost host;
    // A single evaluate text may span lines, and the ... continuation joins them into one
    // statement.
    ASSERT_EQ(host.evaluate("a = ...\n  5;"), 0) << host.errorText();
    QalixValueRecord rec{};
    ASSERT_EQ(host.getRecord("a", &rec), 0);
    EXPECT_EQ(host.elementsOf(rec), std::vector<double>{5});
    // A line holding only a comment compiles to nothing to run and still succeeds.
    ASSERT_EQ(host.evaluate("% only a comment"), 0);
}
