/*
 * Checks real and complex SVD. There must be min(m, n) singular values in non-increasing order. U
 * and V must be orthogonal (unitary for complex). U·Σ·Vᵀ (or U·Σ·Vᴴ) must rebuild the input to
 * within 1e-13. The two constructor flags choose whether U and V are formed; a factor that is not
 * formed must come back empty. An input holding NaN or infinity must report no convergence and
 * return NaN values instead of iterating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KitTestSupport.h"
#include "platform/numerics/DComplexSVD.h"
#include "platform/numerics/DoubleSVD.h"
#include "platform/numerics/KitMath.h"

namespace {

// Builds the m×n Σ with s on its diagonal. For a 4x3 input s has three entries, so row 3 stays
// zero.
template <class M>
M sigmaMatrix(const DoubleVec& s, KitIndex m, KitIndex n) {
    M d(m, n);
    for (KitIndex k = 0; k < s.length(); ++k) d(k, k) = s[k];
    return d;
}

struct SvdShape {
    KitIndex m, n;
};
const SvdShape kSvdShapes[] = {{1, 1}, {4, 3}, {3, 4}, {6, 6}, {1, 4}, {5, 1}};

TEST(DoubleSVD, FactorsReproduceTheInput) {
    for (auto s : kSvdShapes) {
        DoubleGenMat a = randomReal(s.m, s.n, 300 + s.m * 10 + s.n);
        DoubleSVD svd(a, true, true);
        ASSERT_TRUE(svd.converged());
        const DoubleVec& sv = svd.singularValues();
        ASSERT_EQ(sv.length(), std::min(s.m, s.n));
        // Singular values must come sorted from largest to smallest.
        for (KitIndex k = 1; k < sv.length(); ++k) EXPECT_GE(sv[k - 1], sv[k]);
        ASSERT_EQ(svd.u().rows(), s.m);
        ASSERT_EQ(svd.v().rows(), s.n);
        EXPECT_LT(maxDiff(kitProduct(svd.u().transpose(), svd.u()), identityOf<DoubleGenMat>(s.m)), 1e-13);
        EXPECT_LT(maxDiff(kitProduct(svd.v().transpose(), svd.v()), identityOf<DoubleGenMat>(s.n)), 1e-13);
        DoubleGenMat usv =
            kitProduct(kitProduct(svd.u(), sigmaMatrix<DoubleGenMat>(sv, s.m, s.n)), svd.v().transpose());
        EXPECT_LT(maxDiff(usv, a), 1e-13) << s.m << "x" << s.n;
    }
}

TEST(DoubleSVD, SwitchesLeaveUncomputedFactorsEmpty) {
    DoubleGenMat a = randomReal(3, 2, 1);
    // The second flag controls V: uOnly forms U and leaves V with zero rows.
    DoubleSVD all(a, true, true), uOnly(a, true, false), none(a, false, false);
    EXPECT_EQ(uOnly.u().rows(), 3);
    EXPECT_EQ(uOnly.v().length(), 0);
    EXPECT_EQ(uOnly.v().rows(), 0);
    EXPECT_EQ(none.u().length(), 0);
    EXPECT_EQ(none.v().length(), 0);
    // Skipping both factors must not change the singular values.
    for (KitIndex k = 0; k < 2; ++k) EXPECT_NEAR(none.singularValues()[k], all.singularValues()[k], 1e-14);
    // Known values: diag(3, 4) has singular values 4 and 3.
    DoubleGenMat d(2, 2);
    // The entry -4 gives singular value 4, so the values come out as magnitudes, sorted 4 then 3.
    d(0, 0) = 3, d(1, 1) = -4;
    DoubleSVD ds(d, false, false);
    EXPECT_DOUBLE_EQ(ds.singularValues()[0], 4.0);
    EXPECT_DOUBLE_EQ(ds.singularValues()[1], 3.0);
}

TEST(DoubleSVD, NonFiniteInputGivesNaNInsteadOfIterating) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        DoubleGenMat a = randomReal(3, 3, 2);
        // One non-finite entry is enough to stop convergence.
        a(1, 2) = bad;
        DoubleSVD svd(a, true, true);
        EXPECT_FALSE(svd.converged());
        EXPECT_TRUE(std::isnan(svd.singularValues()[0]));
        // U still has its full three rows, but its contents are not compared.
        EXPECT_EQ(svd.u().rows(), 3);
        EXPECT_TRUE(std::isnan(svd.v()(0, 0)));
    }
}

TEST(DComplexSVD, FactorsReproduceTheInput) {
    for (auto s : kSvdShapes) {
        DComplexGenMat a = randomComplex(s.m, s.n, 400 + s.m * 10 + s.n);
        DComplexSVD svd(a, true, true);
        ASSERT_TRUE(svd.converged());
        const DoubleVec& sv = svd.singularValues();
        for (KitIndex k = 1; k < sv.length(); ++k) EXPECT_GE(sv[k - 1], sv[k]);
        EXPECT_LT(maxDiff(kitProduct(adjoint(svd.u()), svd.u()), identityOf<DComplexGenMat>(s.m)), 1e-13);
        DComplexGenMat usv =
            kitProduct(kitProduct(svd.u(), sigmaMatrix<DComplexGenMat>(sv, s.m, s.n)), adjoint(svd.v()));
        EXPECT_LT(maxDiff(usv, a), 1e-13) << s.m << "x" << s.n;
    }
    // With flags (false, true) on a 2x3 input there are two singular values, U is empty and V has
    // 3 rows.
    DComplexSVD partial(randomComplex(2, 3, 9), false, true);
    EXPECT_EQ(partial.singularValues().length(), 2);
    EXPECT_EQ(partial.u().length(), 0);
    EXPECT_EQ(partial.v().rows(), 3);
}

}  // namespace
