#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KitTestSupport.h"
#include "platform/numerics/FftPlan.h"
#include "platform/numerics/FftPlanCache.h"

namespace {

std::vector<DComplex> signal(KitIndex n, std::uint64_t seed) {
    TestRandom g(seed);
    std::vector<DComplex> x(static_cast<std::size_t>(n));
    for (DComplex& z : x) {
        const double re = g.next();
        z = DComplex(re, g.next());
    }
    return x;
}

bool sameBits(const std::vector<DComplex>& a, const std::vector<DComplex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(DComplex)) == 0;
}

TEST(FftPlanCache, ASecondTransformOfALengthMakesNoPlan) {
    FftPlanCache cache;
    auto x = signal(1000, 1), y = x;
    cache.transform(x.data(), 1000, false);
    EXPECT_EQ(cache.plansMade(), 1);
    cache.transform(y.data(), 1000, false);
    cache.transform(y.data(), 1000, true);  // the inverse uses the same plan
    EXPECT_EQ(cache.plansMade(), 1);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.holds(1000));
    EXPECT_EQ(cache.plan(1000).get(), cache.plan(1000).get());
    EXPECT_EQ(cache.plansMade(), 1);
}

// Through the cache, with its workspace kept across lengths, every result is
// the bits a fresh plan gives on its own.
TEST(FftPlanCache, ResultsAreThoseOfAFreshPlan) {
    FftPlanCache cache;
    for (KitIndex n : {KitIndex(1), KitIndex(6), KitIndex(1009), KitIndex(360), KitIndex(1009), KitIndex(2 * 67 * 3)}) {
        for (bool inverse : {false, true}) {
            const auto x = signal(n, static_cast<std::uint64_t>(n));
            std::vector<DComplex> want(x.size()), got = x;
            FftPlan(n).execute(x.data(), want.data(), inverse);
            cache.transform(got.data(), n, inverse);
            EXPECT_TRUE(sameBits(got, want)) << "n=" << n << " inverse=" << inverse;
        }
    }
}

// At most maxPlans plans; the least recently used goes first.
TEST(FftPlanCache, EvictsTheLeastRecentlyUsedPlanBeyondItsCount) {
    FftPlanCache cache(3, std::size_t(1) << 30);
    for (KitIndex n : {10, 12, 14}) cache.plan(n);
    cache.plan(10);  // 12 is now the oldest
    cache.plan(18);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.holds(12));
    for (KitIndex n : {10, 14, 18}) EXPECT_TRUE(cache.holds(n)) << n;
    EXPECT_EQ(cache.plansMade(), 4);
    cache.plan(12);  // made again
    EXPECT_EQ(cache.plansMade(), 5);
    EXPECT_FALSE(cache.holds(14));
}

// The bytes of the kept plans stay within the budget, except that the plan
// just asked for is kept even when it alone is over it.
TEST(FftPlanCache, KeepsItsPlansWithinTheByteBudget) {
    const std::size_t one = FftPlan(1000).bytes(), big = FftPlan(1009).bytes();
    ASSERT_GT(one, 0u);
    ASSERT_GT(big, one);  // a prime length holds a Bluestein sub-plan and its chirp
    FftPlanCache cache(8, 2 * one + one / 2);
    cache.plan(1000);
    cache.plan(1001);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_LE(cache.bytes(), 2 * one + one / 2);
    ASSERT_GT(big, 2 * one + one / 2);
    cache.plan(1009);  // over the budget alone: the others go, it stays
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.holds(1009));
    EXPECT_EQ(cache.bytes(), big);

    FftPlanCache tiny(8, 1);
    auto x = signal(1009, 3);
    tiny.transform(x.data(), 1009, false);
    tiny.transform(x.data(), 1009, false);
    EXPECT_EQ(tiny.size(), 1u);
    EXPECT_EQ(tiny.plansMade(), 1);
    tiny.clear();
    EXPECT_EQ(tiny.size(), 0u);
    EXPECT_EQ(tiny.bytes(), 0u);
}

}  // namespace
