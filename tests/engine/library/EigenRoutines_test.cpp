#include "engine/library/EigenRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EigenTestMatrices.h"

using namespace eigtest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EigenScalars, CdivFollowsSmithsMethodOnBothBranches) {
    struct Case {
        double ar, ai, br, bi, cr, ci;
    };
    // (1+2i)/(3+4i) = (11+2i)/25; (1+2i)/(4+3i) = (10+5i)/25; (3+0i)/(0+2i) = -1.5i.
    for (const Case& c : {Case{1, 2, 3, 4, 0.44, 0.08}, Case{1, 2, 4, 3, 0.4, 0.2}, Case{3, 0, 0, 2, 0, -1.5},
                          Case{-6, 0, -2, 0, 3, 0}}) {
        double cr = 0, ci = 0;
        eigen::cdiv(c.ar, c.ai, c.br, c.bi, cr, ci);
        EXPECT_NEAR(cr, c.cr, 1e-15) << c.ar << "," << c.ai << " / " << c.br << "," << c.bi;
        EXPECT_NEAR(ci, c.ci, 1e-15);
    }
    // Quotients that overflow a naive |b|^2 stay finite.
    double cr = 0, ci = 0;
    eigen::cdiv(1e300, 1e300, 1e300, 1e300, cr, ci);
    EXPECT_DOUBLE_EQ(cr, 1.0);
    EXPECT_DOUBLE_EQ(ci, 0.0);
}

TEST(EigenScalars, PythagIsAccurateAndEndsOnNonFiniteInput) {
    EXPECT_DOUBLE_EQ(eigen::pythag(3, 4), 5.0);
    EXPECT_DOUBLE_EQ(eigen::pythag(-5, 12), 13.0);
    EXPECT_EQ(eigen::pythag(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(eigen::pythag(3e200, 4e200), 5e200);
    EXPECT_DOUBLE_EQ(eigen::pythag(3e-200, 4e-200), 5e-200);
    // Values that would keep the iteration going forever come back at once.
    bool ended = finishes([] {
        EXPECT_TRUE(std::isnan(eigen::pythag(std::numeric_limits<double>::quiet_NaN(), 1.0)));
        EXPECT_TRUE(std::isnan(eigen::pythag(1.0, std::numeric_limits<double>::quiet_NaN())));
        EXPECT_EQ(eigen::pythag(std::numeric_limits<double>::infinity(), 1.0), std::numeric_limits<double>::infinity());
        EXPECT_EQ(eigen::pythag(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()),
                  std::numeric_limits<double>::infinity());
    });
    EXPECT_TRUE(ended);
}

TEST(EigenScalars, CsrootGivesThePrincipalRoot) {
    struct Case {
        double xr, xi;
    };
    for (const Case& c : {Case{4, 0}, Case{-4, 0}, Case{0, 2}, Case{0, -2}, Case{3, 4}, Case{-3, -4}, Case{0, 0}}) {
        double yr = 0, yi = 0;
        eigen::csroot(c.xr, c.xi, yr, yi);
        std::complex<double> y(yr, yi), want = std::sqrt(std::complex<double>(c.xr, c.xi));
        EXPECT_NEAR(std::abs(y - want), 0.0, 1e-15) << c.xr << "," << c.xi;
    }
}

TEST(EigenScalars, EpslonIsTheUnitRoundoffScaled) {
    EXPECT_EQ(eigen::epslon(1.0), 2.220446049250313e-16);
    EXPECT_EQ(eigen::epslon(-4.0), 4 * 2.220446049250313e-16);
}

TEST(Orthes, SkipsColumnsAtOrBelowTheToleranceAndZeroesTheirSubdiagonal) {
    // Column 1 below the diagonal has a sum of squares of 1e-16 (below 1e-15): not reflected.
    const int n = 3;
    RMat a = fromRows(n, {1, 2, 3,     //
                          1e-8, 5, 6,  //
                          0, 8, 9});
    RMat before = a;
    std::vector<double> ort(n);
    eigen::orthes(n, n, 1, n, a.data(), ort.data(), 1e-15);
    EXPECT_EQ(at(a, n, 1, 0), 0.0);
    for (int j = 1; j < n; ++j)
        for (int i = 0; i < n; ++i) EXPECT_EQ(at(a, n, i, j), at(before, n, i, j));
    RMat z(n * n);
    eigen::ortran(n, n, 1, n, a.data(), ort.data(), z.data());
    EXPECT_EQ(maxDiff(z, fromRows(n, {1, 0, 0, 0, 1, 0, 0, 0, 1})), 0.0);

    // Just above the tolerance the column is reflected and the similarity holds.
    RMat b = fromRows(n, {1, 2, 3, 4e-8, 5, 6, 3e-8, 8, 9});
    RMat b0 = b;
    eigen::orthes(n, n, 1, n, b.data(), ort.data(), 1e-15);
    EXPECT_NEAR(std::fabs(at(b, n, 1, 0)), 5e-8, 1e-22);
    eigen::ortran(n, n, 1, n, b.data(), ort.data(), z.data());
    EXPECT_LT(orthonormalityError(z, n), 1e-15);
    RMat back = multiply(multiply(z, hessenbergPart(b, n), n), transpose(z, n), n);
    EXPECT_LT(maxDiff(back, b0), 1e-14);
}

TEST(Balanc, IsolatesEigenvaluesAndBalbakUndoesTheTransformation) {
    // Row 3 has no off-diagonal entries: eigenvalue 7 is isolated and pushed down.
    const int n = 3;
    RMat a = fromRows(n, {1, 1e4, 0,   //
                          1e-4, 2, 5,  //
                          0, 0, 7});
    RMat a0 = a;
    int low = 0, igh = 0;
    std::vector<double> scale(n);
    eigen::balanc(n, n, a.data(), low, igh, scale.data());
    EXPECT_EQ(low, 1);
    EXPECT_EQ(igh, 2);
    EXPECT_EQ(scale[2], 3.0);
    EXPECT_EQ(at(a, n, 2, 2), 7.0);
    // The scaling is by powers of the radix and brings the off-diagonal pair together.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(std::fmod(std::log2(scale[i]), 4.0), 0.0);
    EXPECT_LT(std::fabs(at(a, n, 0, 1)) / std::fabs(at(a, n, 1, 0)), 1e8);
    // D^-1 A D = balanced: applying balbak to the identity gives D, and A D = D balanced.
    RMat d = fromRows(n, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    eigen::balbak(n, n, low, igh, scale.data(), n, d.data());
    EXPECT_LT(maxDiff(multiply(a0, d, n), multiply(d, a, n)), 1e-12);
}

// Row and column sums that overflow (or hold an infinity) would keep the radix loops running.
TEST(Balanc, EndsOnSumsThatOverflow) {
    bool ended = finishes([] {
        RMat a = fromRows(2, {1, 1.5e308, 1e-300, 1.7e308});
        int low = 0, igh = 0;
        std::vector<double> scale(2);
        eigen::balanc(2, 2, a.data(), low, igh, scale.data());
        RMat ai(4);
        RMat ar = fromRows(2, {1, kInf, 1, 1});
        eigen::cbal(2, 2, ar.data(), ai.data(), low, igh, scale.data());
    });
    EXPECT_TRUE(ended);
}

TEST(Hqr, OrdersEqualDiagonalRealPairsSmallerFirst) {
    struct Case {
        std::vector<double> rows;
        double wr1, wi1, wr2, wi2;
    };
    for (const Case& c : {Case{{0, 1, 1, 0}, -1, 0, 1, 0}, Case{{0, 1, -1, 0}, 0, 1, 0, -1},
                          Case{{2, 1, 1, 2}, 1, 0, 3, 0}, Case{{4, 1, 2, 3}, 5, 0, 2, 0}}) {
        RMat h = fromRows(2, {c.rows[0], c.rows[1], c.rows[2], c.rows[3]});
        std::vector<double> wr(2), wi(2);
        int ierr = -7;
        eigen::hqr(2, 2, 1, 2, h.data(), wr.data(), wi.data(), ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(wr[0], c.wr1);
        EXPECT_EQ(wi[0], c.wi1);
        EXPECT_EQ(wr[1], c.wr2);
        EXPECT_EQ(wi[1], c.wi2);
    }
}

// A Hessenberg matrix holding a NaN never meets the convergence test; the iteration must stop
// when the shared budget of 30 n iterations is spent and report the eigenvalue it was seeking.
TEST(IterationBudget, NaNHessenbergStopsWithTheFailureIndex) {
    bool ended = finishes([] {
        const int n = 4;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        RMat h = fromRows(n, {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, nan, 4, 0, 0, 1, 4});
        std::vector<double> wr(n), wi(n), z(n * n), zi(n * n), hi(n * n), o(n), oi(n);
        int ierr = 0;
        RMat h1 = h;
        eigen::hqr(n, n, 1, n, h1.data(), wr.data(), wi.data(), ierr);
        EXPECT_EQ(ierr, n) << "hqr";
        RMat h2 = h;
        for (int i = 0; i < n; ++i) z[i * n + i] = 1;
        eigen::hqr2(0, n, n, 1, n, h2.data(), wr.data(), wi.data(), z.data(), ierr);
        EXPECT_EQ(ierr, n) << "hqr2";
        RMat h3 = h;
        eigen::comqr(n, n, 1, n, h3.data(), hi.data(), wr.data(), wi.data(), ierr);
        EXPECT_GT(ierr, 0) << "comqr";
        RMat h4 = h;
        std::fill(hi.begin(), hi.end(), 0.0);
        eigen::comqr2(0, n, n, 1, n, o.data(), oi.data(), h4.data(), hi.data(), wr.data(), wi.data(), z.data(),
                      zi.data(), ierr);
        EXPECT_GT(ierr, 0) << "comqr2";
        RMat a = h, b = fromRows(n, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        // NaN in b forces deflations in qzit, so it ends without using up its budget; rgg
        // then reports the non-finite result.
        eigen::qzit(n, n, a.data(), b.data(), 0.0, true, z.data(), ierr);
    });
    EXPECT_TRUE(ended);
}

TEST(Rgg, RefusesNonFiniteInput) {
    const int n = 2;
    RMat a = fromRows(n, {1, 2, 3, kNaN}), b = fromRows(n, {1, 0, 0, 1});
    std::vector<double> alfr(n), alfi(n), beta(n), z(n * n);
    int ierr = 0;
    eigen::rgg(n, n, a.data(), b.data(), alfr.data(), alfi.data(), beta.data(), 1, z.data(), ierr);
    EXPECT_EQ(ierr, eigen::kNonFinite);
    a = fromRows(n, {1, 2, 3, 4});
    b = fromRows(n, {1, 0, -kInf, 1});
    eigen::rgg(n, n, a.data(), b.data(), alfr.data(), alfi.data(), beta.data(), 1, z.data(), ierr);
    EXPECT_EQ(ierr, eigen::kNonFinite);
    eigen::rgg(1, n, a.data(), b.data(), alfr.data(), alfi.data(), beta.data(), 1, z.data(), ierr);
    EXPECT_EQ(ierr, 10 * n);
}

}  // namespace

// A and B are scaled on their own: alpha follows A, beta follows B, the vectors follow neither.
TEST(Rgg, MatricesNearTheEndsOfTheRangeGiveTheScaledPairs) {
    const int n = 5;
    const RMat a0 = randomMatrix(n, 91), b0 = randomMatrix(n, 92);
    struct Run {
        std::vector<double> alfr, alfi, beta, z;
        int ierr = -99;
    };
    auto run = [&](int ka, int kb) {
        Run r{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n * n)};
        RMat a = a0, b = b0;
        for (double& v : a) v = std::ldexp(v, ka);
        for (double& v : b) v = std::ldexp(v, kb);
        eigen::rgg(n, n, a.data(), b.data(), r.alfr.data(), r.alfi.data(), r.beta.data(), 1, r.z.data(), r.ierr);
        return r;
    };
    const Run ref = run(0, 0);
    ASSERT_EQ(ref.ierr, 0);
    struct Scales {
        int ka, kb;
    };
    // (A quotient alpha / beta beyond about 2^450 overflows inside the QZ steps, scaled or not;
    // it ends with the failure indicator.)
    for (Scales s : {Scales{1020, 0}, Scales{0, 1020}, Scales{1020, 1020}, Scales{900, 700}, Scales{-1000, 0},
                     Scales{-700, -700}, Scales{-515, -600}}) {
        Run r = run(s.ka, s.kb);
        ASSERT_EQ(r.ierr, 0) << s.ka << " " << s.kb;
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(r.alfr[j], std::ldexp(ref.alfr[j], s.ka), 1e-13 * std::ldexp(1.0, s.ka));
            EXPECT_NEAR(r.alfi[j], std::ldexp(ref.alfi[j], s.ka), 1e-13 * std::ldexp(1.0, s.ka));
            EXPECT_NEAR(r.beta[j], std::ldexp(ref.beta[j], s.kb), 1e-13 * std::ldexp(1.0, s.kb));
        }
        EXPECT_LT(maxDiff(r.z, ref.z), 1e-12) << s.ka << " " << s.kb;
    }
    // The 2-by-2 blocks of qzval once summed four entries of 1.5e308 into an infinite norm.
    RMat a = fromRows(2, {1.5e308, 1.5e308, -1.5e308, 1.5e308}), b = fromRows(2, {1, 0, 0, 1});
    std::vector<double> alfr(2), alfi(2), beta(2), z(4);
    int ierr = -99;
    eigen::rgg(2, 2, a.data(), b.data(), alfr.data(), alfi.data(), beta.data(), 1, z.data(), ierr);
    ASSERT_EQ(ierr, 0);
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(alfr[j] / beta[j], 1.5e308, 1e293);
        EXPECT_NEAR(alfi[j] / beta[j], j == 0 ? 1.5e308 : -1.5e308, 1e293);
    }
    // alpha = 2e308 cannot be given.
    a = fromRows(2, {1e308, 1e308, 1e308, 1e308});
    b = fromRows(2, {1, 0, 0, 1});
    eigen::rgg(2, 2, a.data(), b.data(), alfr.data(), alfi.data(), beta.data(), 1, z.data(), ierr);
    EXPECT_EQ(ierr, eigen::kNonFinite);
}

// Called on their own (the drivers scale first), the iterations must not take the diagonal for
// the eigenvalues when the norm their convergence tests measure against has overflowed.
TEST(IterationBudget, AnOverflowedNormEndsWithTheFailureIndex) {
    bool ended = finishes([] {
        const int n = 2;
        const RMat h = fromRows(n, {1e308, 1e308, -1e308, 1e308});
        std::vector<double> wr(n), wi(n), z(n * n), zi(n * n), hi(n * n), o(n), oi(n);
        int ierr = 0;
        RMat h1 = h;
        eigen::hqr(n, n, 1, n, h1.data(), wr.data(), wi.data(), ierr);
        EXPECT_EQ(ierr, n) << "hqr";
        RMat h2 = h;
        z = {1, 0, 0, 1};
        eigen::hqr2(0, n, n, 1, n, h2.data(), wr.data(), wi.data(), z.data(), ierr);
        EXPECT_EQ(ierr, n) << "hqr2";
        RMat h3 = h;
        eigen::comqr(n, n, 1, n, h3.data(), hi.data(), wr.data(), wi.data(), ierr);
        EXPECT_GT(ierr, 0) << "comqr";
        RMat h4 = h;
        std::fill(hi.begin(), hi.end(), 0.0);
        eigen::comqr2(0, n, n, 1, n, o.data(), oi.data(), h4.data(), hi.data(), wr.data(), wi.data(), z.data(),
                      zi.data(), ierr);
        EXPECT_GT(ierr, 0) << "comqr2";
        // Rows of three entries of 1e308: qzit's row-sum norm overflows.
        const int m = 3;
        RMat a(m * m, 1e308), b = fromRows(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        std::vector<double> zz(m * m);
        eigen::qzit(m, m, a.data(), b.data(), 0.0, true, zz.data(), ierr);
        EXPECT_EQ(ierr, m) << "qzit";
    });
    EXPECT_TRUE(ended);
}
