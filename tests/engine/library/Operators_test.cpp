// Operators through the exported interface: element-wise arithmetic, matrix
// products, divisions and powers, concatenation, relations, not, increment,
// strcmp and expr_sel over real, complex, string, empty and undefined
// operands, with exact results and exact error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/ScratchDirectory.h"
#include "engine/support/EngineHost.h"

namespace {

using builtin_checks::Value;

// Each test gets its own EngineHost in host, so variables set in one test never reach another, and
// every helper below works through that one engine.
class OperatorsTest : public ::testing::Test {
protected:
    // The destructor body runs before host is destroyed, so the engine is still there to take the
    // reset; RowColMulOK is turned off after every test, including the one that switches it on.
    ~OperatorsTest() override { setRowColMulOK(false); }

    // Runs "r = expr;" after setup; answers the engine's result code.
    int eval(const std::string& setup, const std::string& expr) {
        // An empty setup is not evaluated at all, so most cases run only the assignment.
        if (!setup.empty()) {
            int rc = host.evaluate(setup);
            // A failing setup returns -1000 minus its code, so a setup code of 5 comes back as
            // -1005, and the expression is not run.
            if (rc != 0) return -1000 - rc;
        }
        // Wrapping the expression as an assignment to r lets every case read its result with
        // get("r"); cases whose setup already builds r pass plain "r", so this line only copies
        // it.
        return host.evaluate("r = " + expr + ";");
    }
    // Reads a variable through builtin_checks::valueOf as a Value whose type, rows, cols and
    // column-order data the tests compare.
    Value get(const char* name) { return builtin_checks::valueOf(host, name); }
    void setRowColMulOK(bool on) {
        // The option name is passed as a pointer cast to intptr_t, and its setting as the text "1"
        // or "0".
        QalixSetOption(host.engine(), QalixNamedFlag, reinterpret_cast<intptr_t>("RowColMulOK"), on ? "1" : "0");
    }
    EngineHost host;
};

using builtin_checks::C;
using builtin_checks::E;
using builtin_checks::R;
using builtin_checks::S;

// One expression with the exact result it must leave in r: type is one of R, C, S or E, and rows
// and cols give the shape, which is 0 by 0 for E.
struct OperatorCase {
    const char* setup;
    const char* expr;
    int type;
    int rows;
    int cols;
    std::vector<double> data;  // column order; complex as (re, im) pairs
};

// One expression that must fail; code is compared with what eval returns.
struct OperatorErrorCase {
    const char* setup;
    const char* expr;
    int code;
    const char* message;  // the error text the host receives holds this line
};

}  // namespace

// All cases run in the same engine one after another, so a variable made by one setup, such as v,
// is still there for later cases.
TEST_F(OperatorsTest, ResultsOverOperandClasses) {
    const OperatorCase cases[] = {
        // element-wise family
        {"", "[1 2 3] + 1", R, 1, 3, {2, 3, 4}},
        {"", "[1 2; 3 4] - [1 1; 1 1]", R, 2, 2, {0, 2, 1, 3}},
        {"", "[1 2] .* [3 4]", R, 1, 2, {3, 8}},
        {"", "[1 2] ./ [4 8]", R, 1, 2, {0.25, 0.25}},
        {"", "[2 4] .\\ [4 8]", R, 1, 2, {2, 2}},
        {"", "2 .\\ [4 8]", R, 1, 2, {2, 4}},
        {"", "[1 2 3] .^ 2", R, 1, 3, {1, 4, 9}},
        {"", "2 .^ [1 2]", R, 1, 2, {2, 4}},
        {"", "-[1 -2]", R, 1, 2, {-1, 2}},
        {"", "[1 2] + []", E, 0, 0, {}},
        {"", "[] .* 3", E, 0, 0, {}},
        {"", "-[]", E, 0, 0, {}},
        // products
        {"", "2 * [1 2]", R, 1, 2, {2, 4}},
        {"", "[1 2] * 2", R, 1, 2, {2, 4}},
        {"", "[1 2 3] * [4; 5; 6]", R, 1, 1, {32}},
        {"", "[1 2; 3 4] * [5; 6]", R, 2, 1, {17, 39}},
        {"", "[] * [1 2]", E, 0, 0, {}},
        // divisions with a scalar
        {"", "1 / [1 2 4]", R, 1, 3, {1, 0.5, 0.25}},
        {"", "[2 4] / 2", R, 1, 2, {1, 2}},
        {"", "[1 2] \\ 2", R, 1, 2, {2, 1}},
        {"", "2 \\ [2 4]", R, 1, 2, {1, 2}},
        // powers
        {"", "[1 2 3]^2", R, 1, 3, {1, 4, 9}},
        {"", "2^[1 2]", R, 1, 2, {2, 4}},
        {"", "[4 0; 0 9]^0.5", R, 2, 2, {2, 0, 0, 3}},
        {"", "[1 1; 0 1]^3", R, 2, 2, {1, 0, 3, 1}},
        {"", "[1 2; 3 4]^1", R, 2, 2, {1, 3, 2, 4}},
        {"", "[1 2; 3 4]^0", R, 2, 2, {1, 0, 0, 1}},
        {"", "[1i 0; 0 1i]^0", R, 2, 2, {1, 0, 0, 1}},
        {"", "[2 0; 0 4]^-1", R, 2, 2, {0.5, 0, 0, 0.25}},
        {"", "[2 0; 0 4]^-2", R, 2, 2, {0.25, 0, 0, 0.0625}},
        {"", "2^3", R, 1, 1, {8}},
        // complex operands
        {"", "(1+2i) + 1", C, 1, 1, {2, 2}},
        {"", "[1+1i 2] .* 1i", C, 1, 2, {-1, 1, 0, 2}},
        {"", "-(1+2i)", C, 1, 1, {-1, -2}},
        {"", "[1i 0; 0 1i] * [1; 1]", C, 2, 1, {0, 1, 0, 1}},
        {"", "[1i 0; 0 2] \\ [1; 2]", C, 2, 1, {0, -1, 1, 0}},
        // == and != look at both parts whichever side is complex
        {"", "(1+2i) == 1", R, 1, 1, {0}},
        {"", "1 == (1+2i)", R, 1, 1, {0}},
        {"", "(1+2i) ~= 1", R, 1, 1, {1}},
        {"", "1 ~= (1+2i)", R, 1, 1, {1}},
        {"", "[1 2] == [1+1i 2]", R, 1, 2, {0, 1}},
        {"", "(1+2i) > 0.5", R, 1, 1, {1}},
        {"", "(1+2i) <= 1", R, 1, 1, {1}},
        // relations and logical operators
        {"", "[1 2 3] > 2", R, 1, 3, {0, 0, 1}},
        {"", "[1 2 3] >= 2", R, 1, 3, {0, 1, 1}},
        {"", "[1 2 3] < 2", R, 1, 3, {1, 0, 0}},
        {"", "[1 2 3] <= 2", R, 1, 3, {1, 1, 0}},
        {"", "[0 1 2] & [1 1 0]", R, 1, 3, {0, 1, 0}},
        {"", "[0 1 0] | [0 0 -0]", R, 1, 3, {0, 1, 0}},
        {"", "[1 2] == []", E, 0, 0, {}},
        {"", "~[0 2; -0 5]", R, 2, 2, {1, 1, 0, 0}},
        {"", "~pi", R, 1, 1, {0}},
        {"", "~[]", E, 0, 0, {}},
        {"", "~(0+1i)", R, 1, 1, {0}},
        // strings: arithmetic and concatenation keep the flag, relations and not drop it
        {"", "'ab' + 1", S, 1, 2, {98, 99}},
        {"", "-'ab'", S, 1, 2, {-97, -98}},
        {"", "'ab' == 'ab'", R, 1, 2, {1, 1}},
        {"", "'ab' & 'ab'", S, 1, 2, {1, 1}},
        {"", "~'a'", R, 1, 1, {0}},
        {"", "['ab' 'cd']", S, 1, 4, {'a', 'b', 'c', 'd'}},
        {"", "['ab'; 'cd']", S, 2, 2, {'a', 'c', 'b', 'd'}},
        {"", "[65 'b']", S, 1, 2, {65, 'b'}},
        {"", "'ab'.'", S, 2, 1, {'a', 'b'}},
        // concatenation
        {"", "[1 2 3]", R, 1, 3, {1, 2, 3}},
        {"", "[1 2; 3 4]", R, 2, 2, {1, 3, 2, 4}},
        {"", "[[] 1 []]", R, 1, 1, {1}},
        {"", "[[] []]", E, 0, 0, {}},
        {"", "[1 1i]", C, 1, 2, {1, 0, 0, 1}},
        {"", "[[1; 2] [3; 4]]", R, 2, 2, {1, 2, 3, 4}},
        // transpose and inverse
        {"", "[1 2; 3 4].'", R, 2, 2, {1, 2, 3, 4}},
        {"", "[1+1i 2].'", C, 2, 1, {1, 1, 2, 0}},
        {"", "inv([2 0; 0 4])", R, 2, 2, {0.5, 0, 0, 0.25}},
        {"", "inv([])", E, 0, 0, {}},
        // strcmp and expr_sel
        {"", "strcmp('abc', 'abc')", R, 1, 1, {1}},
        {"", "strcmp('abc', 'abd')", R, 1, 1, {0}},
        {"", "strcmp('ab', 'abc')", R, 1, 1, {0}},
        {"", "strcmp([], [])", R, 1, 1, {1}},
        {"", "strcmp([], 'a')", R, 1, 1, {0}},
        {"", "strcmp('a', 97)", R, 1, 1, {1}},
        {"", "expr_sel(1, 'yes', 'no')", S, 1, 3, {'y', 'e', 's'}},
        {"", "expr_sel([1 0], 1, 2)", R, 1, 1, {2}},
        {"", "expr_sel([], 1, 2)", R, 1, 1, {2}},
        {"v = [7 8];", "expr_sel(1, v, 2)", R, 1, 2, {7, 8}},
        // compound assignments: x *= e is x * e, x /= e is x / e
        {"r = [1 2; 3 4]; r *= [0 1; 1 0];", "r", R, 2, 2, {2, 4, 1, 3}},
        {"r = [2 4]; r /= 2;", "r", R, 1, 2, {1, 2}},
        {"r = [4 6; 8 10]; r /= [2 0; 0 2];", "r", R, 2, 2, {2, 4, 3, 5}},
    };
    for (const OperatorCase& c : cases) {
        // The trace names a failing case by its setup and the assignment it ran.
        SCOPED_TRACE(std::string(c.setup) + " r = " + c.expr);
        // A failed evaluation stops the whole test here and prints the engine's error text, so
        // later cases are not run.
        ASSERT_EQ(eval(c.setup, c.expr), 0) << host.errorText();
        Value v = get("r");
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.rows, c.rows);
        EXPECT_EQ(v.cols, c.cols);
        // The size is asserted before the element loop, so a short result is never indexed past
        // its end.
        ASSERT_EQ(v.data.size(), c.data.size());
        // EXPECT_DOUBLE_EQ allows a difference of up to 4 units in the last place; the streamed k
        // names the element that differs.
        for (size_t k = 0; k < c.data.size(); ++k) EXPECT_DOUBLE_EQ(v.data[k], c.data[k]) << k;
    }
}

// Every case must fail with the exact code and with a text containing the message. The one setup
// used, y = [], must succeed, or eval returns -1000 minus its code and the code check fails.
TEST_F(OperatorsTest, ErrorCodesAndTexts) {
    // An undefined name gives different errors depending on where it appears: inside a
    // concatenation such as [1, undefinedName] the expected error is errorDimensions, while in
    // arithmetic, not, expr_sel or ++ it is errorUndefinedVariable, with the name at the start of
    // the text.
    const OperatorErrorCase cases[] = {
        {"", "[1 2 3] * [4 5 6]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "[1 2; 3 4] * [1 2 3 4]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "[1 2] + [1; 2]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "[1 2] > [1 2 3]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "[1 2; 3 4] / [1 2 3]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "[1 2; 3 4] \\ [1 2 3]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "[1 2; 3]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "[1, undefinedName]", errorDimensions, "Matrix dimensions must agree !"},
        {"", "undefinedName + 1", errorUndefinedVariable, "undefinedName :  Undefined variable !"},
        {"", "1 * undefinedName", errorUndefinedVariable, "undefinedName :  Undefined variable !"},
        {"", "undefinedName ^ 2", errorUndefinedVariable, "undefinedName :  Undefined variable !"},
        {"", "-undefinedName", errorUndefinedVariable, "undefinedName :  Undefined variable !"},
        {"", "~undefinedName", errorUndefinedVariable, "undefinedName :  Undefined variable !"},
        {"", "[1 2; 2 4]^-2", errorSingular, "Matrix is singular !"},
        {"", "inv([1 2; 2 4])", errorSingular, "Matrix is singular !"},
        {"", "[1 1; 0 0] \\ [1; 2]", errorSingular, "Matrix is singular !"},
        {"", "[1 2] / [1 1; 0 0]", errorSingular, "Matrix is singular !"},
        {"", "expr_sel(1, 2)", errorTooFewArguments, "Too few arguments !"},
        {"", "strcmp('a')", errorTooFewArguments, "Too few arguments !"},
        {"", "strcmp('a', 'b', 'c')", errorTooManyArguments, "Too many arguments !"},
        {"", "expr_sel(undefinedName, 1, 2)", errorUndefinedVariable, "undefinedName :  Undefined variable !"},
        {"y = [];", "y++", errorInvalidOperand, "Invalid operand !"},
        {"", "zz++", errorUndefinedVariable, "zz :  Undefined variable !"},
    };
    for (const OperatorErrorCase& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " r = " + c.expr);
        // Unlike the results test, a failing case does not stop the loop, so every mismatch is
        // reported.
        EXPECT_EQ(eval(c.setup, c.expr), c.code);
        // The message only has to appear somewhere in the text, as found by find, so surrounding
        // text is accepted.
        EXPECT_NE(host.errorText().find(c.message), std::string::npos) << host.errorText();
    }
}

// With RowColMulOK on, a product whose inner dimensions disagree but whose operands have the same
// element count is taken element by element in column order and keeps the left operand's shape. [1
// 2; 3 4] is 1, 3, 2, 4 in column order, and times 1, 2, 3, 4 that gives 1, 6, 6, 16 as a 2 by 2
// result.
TEST_F(OperatorsTest, RowColMulSwitchPairsElementsInColumnOrder) {
    setRowColMulOK(true);
    // 1*4, 2*5 and 3*6 give 4, 10, 18; without the switch this same product is the errorDimensions
    // case of the error test.
    ASSERT_EQ(eval("", "[1 2 3] * [4 5 6]"), 0) << host.errorText();
    EXPECT_EQ(get("r").data, (std::vector<double>{4, 10, 18}));
    ASSERT_EQ(eval("", "[1 2; 3 4] * [1 2 3 4]"), 0) << host.errorText();
    Value v = get("r");
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(v.cols, 2);
    EXPECT_EQ(v.data, (std::vector<double>{1, 6, 6, 16}));
    // Operands whose dimensions do agree still get a true product, 32.
    ASSERT_EQ(eval("", "[1 2 3] * [4; 5; 6]"), 0);
    EXPECT_EQ(get("r").data, std::vector<double>{32});
    // Equal column counts still solve; other shapes with equal counts divide element by element.
    ASSERT_EQ(eval("", "[4 6 8] / [2 3 4]"), 0) << host.errorText();
    // Dividing a 1 by 3 by a 1 by 3 solves and gives one column; pairing elements would have given
    // three.
    EXPECT_EQ(get("r").cols, 1);
    // The 1 by 4 divisor has a different column count, so the division pairs elements: 4/2, 8/4,
    // 6/4 and 10/5 give 2, 2, 1.5 and 2.
    ASSERT_EQ(eval("", "[4 6; 8 10] / [2 4 4 5]"), 0) << host.errorText();
    EXPECT_EQ(get("r").data, (std::vector<double>{2, 2, 1.5, 2}));
    // Left division never pairs elements.
    EXPECT_EQ(eval("", "[1 2; 3 4] \\ [1 2 3 4]"), errorDimensions);
}

// Square, over- and underdetermined systems against solutions worked by hand.
TEST_F(OperatorsTest, MatrixDivisionAgainstReferenceSolutions) {
    // Each case holds an expression and its solution in column order, compared within an absolute
    // 1e-12. The square matrix times 1, 2, 3 gives 3, 0, 9. The overdetermined case has normal
    // equations [3 6; 6 14] x = [5; 11], so x = 2/3, 1/2. The underdetermined case expects the
    // minimum-norm solution A'(AA')^-1 b = A' [2/3; 2/3] = 2/3, 4/3, 2/3.
    struct Solve {
        const char* expr;
        std::vector<double> x;
    } cases[] = {
        {"[4 -2 1; -2 4 -2; 1 -2 4] \\ [3; 0; 9]", {1, 2, 3}},
        {"[3 0 9] / [4 -2 1; -2 4 -2; 1 -2 4]", {1, 2, 3}},
        {"[1 1; 1 2; 1 3] \\ [1; 2; 2]", {2.0 / 3, 0.5}},
        {"[1 1 0; 0 1 1] \\ [2; 2]", {2.0 / 3, 4.0 / 3, 2.0 / 3}},
        {"[2 1; 1 3] \\ [3 5; 4 5]", {1, 1, 2, 1}},
    };
    for (const Solve& c : cases) {
        SCOPED_TRACE(c.expr);
        ASSERT_EQ(eval("", c.expr), 0) << host.errorText();
        Value v = get("r");
        // Checking the count first keeps the element loop inside the result.
        ASSERT_EQ(v.data.size(), c.x.size());
        for (size_t k = 0; k < c.x.size(); ++k) EXPECT_NEAR(v.data[k], c.x[k], 1e-12) << k;
    }
    // a / b equals (b' \ a')' on a random well-conditioned system.
    ASSERT_EQ(host.evaluate("A = [5 1 0 2; 1 6 1 0; 0 1 7 1; 2 0 1 8]; B = [1 2 3 4; 5 6 7 8];"), 0);
    // R is the residual X * A - B, which must be near zero in every element.
    ASSERT_EQ(host.evaluate("X = B / A; Y = (A.' \\ B.').'; R = X * A - B;"), 0) << host.errorText();
    Value x = get("X"), y = get("Y"), r = get("R");
    // X has the shape of B, 2 by 4; the loop below walks its eight elements in Y and R too.
    ASSERT_EQ(x.rows, 2);
    ASSERT_EQ(x.cols, 4);
    for (size_t k = 0; k < x.data.size(); ++k) {
        // X and Y must match to within 4 units in the last place, and each residual element must
        // be within 1e-13 of zero.
        EXPECT_DOUBLE_EQ(x.data[k], y.data[k]);
        EXPECT_NEAR(r.data[k], 0.0, 1e-13);
    }
}

// EXPECT_EQ on the data vectors compares every double exactly, so A^3 must equal A * A * A, and
// A^-1 must equal inv(A), bit for bit rather than just closely.
TEST_F(OperatorsTest, PowerMatchesRepeatedProductAndInverse) {
    ASSERT_EQ(host.evaluate("A = [1 2; 3 4]; P = A^3; Q = A * A * A; N = A^-1; I = inv(A);"), 0) << host.errorText();
    EXPECT_EQ(get("P").data, get("Q").data);
    EXPECT_EQ(get("N").data, get("I").data);
    // The operand keeps its value.
    EXPECT_EQ(get("A").data, (std::vector<double>{1, 3, 2, 4}));
}

TEST_F(OperatorsTest, IncrementAndDecrementChangeTheVariableInPlace) {
    // x++ stands as a statement of its own, with no assignment, and still changes x: 5 becomes 6,
    // and then two decrements give 4.
    ASSERT_EQ(host.evaluate("x = 5; x++;"), 0) << host.errorText();
    EXPECT_EQ(get("x").data, std::vector<double>{6});
    ASSERT_EQ(host.evaluate("x--; x--;"), 0);
    EXPECT_EQ(get("x").data, std::vector<double>{4});
    // On a string each character code goes up by one, 'a' to 'b' and 'b' to 'c', and the string
    // flag is kept.
    ASSERT_EQ(host.evaluate("s = 'ab'; s++;"), 0);
    Value s = get("s");
    EXPECT_EQ(s.type, S);
    EXPECT_EQ(s.data, (std::vector<double>{'b', 'c'}));
    // On complex data only the real parts move: 1+1i becomes 2+1i and 2 becomes 3, which stays
    // complex with imaginary part 0, written 2, 1, 3, 0.
    ASSERT_EQ(host.evaluate("z = [1+1i 2]; z++;"), 0);
    Value z = get("z");
    EXPECT_EQ(z.type, C);
    EXPECT_EQ(z.data, (std::vector<double>{2, 1, 3, 0}));
}

// One evaluation runs eight operations on a and b; afterwards both must hold their first values,
// and e must be the two joined in order.
TEST_F(OperatorsTest, OperandVariablesAreNotChanged) {
    ASSERT_EQ(host.evaluate("a = [1 2]; b = [3 4]; c = a + b; d = a .* b; e = [a b]; f = -a; g = a.'; h = a == a;"), 0)
        << host.errorText();
    EXPECT_EQ(get("a").data, (std::vector<double>{1, 2}));
    EXPECT_EQ(get("b").data, (std::vector<double>{3, 4}));
    EXPECT_EQ(get("e").data, (std::vector<double>{1, 2, 3, 4}));
}

// Large temporaries lend their storage to the result of the next operation on
// them. The results must equal the element-by-element reference exactly, a
// result that turns complex must not be written over its operand, and no
// variable's array (also one shared with a function's output) may change.
TEST_F(OperatorsTest, LargeTemporariesLendTheirStorageWithoutChangingVariables) {
    // same.m is written into a scratch directory and _NUMOPATH is set to that directory in the
    // engine, so the cases can call same, whose output is its argument.
    ScratchDirectory dir;
    ScratchDirectory::write(dir.path() / "same.m", "function y = same(v)\ny = v;\n");
    // n must match the 5000 written in the engine text, because the reference vector is built
    // separately here.
    const int n = 5000;
    ASSERT_EQ(host.evaluate("_NUMOPATH = '" + dir.path().string() + "'; x = (1:5000) / 5000; y = x;"), 0)
        << host.errorText();
    std::vector<double> x(n);
    // The reference uses the same k/5000 division for k from 1 to 5000, because the checks at the
    // end compare x and y with it exactly.
    for (int k = 0; k < n; ++k) x[size_t(k)] = double(k + 1) / 5000.0;
    using Real = std::function<double(double)>;
    // Each case pairs an expression over x and y with the value it must produce for each element;
    // because y = x, both are given the same v.
    const struct {
        const char* expr;
        Real re;
        Real im;  // null for a real result
    } cases[] = {
        {"sin(x) .* exp(-x) + sqrt(x)", [](double v) { return std::sin(v) * std::exp(-v) + std::sqrt(v); }, nullptr},
        {"(x - 2) .* (y + 1)", [](double v) { return (v - 2) * (v + 1); }, nullptr},
        {"2 - (x * 3)", [](double v) { return 2 - v * 3; }, nullptr},
        {"(x * 3) ./ (x + 1)", [](double v) { return (v * 3) / (v + 1); }, nullptr},
        {"abs(cos(-y))", [](double v) { return std::fabs(std::cos(-v)); }, nullptr},
        {"exp(same(x)) + same(y)", [](double v) { return std::exp(v) + v; }, nullptr},
        {"-same(x) .* same(x)", [](double v) { return -v * v; }, nullptr},
        {"sqrt(0.5 - x)", [](double v) { return 0.5 - v < 0 ? 0.0 : std::sqrt(0.5 - v); },
         [](double v) { return 0.5 - v < 0 ? std::sqrt(-(0.5 - v)) : 0.0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        ASSERT_EQ(eval("", c.expr), 0) << host.errorText();
        const Value r = get("r");
        // Whether im is set decides the expected type: sqrt(0.5 - x) turns complex once x passes
        // 0.5, so it must be C, and all other cases R.
        ASSERT_EQ(r.type, c.im ? C : R);
        ASSERT_EQ(r.rows * r.cols, n);
        // Complex data interleaves real and imaginary parts, so element k's real part is at 2k,
        // while for real data it is at k.
        const size_t step = c.im ? 2 : 1;
        for (int k = 0; k < n; ++k) {
            const double v = x[size_t(k)];
            // ASSERT_EQ demands the exact double the std functions give. For sqrt(0.5 - x) at x =
            // 0.25 that is 0.5 with imaginary part 0, and at x = 0.75 it is 0 with imaginary part
            // 0.5. The first mismatch stops the test instead of reporting up to 5000 elements.
            ASSERT_EQ(r.data[step * size_t(k)], c.re(v)) << "element " << k;
            if (c.im) {
                ASSERT_EQ(r.data[2 * size_t(k) + 1], c.im(v)) << "element " << k;
            }
        }
        // After every case both source variables must still equal the reference bit for bit.
        EXPECT_EQ(get("x").data, x);
        EXPECT_EQ(get("y").data, x);
    }
}
