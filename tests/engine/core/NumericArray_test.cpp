/*
 * Checks NumericArray's size rule and its release, both through the base interface. sizeAllowed is
 * run over a table of shapes around the 32-bit element limit. release is given null, each subclass
 * and a bare base object. A real and a complex array are then read through the same base pointer.
 */
#include "engine/core/NumericArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/support/ArrayChecks.h"
#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/ExponentialGenerator.h"
#include "platform/numerics/IntVec.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

using array_checks::Arr;

// The cases bracket a product of at most 2147483647 with no negative side. 46340² = 2147395600
// passes, while 65536×32768 = 2^31 fails. 3×715827882 = 2147483646 passes, while 3×715827883 =
// 2147483649 fails. INT64_MAX×2 must fail even though the product overflows 64 bits.
TEST(NumericArray, SizeLimitTable) {
    struct {
        std::int64_t rows, cols;
        bool allowed;
    } cases[] = {
        {0, 0, true},          {1, 1, true},          {0, 5, true},
        {-1, 1, false},        {1, -1, false},        {46340, 46340, true},
        {65536, 32768, false}, {2147483647, 1, true}, {1, 2147483648LL, false},
        {3, 715827883, false}, {3, 715827882, true},  {INT64_MAX, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumericArray::sizeAllowed(c.rows, c.cols), c.allowed) << c.rows << " x " << c.cols;
}

TEST(NumericArray, ReleaseGivesBackEitherClassAndIgnoresNull) {
    NumericArray::release(nullptr);
    NumericArray::release(DoubleArray::create(10, 10));
    NumericArray::release(ComplexArray::create(10, 10));
    NumericArray::release(new NumericArray());
    // Both classes seen through the interface.
    Arr r(DoubleArray::create(2, 3)), z(ComplexArray::create(3, 2));
    const NumericArray* both[] = {r.get(), z.get()};
    for (const NumericArray* a : both) {
        EXPECT_EQ(a->rows() * a->cols(), 6);
        // The sum being 1 means exactly one of the two predicates holds for each class.
        EXPECT_EQ(a->isReal() + a->isComplex(), 1);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(a->realAt(-1, k), 0.0);  // new arrays are zero-filled
    }
}

}  // namespace
