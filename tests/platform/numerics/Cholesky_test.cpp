/*
 * Checks the real and complex Cholesky factorizations through `worked()`. The upper triangle of
 * `worked()` holds the factor R. The strict lower triangle keeps the input's own elements.
 * `rank()` counts the pivots taken before the first one that is not positive. For a positive
 * definite input, Rᴴ R must give the input back; non-square inputs are refused with rank 0 and
 * left as they came.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KitTestSupport.h"
#include "platform/numerics/DComplexCholesky.h"
#include "platform/numerics/DoubleCholesky.h"
#include "platform/numerics/KitMath.h"

namespace {

// Keeps only the entries on or above the diagonal, because below it `worked()` still holds input
// elements that are not part of R.
template <class M>
M upperPart(const M& w) {
    M r(w.rows(), w.cols());
    for (KitIndex j = 0; j < w.cols(); ++j)
        for (KitIndex i = 0; i <= j && i < w.rows(); ++i) r(i, j) = w(i, j);
    return r;
}

TEST(DoubleCholesky, WorkedMatrixKeepsTheLowerTriangle) {
    DoubleGenMat a(2, 2);
    // R is 2 at (0,0), 2 / 2 = 1 at (0,1), and sqrt(3 − 1·1) = sqrt(2) at (1,1).
    a(0, 0) = 4, a(0, 1) = 2, a(1, 0) = 2, a(1, 1) = 3;
    DoubleCholesky c(a);
    ASSERT_TRUE(c.isPositiveDefinite());
    EXPECT_EQ(c.rank(), 2);
    EXPECT_DOUBLE_EQ(c.worked()(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(c.worked()(0, 1), 1.0);
    EXPECT_DOUBLE_EQ(c.worked()(1, 0), 2.0);  // the input's own element
    EXPECT_DOUBLE_EQ(c.worked()(1, 1), std::sqrt(2.0));
}

TEST(DoubleCholesky, FactorReproducesPositiveDefiniteInput) {
    for (KitIndex n : {1, 4, 15, 50}) {
        DoubleGenMat b = randomReal(n, n, 70 + n);
        DoubleGenMat a = kitProduct(b.transpose(), b) + identityOf<DoubleGenMat>(n);
        DoubleCholesky c(a);
        ASSERT_TRUE(c.isPositiveDefinite()) << n;
        DoubleGenMat r = upperPart(c.worked());
        EXPECT_LT(maxDiff(kitProduct(r.transpose(), r), a), 1e-11) << n;
    }
}

// Each pivot is the diagonal minus the squares already taken. For "semidefinite", the second pivot
// is 1 − 1 = 0, so the rank stays 1 even though the third pivot would be positive. A NaN pivot
// fails the positive test at once.
TEST(DoubleCholesky, RankStopsAtTheFirstPivotThatIsNotPositive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        KitIndex n;
        double elems[9];
        KitIndex rank;
    } cases[] = {
        {"indefinite", 2, {1, 2, 2, 1}, 1},
        {"negative first", 2, {-1, 0, 0, 1}, 0},
        {"semidefinite", 3, {1, 1, 0, 1, 1, 0, 0, 0, 1}, 1},
        {"nan", 2, {nan, 0, 0, 1}, 0},
    };
    for (auto& c : cases) {
        DoubleCholesky ch(DoubleGenMat(c.elems, c.n, c.n));
        EXPECT_FALSE(ch.isPositiveDefinite()) << c.what;
        EXPECT_EQ(ch.rank(), c.rank) << c.what;
    }
}

TEST(DoubleCholesky, NonSquareIsRefusedWithoutReadingPastIt) {
    // 3 × 2 and 2 × 3: not positive definite, rank 0, input untouched.
    for (auto shape : {std::pair<KitIndex, KitIndex>{3, 2}, {2, 3}}) {
        DoubleGenMat a = randomReal(shape.first, shape.second, 5);
        DoubleCholesky c(a);
        EXPECT_FALSE(c.isPositiveDefinite());
        EXPECT_EQ(c.rank(), 0);
        // A zero difference shows the refused input was copied through untouched.
        EXPECT_EQ(maxDiff(c.worked(), a), 0.0);
    }
    EXPECT_FALSE(DoubleCholesky(DoubleGenMat()).isPositiveDefinite());
}

TEST(DComplexCholesky, FactorReproducesHermitianInput) {
    for (KitIndex n : {1, 5, 20}) {
        DComplexGenMat b = randomComplex(n, n, 90 + n);
        DComplexGenMat a = kitProduct(adjoint(b), b) + identityOf<DComplexGenMat>(n);
        DComplexCholesky c(a);
        ASSERT_TRUE(c.isPositiveDefinite()) << n;
        DComplexGenMat r = upperPart(c.worked());
        EXPECT_LT(maxDiff(kitProduct(adjoint(r), r), a), 1e-11) << n;
    }
    // The first pivot is 1 and R(0,1) = 2i. The second pivot is 1 − |2i|² = −3, so the
    // factorization stops at rank 1.
    DComplexGenMat indef(2, 2);
    indef(0, 0) = 1, indef(1, 1) = 1, indef(0, 1) = DComplex(0, 2), indef(1, 0) = DComplex(0, -2);
    DComplexCholesky c(indef);
    EXPECT_FALSE(c.isPositiveDefinite());
    EXPECT_EQ(c.rank(), 1);
    EXPECT_EQ(DComplexCholesky(DComplexGenMat(3, 2)).rank(), 0);
}

}  // namespace
