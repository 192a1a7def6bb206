/*
 * Checks KitMath's products, reductions, moduli and conversions against direct formulas, using the
 * seeded random matrices, naiveProduct and maxDiff from KitTestSupport.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KitTestSupport.h"
#include "platform/numerics/KitMath.h"

namespace {

TEST(KitMath, ProductsMatchTheDefinition) {
    struct Shape {
        KitIndex m, k, n;
    } shapes[] = {{1, 1, 1}, {3, 4, 2}, {7, 1, 5}, {1, 9, 1}, {33, 17, 29}};
    for (auto s : shapes) {
        DoubleGenMat a = randomReal(s.m, s.k, 1), b = randomReal(s.k, s.n, 2);
        EXPECT_LT(maxDiff(kitProduct(a, b), naiveProduct(a, b)), 1e-13) << s.m << "x" << s.k << "x" << s.n;
        DComplexGenMat ca = randomComplex(s.m, s.k, 3), cb = randomComplex(s.k, s.n, 4);
        EXPECT_LT(maxDiff(kitProduct(ca, cb), naiveProduct(ca, cb)), 1e-13) << s.m << "x" << s.k << "x" << s.n;
    }
    DoubleGenMat a = randomReal(4, 3, 5);
    DoubleVec x{1, -2, 0.5};
    DoubleVec y = kitProduct(a, x);
    ASSERT_EQ(y.length(), 4);
    // A·x with x = (1, −2, 0.5) is column 0 minus twice column 1 plus half of column 2.
    for (KitIndex i = 0; i < 4; ++i) EXPECT_NEAR(y[i], a(i, 0) - 2 * a(i, 1) + 0.5 * a(i, 2), 1e-15);
}

TEST(KitMath, MismatchedProductGivesZerosOfTheOuterShape) {
    // The inner sizes 4 and 5 differ, yet the result still has the outer shape 3×2.
    DoubleGenMat c = kitProduct(randomReal(3, 4, 1), randomReal(5, 2, 2));
    ASSERT_EQ(c.rows(), 3);
    ASSERT_EQ(c.cols(), 2);
    for (KitIndex k = 0; k < c.length(); ++k) EXPECT_EQ(c[k], 0.0);
}

TEST(KitMath, ReductionsOverVectorsAndSlices) {
    DoubleGenMat m(2, 3);
    // In column-major storage these fill the columns (1, 4), (−2, 5), (3, 6). The whole sum is 17,
    // column 1 sums to 3 and row 0 sums to 2.
    double vals[] = {1, 4, -2, 5, 3, 6};  // [1 -2 3; 4 5 6]
    for (int k = 0; k < 6; ++k) m[k] = vals[k];
    EXPECT_EQ(kitSum(m.all()), 17.0);
    EXPECT_EQ(kitSum(m.column(1)), 3.0);
    EXPECT_EQ(kitSum(m.row(0)), 2.0);
    EXPECT_DOUBLE_EQ(kitMean(m.row(1)), 5.0);
    EXPECT_EQ(kitMinValue(m.all()), -2.0);
    EXPECT_EQ(kitMaxValue(m.row(0)), 3.0);
    // An empty vector's mean is NaN.
    EXPECT_TRUE(std::isnan(kitMean(DoubleVec())));
    // NaN elements are passed over wherever they stand; only NaN alone gives NaN.
    const double nan = std::nan("");
    for (const DoubleVec& v : {DoubleVec{nan, 1, 2}, DoubleVec{1, nan, 2}, DoubleVec{1, 2, nan}}) {
        EXPECT_EQ(kitMinValue(v), 1.0);
        EXPECT_EQ(kitMaxValue(v), 2.0);
    }
    EXPECT_TRUE(std::isnan(kitMinValue(DoubleVec{nan, nan})));
    EXPECT_TRUE(std::isnan(kitMaxValue(DoubleVec{nan})));
    DComplexVec z{DComplex(1, 2), DComplex(3, -4)};
    EXPECT_EQ(kitSum(z), DComplex(4, -2));
    EXPECT_EQ(kitMean(z), DComplex(2, -1));
    EXPECT_EQ(kitDot(DoubleVec{1, 2, 3}, DoubleVec{4, 5, 6}), 32.0);
    // kitDot does not conjugate. Here z·z = (−3 + 4i) + (−7 − 24i) = −10 − 20i.
    EXPECT_EQ(kitDot(z, z), DComplex(1, 2) * DComplex(1, 2) + DComplex(3, -4) * DComplex(3, -4));
}

TEST(KitMath, ModuliAndConversions) {
    DComplexGenMat z(1, 3);
    z[0] = DComplex(3, 4);
    // Each squared part is 1e600, past double's range, so the modulus must be found without
    // forming re² + im².
    z[1] = DComplex(-1e300, 1e300);  // squares would overflow
    z[2] = DComplex(0, -2);
    DoubleGenMat a = kitAbs(z);
    EXPECT_EQ(a[0], 5.0);
    // A margin of 1e285 is about 7e-16 relative to the modulus.
    EXPECT_NEAR(a[1], std::sqrt(2.0) * 1e300, 1e285);
    EXPECT_EQ(a[2], 2.0);
    EXPECT_EQ(kitAbs(DoubleGenMat(1, 1, -3.0))[0], 3.0);
    DoubleGenMat re = kitReal(z), im = kitImag(z);
    EXPECT_EQ(im[0], 4.0);
    // Splitting into real and imaginary parts and joining them again gives z exactly.
    EXPECT_EQ(maxDiff(kitToComplex(re, im), z), 0.0);
    // With a single argument the imaginary parts are zero.
    DComplexGenMat w = kitToComplex(re);
    EXPECT_EQ(w[2], DComplex(0, 0));
    EXPECT_EQ(kitConj(z)[0], DComplex(3, -4));
}

}  // namespace
