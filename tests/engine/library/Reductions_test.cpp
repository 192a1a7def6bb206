// Reductions, max/min with their positions, sort, any/all, rcond, and the
// shift and rotate operators, through the engine: vector and matrix forms,
// empty operands, complex data, multiple outputs and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/library/BuiltinChecks.h"

using namespace builtin_checks;

namespace {

// SetUp fills one fresh engine per test with the operands the tests share; setReal takes rows,
// cols and data in column order, and each call must return 0.
class ReductionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(host.setReal("A", 2, 2, {1, 3, 2, 4}), 0);  // [1 2; 3 4]
        ASSERT_EQ(host.setReal("v3", 1, 3, {1, 2, 3}), 0);
        ASSERT_EQ(host.setReal("c3", 3, 1, {1, 2, 3}), 0);
        ASSERT_EQ(host.setReal("v", 1, 3, {3, 7, 7}), 0);
        ASSERT_EQ(host.setReal("B", 2, 2, {1, 4, 5, 2}), 0);  // [1 5; 4 2]
        ASSERT_EQ(host.setReal("p", 1, 2, {1, 5}), 0);
        ASSERT_EQ(host.setReal("q", 1, 2, {3, 2}), 0);
        ASSERT_EQ(host.setReal("M23", 2, 3, {1, 1, 1, 1, 1, 1}), 0);
        ASSERT_EQ(host.setReal("I2", 2, 2, {1, 0, 0, 1}), 0);
        // setComplex takes (re, im) pairs, so zv is [1+1i, 2-3i].
        ASSERT_EQ(setComplex(host, "zv", 1, 2, {1, 1, 2, -3}), 0);
        // run returns an empty string when every line succeeds; s and e are made through engine
        // text.
        ASSERT_EQ(run(host, {"s = 'ab'", "e = []"}), "");
    }
    EngineHost host;
};

}  // namespace

// Each checkTable entry pairs an expression with its expected type, shape and column-order data.
// sum(A) adds the columns, 1+3 and 2+4, to give 4 and 6; prod(A) gives 1*3 and 2*4; a row or a
// column vector reduces to one value either way.
TEST_F(ReductionsTest, SumsProductsMeansAndDeterminants) {
    // sum(s) is 97 + 98 = 195 for 'a' and 'b', and sum(zv) is (1+1i) + (2-3i) = 3-2i.
    checkTable(host, {
                         {"sum(A)", {R, 1, 2, {4, 6}}},
                         {"sum(v3)", {R, 1, 1, {6}}},
                         {"sum(c3)", {R, 1, 1, {6}}},
                         {"prod(A)", {R, 1, 2, {3, 8}}},
                         {"prod(c3)", {R, 1, 1, {6}}},
                         {"mean(A)", {R, 1, 2, {2, 3}}},
                         {"mean(v3)", {R, 1, 1, {2}}},
                         {"cumsum(A)", {R, 2, 2, {1, 4, 2, 6}}},
                         {"cumsum(v3)", {R, 1, 3, {1, 3, 6}}},
                         {"cumprod(A)", {R, 2, 2, {1, 3, 2, 8}}},
                         {"cumprod(c3)", {R, 3, 1, {1, 2, 6}}},
                         {"det(A)", {R, 1, 1, {-2}}},
                         {"det(I2)", {R, 1, 1, {1}}},
                         {"sum(zv)", {C, 1, 1, {3, -2}}},
                         {"sum(s)", {S, 1, 1, {195}}},  // the string flag is taken over
                         {"sum(pi)", {R, 1, 1, {M_PI}}},
                         // the empty matrix's own answers
                         {"sum(e)", {R, 1, 1, {0}}},
                         {"prod(e)", {R, 1, 1, {1}}},
                         {"det(e)", {R, 1, 1, {1}}},
                         {"mean(e)", {E, 0, 0, {}}},
                         {"cumsum(e)", {E, 0, 0, {}}},
                         {"cumprod(e)", {E, 0, 0, {}}},
                     });
    // det of the 1 by 3 v3 is expected to fail with the singular text, not a shape error; failure
    // is given the function name and the message.
    EXPECT_EQ(run(host, {"y = det(v3)"}), failure("det", "Matrix is singular !"));
    EXPECT_EQ(run(host, {"y = sum(nothing)"}), failure("sum", "nothing :  Undefined variable !"));
}

TEST_F(ReductionsTest, MaxAndMinValuesAndPositions) {
    // In B = [1 5; 4 2] the column maxima are 4 in row 2 and 5 in row 1, so kk is 2, 1; the
    // minima, 1 and 2, sit in rows 1 and 2.
    ASSERT_EQ(run(host, {"y = max(v)", "[m, k] = max(v)", "[mm, kk] = max(B)", "[n1, j1] = min(B)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {7}}));
    EXPECT_TRUE(matches(valueOf(host, "m"), {R, 1, 1, {7}}));
    EXPECT_TRUE(matches(valueOf(host, "k"), {R, 1, 1, {2}}));  // the first of equal values
    EXPECT_TRUE(matches(valueOf(host, "mm"), {R, 1, 2, {4, 5}}));
    EXPECT_TRUE(matches(valueOf(host, "kk"), {R, 1, 2, {2, 1}}));
    EXPECT_TRUE(matches(valueOf(host, "n1"), {R, 1, 2, {1, 2}}));
    EXPECT_TRUE(matches(valueOf(host, "j1"), {R, 1, 2, {1, 2}}));
    // A column is reduced as a whole.
    ASSERT_EQ(run(host, {"[m, k] = min(c3)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "m"), {R, 1, 1, {1}}));
    EXPECT_TRUE(matches(valueOf(host, "k"), {R, 1, 1, {1}}));
    // Positions count from the index base.
    QalixSetOption(host.engine(), QalixIndexBase, 0, nullptr);
    ASSERT_EQ(run(host, {"[m, k] = max(v)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "k"), {R, 1, 1, {1}}));
    // Base 1 is restored for the rest of this test. In the table below, max(s, 97.5) compares 97
    // and 98 with 97.5 and returns a real result, not a string.
    QalixSetOption(host.engine(), QalixIndexBase, 1, nullptr);
    // Element-wise forms.
    checkTable(host, {
                         {"max(p, q)", {R, 1, 2, {3, 5}}},
                         {"min(p, q)", {R, 1, 2, {1, 2}}},
                         {"max(p, 2)", {R, 1, 2, {2, 5}}},
                         {"max(s, 97.5)", {R, 1, 2, {97.5, 98}}},
                     });
}

// The position names the element the comparison chose, also when complex
// values compare by modulus and an earlier element shares the real part.
TEST_F(ReductionsTest, MaxAndMinPositionsOfComplexData) {
    // In w = [0, 3i] the larger modulus is 3, at position 2.
    ASSERT_EQ(setComplex(host, "w", 1, 2, {0, 0, 0, 3}), 0);               // [0, 3i]
    // w2 has moduli 5, about 2.24 and 1, so min picks the last element, 1, at position 3.
    ASSERT_EQ(setComplex(host, "w2", 1, 3, {5, 0, 1, 2, 1, 0}), 0);        // [5, 1+2i, 1]
    // W's first column has moduli 0 and 2 and its second 1 and about 5.10, so max takes row 2 in
    // both, giving -2i and 1+5i.
    ASSERT_EQ(setComplex(host, "W", 2, 2, {0, 0, 0, -2, 1, 0, 1, 5}), 0);  // [0 1; -2i 1+5i]
    ASSERT_EQ(run(host, {"[m, k] = max(w)", "[n, j] = min(w2)", "[mm, kk] = max(W)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "m"), {C, 1, 1, {0, 3}}));
    EXPECT_TRUE(matches(valueOf(host, "k"), {R, 1, 1, {2}}));
    EXPECT_TRUE(matches(valueOf(host, "n"), {R, 1, 1, {1}}));  // an all-real result is stored real
    EXPECT_TRUE(matches(valueOf(host, "j"), {R, 1, 1, {3}}));
    EXPECT_TRUE(matches(valueOf(host, "mm"), {C, 1, 2, {0, -2, 1, 5}}));
    EXPECT_TRUE(matches(valueOf(host, "kk"), {R, 1, 2, {2, 2}}));
}

// max of one operand fills two outputs and max of two operands only one, while min of [] gives []
// for both.
TEST_F(ReductionsTest, MaxMinOutputsAndErrors) {
    // More targets than outputs: the extra ones get [].
    ASSERT_EQ(run(host, {"[m, k, x] = max(v)", "[a, b] = max(p, q)", "[c, d] = min(e)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "m"), {R, 1, 1, {7}}));
    EXPECT_TRUE(matches(valueOf(host, "k"), {R, 1, 1, {2}}));
    EXPECT_EQ(valueOf(host, "x").type, E);
    EXPECT_TRUE(matches(valueOf(host, "a"), {R, 1, 2, {3, 5}}));
    EXPECT_EQ(valueOf(host, "b").type, E);
    EXPECT_EQ(valueOf(host, "c").type, E);
    EXPECT_EQ(valueOf(host, "d").type, E);
    // An undefined second operand to max is expected to give the dimensions text, while an
    // undefined sole operand of min gives the undefined-variable text.
    struct Case {
        const char* line;
        std::string error;
    } cases[] = {
        {"y = max(p, e)", failure("max", "Matrix dimensions must agree !")},
        {"y = min(p, v)", failure("min", "Matrix dimensions must agree !")},
        {"y = max(p, nothing)", failure("max", "Matrix dimensions must agree !")},
        {"y = max(p, q, v)", failure("max", "Too many arguments !")},
        {"y = max", failure("max", "Too few arguments !")},
        {"y = min(nothing)", failure("min", "nothing :  Undefined variable !")},
    };
    // Each line runs on its own; the streamed line names a mismatch.
    for (const Case& c : cases) EXPECT_EQ(run(host, {c.line}), c.error) << c.line;
}

// u = [3 1 2] sorts to 1, 2, 3 from positions 2, 3, 1.
TEST_F(ReductionsTest, SortValuesAndPositions) {
    ASSERT_EQ(host.setReal("u", 1, 3, {3, 1, 2}), 0);
    // A matrix sorts each column on its own: [4; 3] becomes [3; 4] from rows 2, 1, and [1; 2]
    // stays as it is, from rows 1, 2.
    ASSERT_EQ(host.setReal("U", 2, 2, {4, 3, 1, 2}), 0);  // [4 1; 3 2]
    ASSERT_EQ(run(host, {"[s1, i1] = sort(u)", "y = sort(u)", "[S, I] = sort(U)", "[se, ie] = sort(e)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "s1"), {R, 1, 3, {1, 2, 3}}));
    EXPECT_TRUE(matches(valueOf(host, "i1"), {R, 1, 3, {2, 3, 1}}));
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 3, {1, 2, 3}}));
    EXPECT_TRUE(matches(valueOf(host, "S"), {R, 2, 2, {3, 4, 1, 2}}));
    EXPECT_TRUE(matches(valueOf(host, "I"), {R, 2, 2, {2, 1, 1, 2}}));
    EXPECT_EQ(valueOf(host, "se").type, E);
    EXPECT_EQ(valueOf(host, "ie").type, E);
    // Positions from sort count from 1 whatever the index base.
    QalixSetOption(host.engine(), QalixIndexBase, 0, nullptr);
    ASSERT_EQ(run(host, {"[s1, i1] = sort(u)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "i1"), {R, 1, 3, {2, 3, 1}}));
    QalixSetOption(host.engine(), QalixIndexBase, 1, nullptr);
    // Complex values sort by modulus.
    ASSERT_EQ(setComplex(host, "zs", 1, 3, {3, 0, -1, 0, 0, 2}), 0);
    // zs = [3, -1, 2i] has moduli 3, 1 and 2, so it sorts to -1, 2i, 3 from positions 2, 3, 1.
    ASSERT_EQ(run(host, {"[zz, zi] = sort(zs)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "zz"), {C, 1, 3, {-1, 0, 0, 2, 3, 0}}));
    EXPECT_TRUE(matches(valueOf(host, "zi"), {R, 1, 3, {2, 3, 1}}));
    // sort refuses a second operand, even one equal to the first.
    EXPECT_EQ(run(host, {"y = sort(u, u)"}), failure("sort", "Too many arguments !"));
    EXPECT_EQ(run(host, {"y = sort(nothing)"}), failure("sort", "nothing :  Undefined variable !"));
}

// NaN sorts last (in its order, positions with it) and the numbers come out
// sorted; max and min pass over NaN wherever it stands, NaN only when nothing
// else is there.
TEST_F(ReductionsTest, NaNSortsLastAndMaxMinPassOverIt) {
    // N is NaN. In [3 NaN 1 NaN 2] the numbers come from positions 3, 5 and 1, and the two NaN
    // follow in their own order, from positions 2 and 4.
    const double N = notANumber;
    const struct SortCase {
        const char* operand;
        Expect sorted;
        Expect index;
    } sorts[] = {
        {"[NaN 1 2 3]", {R, 1, 4, {1, 2, 3, N}}, {R, 1, 4, {2, 3, 4, 1}}},
        {"[3 NaN 1 NaN 2]", {R, 1, 5, {1, 2, 3, N, N}}, {R, 1, 5, {3, 5, 1, 2, 4}}},
        {"[NaN 9 NaN 8 7 NaN 1 5 NaN 2]",
         {R, 1, 10, {1, 2, 5, 7, 8, 9, N, N, N, N}},
         {R, 1, 10, {7, 10, 8, 5, 4, 2, 1, 3, 6, 9}}},
        {"[NaN NaN]", {R, 1, 2, {N, N}}, {R, 1, 2, {1, 2}}},
        {"[5; NaN; 4]", {R, 3, 1, {4, 5, N}}, {R, 3, 1, {3, 1, 2}}},
        {"[NaN 1; 2 NaN; 0 3]", {R, 3, 2, {0, 2, N, 1, 3, N}}, {R, 3, 2, {3, 2, 1, 1, 3, 2}}},
        // Without NaN nothing changes, equal keys included.
        {"[2 2 1 1]", {R, 1, 4, {1, 1, 2, 2}}, {R, 1, 4, {3, 4, 1, 2}}},
    };
    // In [NaN 1; 2 NaN; 0 3] each column is sorted on its own: 0, 2, NaN from rows 3, 2, 1, and 1,
    // 3, NaN from rows 1, 3, 2.
    for (const SortCase& c : sorts) {
        ASSERT_EQ(run(host, {std::string("[s, i] = sort(") + c.operand + ")"}), "") << c.operand;
        // describe prints the actual value after a failed match.
        EXPECT_TRUE(matches(valueOf(host, "s"), c.sorted)) << c.operand << " gave " << describe(valueOf(host, "s"));
        EXPECT_TRUE(matches(valueOf(host, "i"), c.index)) << c.operand << " gave " << describe(valueOf(host, "i"));
    }
    // max of [1 2 NaN] is 2 at position 2; only an all-NaN operand gives NaN, at position 1. In
    // [NaN 1; 2 NaN], column 1 gives 2 from row 2 and column 2 gives 1 from row 1.
    const struct PickCase {
        const char* call;
        Expect value;
        Expect position;
    } picks[] = {
        {"max([NaN 1 2])", {R, 1, 1, {2}}, {R, 1, 1, {3}}},
        {"max([1 NaN 2])", {R, 1, 1, {2}}, {R, 1, 1, {3}}},
        {"max([1 2 NaN])", {R, 1, 1, {2}}, {R, 1, 1, {2}}},
        {"min([NaN 1 2])", {R, 1, 1, {1}}, {R, 1, 1, {2}}},
        {"min([2 NaN 1])", {R, 1, 1, {1}}, {R, 1, 1, {3}}},
        {"max([NaN NaN])", {R, 1, 1, {N}}, {R, 1, 1, {1}}},
        {"min([NaN; NaN])", {R, 1, 1, {N}}, {R, 1, 1, {1}}},
        {"max([NaN 1; 2 NaN])", {R, 1, 2, {2, 1}}, {R, 1, 2, {2, 1}}},
        {"min([NaN 1; 2 NaN])", {R, 1, 2, {2, 1}}, {R, 1, 2, {2, 1}}},
    };
    for (const PickCase& c : picks) {
        ASSERT_EQ(run(host, {std::string("[m, k] = ") + c.call}), "") << c.call;
        EXPECT_TRUE(matches(valueOf(host, "m"), c.value)) << c.call << " gave " << describe(valueOf(host, "m"));
        EXPECT_TRUE(matches(valueOf(host, "k"), c.position)) << c.call << " gave " << describe(valueOf(host, "k"));
    }
    // Element by element, a NaN on either side yields the other operand's value, so max([NaN 1],
    // [2 NaN]) is 2, 1, and a scalar NaN against [1 2] leaves 1, 2.
    checkTable(host, {
                         {"max([NaN 1], [2 NaN])", {R, 1, 2, {2, 1}}},
                         {"min([NaN 1], [2 NaN])", {R, 1, 2, {2, 1}}},
                         {"max(NaN, [1 2])", {R, 1, 2, {1, 2}}},
                         {"max([1 2], NaN)", {R, 1, 2, {1, 2}}},
                         {"min(NaN, NaN)", {R, 1, 1, {N}}},
                     });
    // Complex data: by modulus, passing over elements whose modulus is NaN.
    ASSERT_EQ(setComplex(host, "zn", 1, 3, {N, 0, 0, 3, 1, 0}), 0);  // [NaN, 3i, 1]
    // zm is [1, NaN, 3i], and both elements of zb have NaN modulus.
    ASSERT_EQ(setComplex(host, "zm", 1, 3, {1, 0, N, 0, 0, 3}), 0);  // [1, NaN, 3i]
    ASSERT_EQ(setComplex(host, "zb", 1, 2, {N, 1, 2, N}), 0);        // [NaN+i, 2+NaN i]
    // f = min(zn, zm) works element by element under the rule stated below. NaN against 1 gives
    // zm's 1, 3i against NaN gives zm's NaN, and 1 against 3i keeps zn's 1, so f is stored real.
    ASSERT_EQ(run(host, {"[zs, zi] = sort(zn)", "[a, ka] = min(zn)", "[b, kb] = max(zn)", "[c, kc] = min(zm)",
                         "[d, kd] = max(zb)", "f = min(zn, zm)"}),
              "");
    // zn has moduli NaN, 3 and 1, so sort gives 1, 3i, NaN from positions 3, 2, 1; min is 1 at
    // position 3, and max is 3i at position 2.
    EXPECT_TRUE(matches(valueOf(host, "zs"), {C, 1, 3, {1, 0, 0, 3, N, 0}})) << describe(valueOf(host, "zs"));
    EXPECT_TRUE(matches(valueOf(host, "zi"), {R, 1, 3, {3, 2, 1}}));
    EXPECT_TRUE(matches(valueOf(host, "a"), {R, 1, 1, {1}}));
    EXPECT_TRUE(matches(valueOf(host, "ka"), {R, 1, 1, {3}}));
    EXPECT_TRUE(matches(valueOf(host, "b"), {C, 1, 1, {0, 3}}));
    EXPECT_TRUE(matches(valueOf(host, "kb"), {R, 1, 1, {2}}));
    EXPECT_TRUE(matches(valueOf(host, "c"), {R, 1, 1, {1}}));
    EXPECT_TRUE(matches(valueOf(host, "kc"), {R, 1, 1, {1}}));
    // Both moduli in zb are NaN, so max returns its first element, NaN+1i, at position 1.
    EXPECT_TRUE(matches(valueOf(host, "d"), {C, 1, 1, {N, 1}})) << describe(valueOf(host, "d"));
    EXPECT_TRUE(matches(valueOf(host, "kd"), {R, 1, 1, {1}}));
    // Element by element the choice is the second operand unless the first has the
    // strictly smaller (larger) modulus, and a NaN modulus compares false. A 1 x 1
    // operand comes first; a real one is asked of the complex one, and 0i is real.
    EXPECT_TRUE(matches(valueOf(host, "f"), {R, 1, 3, {1, N, 1}})) << describe(valueOf(host, "f"));
    // n is a real NaN used to build operands such as n+1i and n+0i in the table below.
    ASSERT_EQ(host.setReal("n", 1, 1, {N}), 0);
    checkTable(host, {
                         {"min([3i, 1], [n+0i, 2])", {R, 1, 2, {N, 1}}},
                         {"max(n+1i, 2i)", {C, 1, 1, {N, 1}}},
                         {"min(n+1i, 3i)", {C, 1, 1, {N, 1}}},
                         {"max(2i, n+1i)", {C, 1, 1, {0, 2}}},
                         {"max(n+0i, 2i)", {C, 1, 1, {0, 2}}},
                         {"max([n+1i, 4], [1, 3i])", {R, 1, 2, {1, 4}}},
                     });
}

// Z is [0 1; 0 0] in column order, so any works on each column and gives 0 and 1; an empty operand
// gives 0 for any and 1 for all.
TEST_F(ReductionsTest, AnyAndAll) {
    ASSERT_EQ(host.setReal("a001", 1, 3, {0, 0, 1}), 0);
    ASSERT_EQ(host.setReal("a1m01", 1, 3, {1, -0.0, 1}), 0);
    ASSERT_EQ(host.setReal("Z", 2, 2, {0, 0, 1, 0}), 0);  // [0 1; 0 0]
    ASSERT_EQ(host.setReal("nn", 1, 1, {notANumber}), 0);
    ASSERT_EQ(setComplex(host, "zi", 1, 2, {0, 0, 0, 1}), 0);  // [0, i]
    checkTable(host, {
                         {"any(a001)", {R, 1, 1, {1}}},
                         {"all(a001)", {R, 1, 1, {0}}},
                         {"all(a1m01)", {R, 1, 1, {0}}},  // -0 is zero
                         {"any(e)", {R, 1, 1, {0}}},
                         {"all(e)", {R, 1, 1, {1}}},
                         {"any(Z)", {R, 1, 2, {0, 1}}},
                         {"all(A)", {R, 1, 2, {1, 1}}},
                         {"any(nn)", {R, 1, 1, {1}}},  // NaN is not zero
                         {"any(zi)", {R, 1, 1, {1}}},  // an imaginary part counts
                         {"all(zi)", {R, 1, 1, {0}}},
                         {"all(s)", {R, 1, 1, {1}}},  // a number, not a string
                     });
    EXPECT_EQ(run(host, {"y = any(nothing)"}), failure("any", "nothing :  Undefined variable !"));
}

// rcond returns 0 for a singular matrix rather than an error, while a 2 by 3 operand fails with
// its variable name at the start of the text.
TEST_F(ReductionsTest, Rcond) {
    checkTable(host, {
                         {"rcond(I2)", {R, 1, 1, {1}}},
                         {"rcond(e)", {E, 0, 0, {}}},
                     });
    ASSERT_EQ(host.setReal("Sing", 2, 2, {1, 2, 2, 4}), 0);
    ASSERT_EQ(run(host, {"y = rcond(Sing)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {0}}));
    EXPECT_EQ(run(host, {"y = rcond(M23)"}), failure("rcond", "M23 :  Matrix must be square !"));
}

// The 1 by 4 results show that in a two-element amount the first element moves rows and the second
// moves columns: [0 1] moves columns one place right, and [0 -1] one place left. >> fills the
// places it empties with 0, while <> wraps the elements it moves out around to the other end.
TEST_F(ReductionsTest, ShiftAndRotate) {
    ASSERT_EQ(host.setReal("v4", 1, 4, {1, 2, 3, 4}), 0);
    ASSERT_EQ(host.setReal("d01", 1, 2, {0, 1}), 0);
    ASSERT_EQ(host.setReal("d0m1", 1, 2, {0, -1}), 0);
    // A scalar amount moves rows: A >> 1 gives [0 0; 1 2], A <> 1 gives [3 4; 1 2], and <> 3 on
    // two rows lands where <> 1 does. Shifting v3 or A by at least their row count leaves only
    // zeros, and on zv each complex pair moves as a whole.
    checkTable(host, {
                         {"v4 <> d01", {R, 1, 4, {4, 1, 2, 3}}},
                         {"v4 >> d01", {R, 1, 4, {0, 1, 2, 3}}},
                         {"v4 >> d0m1", {R, 1, 4, {2, 3, 4, 0}}},
                         {"v4 <> d0m1", {R, 1, 4, {2, 3, 4, 1}}},
                         {"A >> 1", {R, 2, 2, {0, 1, 0, 2}}},  // [0 0; 1 2]
                         {"A <> 1", {R, 2, 2, {3, 1, 4, 2}}},
                         {"A <> 3", {R, 2, 2, {3, 1, 4, 2}}},  // the same as <> 1
                         {"v3 >> 1", {R, 1, 3, {0, 0, 0}}},    // a scalar amount moves rows
                         {"A >> 5", {R, 2, 2, {0, 0, 0, 0}}},
                         {"zv <> d01", {C, 1, 2, {2, -3, 1, 1}}},
                         {"zv >> d01", {C, 1, 2, {0, 0, 1, 1}}},
                     });
    // rotate refuses an empty amount with the invalid-operand text, while an undefined amount for
    // shift gives the undefined-variable text.
    EXPECT_EQ(run(host, {"y = v4 <> e"}), failure("rotate", "Invalid operand !"));
    EXPECT_EQ(run(host, {"y = v4 >> nothing"}), failure("shift", "nothing :  Undefined variable !"));
}

// The same behaviour written with literal matrices, as programs write it.
TEST_F(ReductionsTest, LiteralForms) {
    // ones(-1, 3), with a negative size, gives [] rather than an error.
    checkTable(host, {
                         {"[1 2 3 4] <> [0 1]", {R, 1, 4, {4, 1, 2, 3}}},
                         {"[1 2 3 4] >> [0 -1]", {R, 1, 4, {2, 3, 4, 0}}},
                         {"[1 2; 3 4] >> 1", {R, 2, 2, {0, 1, 0, 2}}},
                         {"sum([1 2; 3 4])", {R, 1, 2, {4, 6}}},
                         {"cumsum([1 2; 3 4])", {R, 2, 2, {1, 4, 2, 6}}},
                         {"det([1 2; 3 4])", {R, 1, 1, {-2}}},
                         {"any([0 1; 0 0])", {R, 1, 2, {0, 1}}},
                         {"ones(-1, 3)", {E, 0, 0, {}}},
                         {"max([1 5], [3 2])", {R, 1, 2, {3, 5}}},
                     });
    // max of [1 5; 4 2] takes 4 from row 2 and 5 from row 1; sort of [3 1 2] takes its values from
    // positions 2, 3, 1.
    ASSERT_EQ(run(host, {"[m, i] = max([1 5; 4 2])", "[s, k] = sort([3 1 2])"}), "");
    EXPECT_TRUE(matches(valueOf(host, "m"), {R, 1, 2, {4, 5}}));
    EXPECT_TRUE(matches(valueOf(host, "i"), {R, 1, 2, {2, 1}}));
    EXPECT_TRUE(matches(valueOf(host, "k"), {R, 1, 3, {2, 3, 1}}));
    EXPECT_EQ(run(host, {"y = max([1 2], [])"}), failure("max", "Matrix dimensions must agree !"));
    // A literal operand has no variable name, so the expected text has no name before the message,
    // unlike rcond(M23).
    EXPECT_EQ(run(host, {"y = rcond(ones(2, 3))"}), failure("rcond", "Matrix must be square !"));
}

// Complex values order by a modulus that neither overflows nor underflows on the way: huge,
// tiny and non-finite parts through max, min and sort, with the positions they give.
TEST_F(ReductionsTest, HugeAndTinyComplexValuesOrderByTheirModulus) {
    // Squaring the parts would overflow or underflow here: 1e200 squared is 1e400, past the
    // largest double near 1.8e308, and 1e-170 squared is 1e-340, below the smallest subnormal near
    // 4.9e-324. The true moduli decide instead. |1e-170+1e-170i| is about 1.41e-170, under 2e-170,
    // so max takes the real 2e-170 and min the complex value, and 1.41e300 lies between 1.2e300
    // and 1.5e300.
    const double N = notANumber;
    // In the last entry, 1e200i beats 2e199, and 1e-200 beats |1e-201+1e-201i|, which is about
    // 1.41e-201, giving 1e200i and 1e-200 in a complex result.
    checkTable(host, {
                         {"max(1e200+1i, 2e200+1i)", {C, 1, 1, {2e200, 1}}},
                         {"min(1e200+1i, 2e200+1i)", {C, 1, 1, {1e200, 1}}},
                         {"max(1e-170+1e-170i, 2e-170)", {R, 1, 1, {2e-170}}},
                         {"min(1e-170+1e-170i, 2e-170)", {C, 1, 1, {1e-170, 1e-170}}},
                         {"max(3e-200i, 2e-200)", {C, 1, 1, {0, 3e-200}}},
                         {"max(1e300+1e300i, 1.2e300)", {C, 1, 1, {1e300, 1e300}}},
                         {"min(1e300+1e300i, 1.5e300)", {C, 1, 1, {1e300, 1e300}}},
                         {"max(inf+1i, 1e300+1e300i)", {C, 1, 1, {inf, 1}}},
                         {"max([1e200i 1e-200], [2e199 1e-201+1e-201i])", {C, 1, 2, {0, 1e200, 1e-200, 0}}},
                     });
    // [1e-170i, 3e-170, 2e-170+2e-170i] has moduli of 1, 3 and about 2.83 times 1e-170, so max is
    // 3e-170 at position 2. NaN+1i is passed over for 1e200+1e200i at position 2, and inf+1i beats
    // 1.5e308+1i at position 3.
    const struct PickCase {
        const char* call;
        Expect value;
        Expect position;
    } picks[] = {
        {"max([1e160 3e160 2e160]+1i)", {C, 1, 1, {3e160, 1}}, {R, 1, 1, {2}}},
        {"min([3e160 1e160 2e160]+1i)", {C, 1, 1, {1e160, 1}}, {R, 1, 1, {2}}},
        {"max([1e-170i, 3e-170, 2e-170+2e-170i])", {R, 1, 1, {3e-170}}, {R, 1, 1, {2}}},
        {"min([1e-160+1e-170i, 1e-170i, 5e-171])", {R, 1, 1, {5e-171}}, {R, 1, 1, {3}}},
        {"max([NaN+1i, 1e200+1e200i, 3e199i])", {C, 1, 1, {1e200, 1e200}}, {R, 1, 1, {2}}},
        {"max([1e300i, 1e308, inf+1i, 1.5e308+1i])", {C, 1, 1, {inf, 1}}, {R, 1, 1, {3}}},
        {"max([1e200+1i 2e-200i; 3e200+1i 1e-200])", {C, 1, 2, {3e200, 1, 0, 2e-200}}, {R, 1, 2, {2, 1}}},
    };
    for (const PickCase& c : picks) {
        ASSERT_EQ(run(host, {std::string("[m, k] = ") + c.call}), "") << c.call;
        EXPECT_TRUE(matches(valueOf(host, "m"), c.value)) << c.call << " gave " << describe(valueOf(host, "m"));
        EXPECT_TRUE(matches(valueOf(host, "k"), c.position)) << c.call << " gave " << describe(valueOf(host, "k"));
    }
    // [1e-170i, 3e-170, 2e-170+2e-170i, 0] sorts by moduli of 0, 1, about 2.83 and 3 times 1e-170,
    // giving positions 4, 1, 3, 2. In the last case the order is 1e300+1e300i, 1e308, inf+1i and
    // then NaN+1i, from positions 2, 4, 1, 3.
    const struct SortCase {
        const char* operand;
        Expect sorted;
        Expect index;
    } sorts[] = {
        {"[3e200 1e200 2e200]+1i", {C, 1, 3, {1e200, 1, 2e200, 1, 3e200, 1}}, {R, 1, 3, {2, 3, 1}}},
        {"[1e-170i, 3e-170, 2e-170+2e-170i, 0]",
         {C, 1, 4, {0, 0, 0, 1e-170, 2e-170, 2e-170, 3e-170, 0}},
         {R, 1, 4, {4, 1, 3, 2}}},
        {"[inf+1i, 1e300+1e300i, NaN+1i, 1e308]",
         {C, 1, 4, {1e300, 1e300, 1e308, 0, inf, 1, N, 1}},
         {R, 1, 4, {2, 4, 1, 3}}},
    };
    for (const SortCase& c : sorts) {
        ASSERT_EQ(run(host, {std::string("[s, i] = sort(") + c.operand + ")"}), "") << c.operand;
        EXPECT_TRUE(matches(valueOf(host, "s"), c.sorted)) << c.operand << " gave " << describe(valueOf(host, "s"));
        EXPECT_TRUE(matches(valueOf(host, "i"), c.index)) << c.operand << " gave " << describe(valueOf(host, "i"));
    }
}
