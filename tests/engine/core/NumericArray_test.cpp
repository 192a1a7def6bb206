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

// A bare array is the null array: every query answers 0 and every
// operation that yields an array hands out another bare one.
TEST(NumericArray, BaseDefaultsAnswerNothing) {
    NumericArray* bare = new NumericArray();
    Arr holder(bare);
    Arr other(DoubleArray::create(1, 1));
    EXPECT_EQ(bare->rows(), 0);
    EXPECT_EQ(bare->cols(), 0);
    EXPECT_EQ(bare->isReal(), 0);
    EXPECT_EQ(bare->isComplex(), 0);
    EXPECT_EQ(bare->isScalar(), 0);
    EXPECT_EQ(bare->anyZero(), 0);
    EXPECT_EQ(bare->anyZeroReal(), 0);
    EXPECT_EQ(bare->reservedQuery(), 0);
    EXPECT_EQ(bare->data(), nullptr);
    EXPECT_EQ(bare->realAt(0, 0), 0.0);
    EXPECT_EQ(bare->imagAt(0, 0), 0.0);
    EXPECT_EQ(bare->minValue(), 0.0);
    EXPECT_EQ(bare->maxValue(), 0.0);
    NumericArray* out = nullptr;
    NumericArray* out2 = nullptr;
    NumericArray* out3 = nullptr;
    EXPECT_EQ(bare->chol(&out, ""), 0);
    EXPECT_EQ(bare->lu(&out, &out2), 0);
    EXPECT_EQ(bare->qr(&out, &out2, &out3, "", 1), 0);
    EXPECT_EQ(bare->svd(&out, &out2, &out3), 0);
    bare->clone(&out);
    bare->sort(&out, &out2);
    EXPECT_EQ(out, nullptr);  // nothing was stored
    EXPECT_EQ(out2, nullptr);
    bare->setElement(0, 0, 1);  // no effect, no crash
    bare->reshape(2, 2);
    bare->assign(other.get());
    EXPECT_EQ(bare->rows(), 0);

    using Unary = NumericArray* (NumericArray::*)() const;
    const Unary unary[] = {&NumericArray::toRealArray, &NumericArray::toRowVector, &NumericArray::round,
                           &NumericArray::inverse,     &NumericArray::det,         &NumericArray::abs,
                           &NumericArray::asin,        &NumericArray::conj,        &NumericArray::zerosLike,
                           &NumericArray::sqrt};
    for (Unary op : unary) {
        Arr r((bare->*op)());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->isReal() + r->isComplex(), 0);
        EXPECT_EQ(r->rows(), 0);
    }
    Arr sum(bare->sum(-1)), added(bare->add(other.get())), maxed(bare->max(1));
    EXPECT_EQ(sum->rows() + added->rows() + maxed->rows(), 0);
    DComplexVec* cache = nullptr;
    Arr f(bare->fft(&cache));
    EXPECT_EQ(cache, nullptr);
    Arr fill(bare->fillUniform(UniformGenerator(1)));
    EXPECT_EQ(fill->isReal(), 0);
    Arr sel(bare->select(IntVec{0}, IntVec{0}));
    EXPECT_EQ(sel->rows(), 0);
}

TEST(NumericArray, SizeLimitTable) {
    struct {
        std::int64_t rows, cols;
        bool allowed;
    } cases[] = {
        {0, 0, true},          {1, 1, true},           {0, 5, true},
        {-1, 1, false},        {1, -1, false},         {46340, 46340, true},
        {65536, 32768, false}, {2147483647, 1, true},  {1, 2147483648LL, false},
        {3, 715827883, false}, {3, 715827882, true},   {INT64_MAX, 2, false},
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
        EXPECT_EQ(a->isReal() + a->isComplex(), 1);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(a->realAt(-1, k), 0.0);  // new arrays are zero-filled
    }
}

}  // namespace
