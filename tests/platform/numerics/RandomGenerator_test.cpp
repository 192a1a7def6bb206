#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/numerics/ExponentialGenerator.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

template <class G>
std::vector<double> draws(G& g, int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = g.draw();
    return v;
}

template <class G>
void expectValueSemantics(const char* what) {
    G a(12345), b(12345), other(54321);
    EXPECT_EQ(draws(a, 50), draws(b, 50)) << what << ": same seed, same numbers";
    EXPECT_NE(draws(a, 5), draws(other, 5)) << what << ": another seed, other numbers";
    // A copy carries the state and then runs on independently.
    draws(a, 3);  // odd, so a normal generator holds a spare
    G copy = a;
    std::vector<double> fromCopy = draws(copy, 20);
    draws(copy, 7);
    EXPECT_EQ(draws(a, 20), fromCopy) << what << ": copy continues where the original stood";
    // Filling n values equals n single draws, from any state.
    G f(777), d(777);
    draws(f, 1);
    draws(d, 1);
    std::vector<double> filled(31);
    f.fill(filled.data(), 31);
    EXPECT_EQ(filled, draws(d, 31)) << what;
    EXPECT_EQ(draws(f, 4), draws(d, 4)) << what << ": both end in the same state";
    // Re-seeding restarts the sequence.
    G r(99);
    std::vector<double> first = draws(r, 9);
    r.seed(99);
    EXPECT_EQ(draws(r, 9), first) << what;
}

TEST(RandomGenerators, AreValuesThatCopyFillAndReseedConsistently) {
    expectValueSemantics<UniformGenerator>("uniform");
    expectValueSemantics<NormalGenerator>("normal");
    expectValueSemantics<ExponentialGenerator>("exponential");
}

TEST(RandomGenerators, SequencesAreFixedForASeed) {
    // The same on every machine: these values must never change.
    UniformGenerator u(1);
    EXPECT_EQ(u.draw(), 0.417022004702574);
    EXPECT_EQ(u.draw(), 0.7203244934421581);
    NormalGenerator n(1);
    EXPECT_EQ(n.draw(), -0.61175641365007538);
    EXPECT_EQ(n.draw(), 1.6243453636632417);
    ExponentialGenerator e(-7);  // negative seeds are taken modulo 2^32
    EXPECT_EQ(e.draw(), 0.057287114562439775);
}

TEST(RandomGenerators, DistributionsHaveTheirRangeAndMoments) {
    const int n = 200000;
    UniformGenerator u(5);
    NormalGenerator g(6);
    ExponentialGenerator e(7);
    double su = 0, sg = 0, sg2 = 0, se = 0;
    for (int i = 0; i < n; ++i) {
        double x = u.draw();
        ASSERT_TRUE(x >= 0.0 && x < 1.0);
        su += x;
        double z = g.draw();
        ASSERT_TRUE(std::isfinite(z));
        sg += z;
        sg2 += z * z;
        double y = e.draw();
        ASSERT_TRUE(y >= 0.0 && std::isfinite(y));
        se += y;
    }
    EXPECT_NEAR(su / n, 0.5, 0.005);
    EXPECT_NEAR(sg / n, 0.0, 0.01);
    EXPECT_NEAR(sg2 / n, 1.0, 0.02);
    EXPECT_NEAR(se / n, 1.0, 0.01);
}

TEST(RandomGenerators, ExponentialIsMinusLogOfOneMinusUniform) {
    // Same bit source, so each exponential draw is −ln(1 − u) of the uniform
    // draw; this checks the machine-independent logarithm against the C
    // library's.
    UniformGenerator u(2024);
    ExponentialGenerator e(2024);
    for (int i = 0; i < 20000; ++i) {
        double want = -std::log1p(-u.draw());
        double got = e.draw();
        EXPECT_NEAR(got, want, 4e-16 * std::max(1.0, want) + 1e-300) << i;
    }
}

}  // namespace
