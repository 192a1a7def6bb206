#include "engine/library/EigenSystem.h"

#include "engine/library/EigenDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EigenTestMatrices.h"

using namespace eigtest;

namespace {

const std::string kNoConvergence =
    "Error in computing eigenvalues. Failed to converge in 30 iterations.";

TEST(RealEigen, OneByOneNeedsNoDriver) {
    const double a = 5.0;
    auto sys = EigenSystem::RealEigen(nullptr, &a, 1, 1, 1);
    EXPECT_EQ(sys->values, std::vector<cplx>{cplx(5.0, 0.0)});
    EXPECT_EQ(sys->beta, std::vector<double>{1.0});
    EXPECT_EQ(sys->vectors, std::vector<cplx>{cplx(1.0, 0.0)});
    EXPECT_TRUE(sys->failure.empty());
}

TEST(RealEigen, RotationGivesIThenMinusIWithConjugateVectors) {
    RMat a = fromRows(2, {0, 1, -1, 0});
    auto sys = EigenSystem::RealEigen(nullptr, a.data(), 2, 2, 1);
    ASSERT_EQ(sys->values.size(), 2u);
    EXPECT_EQ(sys->values[0], cplx(0, 1));
    EXPECT_EQ(sys->values[1], cplx(0, -1));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(sys->vectors[2 + i], std::conj(sys->vectors[i]));
    EXPECT_LT(eigenResidual(toComplex(a), sys->vectors, sys->values, 2), 1e-15);
    auto ev = sys->generalizedEigenvalues();
    ASSERT_TRUE(ev.has_value());
    EXPECT_EQ(*ev, sys->values);
}

TEST(RealEigen, SymmetricSwapGivesMinusOneThenOne) {
    RMat a = fromRows(2, {0, 1, 1, 0});
    auto sys = EigenSystem::RealEigen(nullptr, a.data(), 2, 2, 1);
    EXPECT_EQ(sys->values, (std::vector<cplx>{-1.0, 1.0}));
    EXPECT_EQ(sys->beta, (std::vector<double>{1.0, 1.0}));
    EXPECT_LT(eigenResidual(toComplex(a), sys->vectors, sys->values, 2), 1e-15);
}

TEST(RealEigen, VectorsSatisfyTheIdentityWithMixedRealAndComplexPairs) {
    const int n = 12;
    RMat a = randomMatrix(n, 77);
    for (int balance : {0, 1}) {
        auto sys = EigenSystem::RealEigen(nullptr, a.data(), n, n, balance);
        ASSERT_TRUE(sys->failure.empty());
        EXPECT_EQ(sys->ierr, 0);
        EXPECT_LT(eigenResidual(toComplex(a), sys->vectors, sys->values, n), 1e-12);
        bool complexSeen = false;
        for (const cplx& v : sys->values) complexSeen |= v.imag() != 0.0;
        EXPECT_TRUE(complexSeen);
    }
}

TEST(RealEigen, CopiesItsInput) {
    RMat a = randomMatrix(5, 3);
    RMat before = a;
    auto sys = EigenSystem::RealEigen(nullptr, a.data(), 5, 5, 1);
    EXPECT_EQ(a, before);
}

TEST(EigenConstruction, NonSquareAndNonFiniteInputFail) {
    std::vector<double> six(6, 1.0);
    EXPECT_EQ(EigenSystem::RealEigen(nullptr, six.data(), 2, 3, 1)->failure,
              "Square matrix is required");
    std::vector<cplx> csix(6, 1.0);
    EXPECT_EQ(EigenSystem::ComplexEigen(nullptr, csix.data(), 3, 2, 1)->failure,
              "Square matrix is required");
    std::vector<double> z(9);
    EXPECT_EQ(EigenSystem::HessSchur(nullptr, 2, six.data(), 2, 3, z.data(), 0)->failure,
              "Square matrix is required");
    EXPECT_EQ(EigenSystem::GeneralizedEigen(nullptr, six.data(), 2, 3, six.data(), 2, 2)->failure,
              "Square matrix is required");
    std::vector<double> four(4, 1.0), nine(9, 1.0);
    EXPECT_EQ(EigenSystem::GeneralizedEigen(nullptr, four.data(), 2, 2, nine.data(), 3, 3)->failure,
              "Same order of input matrices is required");

    RMat bad = randomMatrix(3, 4);
    bad[7] = std::numeric_limits<double>::quiet_NaN();
    auto r = EigenSystem::RealEigen(nullptr, bad.data(), 3, 3, 1);
    EXPECT_EQ(r->failure, kNoConvergence);
    EXPECT_EQ(r->ierr, kEigenNonFinite);
    CMat cbad = toComplex(bad);
    EXPECT_EQ(EigenSystem::ComplexEigen(nullptr, cbad.data(), 3, 3, 0)->failure, kNoConvergence);
    RMat id = fromRows(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(EigenSystem::GeneralizedEigen(nullptr, bad.data(), 3, 3, id.data(), 3, 3)->failure,
              "Error in computing eigenvalues. Failed to converge in 50 iterations.");
    RMat zz(9);
    bad[7] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(EigenSystem::HessSchur(nullptr, 3, bad.data(), 3, 3, zz.data(), 0)->failure,
              "Failed to converge");
}

TEST(HessSchur, OneByOneFillsTheTransformation) {
    for (int mode : {2, 3}) {
        double a = -4.0, z = 0.0;
        auto sys = EigenSystem::HessSchur(nullptr, mode, &a, 1, 1, &z, 0);
        EXPECT_TRUE(sys->failure.empty());
        EXPECT_EQ(a, -4.0);
        EXPECT_EQ(z, 1.0);
    }
}

TEST(HessSchur, FormsReproduceTheMatrix) {
    const int n = 9;
    RMat a0 = randomMatrix(n, 55);
    for (int mode : {2, 3}) {
        RMat a = a0, z(n * n);
        auto sys = EigenSystem::HessSchur(nullptr, mode, a.data(), n, n, z.data(), 0);
        EXPECT_TRUE(sys->failure.empty());
        EXPECT_TRUE(sys->values.empty());
        RMat back = multiply(multiply(z, hessenbergPart(a, n), n), transpose(z, n), n);
        EXPECT_LT(maxDiff(back, a0), 1e-13 * n) << "mode " << mode;
        EXPECT_LT(orthonormalityError(z, n), 1e-13);
    }
}

TEST(GeneralizedEigen, PairsSatisfyBetaAVEqualsAlphaBV) {
    const int n = 7;
    RMat a = randomMatrix(n, 61), b = randomMatrix(n, 62);
    auto sys = EigenSystem::GeneralizedEigen(nullptr, a.data(), n, n, b.data(), n, n);
    ASSERT_TRUE(sys->failure.empty());
    for (double beta : sys->beta) EXPECT_GE(beta, 0.0);
    EXPECT_LT(generalizedResidual(toComplex(a), toComplex(b), sys->vectors, sys->values,
                                  sys->beta, n),
              1e-12);
    // With B = I the quotients are the ordinary eigenvalues.
    RMat id(n * n);
    for (int i = 0; i < n; ++i) at(id, n, i, i) = 1.0;
    auto g = EigenSystem::GeneralizedEigen(nullptr, a.data(), n, n, id.data(), n, n);
    auto plain = EigenSystem::RealEigen(nullptr, a.data(), n, n, 0);
    auto quot = g->generalizedEigenvalues();
    ASSERT_TRUE(quot.has_value());
    for (const cplx& q : *quot) {
        double best = 1e300;
        for (const cplx& v : plain->values) best = std::min(best, std::abs(q - v));
        EXPECT_LT(best, 1e-10);
    }
}

TEST(GeneralizedEigen, SingularBMakesAnInfiniteEigenvalueAndTheQuotientFails) {
    // B singular and both already triangular: the second beta is exactly 0.
    RMat a = fromRows(2, {1, 2, 0, 4}), b = fromRows(2, {1, 0, 0, 0});
    auto sys = EigenSystem::GeneralizedEigen(nullptr, a.data(), 2, 2, b.data(), 2, 2);
    EXPECT_TRUE(sys->failure.empty());
    EXPECT_EQ(sys->beta, (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(sys->values, (std::vector<cplx>{1.0, 4.0}));
    EXPECT_LT(generalizedResidual(toComplex(a), toComplex(b), sys->vectors, sys->values,
                                  sys->beta, 2),
              1e-15);
    EXPECT_FALSE(sys->generalizedEigenvalues().has_value());
    EXPECT_EQ(sys->failure, "Divide by zero. Eigenvalues not computed.");
}

TEST(GeneralizedEigen, OneByOneCases) {
    struct Case {
        double a, b, alpha, beta;
    };
    for (const Case& c : {Case{6, 3, 6, 3}, Case{6, -3, -6, 3}, Case{6, 0, 6, 0}}) {
        auto sys = EigenSystem::GeneralizedEigen(nullptr, &c.a, 1, 1, &c.b, 1, 1);
        EXPECT_EQ(sys->values, std::vector<cplx>{cplx(c.alpha, 0)});
        EXPECT_EQ(sys->beta, std::vector<double>{c.beta});
        EXPECT_EQ(sys->vectors, std::vector<cplx>{cplx(1, 0)});
        auto q = sys->generalizedEigenvalues();
        if (c.beta == 0.0) {
            EXPECT_FALSE(q.has_value());
            EXPECT_EQ(sys->failure, "Divide by zero. Eigenvalues not computed.");
        } else {
            ASSERT_TRUE(q.has_value());
            EXPECT_EQ((*q)[0], cplx(c.a / c.b, 0));
        }
    }
}

TEST(ComplexEigen, VectorsSatisfyTheIdentityAndOneByOneIsDirect) {
    const int n = 10;
    CMat a = randomComplexMatrix(n, 81);
    for (int balance : {0, 1}) {
        auto sys = EigenSystem::ComplexEigen(nullptr, a.data(), n, n, balance);
        ASSERT_TRUE(sys->failure.empty());
        EXPECT_EQ(sys->beta, std::vector<double>(n, 1.0));
        EXPECT_LT(eigenResidual(a, sys->vectors, sys->values, n), 1e-12);
    }
    const cplx one(2.0, -3.0);
    auto sys = EigenSystem::ComplexEigen(nullptr, &one, 1, 1, 1);
    EXPECT_EQ(sys->values, std::vector<cplx>{one});
    EXPECT_EQ(sys->vectors, std::vector<cplx>{cplx(1, 0)});
}

}  // namespace
