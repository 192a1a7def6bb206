/*
 * Checks DoubleLU and DComplexLU. The factors and 1-based pivots are compared with a hand-worked
 * case, rebuilt into the original matrix, and used for inverse, determinant and rcond. Singular,
 * non-square and empty inputs must report singular, give an empty inverse and, where checked, give
 * zero rcond and determinant.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "KitTestSupport.h"
#include "platform/numerics/DComplexLU.h"
#include "platform/numerics/DoubleLU.h"
#include "platform/numerics/KitMath.h"

namespace {

// Rebuilds A from LINPACK-layout factors by undoing the elimination steps in
// reverse: step k exchanged rows k and pivots[k] − 1, then added factors(i, k)
// times row k to each row i below. Only the LINPACK layout (multipliers not
// moved by later exchanges, stored negated) rebuilds A exactly this way.
template <class M>
M rebuildFromLinpack(const M& f, const IntVec& piv) {
    const KitIndex n = f.rows();
    M a(n, n);
    // Starts from U, the upper triangle of the factors, with the part below the diagonal left at
    // zero.
    for (KitIndex j = 0; j < n; ++j)
        for (KitIndex i = 0; i <= j; ++i) a(i, j) = f(i, j);
    // Steps run from n − 2 down to 0, since the last row has no elimination step. For n = 1 the
    // loop does not run and a is f itself.
    for (KitIndex k = n - 2; k >= 0; --k) {
        for (KitIndex i = k + 1; i < n; ++i)
            for (KitIndex j = 0; j < n; ++j) a(i, j) -= f(i, k) * a(k, j);
        // Pivots are 1-based.
        KitIndex p = piv[k] - 1;
        // The exchange comes after the subtraction because step k exchanged rows first and
        // eliminated second.
        for (KitIndex j = 0; j < n; ++j) std::swap(a(k, j), a(p, j));
    }
    return a;
}

TEST(DoubleLU, SmallCaseInLinpackForm) {
    DoubleGenMat a(2, 2);
    // A = [1 2; 3 4]. Column 0's larger entry is 3, so rows 1 and 2 are exchanged. The multiplier
    // 1/3 is stored as −1/3, U(1,1) = 2 − 4/3 = 2/3, and det = −(3·2/3) = −2, negated by the one
    // exchange.
    a(0, 0) = 1, a(0, 1) = 2, a(1, 0) = 3, a(1, 1) = 4;
    DoubleLU lu(a);
    ASSERT_FALSE(lu.isSingular());
    EXPECT_EQ(lu.order(), 2);
    EXPECT_EQ(lu.pivots()[0], 2);  // row 1 exchanged with row 2, 1-based
    EXPECT_EQ(lu.pivots()[1], 2);
    EXPECT_DOUBLE_EQ(lu.factors()(0, 0), 3.0);
    EXPECT_DOUBLE_EQ(lu.factors()(0, 1), 4.0);
    EXPECT_DOUBLE_EQ(lu.factors()(1, 0), -1.0 / 3.0);  // negated multiplier
    EXPECT_DOUBLE_EQ(lu.factors()(1, 1), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(lu.determinant(), -2.0);
}

TEST(DoubleLU, FactorsRebuildTheMatrixAndTheInverseInverts) {
    for (KitIndex n : {1, 3, 6, 12, 40}) {
        DoubleGenMat a = randomReal(n, n, 10 + n);
        DoubleLU lu(a);
        ASSERT_FALSE(lu.isSingular()) << n;
        // rcond must lie in (0, 1] for a regular matrix.
        EXPECT_GT(lu.rcond(), 0.0);
        EXPECT_LE(lu.rcond(), 1.0);
        EXPECT_LT(maxDiff(rebuildFromLinpack(lu.factors(), lu.pivots()), a), 1e-12) << n;
        DoubleGenMat inv = lu.inverse();
        // The inverse is checked more loosely (1e-10) than the rebuild (1e-12).
        EXPECT_LT(maxDiff(kitProduct(a, inv), identityOf<DoubleGenMat>(n)), 1e-10) << n;
    }
}

TEST(DoubleLU, SingularByZeroPivotOrByTheRcondRule) {
    struct Case {
        const char* what;
        KitIndex n;
        double elems[9];
    } cases[] = {
        {"rank one", 2, {1, 2, 2, 4}},
        {"zero", 2, {0, 0, 0, 0}},
        {"zero column", 3, {1, 2, 3, 0, 0, 0, 4, 5, 7}},
        // Regular, but 1 + rcond == 1: singular by the rule, not by a pivot.
        {"tiny diagonal", 2, {1, 0, 0, 1e-17}},
    };
    for (auto& c : cases) {
        // The elements are read in column order: "zero column" has its middle column all zero.
        DoubleGenMat a(c.elems, c.n, c.n);
        DoubleLU lu(a);
        EXPECT_TRUE(lu.isSingular()) << c.what;
        EXPECT_EQ(lu.inverse().length(), 0) << c.what;
    }
    // The same tiny-diagonal matrix: rcond is still positive and the determinant is still
    // computed, even though isSingular() reports true.
    DoubleLU tiny(DoubleGenMat(std::initializer_list<double>{1, 0, 0, 1e-17}.begin(), 2, 2));
    EXPECT_GT(tiny.rcond(), 0.0);
    EXPECT_DOUBLE_EQ(tiny.determinant(), 1e-17);
}

TEST(DoubleLU, NonSquareAndEmptyAreRefused) {
    for (auto shape : {std::pair<KitIndex, KitIndex>{2, 3}, {3, 2}, {0, 0}, {0, 3}}) {
        // Wide, tall, 0×0 and 0×3 shapes all give order 0 and zero results.
        DoubleLU lu(DoubleGenMat(shape.first, shape.second, 1.0));
        EXPECT_TRUE(lu.isSingular());
        EXPECT_EQ(lu.order(), 0);
        EXPECT_EQ(lu.rcond(), 0.0);
        EXPECT_EQ(lu.determinant(), 0.0);
        EXPECT_EQ(lu.inverse().length(), 0);
    }
}

TEST(DoubleLU, DeterminantNeitherOverflowsNorUnderflowsOnTheWay) {
    DoubleGenMat a(4, 4);
    // Multiplying the pivots in order would reach 1e400, past double's range, before the 1e-200
    // entries arrive, yet the determinant must come out as 1.
    a(0, 0) = 1e200, a(1, 1) = 1e200, a(2, 2) = 1e-200, a(3, 3) = 1e-200;
    EXPECT_NEAR(DoubleLU(a).determinant(), 1.0, 1e-12);
    DoubleGenMat id = identityOf<DoubleGenMat>(3);
    DoubleLU lu(id);
    // The identity gives rcond exactly 1.
    EXPECT_EQ(lu.rcond(), 1.0);
    EXPECT_EQ(lu.determinant(), 1.0);
}

TEST(DComplexLU, FactorsRebuildTheMatrixAndDeterminantIsRight) {
    for (KitIndex n : {1, 3, 7, 20}) {
        DComplexGenMat a = randomComplex(n, n, 30 + n);
        DComplexLU lu(a);
        ASSERT_FALSE(lu.isSingular()) << n;
        EXPECT_EQ(lu.pivots().length(), n);
        EXPECT_LT(maxDiff(rebuildFromLinpack(lu.factors(), lu.pivots()), a), 1e-12) << n;
        EXPECT_LT(maxDiff(kitProduct(a, lu.inverse()), identityOf<DComplexGenMat>(n)), 1e-10) << n;
    }
    DComplexGenMat b(2, 2);
    b(0, 0) = DComplex(0, 1), b(0, 1) = DComplex(2, 0), b(1, 0) = DComplex(1, 1), b(1, 1) = DComplex(0, -1);
    DComplex det = DComplexLU(b).determinant();  // i·(−i) − 2(1 + i) = −1 − 2i
    EXPECT_NEAR(det.real(), -1.0, 1e-15);
    EXPECT_NEAR(det.imag(), -2.0, 1e-15);
}

TEST(DComplexLU, SingularAndNonSquare) {
    DComplexGenMat a(2, 2);
    // Column 1 is twice column 0, so the matrix is singular.
    a(0, 0) = DComplex(1, 1), a(0, 1) = DComplex(2, 2), a(1, 0) = DComplex(1, 0), a(1, 1) = DComplex(2, 0);
    DComplexLU lu(a);
    EXPECT_TRUE(lu.isSingular());
    EXPECT_EQ(lu.inverse().length(), 0);
    // A non-square input is refused, and its determinant is zero.
    EXPECT_TRUE(DComplexLU(DComplexGenMat(3, 2)).isSingular());
    EXPECT_EQ(DComplexLU(DComplexGenMat(3, 2)).determinant(), DComplex(0, 0));
}

}  // namespace
