// Large blocks given back are kept for the next request they fit, within their bounds; small
// ones and requests they do not fit go to the C allocator; vectors grow into spare room.
#include "platform/numerics/KitBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/numerics/DoubleGenMat.h"
#include "platform/numerics/DoubleVec.h"

namespace {

class KitBlocksTest : public ::testing::Test {
protected:
    void SetUp() override { KitBlocks::trim(); }
    void TearDown() override { KitBlocks::trim(); }
};

TEST_F(KitBlocksTest, ALargeBlockGivenBackIsTakenAgainZeroedWhenAsked) {
    const std::size_t large = KitBlocks::kLargeBlock * 2;
    std::size_t granted = 0;
    void* a = KitBlocks::allocate(large, false, granted);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(granted, large);
    std::memset(a, 0xAB, large);
    KitBlocks::release(a, granted);
    EXPECT_EQ(KitBlocks::keptCount(), 1);
    EXPECT_EQ(KitBlocks::keptBytes(), large);
    // A request a little smaller takes it, with its whole size; zeroed means zero.
    void* b = KitBlocks::allocate(large - 1000, true, granted);
    EXPECT_EQ(b, a);
    EXPECT_EQ(granted, large);
    EXPECT_EQ(KitBlocks::keptCount(), 0);
    const unsigned char* bytes = static_cast<const unsigned char*>(b);
    for (std::size_t k = 0; k < large - 1000; ++k) ASSERT_EQ(bytes[k], 0u) << k;
    KitBlocks::release(b, granted);
    // Much smaller requests and small blocks do not take a kept block.
    void* c = KitBlocks::allocate(large / 2, false, granted);
    EXPECT_NE(c, a);
    EXPECT_EQ(KitBlocks::keptCount(), 1);
    KitBlocks::release(c, granted);
    void* small = KitBlocks::allocate(100, false, granted);
    KitBlocks::release(small, granted);
    EXPECT_EQ(KitBlocks::keptCount(), 2);
}

TEST_F(KitBlocksTest, KeptBlocksStayWithinTheirBoundsOldestLeavingFirst) {
    const int n = KitBlocks::kMaxKept + 3;
    void* blocks[n];
    std::size_t sizes[n];
    for (int k = 0; k < n; ++k) {
        blocks[k] = KitBlocks::allocate(KitBlocks::kLargeBlock * std::size_t(k + 1), false, sizes[k]);
        ASSERT_NE(blocks[k], nullptr);
    }
    std::size_t newest = 0;
    for (int k = 0; k < n; ++k) {
        KitBlocks::release(blocks[k], sizes[k]);
        if (k >= n - KitBlocks::kMaxKept) newest += sizes[k];
    }
    EXPECT_EQ(KitBlocks::keptCount(), KitBlocks::kMaxKept);
    EXPECT_EQ(KitBlocks::keptBytes(), newest);
    // Switched off, nothing is kept.
    KitBlocks::setKeeping(false);
    EXPECT_EQ(KitBlocks::keptCount(), 0);
    std::size_t granted = 0;
    void* b = KitBlocks::allocate(KitBlocks::kLargeBlock, false, granted);
    KitBlocks::release(b, granted);
    EXPECT_EQ(KitBlocks::keptCount(), 0);
    KitBlocks::setKeeping(true);
}

TEST_F(KitBlocksTest, VectorsGrowIntoSpareRoomByHalfAgain) {
    DoubleVec v;
    KitIndex grownTimes = 0, lastCapacity = 0;
    for (KitIndex n = 1; n <= 100000; ++n) {
        v.extendUnset(n);
        v[n - 1] = double(n);
        if (v.capacity() != lastCapacity) {
            ++grownTimes;
            EXPECT_GE(v.capacity(), n);
            lastCapacity = v.capacity();
        }
    }
    EXPECT_LT(grownTimes, 40);
    for (KitIndex k = 0; k < v.length(); ++k) ASSERT_EQ(v[k], double(k + 1));
    // A copy holds its elements only.
    DoubleVec copy(v);
    EXPECT_EQ(copy.capacity(), copy.length());
}

TEST_F(KitBlocksTest, AGrowingBlockTakesAKeptBlockWithRoomToGrowInto) {
    std::size_t granted = 0;
    void* big = KitBlocks::allocate(KitBlocks::kLargeBlock * 8, false, granted);
    ASSERT_NE(big, nullptr);
    KitBlocks::release(big, granted);
    DoubleVec v;
    v.extendUnset(KitIndex(KitBlocks::kLargeBlock / sizeof(double)));
    EXPECT_EQ(static_cast<void*>(v.data()), big);
    EXPECT_EQ(v.capacity(), KitIndex(KitBlocks::kLargeBlock * 8 / sizeof(double)));
    EXPECT_EQ(KitBlocks::keptCount(), 0);
    // A fresh request of that size would not have taken it.
    KitBlocks::release(KitBlocks::allocate(KitBlocks::kLargeBlock * 8, false, granted), granted);
    void* other = KitBlocks::allocate(KitBlocks::kLargeBlock, false, granted);
    EXPECT_EQ(granted, KitBlocks::kLargeBlock);
    EXPECT_EQ(KitBlocks::keptCount(), 1);
    KitBlocks::release(other, granted);
}

TEST_F(KitBlocksTest, MatricesGrowInPlaceKeepingEveryElementWithZerosAround) {
    DoubleGenMat m(2, 3);
    for (KitIndex k = 0; k < 6; ++k) m[k] = double(k + 1);
    m.growTo(4, 3);  // rows of a matrix: the columns move apart
    ASSERT_EQ(m.rows(), 4);
    const double rows[] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0};
    for (KitIndex k = 0; k < 12; ++k) EXPECT_EQ(m[k], rows[k]) << k;
    m.growTo(4, 5);  // columns: appended
    for (KitIndex k = 12; k < 20; ++k) EXPECT_EQ(m[k], 0.0) << k;
    m.growTo(5, 6);  // both at once
    EXPECT_EQ(m(1, 2), 6.0);
    EXPECT_EQ(m(4, 5), 0.0);
    EXPECT_EQ(m(3, 0), 0.0);
    DoubleGenMat column(3, 1, 7.0);
    column.growTo(5, 1);
    EXPECT_EQ(column[2], 7.0);
    EXPECT_EQ(column[4], 0.0);
    DoubleGenMat none;
    none.growTo(2, 2);
    for (KitIndex k = 0; k < 4; ++k) EXPECT_EQ(none[k], 0.0);
}

}  // namespace
