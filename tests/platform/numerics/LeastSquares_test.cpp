/*
 * Tests the real and complex least-squares solvers against answers known in advance. A square
 * system must give back the x used to build b. A tall system must leave a residual orthogonal to
 * every column of A, checked through Aᵀ(Ax − b) or its adjoint form. A wide system must match the
 * least-norm formula, computed through an LU inverse of A·Aᵀ. An exact zero on the triangular
 * diagonal must mark the solver singular. Each test builds a solver from one matrix and calls
 * solve with a vector or matrix right-hand side.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KitTestSupport.h"
#include "platform/numerics/DComplexLeastSquares.h"
#include "platform/numerics/DComplexLU.h"
#include "platform/numerics/DoubleLeastSquares.h"
#include "platform/numerics/DoubleLU.h"
#include "platform/numerics/KitMath.h"

namespace {

// Since b is A·x for a known x, an exact solver must return x to within rounding, here 1e-12 per
// entry.
TEST(DoubleLeastSquares, SquareSystemIsSolvedExactly) {
    DoubleGenMat a = randomReal(6, 6, 1);
    DoubleVec x{1, -2, 3, -4, 5, -6};
    DoubleVec b = kitProduct(a, x);
    DoubleLeastSquares ls(a);
    ASSERT_FALSE(ls.isSingular());
    DoubleVec got = ls.solve(b);
    for (KitIndex i = 0; i < 6; ++i) EXPECT_NEAR(got[i], x[i], 1e-12);
}

TEST(DoubleLeastSquares, OverdeterminedResidualIsOrthogonalToTheColumns) {
    DoubleGenMat a = randomReal(10, 3, 2);
    DoubleGenMat b = randomReal(10, 2, 3);
    DoubleLeastSquares ls(a);
    DoubleGenMat x = ls.solve(b);
    ASSERT_EQ(x.rows(), 3);
    ASSERT_EQ(x.cols(), 2);
    // At the least-squares minimiser the normal equations hold, so Aᵀ(Ax − b) must be the 3x2 zero
    // matrix.
    DoubleGenMat normal = kitProduct(a.transpose(), kitProduct(a, x) - b);
    EXPECT_LT(maxDiff(normal, DoubleGenMat(3, 2)), 1e-13);
    // Column by column gives the same as all at once.
    DoubleVec x1 = ls.solve(DoubleVec(b.column(1)));
    // The comparison is exact: solving column 1 alone must give the same bits as column 1 of the
    // all-at-once solve.
    for (KitIndex i = 0; i < 3; ++i) EXPECT_EQ(x1[i], x(i, 1));
}

TEST(DoubleLeastSquares, UnderdeterminedGivesTheLeastNormSolution) {
    DoubleGenMat a = randomReal(3, 7, 4);
    DoubleVec b{1, 2, 3};
    DoubleVec x = DoubleLeastSquares(a).solve(b);
    ASSERT_EQ(x.length(), 7);
    DoubleVec ax = kitProduct(a, x);
    for (KitIndex i = 0; i < 3; ++i) EXPECT_NEAR(ax[i], b[i], 1e-13);
    // Least norm: x = Aᵀ·(A·Aᵀ)⁻¹·b.
    DoubleGenMat aat = kitProduct(a, a.transpose());
    // A is 3x7, so A·Aᵀ is only 3x3 and LU can invert it.
    DoubleVec want = kitProduct(a.transpose(), kitProduct(DoubleLU(aat).inverse(), b));
    for (KitIndex i = 0; i < 7; ++i) EXPECT_NEAR(x[i], want[i], 1e-12);
}

TEST(DoubleLeastSquares, ExactZeroOnTheTriangularDiagonalIsSingular) {
    struct Case {
        const char* what;
        KitIndex m, n;
        // Elements are read column by column: {1, 1, 0, 0} as 2x2 gives first column (1, 1) and
        // second column (0, 0).
        double elems[6];
    } cases[] = {
        {"zero second column", 2, 2, {1, 1, 0, 0}},
        {"zero matrix", 2, 3, {0, 0, 0, 0, 0, 0}},
        {"zero first row, wide", 2, 3, {0, 1, 0, 2, 0, 3}},
        {"zero column, tall", 3, 2, {1, 2, 3, 0, 0, 0}},
    };
    for (auto& c : cases) EXPECT_TRUE(DoubleLeastSquares(DoubleGenMat(c.elems, c.m, c.n)).isSingular()) << c.what;
    // The identity has no zero on its diagonal, which gives the contrast case that is not
    // singular.
    EXPECT_FALSE(DoubleLeastSquares(identityOf<DoubleGenMat>(3)).isSingular());
}

TEST(DComplexLeastSquares, SolvesSquareTallAndWideSystems) {
    DComplexGenMat sq = randomComplex(5, 5, 5);
    DComplexVec x(5);
    for (KitIndex i = 0; i < 5; ++i) x[i] = DComplex(i, 1 - i);
    DComplexVec got = DComplexLeastSquares(sq).solve(kitProduct(sq, x));
    for (KitIndex i = 0; i < 5; ++i) EXPECT_LT(std::abs(got[i] - x[i]), 1e-12);

    DComplexGenMat tall = randomComplex(8, 3, 6), b = randomComplex(8, 2, 7);
    DComplexGenMat xt = DComplexLeastSquares(tall).solve(b);
    // For complex data the adjoint takes the place of the transpose in the normal equations.
    EXPECT_LT(maxDiff(kitProduct(adjoint(tall), kitProduct(tall, xt) - b), DComplexGenMat(3, 2)), 1e-13);

    DComplexGenMat wide = randomComplex(2, 5, 8);
    DComplexVec bw{DComplex(1, 1), DComplex(0, -2)};
    DComplexVec xw = DComplexLeastSquares(wide).solve(bw);
    DComplexGenMat aah = kitProduct(wide, adjoint(wide));
    // This is the complex form of the least-norm answer, Aᴴ(A·Aᴴ)⁻¹b.
    DComplexVec want = kitProduct(adjoint(wide), kitProduct(DComplexLU(aah).inverse(), bw));
    for (KitIndex i = 0; i < 5; ++i) EXPECT_LT(std::abs(xw[i] - want[i]), 1e-12);

    // Only column 0 is set, to (i, 1); column 1 stays zero, so the solver must report singular.
    DComplexGenMat sing(2, 2);
    sing(0, 0) = DComplex(0, 1), sing(1, 0) = DComplex(1, 0);
    EXPECT_TRUE(DComplexLeastSquares(sing).isSingular());
}

}  // namespace
