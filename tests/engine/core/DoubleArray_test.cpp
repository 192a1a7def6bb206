/*
 * Tests the real array type through its NumericArray interface: making arrays and their size
 * limits, element access, copies and reshapes, index selection, element-by-element arithmetic and
 * its operand pairing, reductions, sorting, element functions that turn complex, joining, matrix
 * factorizations, solving, random fills and Fourier transforms. The realArray and complexArray
 * helpers list values row by row, while the arrays store them by column; realAt(-1, k) reads the
 * k-th element in that column order. Most methods return a newly made array that the test wraps in
 * Arr. The factorizations fill out-parameters instead, return 0 on success, and return 1 with the
 * outputs left null when they refuse the input.
 */
#include "engine/core/DoubleArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/support/ArrayChecks.h"
#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/ExponentialGenerator.h"
#include "platform/numerics/IntVec.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

using namespace array_checks;

// Largest difference between two real arrays of the same shape.
double maxDiff(const NumericArray* a, const NumericArray* b) {
    // These are EXPECT checks, not ASSERT, so a shape mismatch is reported and the loop still runs
    // over this array's element count.
    EXPECT_EQ(a->rows(), b->rows());
    EXPECT_EQ(a->cols(), b->cols());
    double d = 0;
    // Compares by linear address, so the two arrays only need the same column-order layout; two
    // fills from the same generator state should give 0.
    for (int k = 0; k < a->rows() * a->cols(); ++k) d = std::max(d, std::fabs(a->realAt(-1, k) - b->realAt(-1, k)));
    return d;
}

TEST(DoubleArray, CreateIsZeroFilledAndRefusesBadSizes) {
    Arr a(DoubleArray::create(3, 4));
    ASSERT_TRUE(a);
    // All 12 places of the 3 x 4 array are read in column order, and each must be zero on
    // creation.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(a->realAt(-1, k), 0.0);
    EXPECT_EQ(DoubleArray::create(-1, 3), nullptr);
    EXPECT_EQ(DoubleArray::create(65536, 65536), nullptr);  // 2^32 elements: over the limit
    // 2147483647 * 2 does not fit in an int, and that size is refused as well.
    EXPECT_EQ(DoubleArray::create(2147483647, 2), nullptr);
    // A 0 x 0 array is a valid empty result, not a failure, so create returns an object here.
    Arr empty(DoubleArray::create(0, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->rows(), 0);
}

TEST(DoubleArray, ElementAccessByPositionAndLinearAddress) {
    Arr a(DoubleArray::create(2, 3));
    a->setElement(-1, 5, 7.5);  // sixth element in column order = (1, 2)
    EXPECT_EQ(a->realAt(1, 2), 7.5);
    EXPECT_EQ(a->realAt(-1, 5), 7.5);
    // In a 2-row array, (1, 0) has the linear address 1 + 0 * 2 = 1, which the next two reads
    // confirm.
    a->setElement(1, 0, 2.0);
    EXPECT_EQ(a->realAt(-1, 1), 2.0);
    // data() exposes the column-order storage itself, so index 1 is the same place as (1, 0).
    EXPECT_EQ(a->data()[1], 2.0);
    a->setComplexElement(0, 1, 3.0, 9.0);  // real array stores re only
    EXPECT_EQ(a->realAt(0, 1), 3.0);
    EXPECT_EQ(a->imagAt(0, 1), 0.0);

    Arr z = complexArray(1, 2, {{4, 5}, {0, 0}});
    // Only the real part 4 of z(0, 0) = 4 + 5i lands in this real array.
    a->setElementFrom(0, 0, z.get(), 0, 0);
    EXPECT_EQ(a->realAt(0, 0), 4.0);
    // Writes the logical not of the source element: 4 + 5i is nonzero, so the result is 0.
    a->setNotElementFrom(0, 0, z.get(), 0, 0);
    EXPECT_EQ(a->realAt(0, 0), 0.0);
    // Row -1 makes the source index linear: z's second element is 0 + 0i, so its not is 1.
    a->setNotElementFrom(0, 0, z.get(), -1, 1);
    EXPECT_EQ(a->realAt(0, 0), 1.0);
    Arr pureImag = complexArray(1, 1, {{0, 2}});
    a->setNotElementFrom(0, 0, pureImag.get(), 0, 0);
    EXPECT_EQ(a->realAt(0, 0), 0.0);  // 0 + 2i is not zero in both parts
}

TEST(DoubleArray, QueriesAndZeroTests) {
    Arr s = realArray(1, 1, {4});
    Arr m = realArray(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(s->isScalar(), 1);
    EXPECT_EQ(m->isScalar(), 0);
    EXPECT_EQ(m->isReal(), 1);
    EXPECT_EQ(m->isComplex(), 0);
    // For a real array, reservedQuery answers 0.
    EXPECT_EQ(m->reservedQuery(), 0);
    EXPECT_EQ(m->anyZero(), 0);
    EXPECT_EQ(m->anyZeroReal(), 0);
    Arr negZero = realArray(1, 3, {1, -0.0, 2});
    // -0.0 compares equal to 0, so it counts as a zero in both tests.
    EXPECT_EQ(negZero->anyZero(), 1);
    EXPECT_EQ(negZero->anyZeroReal(), 1);
    Arr tiny = realArray(1, 2, {DBL_MIN / 4, 1});  // subnormal, not zero
    EXPECT_EQ(tiny->anyZeroReal(), 0);
}

TEST(DoubleArray, CopiesAreDeepAndShapesChangeInPlace) {
    Arr a = realArray(2, 2, {1, 2, 3, 4});
    NumericArray* raw = nullptr;
    // clone fills its out-parameter with a separate copy, so the later write to a leaves c at 1.
    a->clone(&raw);
    Arr c(raw);
    a->setElement(0, 0, 99);
    EXPECT_EQ(c->realAt(0, 0), 1.0);

    Arr z = complexArray(1, 3, {{1, 2}, {3, 4}, {5, 6}});
    a->assign(z.get());  // takes real parts and the shape
    expectReal(a.get(), 1, 3, {1, 3, 5});

    // The list 1 2 3 4 fills [1 2; 3 4]; read by column, the row vector becomes 1 3 2 4, and
    // reshape keeps that same order.
    Arr row(c->toRowVector());
    expectReal(row.get(), 1, 4, {1, 3, 2, 4});
    c->reshape(1, 4);
    expectReal(c.get(), 1, 4, {1, 3, 2, 4});
    Arr t(realArray(2, 3, {1, 2, 3, 4, 5, 6})->transpose());
    expectReal(t.get(), 3, 2, {1, 4, 2, 5, 3, 6});
    Arr zeros(t->zerosLike());
    expectReal(zeros.get(), 3, 2, {0, 0, 0, 0, 0, 0});
    // imag of a real array is an all-zero array of the same shape.
    Arr im(t->imag());
    expectReal(im.get(), 3, 2, {0, 0, 0, 0, 0, 0});
}

TEST(DoubleArray, SelectByIndexVectors) {
    Arr a = realArray(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Both index vectors are 0-based: rows 2 and 0 of column 1 of [1 2 3; 4 5 6; 7 8 9] give 8 and
    // then 2.
    Arr s(a->select(IntVec{2, 0}, IntVec{1}));
    expectReal(s.get(), 2, 1, {8, 2});
    // The storage in column order is 1 4 7 2 5 8 3 6 9, so addresses 0, 4, 8 and 1 pick 1, 5, 9
    // and 4, as a 1 x 4 row.
    Arr l(a->selectLinear(IntVec{0, 4, 8, 1}));
    expectReal(l.get(), 1, 4, {1, 5, 9, 4});
}

// Operand pairing: 1 x 1 left meets every element (other's shape), 1 x 1
// right meets every element (this shape), else element meets element.
TEST(DoubleArray, OperandPairingForArithmetic) {
    // v holds [1 2; 4 8], which is 1 2 4 8 in column order; every expected vector below is listed
    // in that column order because it is compared by linear address.
    Arr x = realArray(1, 1, {10});
    Arr v = realArray(2, 2, {1, 4, 2, 8});  // column order 1 2 4 8
    Arr w = realArray(2, 2, {2, 2, 2, 2});
    struct Case {
        const char* name;
        // A pointer to a const member that takes the other operand and returns a new array, so one
        // table drives every operation.
        NumericArray* (NumericArray::*op)(const NumericArray*) const;
        std::vector<double> scalarLeft, scalarRight, full;
    } cases[] = {
        {"add", &NumericArray::add, {11, 12, 14, 18}, {11, 12, 14, 18}, {3, 4, 6, 10}},
        {"subtract", &NumericArray::subtract, {9, 8, 6, 2}, {-9, -8, -6, -2}, {-1, 0, 2, 6}},
        {"times", &NumericArray::multiplyElements, {10, 20, 40, 80}, {10, 20, 40, 80}, {2, 4, 8, 16}},
        {"divide", &NumericArray::divideElements, {10, 5, 2.5, 1.25}, {0.1, 0.2, 0.4, 0.8}, {0.5, 1, 2, 4}},
        {"power", &NumericArray::powerElements, {10, 100, 1e4, 1e8}, {1, 1024, 1048576, 1073741824}, {1, 4, 16, 64}},
        {"greater", &NumericArray::greater, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}},
        {"lessEqual", &NumericArray::lessEqual, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}},
        {"rem", &NumericArray::rem, {0, 0, 2, 2}, {1, 2, 4, 8}, {1, 0, 0, 0}},
        {"max", &NumericArray::maxElements, {10, 10, 10, 10}, {10, 10, 10, 10}, {2, 2, 4, 8}},
        {"min", &NumericArray::minElements, {1, 2, 4, 8}, {1, 2, 4, 8}, {1, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // left puts the 1 x 1 operand first (x op v) and right puts it second (v op x). For
        // subtract, left gives 10 - 1 = 9, ..., 10 - 8 = 2, and right gives the negated values.
        Arr left(((*x).*c.op)(v.get()));
        Arr right(((*v).*c.op)(x.get()));
        Arr full(((*v).*c.op)(w.get()));
        // Each result pairs with its expected list. Power on the right, for example, gives 2^10 =
        // 1024 and 4^10 = 1048576, and rem on the left gives rem(10, 4) = 2.
        for (auto [arr, want] : {std::pair{left.get(), &c.scalarLeft}, std::pair{right.get(), &c.scalarRight},
                                 std::pair{full.get(), &c.full}}) {
            ASSERT_NE(arr, nullptr);
            ASSERT_EQ(arr->rows(), 2);
            ASSERT_EQ(arr->cols(), 2);
            EXPECT_EQ(arr->isReal(), 1);
            for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(arr->realAt(-1, k), (*want)[k]) << k;
        }
    }
}

TEST(DoubleArray, RelationsAndLogicalOperations) {
    Arr a = realArray(1, 4, {1, -0.0, 3, NAN});
    Arr b = realArray(1, 4, {1, 0, 2, 1});
    // -0.0 equals 0, and a NaN is equal to nothing, so the fourth place is 0 here and 1 for
    // notEqual.
    expectReal(Arr(a->equal(b.get())).get(), 1, 4, {1, 1, 0, 0});
    expectReal(Arr(a->notEqual(b.get())).get(), 1, 4, {0, 0, 1, 1});
    expectReal(Arr(a->greaterEqual(b.get())).get(), 1, 4, {1, 1, 1, 0});
    expectReal(Arr(a->less(b.get())).get(), 1, 4, {0, 0, 0, 0});
    // Logical operations treat NaN as true (nonzero) and both zeros as false.
    expectReal(Arr(a->logicalAnd(b.get())).get(), 1, 4, {1, 0, 1, 1});
    expectReal(Arr(a->logicalOr(b.get())).get(), 1, 4, {1, 0, 1, 1});
    Arr zero = realArray(1, 1, {-0.0});
    // A 1 x 1 -0.0 counts as false, so the or follows b alone: 1 0 2 1 becomes 1 0 1 1.
    expectReal(Arr(zero->logicalOr(b.get())).get(), 1, 4, {1, 0, 1, 1});
    expectReal(Arr(a->atan2(b.get())).get(), 1, 4, {std::atan2(1, 1), std::atan2(-0.0, 0.0), std::atan2(3, 2), NAN});
    // Different shapes, neither 1 x 1: min(rows) x min(cols), paired by (i, j).
    Arr big = realArray(2, 3, {1, 2, 3, 4, 5, 6});
    Arr small = realArray(3, 2, {1, 9, 9, 5, 0, 0});
    // The 2 x 2 overlap pairs big's 1 2; 4 5 with small's 1 9; 9 5, so only (0, 0) and (1, 1) are
    // equal.
    expectReal(Arr(big->equal(small.get())).get(), 2, 2, {1, 0, 0, 1});
    // rem takes the sign of the dividend.
    expectReal(Arr(realArray(1, 2, {-7, 7})->rem(realArray(1, 1, {3}).get())).get(), 1, 2, {-1, 1});
}

// With the row/column product switch the callers pass operands of different
// shapes with equal counts: elements pair in column order, this array's shape.
// Callers pass equal shapes or a 1 x 1 operand; anything else must still
// stay within both operands' storage.
TEST(DoubleArray, UnequalShapesNeverReadOutsideTheOperands) {
    Arr a = realArray(2, 2, {1, 5, 3, 4});
    Arr b = realArray(3, 1, {2, 2, 2});
    // The results take the 3 x 2 shape. Only the pairs max(1, 2) = 2 and max(3, 2) = 3 are filled,
    // and every other place stays 0.
    expectReal(Arr(a->maxElements(b.get())).get(), 3, 2, {2, 0, 3, 0, 0, 0});
    expectReal(Arr(a->minElements(b.get())).get(), 3, 2, {1, 0, 2, 0, 0, 0});
    expectReal(Arr(a->powerElements(b.get())).get(), 2, 1, {1, 9});
    // a's column order 1 3 5 4 meets b's 2 2 2, which gives 3 5 7 in column order; the fourth
    // place has no partner and stays 0.
    expectReal(Arr(a->add(b.get())).get(), 2, 2, {3, 7, 5, 0});  // unpaired places stay 0
    Arr z = complexArray(3, 1, {{2, 0}, {2, 0}, {2, 0}});
    expectComplex(Arr(a->maxElements(z.get())).get(), 3, 2, {2, 0, 3, 0, 0, 0}, 0);
}

TEST(DoubleArray, ElementProductOfDifferentShapesWithEqualCounts) {
    Arr a = realArray(2, 3, {1, 2, 3, 4, 5, 6});  // column order 1 4 2 5 3 6
    Arr b = realArray(3, 2, {1, 2, 3, 4, 5, 6});  // column order 1 3 5 2 4 6
    // The column orders 1 4 2 5 3 6 and 1 3 5 2 4 6 multiply to 1 12 10 10 12 36. Laid out 2 x 3
    // by column, that is [1 10 12; 12 10 36].
    expectReal(Arr(a->multiplyElements(b.get())).get(), 2, 3, {1, 10, 12, 12, 10, 36});
    expectReal(Arr(a->divideElements(b.get())).get(), 2, 3, {1, 0.4, 0.75, 4.0 / 3, 2.5, 1}, 1e-15);
}

TEST(DoubleArray, MixedRealAndComplexOperands) {
    Arr r = realArray(1, 2, {1, 2});
    Arr z = complexArray(1, 2, {{0, 1}, {1, 1}});
    expectComplex(Arr(r->add(z.get())).get(), 1, 2, {{1, 1}, {3, 1}}, 0);
    expectComplex(Arr(r->subtract(z.get())).get(), 1, 2, {{1, -1}, {1, -1}}, 0);
    // 1 * i = i and 2 * (1 + i) = 2 + 2i. The result turns complex as soon as one operand is
    // complex.
    expectComplex(Arr(r->multiplyElements(z.get())).get(), 1, 2, {{0, 1}, {2, 2}}, 0);
    expectComplex(Arr(r->divideElements(z.get())).get(), 1, 2, {{0, -1}, {1, -1}}, 1e-15);
    // Direction 1 places the operands side by side (1 x 4) and direction 0 stacks them (2 x 2),
    // and the real parts gain a zero imaginary part.
    expectComplex(Arr(r->concat(z.get(), 1)).get(), 1, 4, {{1, 0}, {2, 0}, {0, 1}, {1, 1}}, 0);
    expectComplex(Arr(z->concat(r.get(), 0)).get(), 2, 2, {{0, 1}, {1, 1}, {1, 0}, {2, 0}}, 0);
    // Orderings read real parts only; == and != compare both parts.
    expectReal(Arr(r->greater(z.get())).get(), 1, 2, {1, 1});
    Arr one = realArray(1, 1, {1});
    Arr onePlus = complexArray(1, 1, {{1, 2}});
    expectReal(Arr(one->equal(onePlus.get())).get(), 1, 1, {0});
    // The check runs in both operand orders, because the complex array may sit on either side.
    expectReal(Arr(onePlus->equal(one.get())).get(), 1, 1, {0});
    expectReal(Arr(one->notEqual(onePlus.get())).get(), 1, 1, {1});
    expectReal(Arr(one->equal(complexArray(1, 1, {{1, 0}}).get())).get(), 1, 1, {1});
    // rem and atan2 stay real.
    expectReal(Arr(realArray(1, 1, {7})->rem(complexArray(1, 1, {{4, 9}}).get())).get(), 1, 1, {3});
}

TEST(DoubleArray, PowerSwitchesToComplexOnlyWhenNeeded) {
    // The principal cube root of -8 is 2 at angle pi/3, which is 1 + sqrt(3) i.
    Arr p(realArray(1, 1, {-8})->powerElements(realArray(1, 1, {1.0 / 3}).get()));
    expectComplex(p.get(), 1, 1, {{1, std::sqrt(3.0)}}, 1e-12);
    expectReal(Arr(realArray(1, 1, {-8})->powerElements(realArray(1, 1, {2}).get())).get(), 1, 1, {64});
    // Zero raised to a negative whole power gives DBL_MAX, not infinity, while zero raised to -0.5
    // gives 0.
    expectReal(Arr(realArray(1, 1, {0})->powerElements(realArray(1, 1, {-1}).get())).get(), 1, 1, {DBL_MAX});
    expectReal(Arr(realArray(1, 1, {0})->powerElements(realArray(1, 1, {-0.5}).get())).get(), 1, 1, {0});
    // Any base raised to 0 gives 1, NaN and zero included.
    expectReal(Arr(realArray(1, 3, {NAN, -5, 0})->powerElements(realArray(1, 1, {0}).get())).get(), 1, 3, {1, 1, 1});
    // A negative base met by a non-whole exponent anywhere makes all complex.
    Arr mixed(realArray(1, 2, {4, -4})->powerElements(realArray(1, 2, {0.5, 0.5}).get()));
    expectComplex(mixed.get(), 1, 2, {{2, 0}, {0, 2}}, 1e-12);
    // An exponent beyond the int range counts as not whole.
    Arr huge(realArray(1, 1, {-2})->powerElements(realArray(1, 1, {4294967296.0}).get()));
    // 4294967296 is 2^32 and lies past the int range, so it counts as a fractional exponent and
    // makes -2 to that power complex.
    EXPECT_EQ(huge->isComplex(), 1);
}

TEST(DoubleArray, ReductionsByDimsCode) {
    // m is [1 2; 3 4]. Code 0 works down each column (1 x cols) and 1 along each row (rows x 1);
    // for example, sum(0) gives 1 + 3 and 2 + 4.
    Arr m = realArray(2, 2, {1, 2, 3, 4});
    expectReal(Arr(m->sum(-1)).get(), 1, 1, {10});
    expectReal(Arr(m->sum(0)).get(), 1, 2, {4, 6});
    expectReal(Arr(m->sum(1)).get(), 2, 1, {3, 7});
    expectReal(Arr(m->sum(0.7)).get(), 1, 2, {4, 6});  // truncated toward zero
    expectReal(Arr(m->mean(-1)).get(), 1, 1, {2.5});
    expectReal(Arr(m->mean(0)).get(), 1, 2, {2, 3});
    expectReal(Arr(m->mean(1)).get(), 2, 1, {1.5, 3.5});
    expectReal(Arr(m->prod(-1)).get(), 1, 1, {24});
    expectReal(Arr(m->prod(0)).get(), 1, 2, {3, 8});
    expectReal(Arr(m->prod(1)).get(), 2, 1, {2, 12});
    expectReal(Arr(m->cumsum(-1)).get(), 2, 2, {1, 3, 6, 10});
    // Code 0 accumulates down each column: 1, 3 becomes 1, 4 and 2, 4 becomes 2, 6, which is [1 2;
    // 4 6] listed row by row.
    expectReal(Arr(m->cumsum(0)).get(), 2, 2, {1, 2, 4, 6});
    expectReal(Arr(m->cumsum(1)).get(), 2, 2, {1, 3, 3, 7});
    expectReal(Arr(m->cumprod(-1)).get(), 2, 2, {1, 2, 6, 24});
    expectReal(Arr(m->cumprod(0)).get(), 2, 2, {1, 2, 3, 8});
    expectReal(Arr(m->cumprod(1)).get(), 2, 2, {1, 2, 3, 12});
    // max and min run the other way: 0 is each row, 1 each column.
    expectReal(Arr(m->max(-1)).get(), 1, 1, {4});
    // Row maxima of [1 2; 3 4] are 2 and 4, returned as a 2 x 1 column.
    expectReal(Arr(m->max(0)).get(), 2, 1, {2, 4});
    expectReal(Arr(m->max(1)).get(), 1, 2, {3, 4});
    expectReal(Arr(m->min(0)).get(), 2, 1, {1, 3});
    expectReal(Arr(m->min(1)).get(), 1, 2, {1, 2});
    EXPECT_EQ(m->maxValue(), 4);
    EXPECT_EQ(m->minValue(), 1);
    // The diagonal is 1 + 5 + 9 = 15.
    expectReal(Arr(realArray(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9})->trace()).get(), 1, 1, {15});
    // A non-square trace stays within the storage.
    expectReal(Arr(realArray(3, 1, {1, 2, 3})->trace()).get(), 1, 1, {1});
}

// keys is the input, sorted the expected values, and index the 1-based position in keys of each
// sorted value. Ties pin the exact order the sort produces.
struct SortCase {
    std::vector<double> keys, sorted, index;
};

TEST(DoubleArray, SortOrderAndIndexOfTies) {
    // All-equal keys come back as 2 3 1, not 1 2 3, so tie order is not the input order.
    const SortCase cases[] = {
        {{3, 1, 2}, {1, 2, 3}, {2, 3, 1}},
        {{1, 1, 1}, {1, 1, 1}, {2, 3, 1}},
        {{2, 1, 2}, {1, 2, 2}, {2, 3, 1}},
        {{2, 2, 1, 1}, {1, 1, 2, 2}, {3, 4, 1, 2}},
        {{5}, {5}, {1}},
        {{-1, -3, 2, 0}, {-3, -1, 0, 2}, {2, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.keys.size());
        // Each case runs as a row and as a column. The outputs keep the input's orientation, which
        // the rows and cols checks confirm.
        for (bool column : {false, true}) {
            Arr a(DoubleArray::fromData(c.keys.data(), column ? n : 1, column ? 1 : n));
            NumericArray *s = nullptr, *ix = nullptr;
            a->sort(&s, &ix);
            Arr sorted(s), index(ix);
            ASSERT_EQ(sorted->rows(), a->rows());
            ASSERT_EQ(index->cols(), a->cols());
            for (int k = 0; k < n; ++k) {
                EXPECT_EQ(sorted->realAt(-1, k), c.sorted[k]) << k;
                EXPECT_EQ(index->realAt(-1, k), c.index[k]) << k;
            }
            EXPECT_EQ(a->realAt(-1, 0), c.keys[0]);  // this is not changed
        }
    }
    // A matrix sorts each column.
    Arr m = realArray(2, 2, {4, 1, 3, 2});
    NumericArray *s = nullptr, *ix = nullptr;
    m->sort(&s, &ix);
    Arr sorted(s), index(ix);
    expectReal(sorted.get(), 2, 2, {3, 1, 4, 2});
    expectReal(index.get(), 2, 2, {2, 1, 1, 2});
}

TEST(DoubleArray, TiesFollowTheSortStepsOnOrdinaryInput) {
    // A fixed seed keeps the trials repeatable. Keys come from a small range such as 0..1, so ties
    // are frequent and the tie order gets compared in full.
    std::mt19937 gen(77);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 2 + trial * 13;
        std::uniform_int_distribution<int> small(0, 1 + trial % 6);
        std::vector<double> keys(n), index(n);
        for (int k = 0; k < n; ++k) {
            keys[k] = small(gen);
            index[k] = k + 1;
        }
        Arr a(DoubleArray::fromData(keys.data(), 1, n));
        // The reference sorts the keys and their 1-based positions together; the positions it
        // leaves are the exact index order the array's sort must return.
        referenceQuickSort(keys, index, 0, n - 1);
        NumericArray *s = nullptr, *ix = nullptr;
        a->sort(&s, &ix);
        Arr sorted(s), got(ix);
        for (int k = 0; k < n; ++k) ASSERT_EQ(got->realAt(0, k), index[k]) << "n=" << n << " k=" << k;
    }
}

// Large inputs that a first-element pivot handles one element per level.
TEST(DoubleArray, SortsMillionsOfOrderedAndEqualKeys) {
    const int n = 1000000;
    std::vector<double> up(n), down(n), same(n, 7.0), organ(n);
    // The four inputs are rising, falling, all equal, and rising then falling.
    for (int k = 0; k < n; ++k) {
        up[k] = k;
        down[k] = n - k;
        organ[k] = k < n / 2 ? k : n - k;
    }
    for (const auto* keys : {&up, &down, &same, &organ}) {
        Arr a(DoubleArray::fromData(keys->data(), 1, n));
        NumericArray *s = nullptr, *ix = nullptr;
        a->sort(&s, &ix);
        Arr sorted(s), index(ix);
        // The vector is sized n + 1 because indices are 1-based.
        std::vector<char> seen(n + 1, 0);
        for (int k = 0; k < n; ++k) {
            // The values must not decrease, each index must be a new value in 1..n, and each index
            // must point back to a key equal to the sorted value.
            if (k > 0) {
                ASSERT_LE(sorted->realAt(-1, k - 1), sorted->realAt(-1, k)) << k;
            }
            const double p = index->realAt(-1, k);
            ASSERT_TRUE(p >= 1 && p <= n && !seen[static_cast<int>(p)]);
            seen[static_cast<int>(p)] = 1;
            ASSERT_EQ((*keys)[static_cast<int>(p) - 1], sorted->realAt(-1, k));
        }
    }
}

TEST(DoubleArray, SortMatchesReferenceOnRandomKeysAndSurvivesNaN) {
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> small(0, 20);
    for (int trial = 0; trial < 50; ++trial) {
        const int n = 1 + trial * 37;
        std::vector<double> keys(n);
        for (auto& k : keys) k = small(gen);
        Arr a(DoubleArray::fromData(keys.data(), n, 1));
        NumericArray *s = nullptr, *ix = nullptr;
        a->sort(&s, &ix);
        Arr sorted(s), index(ix);
        std::vector<double> want = keys;
        std::sort(want.begin(), want.end());
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(sorted->realAt(-1, k), want[k]);
            // Indices are checked by the key they point to, not by position, since ties may come
            // in any order.
            ASSERT_EQ(keys[static_cast<int>(index->realAt(-1, k)) - 1], want[k]);
        }
    }
    // NaN keys: every element stays, nothing is read outside the range.
    std::vector<double> keys(1000);
    // Every seventh key is NaN. Only the index permutation is checked, because where NaNs land in
    // the order is not fixed.
    for (int k = 0; k < 1000; ++k) keys[k] = (k % 7 == 0) ? NAN : (k * 7919) % 1000;
    Arr a(DoubleArray::fromData(keys.data(), 1, 1000));
    NumericArray *s = nullptr, *ix = nullptr;
    a->sort(&s, &ix);
    Arr sorted(s), index(ix);
    std::vector<char> seen(1001, 0);
    for (int k = 0; k < 1000; ++k) {
        const int p = static_cast<int>(index->realAt(-1, k));
        ASSERT_TRUE(p >= 1 && p <= 1000 && !seen[p]);
        seen[p] = 1;
    }
}

TEST(DoubleArray, ElementFunctionsAndTheirRangeRules) {
    Arr half = realArray(1, 2, {-0.5, 0.5});
    expectReal(Arr(half->asin()).get(), 1, 2, {std::asin(-0.5), std::asin(0.5)});
    expectReal(Arr(half->acos()).get(), 1, 2, {std::acos(-0.5), std::acos(0.5)});
    // One element outside [-1, 1] makes the result complex, and every
    // element keeps its correct value, negative ones included.
    Arr mixed = realArray(1, 5, {-0.5, 0.5, 2, -2, 0});
    // asin(2) = pi/2 - i acosh(2) and asin(-2) is its negative; acos follows as pi/2 - asin, so
    // acos(0) = pi/2.
    const double h = std::acosh(2.0);
    expectComplex(Arr(mixed->asin()).get(), 1, 5,
                  {{std::asin(-0.5), 0}, {std::asin(0.5), 0}, {M_PI_2, -h}, {-M_PI_2, h}, {0, 0}}, 1e-14);
    expectComplex(Arr(mixed->acos()).get(), 1, 5,
                  {{std::acos(-0.5), 0}, {std::acos(0.5), 0}, {0, h}, {M_PI, -h}, {M_PI_2, 0}}, 1e-14);
    // Arc tangent of real input is real for every element.
    expectReal(Arr(realArray(1, 3, {0.5, 2, -1e300})->atan()).get(), 1, 3, {std::atan(0.5), std::atan(2.0), -M_PI_2});
    expectComplex(Arr(realArray(1, 2, {4, -9})->sqrt()).get(), 1, 2, {{2, 0}, {0, 3}}, 0);
    expectReal(Arr(realArray(1, 2, {4, 9})->sqrt()).get(), 1, 2, {2, 3});
    // A negative element found after real roots were written still makes the whole complex;
    // NaN and -0 are no negative elements.
    expectComplex(Arr(realArray(1, 3, {4, 9, -1})->sqrt()).get(), 1, 3, {{2, 0}, {3, 0}, {0, 1}}, 0);
    expectReal(Arr(realArray(1, 3, {NAN, -0.0, 16})->sqrt()).get(), 1, 3, {NAN, 0, 4});
    // Offered storage takes the roots in place, unless the result is complex: then the
    // operand keeps its elements.
    Arr offered = realArray(1, 2, {4, 9});
    // offerStorage lets sqrt write the roots into this array and return it, which the pointer
    // equality confirms.
    static_cast<DoubleArray*>(offered.get())->offerStorage();
    NumericArray* inPlace = offered->sqrt();
    EXPECT_EQ(inPlace, offered.get());
    expectReal(offered.get(), 1, 2, {2, 3});
    Arr kept = realArray(1, 2, {4, -9});
    static_cast<DoubleArray*>(kept.get())->offerStorage();
    expectComplex(Arr(kept->sqrt()).get(), 1, 2, {{2, 0}, {0, 3}}, 0);
    // The negative element makes the result complex, so a new array is returned and the offered
    // one keeps 4 and -9.
    expectReal(kept.get(), 1, 2, {4, -9});
    // log(-1) = i pi on the principal branch; log(0) = -inf stays real.
    expectComplex(Arr(realArray(1, 2, {1, -1})->log()).get(), 1, 2, {{0, 0}, {0, M_PI}}, 1e-15);
    expectReal(Arr(realArray(1, 2, {0, 1})->log()).get(), 1, 2, {-INFINITY, 0});
    // Halves round upward here: 2.5 gives 3, -2.5 gives -2, and -0.5 gives -0.
    expectReal(Arr(realArray(1, 4, {2.5, -2.5, -0.5, 1.5})->round()).get(), 1, 4, {3, -2, -0.0, 2});
    expectReal(Arr(realArray(1, 2, {-2.7, 2.7})->fix()).get(), 1, 2, {-2, 2});
    expectReal(Arr(realArray(1, 2, {-2.7, 2.2})->ceil()).get(), 1, 2, {-2, 3});
    expectReal(Arr(realArray(1, 2, {-2.7, 2.2})->floor()).get(), 1, 2, {-3, 2});
    // sign of -0.0 is 0, not -1.
    expectReal(Arr(realArray(1, 3, {-3, -0.0, 5})->sign()).get(), 1, 3, {-1, 0, 1});
    expectReal(Arr(realArray(1, 3, {NAN, INFINITY, 1})->isNan()).get(), 1, 3, {1, 0, 0});
    expectReal(Arr(realArray(1, 3, {NAN, -INFINITY, 1})->isInf()).get(), 1, 3, {0, 1, 0});
    expectReal(Arr(realArray(1, 3, {NAN, INFINITY, 1})->isFinite()).get(), 1, 3, {0, 0, 1});
    expectReal(Arr(realArray(1, 2, {-3, 3})->abs()).get(), 1, 2, {3, 3});
    expectReal(Arr(realArray(1, 1, {1})->exp()).get(), 1, 1, {std::exp(1.0)});
    expectReal(Arr(realArray(1, 1, {0.3})->tanh()).get(), 1, 1, {std::tanh(0.3)});
}

TEST(DoubleArray, ConcatTakesTopLeftParts) {
    Arr a = realArray(2, 2, {1, 2, 3, 4});
    Arr b = realArray(3, 1, {5, 6, 7});
    // Side by side, the result takes the smaller row count, 2, so only 5 and 6 of b are used: [1 2
    // 5; 3 4 6].
    expectReal(Arr(a->concat(b.get(), 1)).get(), 2, 3, {1, 2, 5, 3, 4, 6});
    expectReal(Arr(a->concat(realArray(1, 2, {8, 9}).get(), 0)).get(), 3, 2, {1, 2, 3, 4, 8, 9});
    // Stacking keeps min(2, 1) = 1 column: a's first column 1, 3 and then b's 5, 6, 7.
    expectReal(Arr(a->concat(b.get(), 0)).get(), 5, 1, {1, 3, 5, 6, 7});
}

TEST(DoubleArray, CholeskyReproducesInputAndRefusesOthers) {
    Arr a = realArray(3, 3, {4, 12, -16, 12, 37, -43, -16, -43, 98});
    NumericArray* out = nullptr;
    // chol returns 0 and writes R; the second argument is an empty option string.
    ASSERT_EQ(a->chol(&out, ""), 0);
    Arr r(out);
    // R is in and above the diagonal; rebuild R' R from that part.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            // Only entries with k <= min(i, j) contribute, because R is zero below the diagonal in
            // the product R' R.
            for (int k = 0; k <= std::min(i, j); ++k) s += r->realAt(k, i) * r->realAt(k, j);
            EXPECT_NEAR(s, a->realAt(i, j), 1e-12);
        }
    EXPECT_EQ(r->realAt(1, 0), 12);  // below the diagonal as it was
    NumericArray* untouched = nullptr;
    // [1 2; 2 1] has eigenvalues 3 and -1 and is not positive definite, so chol returns 1 and
    // leaves the output null.
    EXPECT_EQ(realArray(2, 2, {1, 2, 2, 1})->chol(&untouched, ""), 1);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(realArray(2, 3, {1, 0, 0, 0, 1, 0})->chol(&untouched, ""), 1);
    EXPECT_EQ(untouched, nullptr);
}

TEST(DoubleArray, LuInverseDetAndRcond) {
    Arr a = realArray(3, 3, {2, 1, 1, 4, -6, 0, -2, 7, 2});
    NumericArray *f = nullptr, *p = nullptr;
    ASSERT_EQ(a->lu(&f, &p), 0);
    Arr factors(f), pivots(p);
    EXPECT_EQ(factors->rows(), 3);
    ASSERT_EQ(pivots->rows(), 3);
    ASSERT_EQ(pivots->cols(), 1);
    // The first column's values 2, 4, -2 put the largest, 4, in 1-based row 2.
    EXPECT_EQ(pivots->realAt(0, 0), 2);  // row 2 (1-based) has the largest first element
    // U's diagonal multiplies to +-det.
    Arr d(a->det());
    expectReal(d.get(), 1, 1, {-16}, 1e-12);
    // Pivoting may flip the sign of the determinant, so only the magnitude of U's diagonal product
    // is compared with 16.
    EXPECT_NEAR(std::fabs(factors->realAt(0, 0) * factors->realAt(1, 1) * factors->realAt(2, 2)), 16, 1e-12);

    Arr inv(a->inverse());
    ASSERT_TRUE(inv);
    // A times its inverse must give the identity to within 1e-14.
    Arr id(a->matrixProduct(inv.get()));
    expectReal(id.get(), 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-14);
    Arr rc(realArray(2, 2, {1, 0, 0, 1})->rcond());
    expectReal(rc.get(), 1, 1, {1}, 1e-15);

    Arr singular = realArray(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    NumericArray *f2 = nullptr, *p2 = nullptr;
    // The rows of 1..9 are linearly dependent, so lu refuses the matrix and both outputs stay
    // null.
    EXPECT_EQ(singular->lu(&f2, &p2), 1);
    EXPECT_EQ(f2, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(singular->inverse(), nullptr);
    expectReal(Arr(singular->det()).get(), 1, 1, {0});
    // A singular matrix gets a determinant and rcond of exactly 0, not a null result.
    expectReal(Arr(singular->rcond()).get(), 1, 1, {0});
    expectReal(Arr(realArray(2, 2, {0, 0, 0, 0})->det()).get(), 1, 1, {0});

    // Non-square input is refused, never read past its storage.
    Arr wide = realArray(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(wide->inverse(), nullptr);
    EXPECT_EQ(wide->det(), nullptr);
    EXPECT_EQ(wide->lu(&f2, &p2), 1);
    expectReal(Arr(wide->rcond()).get(), 1, 1, {0});
}

// A P' = Q R with R in and above the diagonal of the worked matrix.
void checkQr(const NumericArray* a, int pivoting) {
    NumericArray *f = nullptr, *q = nullptr, *p = nullptr;
    // qr fills the worked matrix with R on and above the diagonal, Q as m x m, and the permutation
    // as m rows.
    ASSERT_EQ(a->qr(&f, &q, &p, "", pivoting), 0);
    Arr factored(f), qm(q), perm(p);
    const int m = a->rows(), n = a->cols();
    ASSERT_EQ(qm->rows(), m);
    ASSERT_EQ(qm->cols(), m);
    ASSERT_EQ(perm->rows(), m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double qr = 0;
            // The sum stops at min(j, m - 1) because R has only m rows and is zero below the
            // diagonal.
            for (int k = 0; k <= std::min(j, m - 1); ++k) qr += qm->realAt(i, k) * factored->realAt(k, j);
            double ap = 0;  // (A P')(i, j) = sum_c A(i, c) P(j, c)
            for (int c = 0; c < n; ++c)
                ap += a->realAt(i, c) * (j < m && c < m ? perm->realAt(j, c) : (j == c ? 1 : 0));
            EXPECT_NEAR(qr, ap, 1e-12) << i << "," << j;
        }
}

TEST(DoubleArray, QrReproducesInputWithAndWithoutPivoting) {
    Arr a = realArray(3, 3, {1, 9, 2, 4, 5, 6, 7, 8, 10});
    checkQr(a.get(), 0);
    checkQr(a.get(), 1);
    NumericArray *f = nullptr, *q = nullptr, *p = nullptr;
    a->qr(&f, &q, &p, "", 0);
    Arr factored(f), qm(q), perm(p);
    // Without pivoting, the permutation is the identity.
    expectReal(perm.get(), 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    Arr tall = realArray(4, 2, {1, 2, 3, 4, 5, 6, 7, 9});
    // A 4 x 2 input checks the case with more rows than columns, where R has zero rows below its
    // top two.
    checkQr(tall.get(), 0);
}

TEST(DoubleArray, SvdReproducesInputAndHonoursFlags) {
    Arr a = realArray(2, 3, {3, 2, 2, 2, 3, -2});
    NumericArray* s = nullptr;
    NumericArray* u = a.get();  // any non-null value asks for the matrix
    NumericArray* v = a.get();
    ASSERT_EQ(a->svd(&s, &u, &v), 0);
    Arr sa(s), ua(u), va(v);
    // The singular values of this 2 x 3 matrix are 5 and 3, returned as a 2 x 1 column in
    // descending order.
    expectReal(sa.get(), 2, 1, {5, 3}, 1e-12);
    ASSERT_EQ(ua->rows(), 2);
    ASSERT_EQ(va->rows(), 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            double x = 0;
            // Rebuilds U diag(S) V' with k up to the 2 singular values and compares it with A.
            for (int k = 0; k < 2; ++k) x += ua->realAt(i, k) * sa->realAt(k, 0) * va->realAt(j, k);
            EXPECT_NEAR(x, a->realAt(i, j), 1e-12);
        }
    NumericArray* s2 = nullptr;
    NumericArray* u2 = nullptr;
    NumericArray* v2 = nullptr;
    ASSERT_EQ(a->svd(&s2, &u2, &v2), 0);
    Arr sb(s2), ub(u2), vb(v2);
    // Null u and v on entry skip the matrices: they come back as 0 x 0 arrays while s is still
    // filled.
    EXPECT_EQ(ub->rows(), 0);
    EXPECT_EQ(ub->cols(), 0);
    EXPECT_EQ(vb->rows(), 0);
    EXPECT_EQ(sb->rows(), 2);
}

TEST(DoubleArray, SolveAndMatrixProduct) {
    Arr a = realArray(2, 2, {2, 1, 1, 3});
    Arr b = realArray(2, 2, {3, 5, 5, 10});
    Arr x(a->solve(b.get()));
    // Checking the first column: 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5.
    expectReal(x.get(), 2, 2, {0.8, 1, 1.4, 3}, 1e-14);
    // Least squares: the line through (0,1), (1,3), (2,5) exactly.
    Arr design = realArray(3, 2, {1, 0, 1, 1, 1, 2});
    Arr y = realArray(3, 1, {1, 3, 5});
    // A 3 x 2 system has no exact square solution, so solve returns the least-squares fit, here
    // intercept 1 and slope 2, which pass through all three points.
    expectReal(Arr(design->solve(y.get())).get(), 2, 1, {1, 2}, 1e-13);
    // An exactly singular system gives no array (the caller's error 10).
    EXPECT_EQ(realArray(2, 2, {1, 2, 0, 0})->solve(realArray(2, 1, {1, 1}).get()), nullptr);
    EXPECT_EQ(realArray(2, 2, {0, 0, 0, 0})->solve(complexArray(2, 1, {{1, 1}, {1, 0}}).get()), nullptr);
    Arr zb = complexArray(2, 1, {{3, 1}, {5, 3}});
    Arr zx(a->solve(zb.get()));
    // The imaginary part (1, 3) solves to (0, 1), so x = (0.8, 1.4 + i).
    expectComplex(zx.get(), 2, 1, {{0.8, 0}, {1.4, 1}}, 1e-14);
    // [1 2 3; 4 5 6] times (1, 0, -1) gives 1 - 3 and 4 - 6, that is -2 and -2.
    expectReal(Arr(realArray(2, 3, {1, 2, 3, 4, 5, 6})->matrixProduct(realArray(3, 1, {1, 0, -1}).get())).get(), 2, 1,
               {-2, -2});
    // 1 * i + 2 * 1 = 2 + i.
    expectComplex(Arr(realArray(1, 2, {1, 2})->matrixProduct(complexArray(2, 1, {{0, 1}, {1, 0}}).get())).get(), 1, 1,
                  {{2, 1}}, 0);
}

TEST(DoubleArray, RandomFillsRepeatAndLeaveTheGeneratorAlone) {
    Arr shape(DoubleArray::create(3, 4));
    UniformGenerator u(42);
    Arr f1(shape->fillUniform(u)), f2(shape->fillUniform(u));
    ASSERT_TRUE(f1 && f2);
    // The same generator used twice gives equal fills, so a fill does not move the generator
    // forward.
    EXPECT_EQ(maxDiff(f1.get(), f2.get()), 0.0);
    UniformGenerator fresh(42);
    for (int k = 0; k < 12; ++k) {
        const double d = fresh.draw();
        // The fill takes the generator's next draws in column order, which a fresh generator with
        // the same seed reproduces.
        EXPECT_EQ(f1->realAt(-1, k), d);
        EXPECT_TRUE(d >= 0 && d <= 1);
    }
    NormalGenerator n(7);
    Arr g1(shape->fillNormal(n)), g2(shape->fillNormal(n));
    EXPECT_EQ(maxDiff(g1.get(), g2.get()), 0.0);
    NormalGenerator nCopy(7);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(g1->realAt(-1, k), nCopy.draw());
    ExponentialGenerator e(9);
    Arr h1(shape->fillExponential(e));
    for (int k = 0; k < 12; ++k) EXPECT_EQ(h1->realAt(-1, k), e.draw());  // e itself was not advanced
}

TEST(DoubleArray, FourierTransformsAreComplex) {
    // fft takes the address of a DComplexVec pointer as a cache; the test makes the cache and
    // deletes it after the last transform.
    DComplexVec* cache = new DComplexVec();
    Arr ones = realArray(1, 4, {1, 1, 1, 1});
    Arr f(ones->fft(&cache));
    // Four ones transform to 4 at frequency 0 and zero elsewhere, exactly.
    expectComplex(f.get(), 1, 4, {{4, 0}, {0, 0}, {0, 0}, {0, 0}}, 0);
    Arr three(realArray(3, 1, {1, 2, 3})->fft(&cache));
    const double s = std::sqrt(3.0) / 2;
    // For 1 2 3 the sum gives 6 and the other two bins are -1.5 +- i sqrt(3)/2.
    expectComplex(three.get(), 3, 1, {{6, 0}, {-1.5, s}, {-1.5, -s}}, 1e-14);
    Arr back(three->ifft(&cache));
    // Transforming back gives each original element times the length 3: 1 2 3 become 3 6 9.
    expectComplex(back.get(), 3, 1, {{3, 0}, {6, 0}, {9, 0}}, 1e-14);
    delete cache;
}

}  // namespace
