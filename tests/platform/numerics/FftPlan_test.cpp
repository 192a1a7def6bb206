/*
 * Checks the kit's complex FFT against a direct long-double DFT. Seeded random signals go through
 * DComplexFFTServer or an FftPlan. Each chosen output bin is compared with DirectDft's sum, and
 * the error is divided by the signal's 2-norm. Short lengths check every bin; long ones check a
 * handful, because each direct bin costs n terms. Further tests require bit-equal separate and
 * in-place outputs, no change from a reused Workspace, and an unnormalised round trip that gives n
 * times the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "KitTestSupport.h"
#include "platform/numerics/DComplexFFTServer.h"
#include "platform/numerics/FftPlan.h"

namespace {

// Real and imaginary parts take alternate draws from one generator.
DComplexVec randomSignal(KitIndex n, std::uint64_t seed) {
    TestRandom g(seed);
    DComplexVec x(n);
    for (KitIndex k = 0; k < n; ++k) {
        // The real part goes into a local first, so the two next() calls run in a fixed order and
        // not in C++'s unspecified argument order.
        double re = g.next();
        x[k] = DComplex(re, g.next());
    }
    return x;
}

// The direct transform, bin by bin, in long double: the n roots
// e^(−2πi·t/n) are tabled once and indexed by the exactly reduced t = jk mod n.
class DirectDft {
public:
    // Entry t holds the cosine and sine of 2πt/n for t in [0, n). bin() applies the sign, so one
    // table serves both directions.
    explicit DirectDft(KitIndex n) : n_(n), cos_(static_cast<std::size_t>(n)), sin_(static_cast<std::size_t>(n)) {
        for (KitIndex t = 0; t < n; ++t) {
            long double a = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(t) / n;
            cos_[static_cast<std::size_t>(t)] = std::cos(a);
            sin_[static_cast<std::size_t>(t)] = std::sin(a);
        }
    }
    // Σ x_j·e^(∓2πi·jk/n)
    DComplex bin(const DComplexVec& x, KitIndex k, bool inverse) const {
        long double re = 0, im = 0;
        const long double sign = inverse ? 1.0L : -1.0L;
        // t tracks jk mod n by adding k at each step. With t < n and k < n, one reduction keeps t
        // below n and the product jk is never formed. For n = 10 and k = 7, t runs 0, 7, 4, 1, 8,
        // ….
        std::uint64_t t = 0;
        for (KitIndex j = 0; j < n_; ++j) {
            // With sign −1 this is cos − i·sin, the forward root; the inverse keeps +sin. The next
            // two lines are a complex multiply.
            long double c = cos_[t], s = sign * sin_[t];
            re += x[j].real() * c - x[j].imag() * s;
            im += x[j].real() * s + x[j].imag() * c;
            t += static_cast<std::uint64_t>(k);
            if (t >= static_cast<std::uint64_t>(n_)) t %= static_cast<std::uint64_t>(n_);
        }
        // The sum stays in long double and is rounded to double only once, at the end.
        return DComplex(static_cast<double>(re), static_cast<double>(im));
    }

private:
    KitIndex n_;
    std::vector<long double> cos_, sin_;
};

// Largest error over the given bins, relative to the signal's norm.
double binError(const DComplexVec& x, const DComplexVec& got, const std::vector<KitIndex>& bins, bool inverse) {
    DirectDft dft(x.length());
    double norm = 0;
    // Dividing by ‖x‖ makes each tolerance independent of the signal's scale.
    for (KitIndex j = 0; j < x.length(); ++j) norm += std::norm(x[j]);
    norm = std::sqrt(norm);
    double worst = 0;
    for (KitIndex k : bins) worst = std::max(worst, std::abs(got[k] - dft.bin(x, k, inverse)) / norm);
    return worst;
}

std::vector<KitIndex> allBins(KitIndex n) {
    std::vector<KitIndex> b;
    for (KitIndex k = 0; k < n; ++k) b.push_back(k);
    return b;
}

// Bins at both ends, in the middle and scattered in between.
std::vector<KitIndex> sampledBins(KitIndex n) {
    // Duplicate indices are harmless because binError keeps only the maximum.
    std::vector<KitIndex> b{0, 1, 2, n / 2, n - 2, n - 1};
    // Seeded by n, so each length checks the same bins on every run.
    TestRandom g(n);
    // next() lies in [-1, 1), so (next() + 1)/2 lies in [0, 1), and scaling by n gives an index.
    // The % n catches a product that rounds up to n.
    for (int i = 0; i < 40; ++i) b.push_back(static_cast<KitIndex>((g.next() + 1.0) / 2.0 * n) % n);
    return b;
}

TEST(FftPlan, EveryLengthUpTo64MatchesTheDirectTransform) {
    DComplexFFTServer server;
    for (KitIndex n = 1; n <= 64; ++n) {
        DComplexVec x = randomSignal(n, 1000 + n);
        DComplexVec fx = server.fourier(x);
        DComplexVec ix = server.ifourier(x);
        ASSERT_EQ(fx.length(), n);
        // The tolerance is a fixed 8e-16 relative to ‖x‖, since log2 n is at most 6 here.
        EXPECT_LT(binError(x, fx, allBins(n), false), 1e-15 * 8) << "n = " << n;
        EXPECT_LT(binError(x, ix, allBins(n), true), 1e-15 * 8) << "inverse, n = " << n;
    }
}

TEST(FftPlan, LargeLengthsMatchTheDirectTransform) {
    // Powers of two, 3·5·7·11·13, primes above the direct-butterfly limit
    // (10007 > 10^4 is transformed by Bluestein's method), and mixtures of
    // generic and Bluestein stages.
    const KitIndex lengths[] = {1024, 65536, 131072, 15015, 10007, 2 * 3 * 61 * 67, 4 * 127 * 5, 97 * 89};
    for (KitIndex n : lengths) {
        DComplexVec x = randomSignal(n, n);
        DComplexVec fx = DComplexFFTServer().fourier(x);
        // The tolerance grows with log2 n. For n = 1024 it is 2e-16·10·4 = 8e-15.
        double tol = 2e-16 * std::log2(static_cast<double>(n)) * 4;
        EXPECT_LT(binError(x, fx, sampledBins(n), false), tol) << "n = " << n;
        DComplexVec ix = DComplexFFTServer().ifourier(x);
        EXPECT_LT(binError(x, ix, sampledBins(n), true), tol) << "inverse, n = " << n;
    }
}

// 10^6 = 4·4·4·5·5·5·5·5·5: nine passes, each pairing neighbouring sequences
// (the first one neighbouring rows) on four-lane registers where there are some.
TEST(FftPlan, TheMillionPointTransformMatchesTheDirectOneAndInvertsBack) {
    const KitIndex n = 1000000;
    DComplexVec x = randomSignal(n, 99);
    FftPlan plan(n);
    DComplexVec fx(n), ix(n);
    // The plan is built once and run in both directions through the overload without a Workspace.
    plan.execute(x.data(), fx.data(), false);
    plan.execute(x.data(), ix.data(), true);
    // A few bins: each costs a million long-double terms.
    DirectDft dft(n);
    double norm = 0;
    for (KitIndex j = 0; j < n; ++j) norm += std::norm(x[j]);
    norm = std::sqrt(norm);
    // For n = 10^6, log2 n ≈ 19.93, so tol ≈ 1.6e-14.
    const double tol = 2e-16 * std::log2(static_cast<double>(n)) * 4;
    for (KitIndex k : {KitIndex(0), KitIndex(1), KitIndex(123457), n / 2, n - 1}) {
        EXPECT_LT(std::abs(fx[k] - dft.bin(x, k, false)) / norm, tol) << "bin " << k;
        EXPECT_LT(std::abs(ix[k] - dft.bin(x, k, true)) / norm, tol) << "inverse, bin " << k;
    }
    // Runs the inverse in place on fx. Since the inverse is unnormalised, fx/n must then give back
    // x.
    plan.execute(fx.data(), fx.data(), true);
    double worst = 0;
    for (KitIndex k = 0; k < n; ++k) worst = std::max(worst, std::abs(fx[k] / static_cast<double>(n) - x[k]));
    EXPECT_LT(worst, 1e-14);
}

// The forward transform reads its input in place of a copy when it can (an
// even number of passes, or a separate output); every way gives the same bits.
TEST(FftPlan, SeparateAndInPlaceOutputsAgreeBitForBit) {
    // 0 to 4 passes; Bluestein's method alone and after other passes.
    for (KitIndex n : {1, 7, 12, 60, 240, 10007, 4 * 10007, 3 * 5 * 10007}) {
        DComplexVec x = randomSignal(n, 3 * n);
        FftPlan plan(n);
        // One Workspace serves all four calls, so anything the first call leaves in it must not
        // change a later result.
        FftPlan::Workspace ws;
        for (bool inverse : {false, true}) {
            DComplexVec apart(n), inPlace = x;
            plan.execute(x.data(), apart.data(), inverse, ws);
            plan.execute(inPlace.data(), inPlace.data(), inverse, ws);
            // memcmp compares bytes, so even +0 against −0 counts as a difference.
            EXPECT_EQ(std::memcmp(apart.data(), inPlace.data(), static_cast<std::size_t>(n) * sizeof(DComplex)), 0)
                << "n = " << n << (inverse ? ", inverse" : "");
            // Short lengths check every bin. Long ones check four, since each direct bin costs n
            // long-double terms.
            const std::vector<KitIndex> bins = n <= 64 ? allBins(n) : std::vector<KitIndex>{0, 1, n / 2, n - 1};
            // log2(n + 1) keeps the tolerance above zero at n = 1, where log2 n is 0.
            EXPECT_LT(binError(x, apart, bins, inverse), 2e-16 * std::log2(n + 1.0) * 4)
                << "n = " << n << (inverse ? ", inverse" : "");
        }
    }
}

TEST(FftPlan, InverseOfForwardIsNTimesTheInput) {
    for (KitIndex n : {1, 6, 49, 1000, 4099, 30030}) {
        DComplexVec x = randomSignal(n, 7 * n);
        DComplexFFTServer server;
        // The pair is unnormalised, so back[k]/n must equal x[k].
        DComplexVec back = server.ifourier(server.fourier(x));
        double worst = 0;
        for (KitIndex k = 0; k < n; ++k) worst = std::max(worst, std::abs(back[k] / static_cast<double>(n) - x[k]));
        EXPECT_LT(worst, 1e-14) << "n = " << n;
    }
}

TEST(FftPlan, KnownValuesAndInPlaceUse) {
    DComplexFFTServer server;
    DComplexVec ones(4, DComplex(1, 0));
    // All-ones input of length 4: X[0] = 4 exactly, and every other bin cancels to zero.
    DComplexVec f = server.fourier(ones);
    EXPECT_EQ(f[0], DComplex(4, 0));
    for (KitIndex k = 1; k < 4; ++k) EXPECT_LT(std::abs(f[k]), 1e-15);
    DComplexVec impulse{DComplex(0, 0), DComplex(1, 0), DComplex(0, 0)};  // x[1] = 1
    DComplexVec g = server.fourier(impulse);                              // X[k] = e^(−2πik/3)
    // e^(−2πi/3) = −1/2 − i·√3/2.
    EXPECT_NEAR(g[1].real(), -0.5, 1e-16);
    EXPECT_NEAR(g[1].imag(), -std::sqrt(3.0) / 2, 1e-16);
    EXPECT_EQ(server.order(), 3);
    DComplexVec x = randomSignal(30, 3);
    DComplexVec want = server.fourier(x);
    // The in-place transform of a copy must match fourier() exactly.
    server.transform(x.data(), x.length(), false);
    for (KitIndex k = 0; k < 30; ++k) EXPECT_EQ(x[k], want[k]);
    // An empty input gives an empty output.
    EXPECT_EQ(server.fourier(DComplexVec()).length(), 0);
}

TEST(FftPlan, RepeatedCallsWithAKeptWorkspaceGiveTheSameResult) {
    FftPlan plan(1001);  // 7·11·13
    DComplexVec x = randomSignal(1001, 11);
    DComplexVec a(1001), b(1001);
    // a comes from the call without a Workspace. b is computed twice with one kept Workspace, so
    // the second run starts from a used one.
    plan.execute(x.data(), a.data(), false);
    FftPlan::Workspace ws;
    plan.execute(x.data(), b.data(), false, ws);
    plan.execute(x.data(), b.data(), false, ws);
    for (KitIndex k = 0; k < 1001; ++k) EXPECT_EQ(a[k], b[k]);
}

}  // namespace
