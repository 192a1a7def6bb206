/*
 * Tests the engine-facing construction routines of EigenSystem (real, complex and generalized
 * eigenproblems, and the Hessenberg and Schur forms) for their values, vectors, betas and the
 * error each reports. Each test builds matrices with the EigenTestMatrices helpers and calls a
 * factory with the fixture's engine. It then reads the engine's report through failure(), which
 * also clears it, so a failing call must be followed by failure() before the next empty-report
 * check. Round-off-sensitive results are compared through plain() copies, residuals and
 * orthonormality errors. Quotients alpha/beta come from generalizedEigenvalues as an owned array
 * that quotients() copies and releases.
 */
#include "engine/core/ErrorMessages.h"
#include "engine/library/EigenSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EigenTestMatrices.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/EigenDrivers.h"
#include "engine/support/EngineHost.h"

using namespace eigtest;

namespace {

// Detail text shared by the real and complex drivers; the generalized driver's 50-iteration text
// is written inline at its checks.
const std::string kNoConvergence = "Error in computing eigenvalues. Failed to converge in 30 iterations.";
const std::string kDivideByZero = "Divide by zero. Eigenvalues not computed.";

// The construction routines report through the engine: error 4, the text as detail and the
// debugger line. failure() reads and clears that report.
class EigenSystemTest : public ::testing::Test {
protected:
    QalixProgram* e() { return host.engine(); }
    // Returns "" when no error code is set; otherwise it requires the code to be errorWithDetail
    // and takes the detail text. Both paths clear the code and the detail, so each check sees only
    // the report of the calls since the previous one.
    std::string failure() {
        std::string text;
        if (e()->errorCode.load() != 0) {
            EXPECT_EQ(e()->errorCode.load(), errorWithDetail);
            text = e()->detailText;
        }
        EngineHost::clearError(e());
        e()->setDetail("");
        return text;
    }
    // An empty result means generalizedEigenvalues gave nullptr, as it does when a beta is zero.
    // The column is copied out before the release so the returned values outlive the array.
    std::vector<cplx> quotients(EigenSystem& sys) {
        NumericArray* q = sys.generalizedEigenvalues();
        if (q == nullptr) return {};
        EXPECT_EQ(q->cols(), 1);
        CMat out = plain(static_cast<ComplexArray*>(q)->matrix());
        NumericArray::release(q);
        return out;
    }
    EngineHost host;
};

TEST_F(EigenSystemTest, OneByOneRealNeedsNoDriver) {
    // A 1-by-1 real matrix gives its entry as the value, with beta 1, vector 1 and no report.
    auto sys = EigenSystem::RealEigen(e(), DoubleGenMat(1, 1, 5.0), 1);
    EXPECT_EQ(plain(sys->values), CMat{cplx(5.0, 0.0)});
    EXPECT_EQ(plain(sys->beta), RMat{1.0});
    EXPECT_EQ(plain(sys->vectors), CMat{cplx(1.0, 0.0)});
    EXPECT_EQ(failure(), "");
}

TEST_F(EigenSystemTest, RotationGivesIThenMinusIWithConjugateVectors) {
    RMat a = fromRows(2, {0, 1, -1, 0});
    auto sys = EigenSystem::RealEigen(e(), kitMatrix(a, 2), 1);
    CMat values = plain(sys->values), vectors = plain(sys->vectors);
    ASSERT_EQ(values.size(), 2u);
    // The pair comes out with positive imaginary part first. The vectors are stored one after
    // another, so entries 2 and 3 are the second vector and must be the exact conjugates of
    // entries 0 and 1.
    EXPECT_EQ(values[0], cplx(0, 1));
    EXPECT_EQ(values[1], cplx(0, -1));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(vectors[2 + i], std::conj(vectors[i]));
    EXPECT_LT(eigenResidual(toComplex(a), vectors, values, 2), 1e-15);
    // Every beta is 1 here, so the quotients must equal the values exactly.
    EXPECT_EQ(quotients(*sys), values);
    EXPECT_EQ(failure(), "");
}

TEST_F(EigenSystemTest, SymmetricSwapGivesMinusOneThenOne) {
    RMat a = fromRows(2, {0, 1, 1, 0});
    auto sys = EigenSystem::RealEigen(e(), kitMatrix(a, 2), 1);
    // The real pair comes out smaller first, and each beta is 1.
    EXPECT_EQ(plain(sys->values), (CMat{-1.0, 1.0}));
    EXPECT_EQ(plain(sys->beta), (RMat{1.0, 1.0}));
    EXPECT_LT(eigenResidual(toComplex(a), plain(sys->vectors), plain(sys->values), 2), 1e-15);
}

TEST_F(EigenSystemTest, RealVectorsSatisfyTheIdentityWithMixedRealAndComplexPairs) {
    const int n = 12;
    RMat a = randomMatrix(n, 77);
    // Both balancing settings are run. The seed-77 matrix must yield at least one complex value,
    // so the vectors of real and complex pairs are checked together.
    for (int balance : {0, 1}) {
        auto sys = EigenSystem::RealEigen(e(), kitMatrix(a, n), balance);
        ASSERT_EQ(failure(), "");
        EXPECT_EQ(sys->ierr, 0);
        CMat values = plain(sys->values);
        EXPECT_LT(eigenResidual(toComplex(a), plain(sys->vectors), values, n), 1e-12);
        EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](cplx v) { return v.imag() != 0.0; }));
    }
}

// The input array must be unchanged after RealEigen. A complex copy of the same matrix must
// satisfy the same eigen-identity through ComplexEigen.
TEST_F(EigenSystemTest, ArrayAdaptersLeaveTheirInputAlone) {
    RMat a = randomMatrix(5, 3);
    DoubleArray* arr = DoubleArray::fromData(a.data(), 5, 5);
    auto sys = EigenSystem::RealEigen(e(), *arr, 1);
    EXPECT_EQ(plain(arr->matrix()), a);
    EXPECT_LT(eigenResidual(toComplex(a), plain(sys->vectors), plain(sys->values), 5), 1e-13);
    ComplexArray* carr = ComplexArray::copyOf(arr);
    auto csys = EigenSystem::ComplexEigen(e(), *carr, 1);
    EXPECT_LT(eigenResidual(toComplex(a), plain(csys->vectors), plain(csys->values), 5), 1e-13);
    EXPECT_EQ(failure(), "");
    NumericArray::release(arr);
    NumericArray::release(carr);
}

// Shape errors are reported before any computation, and each text is read and cleared in turn.
TEST_F(EigenSystemTest, ShapeAndNonFiniteFailuresSetErrorFourWithTheirText) {
    DoubleGenMat six(2, 3, 1.0), z(3, 3);
    EigenSystem::RealEigen(e(), six, 1);
    EXPECT_EQ(failure(), "Square matrix is required");
    EigenSystem::ComplexEigen(e(), DComplexGenMat(3, 2, 1.0), 1);
    EXPECT_EQ(failure(), "Square matrix is required");
    EigenSystem::HessSchur(e(), 2, six, z, 0);
    EXPECT_EQ(failure(), "Square matrix is required");
    EigenSystem::GeneralizedEigen(e(), six, DoubleGenMat(2, 2));
    EXPECT_EQ(failure(), "Square matrix is required");
    EigenSystem::GeneralizedEigen(e(), DoubleGenMat(2, 2, 1.0), DoubleGenMat(3, 3, 1.0));
    EXPECT_EQ(failure(), "Same order of input matrices is required");
    // The debug output is emptied here so that the later searches for SetErrorCode and BugBreak
    // can only match the NaN case.
    host.debugOutput.clear();

    RMat bad = randomMatrix(3, 4);
    bad[7] = std::numeric_limits<double>::quiet_NaN();
    auto r = EigenSystem::RealEigen(e(), kitMatrix(bad, 3), 1);
    // The real driver marks a non-finite input with kEigenNonFinite in ierr, yet it reports the
    // general no-convergence text.
    EXPECT_EQ(r->ierr, kEigenNonFinite);
    EXPECT_EQ(failure(), kNoConvergence);
    EXPECT_NE(host.debugText().find("SetErrorCode: 4\r\n"), std::string::npos);
    EXPECT_NE(host.debugText().find("BugBreak\r\n"), std::string::npos);
    EigenSystem::ComplexEigen(e(), kitMatrix(toComplex(bad), 3), 0);
    EXPECT_EQ(failure(), kNoConvergence);
    RMat id = fromRows(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EigenSystem::GeneralizedEigen(e(), kitMatrix(bad, 3), kitMatrix(id, 3));
    // The generalized driver reports the same failure with its 50-iteration text.
    EXPECT_EQ(failure(), "Error in computing eigenvalues. Failed to converge in 50 iterations.");
    bad[7] = std::numeric_limits<double>::infinity();
    DoubleGenMat worked = kitMatrix(bad, 3), zz(3, 3);
    // An infinity given to HessSchur yields the shorter "Failed to converge" text.
    EigenSystem::HessSchur(e(), 3, worked, zz, 0);
    EXPECT_EQ(failure(), "Failed to converge");
}

// For both modes a 1-by-1 matrix is left as it is and z becomes the 1-by-1 identity.
TEST_F(EigenSystemTest, HessSchurOfOneByOneFillsTheTransformation) {
    for (int mode : {2, 3}) {
        DoubleGenMat a(1, 1, -4.0), z(1, 1);
        auto sys = EigenSystem::HessSchur(e(), mode, a, z, 0);
        EXPECT_EQ(failure(), "");
        EXPECT_EQ(a(0, 0), -4.0);
        EXPECT_EQ(z(0, 0), 1.0);
    }
}

TEST_F(EigenSystemTest, HessSchurFormsReproduceTheMatrix) {
    const int n = 9;
    RMat a0 = randomMatrix(n, 55);
    for (int mode : {2, 3}) {
        DoubleGenMat a = kitMatrix(a0, n), z;  // z takes its shape from a
        auto sys = EigenSystem::HessSchur(e(), mode, a, z, 0);
        EXPECT_EQ(failure(), "");
        // HessSchur returns the forms in a and z and leaves values empty.
        EXPECT_TRUE(sys->values.empty());
        RMat zp = plain(z);
        // Z H Z' must rebuild the input, where H is the Hessenberg part of the overwritten a. The
        // tolerance grows with n.
        RMat back = multiply(multiply(zp, hessenbergPart(plain(a), n), n), transpose(zp, n), n);
        EXPECT_LT(maxDiff(back, a0), 1e-13 * n) << "mode " << mode;
        EXPECT_LT(orthonormalityError(zp, n), 1e-13);
    }
}

TEST_F(EigenSystemTest, GeneralizedPairsSatisfyBetaAVEqualsAlphaBV) {
    const int n = 7;
    RMat a = randomMatrix(n, 61), b = randomMatrix(n, 62);
    auto sys = EigenSystem::GeneralizedEigen(e(), kitMatrix(a, n), kitMatrix(b, n));
    ASSERT_EQ(failure(), "");
    // Every beta must be non-negative.
    for (double beta : sys->beta) EXPECT_GE(beta, 0.0);
    EXPECT_LT(
        generalizedResidual(toComplex(a), toComplex(b), plain(sys->vectors), plain(sys->values), plain(sys->beta), n),
        1e-12);
    // With B = I the quotients are the ordinary eigenvalues.
    RMat id(n * n);
    for (int i = 0; i < n; ++i) at(id, n, i, i) = 1.0;
    auto g = EigenSystem::GeneralizedEigen(e(), kitMatrix(a, n), kitMatrix(id, n));
    auto ordinary = EigenSystem::RealEigen(e(), kitMatrix(a, n), 0);
    CMat quot = quotients(*g);
    ASSERT_EQ(quot.size(), size_t(n));
    for (const cplx& q : quot) {
        double best = 1e300;
        // The two drivers may order their values differently, so each quotient is matched to its
        // nearest ordinary eigenvalue.
        for (const cplx& v : ordinary->values) best = std::min(best, std::abs(q - v));
        EXPECT_LT(best, 1e-10);
    }
    EXPECT_EQ(failure(), "");
}

TEST_F(EigenSystemTest, SingularBMakesAnInfiniteEigenvalueAndTheQuotientFails) {
    // B singular and both already triangular: the second beta is exactly 0.
    RMat a = fromRows(2, {1, 2, 0, 4}), b = fromRows(2, {1, 0, 0, 0});
    auto sys = EigenSystem::GeneralizedEigen(e(), kitMatrix(a, 2), kitMatrix(b, 2));
    EXPECT_EQ(failure(), "");
    // Both matrices are already triangular, so the alphas are A's diagonal (1, 4) and the betas
    // are B's (1, 0).
    EXPECT_EQ(plain(sys->beta), (RMat{1.0, 0.0}));
    EXPECT_EQ(plain(sys->values), (CMat{1.0, 4.0}));
    EXPECT_LT(
        generalizedResidual(toComplex(a), toComplex(b), plain(sys->vectors), plain(sys->values), plain(sys->beta), 2),
        1e-15);
    // A zero beta makes the quotient call return nullptr and report divide by zero.
    EXPECT_EQ(sys->generalizedEigenvalues(), nullptr);
    EXPECT_EQ(failure(), kDivideByZero);
}

TEST_F(EigenSystemTest, GeneralizedOneByOneCases) {
    struct Case {
        double a, b, alpha, beta;
    };
    // With b = -3 the sign moves to alpha (-6, 3), which keeps beta non-negative. With b = 0, beta
    // is 0 and the quotient fails.
    for (const Case& c : {Case{6, 3, 6, 3}, Case{6, -3, -6, 3}, Case{6, 0, 6, 0}}) {
        auto sys = EigenSystem::GeneralizedEigen(e(), DoubleGenMat(1, 1, c.a), DoubleGenMat(1, 1, c.b));
        EXPECT_EQ(plain(sys->values), CMat{cplx(c.alpha, 0)});
        EXPECT_EQ(plain(sys->beta), RMat{c.beta});
        EXPECT_EQ(plain(sys->vectors), CMat{cplx(1, 0)});
        CMat q = quotients(*sys);
        if (c.beta == 0.0) {
            EXPECT_TRUE(q.empty());
            EXPECT_EQ(failure(), kDivideByZero);
        } else {
            EXPECT_EQ(q, CMat{cplx(c.a / c.b, 0)});
            EXPECT_EQ(failure(), "");
        }
    }
}

TEST_F(EigenSystemTest, ComplexVectorsSatisfyTheIdentityAndOneByOneIsDirect) {
    const int n = 10;
    CMat a = randomComplexMatrix(n, 81);
    for (int balance : {0, 1}) {
        auto sys = EigenSystem::ComplexEigen(e(), kitMatrix(a, n), balance);
        ASSERT_EQ(failure(), "");
        // Every beta from the complex driver is 1.
        EXPECT_EQ(plain(sys->beta), RMat(n, 1.0));
        EXPECT_LT(eigenResidual(a, plain(sys->vectors), plain(sys->values), n), 1e-12);
    }
    const cplx one(2.0, -3.0);
    auto sys = EigenSystem::ComplexEigen(e(), DComplexGenMat(1, 1, one), 1);
    EXPECT_EQ(plain(sys->values), CMat{one});
    EXPECT_EQ(plain(sys->vectors), CMat{cplx(1, 0)});
}

TEST_F(EigenSystemTest, WithoutAnEngineFailuresOnlyReachTheDebugOutput) {
    // With a null engine the host engine's error code stays 0, and the text appears only in the
    // debug output.
    auto sys = EigenSystem::RealEigen(nullptr, DoubleGenMat(2, 3), 1);
    EXPECT_EQ(e()->errorCode.load(), 0);
    EXPECT_NE(host.debugText().find("Square matrix is required"), std::string::npos);
    auto g = EigenSystem::GeneralizedEigen(nullptr, DoubleGenMat(1, 1, 2.0), DoubleGenMat(1, 1, 4.0));
    NumericArray* q = g->generalizedEigenvalues();
    ASSERT_NE(q, nullptr);
    // The quotient is still formed without an engine: 2 / 4 = 0.5.
    EXPECT_EQ(q->realAt(0, 0), 0.5);
    NumericArray::release(q);
}

}  // namespace

// The matrix of an audit: the eigenvalues 1e308 (1 ± i) once came out as the real pair 1e308,
// 1e308 with identity vectors and no error. Each construction routine now gives the values, or
// the failure when they lie beyond the double range.
TEST_F(EigenSystemTest, MatricesNearTheOverflowLimitGiveTheirEigenvaluesOrFail) {
    // [s s; -s s] has the eigenvalues s(1 ± i). At s = 1e155 the square 1e310 already exceeds the
    // double maximum of about 1.8e308, so all three scales test overflow-free computation.
    for (double s : {1e308, 1e200, 1e155}) {
        const RMat a = fromRows(2, {s, s, -s, s});
        const CMat expected{cplx(s, s), cplx(s, -s)};
        for (int balance : {0, 1}) {
            auto sys = EigenSystem::RealEigen(e(), kitMatrix(a, 2), balance);
            EXPECT_EQ(failure(), "") << s;
            // The real driver must give the values exactly, with no round-off.
            EXPECT_EQ(plain(sys->values), expected) << s;
            EXPECT_EQ(quotients(*sys), expected) << s;
            // The vectors are those of [1 1; -1 1]: (1, i) and its conjugate, up to scale.
            CMat v = plain(sys->vectors);
            EXPECT_NEAR(std::abs(v[1] / v[0] - cplx(0, 1)), 0.0, 1e-15) << s;
            EXPECT_NEAR(std::abs(v[3] / v[2] - cplx(0, -1)), 0.0, 1e-15) << s;

            auto csys = EigenSystem::ComplexEigen(e(), kitMatrix(toComplex(a), 2), balance);
            EXPECT_EQ(failure(), "") << s;
            // The complex driver is allowed round-off relative to s.
            EXPECT_LT(maxDiff(plain(csys->values), expected), 1e-15 * s) << s;
        }
        RMat id = fromRows(2, {1, 0, 0, 1});
        auto g = EigenSystem::GeneralizedEigen(e(), kitMatrix(a, 2), kitMatrix(id, 2));
        EXPECT_EQ(failure(), "") << s;
        EXPECT_LT(maxDiff(quotients(*g), expected), 1e-15 * s) << s;
        EXPECT_EQ(failure(), "") << s;
    }
    // 2e308 is beyond the double maximum, so each driver must fail, and each reports with its own
    // text.
    const RMat over = fromRows(2, {1e308, 1e308, 1e308, 1e308});  // eigenvalues 0 and 2e308
    EigenSystem::RealEigen(e(), kitMatrix(over, 2), 1);
    EXPECT_EQ(failure(), kNoConvergence);
    EigenSystem::ComplexEigen(e(), kitMatrix(toComplex(over), 2), 1);
    EXPECT_EQ(failure(), kNoConvergence);
    EigenSystem::GeneralizedEigen(e(), kitMatrix(over, 2), kitMatrix(fromRows(2, {1, 0, 0, 1}), 2));
    EXPECT_EQ(failure(), "Error in computing eigenvalues. Failed to converge in 50 iterations.");
    DoubleGenMat form = kitMatrix(over, 2), z;
    EigenSystem::HessSchur(e(), 3, form, z, 0);
    EXPECT_EQ(failure(), "Failed to converge");
}

TEST_F(EigenSystemTest, SchurFormNearTheOverflowLimitReproducesTheMatrix) {
    const int n = 5;
    RMat a0 = randomMatrix(n, 57);
    // Scaling by 2^1020 puts entries near the overflow limit.
    for (double& v : a0) v *= 0x1p1020;
    DoubleGenMat a = kitMatrix(a0, n), z;
    EigenSystem::HessSchur(e(), 3, a, z, 0);
    ASSERT_EQ(failure(), "");
    // Z T Z' computed at a safe scale, compared at the matrix's own.
    RMat t = hessenbergPart(plain(a), n);
    // Multiplying by a power of two is exact here, so T scaled down by 2^-1020 has the same
    // digits. The product Z T Z' then stays finite, and scaling it back by 2^1020 restores the
    // matrix's own scale.
    for (double& v : t) v *= 0x1p-1020;
    RMat zp = plain(z);
    RMat back = multiply(multiply(zp, t, n), transpose(zp, n), n);
    for (double& v : back) v *= 0x1p1020;
    // The error is measured relative to the largest entry, since absolute differences at 2^1020
    // are huge.
    EXPECT_LT(maxDiff(back, a0) / maxAbs(a0), 1e-14 * n);
    EXPECT_LT(orthonormalityError(zp, n), 1e-13);
}
