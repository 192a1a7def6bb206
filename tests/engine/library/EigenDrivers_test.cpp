#include "engine/library/EigenDrivers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EigenTestMatrices.h"

using namespace eigtest;

namespace {

struct RealRun {
    std::vector<double> wr, wi, z, a;
    int32_t ierr = -99;
};

RealRun runReal(const RMat& a0, int n, int32_t mode, int32_t matz, int32_t balance) {
    RealRun r;
    r.a = a0;
    r.wr.assign(n, 0.0);
    r.wi.assign(n, 0.0);
    r.z.assign(static_cast<size_t>(n) * n, 0.0);
    std::vector<double> scale(n), work(n);  // doubles are wide enough for the integer pivots
    realEigenDriver(mode, n, n, r.a.data(), r.wr.data(), r.wi.data(), matz, r.z.data(), work.data(), scale.data(),
                    &r.ierr, balance);
    return r;
}

// Eigenvector columns from the packed real form of z.
CMat unpack(const RealRun& r, int n) {
    CMat v(static_cast<size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double zr = at(r.z, n, i, j);
            cplx c = zr;
            if (r.wi[j] > 0) c = {zr, at(r.z, n, i, j + 1)};
            if (r.wi[j] < 0) c = {at(r.z, n, i, j - 1), -zr};
            v[static_cast<size_t>(j) * n + i] = c;
        }
    return v;
}

std::vector<cplx> eigenvalues(const RealRun& r, int n) {
    std::vector<cplx> d(n);
    for (int j = 0; j < n; ++j) d[j] = {r.wr[j], r.wi[j]};
    return d;
}

struct Named {
    std::string name;
    int n;
    RMat a;
};

std::vector<Named> realCases() {
    RMat sym = randomMatrix(8, 11);
    RMat symT = transpose(sym, 8);
    for (size_t k = 0; k < sym.size(); ++k) sym[k] += symT[k];
    RMat graded = randomMatrix(6, 5);  // badly scaled rows and columns: balancing matters
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) at(graded, 6, i, j) *= std::pow(10.0, 2 * (i - j));
    return {
        {"nonsymmetric 6", 6, randomMatrix(6, 1)},
        {"nonsymmetric 25", 25, randomMatrix(25, 2)},
        {"symmetric 8", 8, sym},
        {"graded 6", 6, graded},
        {"rotation pairs", 4, fromRows(4, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 2, 0, 0, -2, 0})},
        {"triangular", 3, fromRows(3, {1, 2, 3, 0, 4, 5, 0, 0, 6})},
        {"companion", 4, fromRows(4, {0, 0, 0, -24, 1, 0, 0, 50, 0, 1, 0, -35, 0, 0, 1, 10})},
    };
}

TEST(RealEigenDriver, EigenvectorsSatisfyAVEqualsVDWithAndWithoutBalancing) {
    for (const Named& c : realCases()) {
        for (int32_t balance : {0, 1}) {
            RealRun r = runReal(c.a, c.n, 0, 1, balance);
            ASSERT_EQ(r.ierr, 0) << c.name;
            double res = eigenResidual(toComplex(c.a), unpack(r, c.n), eigenvalues(r, c.n), c.n);
            EXPECT_LT(res, 1e-12 * c.n) << c.name << " balance " << balance;
            // Complex pairs come with the positive imaginary part first.
            for (int j = 0; j < c.n; ++j) {
                if (r.wi[j] > 0) {
                    ASSERT_LT(j + 1, c.n);
                    EXPECT_EQ(r.wi[j + 1], -r.wi[j]) << c.name;
                    EXPECT_EQ(r.wr[j + 1], r.wr[j]) << c.name;
                }
            }
        }
    }
}

TEST(RealEigenDriver, EigenvaluesOnlyAgreeWithTheFullDecomposition) {
    for (const Named& c : realCases()) {
        RealRun full = runReal(c.a, c.n, 0, 1, 1);
        RealRun vals = runReal(c.a, c.n, 0, 0, 1);
        ASSERT_EQ(vals.ierr, 0) << c.name;
        for (int j = 0; j < c.n; ++j) {
            EXPECT_NEAR(vals.wr[j], full.wr[j], 1e-10) << c.name;
            EXPECT_NEAR(vals.wi[j], full.wi[j], 1e-10) << c.name;
        }
    }
}

TEST(RealEigenDriver, SmallIntegerMatricesGiveExactEigenvalues) {
    struct Case {
        int n;
        RMat a;
        std::vector<double> wr, wi;
    };
    const std::vector<Case> cases = {
        {2, fromRows(2, {2, 0, 0, 3}), {2, 3}, {0, 0}},
        {2, fromRows(2, {0, 1, 1, 0}), {-1, 1}, {0, 0}},
        {2, fromRows(2, {0, 1, -1, 0}), {0, 0}, {1, -1}},
        {2, fromRows(2, {2, 1, 1, 2}), {1, 3}, {0, 0}},
        {2, fromRows(2, {4, 1, 2, 3}), {5, 2}, {0, 0}},
        {3, fromRows(3, {1, 2, 3, 0, 4, 5, 0, 0, 6}), {1, 4, 6}, {0, 0, 0}},
        {3, fromRows(3, {5, 0, 0, 7, 2, 0, 1, 1, 9}), {9, 2, 5}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        RealRun r = runReal(c.a, c.n, 0, 1, 1);
        ASSERT_EQ(r.ierr, 0);
        EXPECT_EQ(r.wr, c.wr);
        EXPECT_EQ(r.wi, c.wi);
    }
}

TEST(RealEigenDriver, DefectiveMatrixKeepsItsEigenvalueAndVectorDirection) {
    // One Jordan block: the eigenvalue 2 three times, a single eigenvector direction e1.
    const int n = 3;
    RMat a = fromRows(n, {2, 1, 0, 0, 2, 1, 0, 0, 2});
    for (int32_t balance : {0, 1}) {
        RealRun r = runReal(a, n, 0, 1, balance);
        ASSERT_EQ(r.ierr, 0);
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(r.wr[j], 2.0);
            EXPECT_EQ(r.wi[j], 0.0);
        }
        EXPECT_LT(eigenResidual(toComplex(a), unpack(r, n), eigenvalues(r, n), n), 1e-14);
    }
}

TEST(RealEigenDriver, HessenbergModeGivesAnOrthogonalSimilarity) {
    for (const Named& c : realCases()) {
        RealRun r = runReal(c.a, c.n, 2, 1, 0);
        ASSERT_EQ(r.ierr, 0) << c.name;
        RMat h = hessenbergPart(r.a, c.n);
        EXPECT_LT(orthonormalityError(r.z, c.n), 1e-13) << c.name;
        RMat back = multiply(multiply(r.z, h, c.n), transpose(r.z, c.n), c.n);
        EXPECT_LT(maxDiff(back, c.a), 1e-13 * c.n * maxAbs(c.a)) << c.name;
    }
}

TEST(RealEigenDriver, SchurModeGivesAQuasiTriangularFormAndItsVectors) {
    for (const Named& c : realCases()) {
        const int n = c.n;
        RealRun r = runReal(c.a, n, 3, 1, 0);
        ASSERT_EQ(r.ierr, 0) << c.name;
        RMat t = hessenbergPart(r.a, n);
        EXPECT_LT(orthonormalityError(r.z, n), 1e-13) << c.name;
        RMat back = multiply(multiply(r.z, t, n), transpose(r.z, n), n);
        EXPECT_LT(maxDiff(back, c.a), 1e-12 * n * maxAbs(c.a)) << c.name;
        // Quasi-triangular: a subdiagonal entry is negligible except inside a 2-by-2 block
        // of a complex pair, and two such entries never follow each other.
        double tol = 1e-13 * maxAbs(c.a) * n;
        for (int j = 0; j + 1 < n; ++j) {
            double sub = std::fabs(at(t, n, j + 1, j));
            if (r.wi[j] > 0) {
                EXPECT_GT(sub, tol) << c.name;
            } else {
                EXPECT_LE(sub, tol) << c.name << " column " << j;
            }
        }
        // The eigenvalues are those of the decomposition mode (the graded matrix is too badly
        // scaled for two unbalanced computations to agree closely).
        if (c.name == "graded 6") continue;
        RealRun full = runReal(c.a, n, 0, 0, 0);
        for (int j = 0; j < n; ++j) {
            double best = 1e300;
            for (int k = 0; k < n; ++k)
                best = std::min(best, std::abs(cplx(r.wr[j], r.wi[j]) - cplx(full.wr[k], full.wi[k])));
            EXPECT_LT(best, 1e-8) << c.name;
        }
    }
}

TEST(RealEigenDriver, TwoByTwoHessenbergLeavesTheMatrixAndAnIdentityTransformation) {
    RMat a = fromRows(2, {1, 2, 3, 4});
    RealRun r = runReal(a, 2, 2, 1, 0);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.a, a);
    EXPECT_EQ(r.z, fromRows(2, {1, 0, 0, 1}));
}

TEST(RealEigenDriver, ReportsOrderAboveLeadingDimensionAndNonFiniteInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> a(9, 1.0), wr(3), wi(3), z(9), scale(3), work(3);
    int32_t ierr = 0;
    realEigenDriver(0, 2, 3, a.data(), wr.data(), wi.data(), 1, z.data(), work.data(), scale.data(), &ierr, 1);
    EXPECT_EQ(ierr, 30);
    for (int32_t mode : {0, 3, 7}) {
        for (double bad : {nan, inf, -inf}) {
            RMat m = randomMatrix(3, 9);
            m[4] = bad;
            RealRun r = runReal(m, 3, mode, 1, 1);
            EXPECT_EQ(r.ierr, kEigenNonFinite) << "mode " << mode;
            r = runReal(m, 3, mode, 0, 0);
            EXPECT_EQ(r.ierr, kEigenNonFinite) << "mode " << mode;
        }
    }
}

// Entries near the top of the double range are finite, so they pass the input check; this
// matrix's complex pair has imaginary parts of 2.5e308, which must not be reported as success.
TEST(RealEigenDriver, OverflowInsideTheIterationEndsWithAFailureIndex) {
    auto ierr = std::make_shared<int32_t>(0);
    bool ended = finishes([ierr] {
        RMat a = fromRows(3, {1e308, -1.7e308, 1.5e308, 1.6e308, 1e308, -1.2e308, -1.4e308, 1.3e308, 1.1e308});
        RealRun r = runReal(a, 3, 0, 1, 1);
        *ierr = r.ierr;
    });
    ASSERT_TRUE(ended);
    EXPECT_NE(*ierr, 0);
}

TEST(RealEigenDriver, BalanceModeStoresTheFactorsOfASecondBalancing) {
    RMat a = fromRows(2, {1, 1e6, 1e-6, 1});
    RealRun r = runReal(a, 2, 1, 1, 1);
    EXPECT_EQ(r.ierr, 0);
    // The first balancing evened the pair; the second finds nothing left to do.
    EXPECT_EQ(r.z[0], 1.0);
    EXPECT_EQ(r.z[1], 1.0);
    EXPECT_LT(std::fabs(r.a[2]) / std::fabs(r.a[1]), 300.0);
}

struct ComplexRun {
    std::vector<double> ar, ai, wr, wi, zr, zi;
    int32_t ierr = -99;
};

ComplexRun runComplex(const CMat& a, int32_t n, int32_t mode, int32_t matz, int32_t balance) {
    ComplexRun r;
    for (const cplx& v : a) {
        r.ar.push_back(v.real());
        r.ai.push_back(v.imag());
    }
    r.wr.assign(n, 0.0);
    r.wi.assign(n, 0.0);
    r.zr.assign(a.size(), 0.0);
    r.zi.assign(a.size(), 0.0);
    std::vector<double> scale(n), ortr(n), orti(n);
    complexEigenDriver(mode, &n, &n, r.ar.data(), r.ai.data(), r.wr.data(), r.wi.data(), matz, r.zr.data(), r.zi.data(),
                       scale.data(), ortr.data(), orti.data(), &r.ierr, balance);
    return r;
}

CMat join(const std::vector<double>& re, const std::vector<double>& im) {
    CMat c(re.size());
    for (size_t k = 0; k < re.size(); ++k) c[k] = {re[k], im[k]};
    return c;
}

std::vector<std::pair<std::string, CMat>> complexCases() {
    CMat herm = randomComplexMatrix(7, 21);
    CMat hermT = adjoint(herm, 7);
    for (size_t k = 0; k < herm.size(); ++k) herm[k] += hermT[k];
    CMat graded = randomComplexMatrix(5, 22);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) graded[static_cast<size_t>(j) * 5 + i] *= std::pow(10.0, i - j);
    return {{"general 6", randomComplexMatrix(6, 23)},
            {"general 20", randomComplexMatrix(20, 24)},
            {"hermitian 7", herm},
            {"graded 5", graded},
            {"real input 6", toComplex(randomMatrix(6, 25))}};
}

TEST(ComplexEigenDriver, EigenvectorsSatisfyAVEqualsVD) {
    for (const auto& [name, a] : complexCases()) {
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(a.size()))));
        for (int32_t balance : {0, 1}) {
            ComplexRun r = runComplex(a, n, 0, 1, balance);
            ASSERT_EQ(r.ierr, 0) << name;
            double res = eigenResidual(a, join(r.zr, r.zi), join(r.wr, r.wi), n);
            EXPECT_LT(res, 1e-12 * n) << name << " balance " << balance;
            ComplexRun vals = runComplex(a, n, 0, 0, balance);
            ASSERT_EQ(vals.ierr, 0) << name;
            for (int j = 0; j < n; ++j) {
                EXPECT_NEAR(vals.wr[j], r.wr[j], 1e-9) << name;
                EXPECT_NEAR(vals.wi[j], r.wi[j], 1e-9) << name;
            }
        }
    }
}

TEST(ComplexEigenDriver, SchurModeGivesATriangularFormAndUnitaryVectors) {
    for (const auto& [name, a] : complexCases()) {
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(a.size()))));
        ComplexRun r = runComplex(a, n, 3, 1, 0);
        ASSERT_EQ(r.ierr, 0) << name;
        // The real parts of the subdiagonal are negligible; below the diagonal is left over.
        for (int j = 0; j + 1 < n; ++j) EXPECT_LE(std::fabs(at(r.ar, n, j + 1, j)), 1e-13 * maxAbs(a) * n) << name;
        CMat t = join(r.ar, r.ai), u = join(r.zr, r.zi);
        for (int j = 0; j < n; ++j)
            for (int i = j + 1; i < n; ++i) t[static_cast<size_t>(j) * n + i] = 0.0;
        EXPECT_LT(orthonormalityError(u, n), 1e-13) << name;
        CMat back = multiply(multiply(u, t, n), adjoint(u, n), n);
        EXPECT_LT(maxDiff(back, a), 1e-12 * n * maxAbs(a)) << name;
    }
}

TEST(ComplexEigenDriver, HessenbergModeReducesWithoutTouchingZ) {
    const int n = 5;
    CMat a = randomComplexMatrix(n, 31);
    ComplexRun r = runComplex(a, n, 2, 1, 0);
    EXPECT_EQ(r.ierr, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) EXPECT_EQ(r.zr[j * n + i], 0.0);
    // The eigenvalues of the Hessenberg part are those of a.
    ComplexRun h = runComplex(hessenbergPart(join(r.ar, r.ai), n), n, 0, 0, 0);
    ComplexRun full = runComplex(a, n, 0, 0, 0);
    for (int j = 0; j < n; ++j) {
        double best = 1e300;
        for (int k = 0; k < n; ++k)
            best = std::min(best, std::abs(cplx(h.wr[j], h.wi[j]) - cplx(full.wr[k], full.wi[k])));
        EXPECT_LT(best, 1e-10);
    }
}

TEST(ComplexEigenDriver, ReportsOrderAboveLeadingDimensionAndNonFiniteInput) {
    int32_t nm = 2, n = 3, ierr = 0;
    std::vector<double> ar(9), ai(9), wr(3), wi(3), zr(9), zi(9), s(3), o1(3), o2(3);
    complexEigenDriver(0, &nm, &n, ar.data(), ai.data(), wr.data(), wi.data(), 1, zr.data(), zi.data(), s.data(),
                       o1.data(), o2.data(), &ierr, 1);
    EXPECT_EQ(ierr, 30);
    CMat a = randomComplexMatrix(3, 41);
    a[5] = {1.0, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(runComplex(a, 3, 0, 1, 1).ierr, kEigenNonFinite);
    a[5] = {std::numeric_limits<double>::infinity(), 0.0};
    EXPECT_EQ(runComplex(a, 3, 0, 0, 0).ierr, kEigenNonFinite);
}

}  // namespace

// ---- matrices near the ends of the double range ----

namespace {

// a times 2^k, exactly (no entry of the test matrices leaves the normal range).
template <class T>
std::vector<T> timesPowerOfTwo(std::vector<T> a, int k) {
    for (T& v : a) v *= std::ldexp(1.0, k);
    return a;
}

// max |x - y| relative to max |y|.
template <class T>
double relativeDiff(const std::vector<T>& x, const std::vector<T>& y) {
    return maxDiff(x, y) / maxAbs(y);
}

// Exponents that put the largest entry of a matrix with entries below 1 near the overflow
// limit (with room for eigenvalues a few times larger), among the products that overflow, and
// among the products that underflow, near and below the underflow limit.
constexpr int kFarScales[] = {1020, 900, 520, -515, -700, -1000};
constexpr int kLargeScales[] = {1020, 900, 520};

}  // namespace

// A matrix times a power of two has the eigenvalues times that power and the same eigenvectors.
// Near the ends of the range the norms and the products of two entries overflow or underflow;
// before the drivers scaled, [1e308 1e308; -1e308 1e308] came out as the real pair 1e308, 1e308.
TEST(RealEigenDriver, MatricesNearTheEndsOfTheRangeGiveTheScaledResults) {
    for (double s : {1e308, 1e200, 1e155, 1e-155, 1e-200, 1e-308}) {
        for (int32_t matz : {0, 1}) {
            RealRun r = runReal(fromRows(2, {s, s, -s, s}), 2, 0, matz, 1);
            ASSERT_EQ(r.ierr, 0) << s;
            EXPECT_EQ(r.wr, (std::vector<double>{s, s})) << s;
            EXPECT_EQ(r.wi, (std::vector<double>{s, -s})) << s;
        }
    }
    for (const Named& c : realCases()) {
        for (int32_t balance : {0, 1}) {
            RealRun ref = runReal(c.a, c.n, 0, 1, balance);
            ASSERT_EQ(ref.ierr, 0) << c.name;
            for (int k : kFarScales) {
                // Keep the largest entry below 2^1024 and the smallest nonzero one normal.
                RMat a = c.a;
                double largest = maxAbs(a), smallest = 1e300;
                for (double v : a)
                    if (v != 0.0) smallest = std::min(smallest, std::fabs(v));
                int shift = k - std::ilogb(largest) - 1;
                if (std::ilogb(smallest) + shift < -1022) continue;
                a = timesPowerOfTwo(a, shift);
                for (int32_t matz : {0, 1}) {
                    RealRun r = runReal(a, c.n, 0, matz, balance);
                    ASSERT_EQ(r.ierr, 0) << c.name << " 2^" << shift;
                    std::vector<cplx> d = eigenvalues(r, c.n);
                    EXPECT_LT(relativeDiff(d, timesPowerOfTwo(eigenvalues(ref, c.n), shift)), 1e-13)
                        << c.name << " 2^" << shift;
                    if (matz == 1) {
                        EXPECT_LT(relativeDiff(unpack(r, c.n), unpack(ref, c.n)), 1e-12) << c.name << " 2^" << shift;
                    }
                }
            }
        }
    }
}

// Only large scales: the reduction's absolute tolerance (1e-15 on a column's sum of squares)
// leaves every column of a matrix this small unreduced, by design.
TEST(RealEigenDriver, SchurAndHessenbergFormsNearTheOverflowLimitAreTheScaledForms) {
    const int n = 6;
    RMat a0 = randomMatrix(n, 71);
    for (int32_t mode : {2, 3}) {
        RealRun ref = runReal(a0, n, mode, 1, 0);
        ASSERT_EQ(ref.ierr, 0);
        for (int k : kLargeScales) {
            RealRun r = runReal(timesPowerOfTwo(a0, k - 1), n, mode, 1, 0);
            ASSERT_EQ(r.ierr, 0) << "mode " << mode << " 2^" << k;
            EXPECT_LT(relativeDiff(hessenbergPart(r.a, n), timesPowerOfTwo(hessenbergPart(ref.a, n), k - 1)), 1e-13)
                << "mode " << mode << " 2^" << k;
            EXPECT_LT(relativeDiff(r.z, ref.z), 1e-13) << "mode " << mode << " 2^" << k;
        }
    }
}

// Results that do not fit in a double are a failure, never a wrong finite answer.
TEST(RealEigenDriver, ResultsBeyondTheDoubleRangeAreAFailure) {
    // Eigenvalues 0 and 2e308.
    RMat a = fromRows(2, {1e308, 1e308, 1e308, 1e308});
    for (int32_t mode : {0, 3})
        for (int32_t matz : {0, 1}) EXPECT_EQ(runReal(a, 2, mode, matz, 1).ierr, kEigenNonFinite);
    // The Hessenberg form's first subdiagonal entry is the norm 2.6e308 of the column below.
    RMat h = fromRows(3, {1, 1, 1, 1.5e308, 1, 1, 1.5e308, 1, 1});
    EXPECT_EQ(runReal(h, 3, 2, 1, 0).ierr, kEigenNonFinite);
    EXPECT_EQ(runReal(timesPowerOfTwo(h, -1), 3, 2, 1, 0).ierr, 0);
}

TEST(ComplexEigenDriver, MatricesNearTheEndsOfTheRangeGiveTheScaledResults) {
    for (double s : {1e308, 1e155, 1e-200, 1e-308}) {
        ComplexRun r = runComplex(toComplex(fromRows(2, {s, s, -s, s})), 2, 0, 1, 1);
        ASSERT_EQ(r.ierr, 0) << s;
        CMat d = join(r.wr, r.wi);
        EXPECT_LT(relativeDiff(d, CMat{cplx(s, s), cplx(s, -s)}), 1e-15) << s;
    }
    const int n = 6;
    CMat a0 = randomComplexMatrix(n, 73);
    for (int32_t mode : {0, 3}) {
        ComplexRun ref = runComplex(a0, n, mode, 1, 1);
        ASSERT_EQ(ref.ierr, 0);
        for (int k : kFarScales) {
            ComplexRun r = runComplex(timesPowerOfTwo(a0, k - 1), n, mode, 1, 1);
            ASSERT_EQ(r.ierr, 0) << "mode " << mode << " 2^" << k;
            EXPECT_LT(relativeDiff(join(r.wr, r.wi), timesPowerOfTwo(join(ref.wr, ref.wi), k - 1)), 1e-13)
                << "mode " << mode << " 2^" << k;
            EXPECT_LT(relativeDiff(join(r.zr, r.zi), join(ref.zr, ref.zi)), 1e-12) << "mode " << mode << " 2^" << k;
            if (mode == 3) {
                CMat t = join(r.ar, r.ai), tref = join(ref.ar, ref.ai);
                for (int j = 0; j < n; ++j)  // the Schur form is the upper triangle
                    for (int i = j + 1; i < n; ++i) t[j * n + i] = tref[j * n + i] = 0.0;
                EXPECT_LT(relativeDiff(t, timesPowerOfTwo(tref, k - 1)), 1e-13) << "2^" << k;
            }
        }
    }
    // Eigenvalues 0 and 2e308 (1 + i).
    CMat big(4, cplx(1e308, 1e308));
    EXPECT_EQ(runComplex(big, 2, 0, 1, 1).ierr, kEigenNonFinite);
    EXPECT_EQ(runComplex(big, 2, 0, 0, 0).ierr, kEigenNonFinite);
}
