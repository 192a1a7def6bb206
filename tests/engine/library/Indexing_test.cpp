// Subscripts through the exported interface: reads in every form, masks and
// the index base, subscripted assignment with growth, deletion and class
// changes, ranges, size and length, and subscripts or sizes that no matrix
// can have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/support/EngineHost.h"

namespace {

using builtin_checks::Value;

// get reads a variable of this fixture's engine; every case shares that one engine, so variables
// set in one case are still there in the next.
class IndexingTest : public ::testing::Test {
public:
    Value get(const char* name) { return builtin_checks::valueOf(host, name); }
    EngineHost host;
};

using builtin_checks::C;
using builtin_checks::E;
using builtin_checks::R;
using builtin_checks::S;

// Runs the statements (one line) and then checks variable r.
struct Case {
    const char* code;
    int type;
    int rows;
    int cols;
    // Elements in column order; for complex values, pairs of real and imaginary parts, and for
    // text, the character codes.
    std::vector<double> data;
};

struct ErrorCase {
    // The code is run as one statement line and must return error; message only has to appear
    // somewhere in the error text.
    const char* code;
    int error;
    const char* message;
};

// SCOPED_TRACE marks any failure with the code being run. An ASSERT that fails returns only from
// this helper, so the rest of the cases are skipped while the test itself goes on.
void expectCases(IndexingTest& t, EngineHost& host, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(host.evaluate(c.code), 0) << host.errorText();
        Value v = t.get("r");
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.rows, c.rows);
        EXPECT_EQ(v.cols, c.cols);
        EXPECT_EQ(v.data, c.data);
    }
}

// EXPECT is used instead of ASSERT, so every error case is run even when an earlier one fails.
void expectErrors(EngineHost& host, const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(host.evaluate(c.code), c.error);
        EXPECT_NE(host.errorText().find(c.message), std::string::npos) << host.errorText();
    }
}

}  // namespace

TEST_F(IndexingTest, ReadsInEveryForm) {
    ASSERT_EQ(host.evaluate("A = [1 2; 3 4]; v = [5 6 7]; s = 'hello'; c = [1; 2; 3];"), 0);
    // A is stored in column order as 1 3 2 4, so A(3) is 2, and A(:) is a 4x1 column. A list
    // subscript keeps its own shape: a row gives a row, a column gives a column, and a matrix
    // gives a matrix. A list of only 0 and 1 as long as the dimension acts as a mask, so A([0 1],
    // 1) picks row 2 and v([1 0 1]) gives the column 5, 7, while v([1 1]), being shorter, reads
    // element 1 twice. Fractional subscripts are cut down, so 2.9 and 1.2 give 2 and 1.
    expectCases(*this, host,
                {
                    {"r = A(2, 1);", R, 1, 1, {3}},
                    {"r = A(2, :);", R, 1, 2, {3, 4}},
                    {"r = A(:, 2);", R, 2, 1, {2, 4}},
                    {"r = A(:, :);", R, 2, 2, {1, 3, 2, 4}},
                    {"r = A(:);", R, 4, 1, {1, 3, 2, 4}},
                    {"r = A(3);", R, 1, 1, {2}},
                    {"r = A([1 4]);", R, 1, 2, {1, 4}},
                    {"r = A([1; 4]);", R, 2, 1, {1, 4}},
                    {"r = A([1 2; 3 4]);", R, 2, 2, {1, 2, 3, 4}},
                    {"r = A([2 1], [2 1]);", R, 2, 2, {4, 2, 3, 1}},
                    {"r = A([0 1], 1);", R, 1, 1, {3}},
                    {"r = A(2.9, 1.2);", R, 1, 1, {3}},
                    {"r = s(2:3);", S, 1, 2, {'e', 'l'}},
                    {"r = s(1, 1);", S, 1, 1, {'h'}},
                    {"r = v([1 0 1]);", R, 2, 1, {5, 7}},
                    {"r = v([1 1 1]);", R, 3, 1, {5, 6, 7}},
                    {"r = v([1 1]);", R, 1, 2, {5, 5}},
                    {"r = v([0 0 0]);", E, 0, 0, {}},
                    {"r = v([]);", E, 0, 0, {}},
                    {"r = v(:, [0 0 0]);", E, 0, 0, {}},
                    {"r = c([3 1]);", R, 2, 1, {3, 1}},
                    {"z = [1 2i]; r = z(2);", C, 1, 1, {0, 2}},
                    {"r = A; r(2, 2) = 9; r = A(2, 2);", R, 1, 1, {4}},
                });
}

TEST_F(IndexingTest, IndexBaseZeroAgreesInScalarAndListForms) {
    ASSERT_EQ(host.evaluate("A = [1 2; 3 4];"), 0);
    ASSERT_EQ(QalixSetOption(host.engine(), QalixIndexBase, 0, nullptr), 0);
    // With base 0, A(1, 1) is the bottom-right element 4 and A(3) is the last element. The list [1
    // 0 1] is longer than A's two rows, so it is read as the rows 1, 0 and 1, not as a mask.
    // Assigning to r(2, 0) adds a third row.
    expectCases(*this, host,
                {
                    {"r = A(1, 1);", R, 1, 1, {4}},
                    {"r = A(0, 0);", R, 1, 1, {1}},
                    {"r = A([1 0 1], 0);", R, 3, 1, {3, 1, 3}},
                    {"r = A(3);", R, 1, 1, {4}},
                    {"r = A; r(2, 0) = 5;", R, 3, 2, {1, 3, 5, 2, 4, 0}},
                });
    // With base 0, row 2 is the third row, which A does not have.
    expectErrors(host, {{"r = A(2, 0);", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"}});
}

TEST_F(IndexingTest, ReadErrors) {
    ASSERT_EQ(host.evaluate("A = [1 2; 3 4];"), 0);
    // Under base 1, 0 and -1 are out of range, as are NaN, inf and 1e12. A matrix given as one of
    // two subscripts is refused even though its entries 1 and 2 are valid row numbers. The
    // two-subscript errors carry the prefix "A :  ", and the one-subscript cases check only the
    // end of the message.
    expectErrors(host, {
                           {"r = A(3, 1);", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                           {"r = A(0, 1);", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                           {"r = A(5);", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                           {"r = A(-1);", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                           {"r = A([1 2; 1 2], 1);", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                           {"r = A(NaN);", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                           {"r = A(inf);", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                           {"r = A(1e12);", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                           {"r = A(1, NaN);", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                           {"r = nothing(1);", errorUndefinedVariableOrFunction, "Undefined variable or function !"},
                       });
}

TEST_F(IndexingTest, AssignmentGrowsAndChangesClass) {
    // A scalar or row vector grows along its columns and a column vector along its rows, filling
    // the gap with zeros. An unset variable is created at the size the subscript needs, though
    // n5(:) = [1 2] gives a 2x1 column. r(:, :) = [5 6] takes the shape of the right side. With a
    // repeated subscript the last value wins, so r(1, 1) ends as 7. A complex value makes the
    // array complex, and it turns real again once no imaginary part is left. The right side is
    // read before any element is written, so r([2 3 1]) = r rotates the elements.
    expectCases(*this, host,
                {
                    {"r = 5; r(3) = 1;", R, 1, 3, {5, 0, 1}},
                    {"r = [1; 2]; r(4) = 9;", R, 4, 1, {1, 2, 0, 9}},
                    {"n1(2, 3) = 7; r = n1;", R, 2, 3, {0, 0, 0, 0, 0, 7}},
                    {"n2(1, :) = [1 2 3]; r = n2;", R, 1, 3, {1, 2, 3}},
                    {"n3(:, 1) = [1; 2]; r = n3;", R, 2, 1, {1, 2}},
                    {"n4(3) = 4; r = n4;", R, 1, 3, {0, 0, 4}},
                    {"n5(:) = [1 2]; r = n5;", R, 2, 1, {1, 2}},
                    {"n6 = []; n6(2) = 3; r = n6;", R, 1, 2, {0, 3}},
                    {"r = [1 2; 3 4]; r(:) = [9 8 7 6];", R, 2, 2, {9, 8, 7, 6}},
                    {"r = [1 2; 3 4]; r(3, 3) = 5;", R, 3, 3, {1, 3, 0, 2, 4, 0, 0, 0, 5}},
                    {"r = [1 2; 3 4]; r(:, :) = [5 6];", R, 1, 2, {5, 6}},
                    {"r = [1 2; 3 4]; r(2, :) = [7 8];", R, 2, 2, {1, 7, 2, 8}},
                    {"r = [1 2; 3 4]; r([1 1 1], 1) = [5; 6; 7];", R, 2, 2, {7, 3, 2, 4}},
                    {"r = [1 2; 3 4]; r([1 0], :) = [5 6];", R, 2, 2, {5, 3, 6, 4}},
                    {"r = [1 2 3]; r([1 0 1]) = [8 9];", R, 1, 3, {8, 2, 9}},
                    {"r = [1 2; 3 4]; r(1, 1) = 1 + 2i;", C, 2, 2, {1, 2, 3, 0, 2, 0, 4, 0}},
                    {"r = [1 2; 3 4]; r(1, 1) = 1 + 2i; r(1, 1) = 1;", R, 2, 2, {1, 3, 2, 4}},
                    {"r = [1 2]; r([1 2]) = [1i 2];", C, 1, 2, {0, 1, 2, 0}},
                    {"r = 'abc'; r(2) = 'X';", S, 1, 3, {'a', 'X', 'c'}},
                    {"r = [1 2 3]; r([2 3 1]) = r;", R, 1, 3, {3, 1, 2}},
                    {"r = [1 2 3]; r(:) = r(3:-1:1);", R, 1, 3, {3, 2, 1}},
                    {"r = [1 2]; r([]) = [];", R, 1, 2, {1, 2}},
                });
    // A variable the value came from keeps its elements.
    ASSERT_EQ(host.evaluate("a = [1 2 3]; b = a; b(2) = 0;"), 0);
    // b started as a's value, yet changing b leaves a's elements as they were.
    EXPECT_EQ(get("a").data, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(get("b").data, (std::vector<double>{1, 0, 3}));
}

// A text that takes a complex element becomes a plain complex array: the
// string flag goes, and records and the engine's display read its (real,
// imaginary) pairs as complex numbers, not as character codes.
TEST_F(IndexingTest, ComplexElementsMakeATextAComplexArray) {
    expectCases(*this, host,
                {
                    {"r = 'abc'; r(2) = 1 + 2i;", C, 1, 3, {97, 0, 1, 2, 99, 0}},
                    {"r = 'abc'; r(1, 3) = 2i;", C, 1, 3, {97, 0, 98, 0, 0, 2}},
                    {"r = 'abc'; r([1 3]) = [1i 2i];", C, 1, 3, {0, 1, 98, 0, 0, 2}},
                    {"r = ['ab'; 'cd']; r(1, :) = [1i 2];", C, 2, 2, {0, 1, 99, 0, 2, 0, 100, 0}},
                    {"r = 'ab'; r(:) = [1i; 2];", C, 1, 2, {0, 1, 2, 0}},
                    {"r = 'ab'; r(4) = 3i;", C, 1, 4, {97, 0, 98, 0, 0, 0, 0, 3}},
                    // Once complex it stays a number array when it turns real again.
                    {"r = 'abc'; r(2) = 1 + 2i; r(2) = 5;", R, 1, 3, {97, 5, 99}},
                    // A string operand of complex arithmetic gives complex data as well.
                    {"r = 'ab' + 1i;", C, 1, 2, {97, 1, 98, 1}},
                    // Real elements keep a text a text.
                    {"r = 'abc'; r(2) = 66;", S, 1, 3, {97, 66, 99}},
                });
    QalixValueRecord out{};
    ASSERT_EQ(host.evaluate("x = 'abc'; x(2) = 1 + 2i;"), 0) << host.errorText();
    // The record read with QalixInfoTypeAndSize also reports the complex type, not the string
    // type.
    ASSERT_EQ(host.getRecord("x", &out, QalixInfoTypeAndSize), 0);
    EXPECT_EQ(out.type, C);
    // The display flag is set only for this one evaluation, and it is reset before the ASSERT so
    // that a failure cannot leave it on.
    QalixSetOption(host.engine(), QalixNamedFlag, reinterpret_cast<intptr_t>("EnginePrint"), "1");
    host.clearRecords();
    const int shown = host.evaluate("x");
    QalixSetOption(host.engine(), QalixNamedFlag, reinterpret_cast<intptr_t>("EnginePrint"), "0");
    ASSERT_EQ(shown, 0) << host.errorText();
    // The shown row has to read the codes as numbers with an imaginary part, 97+0j for 'a'.
    EXPECT_NE(host.printedText().find("97+0j    1+2j    99+0j"), std::string::npos) << host.printedText();
}

TEST_F(IndexingTest, DeletionRemovesRowsColumnsOrElements) {
    // Only a whole row, a whole column or a linear list of elements is removed. r(2, 2) = [] on a
    // 2x2 matrix leaves it as it was, with no error. Linear deletion from a matrix gives a row of
    // the elements left in column order, so removing elements 1 and 4 from 1 3 2 4 leaves 3 2.
    // Repeated subscripts remove each element once, and [1 1 1] on three elements acts as a full
    // mask and empties the row.
    expectCases(*this, host,
                {
                    {"r = [1 2; 3 4]; r(:, 1) = [];", R, 2, 1, {2, 4}},
                    {"r = [1 2; 3 4]; r(1, :) = [];", R, 1, 2, {3, 4}},
                    {"r = [1 2; 3 4]; r(2, 2) = [];", R, 2, 2, {1, 3, 2, 4}},
                    {"r = [1 2; 3 4]; r(:) = [];", E, 0, 0, {}},
                    {"r = [1 2; 3 4]; r(:, :) = [];", E, 0, 0, {}},
                    {"r = [1 2 3 4]; r([1 3]) = [];", R, 1, 2, {2, 4}},
                    {"r = [1; 2; 3]; r(2) = [];", R, 2, 1, {1, 3}},
                    {"r = [1 2; 3 4]; r([1 4]) = [];", R, 1, 2, {3, 2}},
                    {"r = [1 2 3; 4 5 6]; r(:, [3 1 3]) = [];", R, 2, 1, {2, 5}},
                    {"r = [1 2 3]; r([1 1 1]) = [];", E, 0, 0, {}},
                    {"r = 'abc'; r(2) = [];", S, 1, 2, {'a', 'c'}},
                });
}

TEST_F(IndexingTest, AssignmentErrorsLeaveTheTargetUnchanged) {
    ASSERT_EQ(host.evaluate("A = [1 2; 3 4]; M = [1 0; 0 1];"), 0);
    // A scalar is not spread over two elements here, so A(1:2, 1) = 0 is a dimension error. Error
    // 22 is used as a number for the count mismatch. M(6) is out of range even though a vector
    // would grow there. The final checks show each failed assignment left A and M unchanged.
    expectErrors(host,
                 {
                     {"A(1:2, 1) = 0;", errorDimensions, "Matrix dimensions must agree !"},
                     {"A(:) = [1 2 3];", 22, "Number of elements on both sides of assignment must be the same !"},
                     {"A([1 2]) = [1 2 3];", 22, "Number of elements on both sides of assignment must be the same !"},
                     {"A([0 0; 0 0]) = 5;", 22, "Number of elements on both sides of assignment must be the same !"},
                     {"M(6) = 1;", errorIndexOutOfRange, "M :  Index out of matrix dimensions !"},
                     {"A(0, 1) = 1;", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                     {"A(-1) = 1;", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                     {"A([1 2; 1 2], 1) = 1;", errorIndexOutOfRange, "Index out of matrix dimensions !"},
                     {"A(1e12) = 1;", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                     {"A(NaN) = 1;", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                     {"A(1, inf) = 1;", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                     {"A(3, 1) = [];", errorIndexOutOfRange, "A :  Index out of matrix dimensions !"},
                     {"A(1) = nothing;", errorUndefinedVariable, "nothing :  Undefined variable !"},
                 });
    EXPECT_EQ(get("A").data, (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(get("M").data, (std::vector<double>{1, 0, 0, 1}));
}

TEST_F(IndexingTest, Ranges) {
    // A range that starts past its end, or has a step of 0, is empty, and 1:1.5 stops at 1. A
    // matrix used as an endpoint gives its first element, so [1 2]:[4 5] runs from 1 to 4, and an
    // empty endpoint gives an empty range.
    expectCases(*this, host,
                {
                    {"r = 1:5;", R, 1, 5, {1, 2, 3, 4, 5}},
                    {"r = 5:1;", E, 0, 0, {}},
                    {"r = 1:0.5:2;", R, 1, 3, {1, 1.5, 2}},
                    {"r = 1:0:5;", E, 0, 0, {}},
                    {"r = 1:1.5;", R, 1, 1, {1}},
                    {"r = 2:1.5;", E, 0, 0, {}},
                    {"r = 3:-1:1;", R, 1, 3, {3, 2, 1}},
                    {"r = [1 2]:[4 5];", R, 1, 4, {1, 2, 3, 4}},
                    {"r = 1:[];", E, 0, 0, {}},
                });
    // The count allows for rounding: 0:0.1:0.3 has four elements, each k*s + a.
    ASSERT_EQ(host.evaluate("r = 0:0.1:0.3;"), 0);
    Value v = get("r");
    ASSERT_EQ(v.cols, 4);
    EXPECT_EQ(v.data[3], 3 * 0.1);
    // The count allows for rounding in both directions: 0 to 1 in steps of 0.1, and 1 down to 0,
    // each give 11 elements.
    ASSERT_EQ(host.evaluate("r = 0:0.1:1;"), 0);
    EXPECT_EQ(get("r").cols, 11);
    ASSERT_EQ(host.evaluate("r = 1:-0.1:0;"), 0);
    EXPECT_EQ(get("r").cols, 11);
    // A range with a NaN or infinite end is an error, and so is 0:1e-300:1, whose element count is
    // far beyond what any matrix can hold.
    expectErrors(host, {
                           {"r = 1:nothing;", errorUndefinedVariable, "nothing :  Undefined variable !"},
                           {"r = 1:NaN;", errorOperationFailed, "Operation failed !"},
                           {"r = 1:inf;", errorOperationFailed, "Operation failed !"},
                           {"r = 0:1e-300:1;", errorOperationFailed, "Operation failed !"},
                       });
}

TEST_F(IndexingTest, SizeAndLength) {
    // With one output, size gives rows and columns, [0 0] for an empty value. A third output is
    // given the empty value. length gives the larger dimension, so a 2x5 matrix gives 5, and it
    // gives 0 for an empty value.
    ASSERT_EQ(host.evaluate("s = size([]); [m, n] = size([1 2 3; 4 5 6]); [p, q, d] = size(1); t = size('abc');"), 0)
        << host.errorText();
    EXPECT_EQ(get("s").data, (std::vector<double>{0, 0}));
    EXPECT_EQ(get("m").data, std::vector<double>{2});
    EXPECT_EQ(get("n").data, std::vector<double>{3});
    EXPECT_EQ(get("d").type, E);
    EXPECT_EQ(get("t").data, (std::vector<double>{1, 3}));
    ASSERT_EQ(host.evaluate("a = length([1 2 3 4 5; 1 2 3 4 5]); b = length([]); c = length([1; 2; 3]);"), 0)
        << host.errorText();
    EXPECT_EQ(get("a").data, std::vector<double>{5});
    EXPECT_EQ(get("b").data, std::vector<double>{0});
    EXPECT_EQ(get("c").data, std::vector<double>{3});
    expectErrors(host, {{"r = size(nothing);", errorUndefinedVariable, "nothing :  Undefined variable !"},
                        {"r = length(nothing);", errorUndefinedVariable, "nothing :  Undefined variable !"}});
}
