/*
 * Unit tests for the complex-valued numeric array, driven mostly through the NumericArray
 * interface. Each test builds small arrays with the complexArray and realArray helpers, which take
 * values row by row. Every result pointer is handed to an Arr at once, and values are checked with
 * expectReal, expectComplex or the local at helper. The tests cover element access, relations,
 * arithmetic, reductions, sorting by modulus, element functions, factorisations, random fills and
 * FFT. The FFT checks compare against a direct long-double DFT and track the shared twiddle cache.
 */
#include "engine/core/ComplexArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/DoubleArray.h"
#include "engine/support/ArrayChecks.h"
#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/IntVec.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

using namespace array_checks;

const DComplex I(0, 1);

// Reads one element as a DComplex from its two parts; a row of -1 makes j a linear, column-order
// index, as the FFT and round-trip checks use it.
DComplex at(const NumericArray* a, int i, int j) { return DComplex(a->realAt(i, j), a->imagAt(i, j)); }

TEST(ComplexArray, StorageQueriesAndElementAccess) {
    Arr a(ComplexArray::create(2, 2));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->isComplex(), 1);
    EXPECT_EQ(a->isReal(), 0);
    EXPECT_EQ(a->isScalar(), 0);
    EXPECT_EQ(a->minValue(), 0.0);  // kept from the base
    EXPECT_EQ(a->maxValue(), 0.0);
    // Row -1 means linear indexing in column order, so index 3 of a 2 x 2 is (1, 1); parts are
    // interleaved, so that element's parts sit at data()[2*3] and data()[2*3+1].
    a->setComplexElement(-1, 3, 5, -6);
    EXPECT_EQ(at(a.get(), 1, 1), DComplex(5, -6));
    EXPECT_EQ(a->data()[6], 5.0);  // interleaved re, im
    EXPECT_EQ(a->data()[7], -6.0);
    // A real setElement stores a zero imaginary part.
    a->setElement(0, 1, 2);
    EXPECT_EQ(at(a.get(), 0, 1), DComplex(2, 0));
    static_cast<ComplexArray*>(a.get())->putElement(-1, 0, 1, 1);
    EXPECT_EQ(at(a.get(), 0, 0), DComplex(1, 1));
    Arr src = realArray(1, 1, {0});
    // The source element is 0, so its logical NOT, 1 + 0i, is written.
    a->setNotElementFrom(1, 0, src.get(), 0, 0);
    EXPECT_EQ(at(a.get(), 1, 0), DComplex(1, 0));
    // Source and destination may be the same array; (1, 1) still holds 5 - 6i from above.
    a->setElementFrom(1, 0, a.get(), 1, 1);
    EXPECT_EQ(at(a.get(), 1, 0), DComplex(5, -6));
    // A negative dimension and a 10^10-element request both give nullptr instead of an array.
    EXPECT_EQ(ComplexArray::create(-2, 2), nullptr);
    EXPECT_EQ(ComplexArray::create(100000, 100000), nullptr);
}

// anyZeroReal looks only at real parts, while anyZero needs both parts zero; negative zeros count
// as zero for both.
TEST(ComplexArray, ConditionTruthUsesRealPartsOnly) {
    Arr z = complexArray(1, 2, {2.0 * I, {1, 1}});
    EXPECT_EQ(z->anyZeroReal(), 1);  // 0 + 2i is false in a condition
    EXPECT_EQ(z->anyZero(), 0);      // but not zero
    Arr negZero = complexArray(1, 1, {{-0.0, -0.0}});
    EXPECT_EQ(negZero->anyZero(), 1);
    EXPECT_EQ(negZero->anyZeroReal(), 1);
}

TEST(ComplexArray, CopiesPartsAndConversions) {
    Arr z = complexArray(1, 2, {{3, 4}, {-1, 0}});
    // abs gives moduli, |3 + 4i| = 5 and |-1| = 1, and toRealArray gives the same real result.
    expectReal(Arr(z->abs()).get(), 1, 2, {5, 1});
    expectReal(Arr(z->toRealArray()).get(), 1, 2, {5, 1});
    expectReal(Arr(z->real()).get(), 1, 2, {3, -1});
    expectReal(Arr(z->imag()).get(), 1, 2, {4, 0});
    // Conjugating -1 + 0i negates the zero imaginary part to -0.0.
    expectComplex(Arr(z->conj()).get(), 1, 2, {{3, -4}, {-1, -0.0}});
    expectComplex(Arr(z->zerosLike()).get(), 1, 2, {0, 0});
    Arr t(complexArray(2, 1, {{1, 1}, {2, 2}})->transpose());
    expectComplex(t.get(), 1, 2, {{1, 1}, {2, 2}});  // no conjugation
    NumericArray* c = nullptr;
    // clone writes a new array through the out pointer; setting z(0, 0) afterwards leaves the copy
    // at 3 + 4i, so the copy is deep.
    z->clone(&c);
    Arr copy(c);
    z->setElement(0, 0, 0);
    EXPECT_EQ(at(copy.get(), 0, 0), DComplex(3, 4));
    // assign from a real 2 x 1 takes that shape and keeps the target complex, with zero imaginary
    // parts.
    Arr widened(ComplexArray::create(1, 1));
    widened->assign(realArray(2, 1, {7, 8}).get());
    expectComplex(widened.get(), 2, 1, {7, 8});
    // The helper fills row by row, so m is [1 2; 3 4]; toRowVector and reshape read it in column
    // order, 1, 3, 2, 4, and selectLinear index 3 is (1, 1) = 4.
    Arr m = complexArray(2, 2, {1, 2, 3, 4});
    expectComplex(Arr(m->toRowVector()).get(), 1, 4, {1, 3, 2, 4});
    expectComplex(Arr(m->select(IntVec{1}, IntVec{1, 0})).get(), 1, 2, {4, 3});
    expectComplex(Arr(m->selectLinear(IntVec{3, 0})).get(), 1, 2, {4, 1});
    m->reshape(4, 1);
    expectComplex(m.get(), 4, 1, {1, 3, 2, 4});
}

TEST(ComplexArray, RelationsCompareRealPartsButEqualityBothParts) {
    Arr a = complexArray(1, 2, {{1, 2}, 3});
    Arr b = complexArray(1, 2, {0, {3, 5}});
    // Only real parts are compared: 1 > 0 holds, 3 > 3 does not, and lessEqual gives the
    // complement here.
    expectReal(Arr(a->greater(b.get())).get(), 1, 2, {1, 0});
    expectReal(Arr(a->lessEqual(b.get())).get(), 1, 2, {0, 1});
    expectReal(Arr(complexArray(1, 1, {{1, 2}})->equal(complexArray(1, 1, {{1, 3}}).get())).get(), 1, 1, {0});
    expectReal(Arr(complexArray(1, 1, {{1, 2}})->notEqual(complexArray(1, 1, {{1, 3}}).get())).get(), 1, 1, {1});
    // 1 + 2i against real 1 differs in the imaginary part, so it is not equal.
    expectReal(Arr(complexArray(1, 1, {{1, 2}})->equal(realArray(1, 1, {1}).get())).get(), 1, 1, {0});
    // The real 1 x 1 is compared against every element, matching only 2 + 0i.
    expectReal(Arr(complexArray(1, 2, {{1, 0}, {2, 0}})->equal(realArray(1, 1, {2}).get())).get(), 1, 2, {0, 1});
    expectReal(Arr(complexArray(1, 1, {{-0.0, 0}})->equal(complexArray(1, 1, {{0, -0.0}}).get())).get(), 1, 1, {1});
    // logical operations, atan2 and rem use real parts.
    expectReal(Arr(complexArray(1, 2, {2.0 * I, 1})->logicalAnd(realArray(1, 2, {1, 1}).get())).get(), 1, 2, {0, 1});
    expectReal(Arr(complexArray(1, 2, {2.0 * I, 0})->logicalOr(realArray(1, 2, {0, 0}).get())).get(), 1, 2, {0, 0});
    // The scalar's real part 7 meets each divisor: 7 rem 4 = 3 and 7 rem 5 = 2, giving a 1 x 2
    // result.
    expectReal(Arr(complexArray(1, 1, {{7, 9}})->rem(realArray(1, 2, {4, 5}).get())).get(), 1, 2, {3, 2});
    // atan2(1, 1) = pi/4; the 9i part plays no role.
    expectReal(Arr(complexArray(1, 1, {{1, 9}})->atan2(realArray(1, 1, {1}).get())).get(), 1, 1, {M_PI_4}, 1e-15);
}

TEST(ComplexArray, ArithmeticPairingAndMixedOperands) {
    Arr m = complexArray(1, 3, {1, I, {1, 1}});
    Arr s = complexArray(1, 1, {I});
    // The 1 x 1 i multiplies each element: 1*i = i, i*i = -1, (1 + i)i = -1 + i.
    expectComplex(Arr(m->multiplyElements(s.get())).get(), 1, 3, {I, -1, {-1, 1}});
    // Scalar minus array: i - 1 = -1 + i, i - i = 0, i - (1 + i) = -1.
    expectComplex(Arr(s->subtract(m.get())).get(), 1, 3, {{-1, 1}, 0, {-1, 0}});
    expectComplex(Arr(m->subtract(realArray(1, 1, {1}).get())).get(), 1, 3, {0, {-1, 1}, I});
    expectComplex(Arr(m->divideElements(complexArray(1, 3, {1, I, {1, 1}}).get())).get(), 1, 3, {1, 1, 1}, 1e-15);
    // A real array divided by complex gives 2/i = -2i and 2/(1 + i) = 1 - i.
    expectComplex(Arr(realArray(1, 3, {2, 2, 2})->divideElements(m.get())).get(), 1, 3, {2, -2.0 * I, {1, -1}}, 1e-15);
    // A zero divisor gives what IEEE division gives.
    Arr q(complexArray(1, 1, {{1, -2}})->divideElements(realArray(1, 1, {0}).get()));
    EXPECT_EQ(q->realAt(0, 0), INFINITY);
    EXPECT_EQ(q->imagAt(0, 0), -INFINITY);
    expectComplex(Arr(realArray(1, 2, {1, 2})->add(s.get())).get(), 1, 2, {{1, 1}, {2, 1}});
    // A 1 x 3 times the 3 x 1 ones sums the row: 1 + i + (1 + i) = 2 + 2i.
    expectComplex(Arr(m->matrixProduct(realArray(3, 1, {1, 1, 1}).get())).get(), 1, 1, {{2, 2}});
    // Dimension code 1 joins side by side, so 1 x 3 and 1 x 1 give 1 x 4.
    expectComplex(Arr(m->concat(realArray(1, 1, {5}).get(), 1)).get(), 1, 4, {1, I, {1, 1}, 5});
    // powers: 0^0 = 1, a scalar base meets every exponent.
    expectComplex(Arr(complexArray(1, 1, {0})->powerElements(complexArray(1, 2, {0, 2}).get())).get(), 1, 2, {1, 0});
    // Squares: 1, i^2 = -1, (1 + i)^2 = 2i.
    expectComplex(Arr(m->powerElements(realArray(1, 1, {2}).get())).get(), 1, 3, {1, -1, 2.0 * I}, 1e-14);
}

TEST(ComplexArray, MaxMinByModulusAndTies) {
    // Moduli are 3, 4, 4; the first of the tied pair, -4i, is chosen over 4.
    Arr v = complexArray(1, 3, {3, -4.0 * I, 4});
    expectComplex(Arr(v->max(-1)).get(), 1, 1, {-4.0 * I});
    expectComplex(Arr(complexArray(1, 3, {3, -4.0 * I, 2.0 * I})->min(-1)).get(), 1, 1, {2.0 * I});
    expectComplex(Arr(complexArray(1, 2, {0, 0})->max(-1)).get(), 1, 1, {0});
    // dims: -1 visits in row order, 0 each row, 1 each column.
    Arr m = complexArray(2, 2, {1, {0, 3}, {-2, 0}, 1});
    expectComplex(Arr(m->max(-1)).get(), 1, 1, {{0, 3}});
    expectComplex(Arr(m->max(0)).get(), 2, 1, {{0, 3}, {-2, 0}});
    expectComplex(Arr(m->max(1)).get(), 1, 2, {{-2, 0}, {0, 3}});
    expectComplex(Arr(m->min(0)).get(), 2, 1, {1, 1});
    expectComplex(Arr(m->min(1)).get(), 1, 2, {1, 1});
    // Ties: a 1 x 1 other keeps this array's element, full arrays keep other's.
    expectComplex(Arr(complexArray(1, 1, {1})->maxElements(realArray(1, 1, {-1}).get())).get(), 1, 1, {1});
    // Same-size arrays with tied moduli keep other's -1, and 5 wins on modulus.
    expectComplex(Arr(complexArray(1, 2, {1, 1})->maxElements(realArray(1, 2, {-1, 5}).get())).get(), 1, 2, {-1, 5});
    expectComplex(Arr(realArray(1, 2, {-1, 5})->maxElements(complexArray(1, 2, {1, 1}).get())).get(), 1, 2, {-1, 5});
    // 3 + 4i has modulus 5, tying -5; the result takes -5 there and 1 where the modulus is
    // smaller.
    expectComplex(Arr(complexArray(1, 1, {{3, 4}})->minElements(complexArray(1, 2, {-5, 1}).get())).get(), 1, 2,
                  {-5, 1});
}

TEST(ComplexArray, ReductionsByDimsCode) {
    // m is [i 2i; 3i 4i]; code -1 runs over the row-order sequence i, 2i, 3i, 4i, so the running
    // sums are i, 3i, 6i, 10i.
    Arr m = complexArray(2, 2, {I, 2.0 * I, 3.0 * I, 4.0 * I});
    expectComplex(Arr(m->cumsum(-1)).get(), 2, 2, {I, 3.0 * I, 6.0 * I, 10.0 * I});
    // For cumsum, code 0 accumulates down each column (i, 4i and 2i, 6i) and code 1 along each row
    // (i, 3i and 3i, 7i).
    expectComplex(Arr(m->cumsum(0)).get(), 2, 2, {I, 2.0 * I, 4.0 * I, 6.0 * I});
    expectComplex(Arr(m->cumsum(1)).get(), 2, 2, {I, 3.0 * I, 3.0 * I, 7.0 * I});
    expectComplex(Arr(complexArray(1, 2, {I, I})->prod(-1)).get(), 1, 1, {-1});
    expectComplex(Arr(m->sum(-1)).get(), 1, 1, {10.0 * I});
    // sum(0) gives a 1 x 2 of column sums and sum(1) a 2 x 1 of row sums.
    expectComplex(Arr(m->sum(0)).get(), 1, 2, {4.0 * I, 6.0 * I});
    expectComplex(Arr(m->sum(1)).get(), 2, 1, {3.0 * I, 7.0 * I});
    expectComplex(Arr(m->mean(0)).get(), 1, 2, {2.0 * I, 3.0 * I});
    expectComplex(Arr(m->mean(-1)).get(), 1, 1, {2.5 * I});
    // Column products i*3i = -3 and 2i*4i = -8; row products i*2i = -2 and 3i*4i = -12.
    expectComplex(Arr(m->prod(0)).get(), 1, 2, {-3, -8});
    expectComplex(Arr(m->prod(1)).get(), 2, 1, {-2, -12});
    // Running product in row order: i, i*2i = -2, -2*3i = -6i, -6i*4i = 24.
    expectComplex(Arr(m->cumprod(-1)).get(), 2, 2, {I, -2, -6.0 * I, 24});
    expectComplex(Arr(m->trace()).get(), 1, 1, {5.0 * I});
}

TEST(ComplexArray, SortByModulusWithOneBasedIndex) {
    // Moduli 3, 1, 2 sort to -1, 2i, 3, and the index is 1-based: 2, 3, 1.
    Arr v = complexArray(1, 3, {3, -1, 2.0 * I});
    NumericArray *s = nullptr, *ix = nullptr;
    v->sort(&s, &ix);
    Arr sorted(s), index(ix);
    expectComplex(sorted.get(), 1, 3, {-1, 2.0 * I, 3});
    expectReal(index.get(), 1, 3, {2, 3, 1});
    // Matrix: each column; equal moduli keep the real class's tie order.
    Arr m = complexArray(3, 2, {{0, 5}, 1, 3, -1, {-4, 0}, I});
    m->sort(&s, &ix);
    Arr ms(s), mi(ix);
    expectComplex(ms.get(), 3, 2, {3, -1, {-4, 0}, I, {0, 5}, 1});
    expectReal(mi.get(), 3, 2, {2, 2, 3, 3, 1, 1});
}

TEST(ComplexArray, SortOfManyOrderedModuliIsQuickAndComplete) {
    const int n = 1000000;
    ComplexArray* raw = ComplexArray::create(1, n);
    // Element k is 0 + ki, so its modulus is k and the input is already sorted.
    for (int k = 0; k < n; ++k) raw->setComplexElement(0, k, 0, k);  // moduli already ascending
    Arr a(raw);
    NumericArray *s = nullptr, *ix = nullptr;
    a->sort(&s, &ix);
    Arr sorted(s), index(ix);
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(sorted->imagAt(0, k), k);
        // Presorted input must come back unchanged, with the 1-based index k + 1 at each k.
        ASSERT_EQ(index->realAt(0, k), k + 1.0);
    }
    // Random moduli against a reference order.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<DComplex> vals(5000);
    for (auto& z : vals) z = DComplex(u(gen), u(gen));
    ComplexArray* r2 = ComplexArray::create(5000, 1);
    for (int k = 0; k < 5000; ++k) r2->setComplexElement(k, 0, vals[k].real(), vals[k].imag());
    Arr b(r2);
    b->sort(&s, &ix);
    Arr bs(s), bi(ix);
    // Moduli must not decrease, with a 1e-15 slack.
    for (int k = 1; k < 5000; ++k) ASSERT_LE(std::abs(at(bs.get(), k - 1, 0)), std::abs(at(bs.get(), k, 0)) + 1e-15);
    // Each 1-based index must lead back to the very value placed at that position.
    for (int k = 0; k < 5000; ++k) ASSERT_EQ(vals[static_cast<int>(bi->realAt(k, 0)) - 1], at(bs.get(), k, 0));
}

// Each modulus is computed once for a sort; the order must be the steps' order, for values
// drawn from a few equal-modulus families, for ordered moduli with a tie, and for moduli
// that rise or fall strictly (which come out kept or reversed).
TEST(ComplexArray, SortOrdersByModulusInTheStepsOrder) {
    // Moduli here are 1, 1, 1, 1, 1, 5, 5, 5, 2, 2, so draws yield many exact ties.
    const DComplex family[] = {1.0, -1.0, I, -I, {0.6, 0.8}, {3, 4}, {-5, 0}, {0, 5}, 2.0, {0, -2}};
    std::mt19937 gen(5);
    struct Case {
        const char* what;
        std::vector<DComplex> values;
    };
    std::vector<Case> cases;
    for (int trial = 0; trial < 12; ++trial) {
        // The pick range widens with the trial: trial 0 draws only modulus-1 values, later trials
        // mix in moduli 5 and 2.
        std::uniform_int_distribution<int> pick(0, 3 + trial % 7);
        Case c{"equal-modulus families", {}};
        // Case sizes grow as 3 + 17 * trial, from 3 up to 190.
        for (int k = 0; k < 3 + trial * 17; ++k) c.values.push_back(family[pick(gen)]);
        cases.push_back(c);
    }
    Case rising{"rising", {}}, falling{"falling", {}}, tie{"rising with one tie", {}};
    for (int k = 0; k < 300; ++k) {
        // The imaginary part k + 1 dominates the cosine, so the modulus lies in [k + 1,
        // sqrt((k+1)^2 + 1)] and rises strictly; the falling case mirrors this with 300 - k.
        rising.values.push_back(DComplex(std::cos(k), k + 1.0));
        falling.values.push_back(DComplex(std::sin(k), 300.0 - k));
        // The values run 0..149, then 149i, then 150..298, so only positions 149 and 150 share a
        // modulus, 149.
        tie.values.push_back(k == 150 ? DComplex(0, 149.0) : DComplex(k < 150 ? k : k - 1.0, 0));
    }
    cases.push_back(rising);
    cases.push_back(falling);
    cases.push_back(tie);
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.values.size());
        ComplexArray* raw = ComplexArray::create(1, n);
        std::vector<double> keys(n), index(n);
        for (int k = 0; k < n; ++k) {
            raw->setComplexElement(0, k, c.values[k].real(), c.values[k].imag());
            const double re = c.values[k].real(), im = c.values[k].imag();
            // The index and value checks below are exact, so these keys must order the same way as
            // the array's own moduli, ties included.
            keys[k] = std::sqrt(re * re + im * im);
            index[k] = k + 1.0;
        }
        Arr a(raw);
        // The reference sort reorders keys and carries the 1-based index along; it fixes the
        // expected order, tie placement included.
        referenceQuickSort(keys, index, 0, n - 1);
        NumericArray *s = nullptr, *ix = nullptr;
        a->sort(&s, &ix);
        Arr sorted(s), got(ix);
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(got->realAt(0, k), index[k]) << c.what << " n=" << n << " k=" << k;
            ASSERT_EQ(at(sorted.get(), 0, k), c.values[static_cast<int>(index[k]) - 1]) << c.what << " k=" << k;
        }
    }
}

TEST(ComplexArray, SortKeepsEveryElementWhenModuliAreNaN) {
    const int n = 500;
    ComplexArray* raw = ComplexArray::create(n, 1);
    // Every fifth element has a NaN real part; the others have real part (k*37) % 101 and
    // imaginary part k % 3.
    for (int k = 0; k < n; ++k) raw->setComplexElement(k, 0, (k % 5 == 0) ? NAN : (k * 37) % 101, k % 3);
    Arr a(raw);
    NumericArray *s = nullptr, *ix = nullptr;
    a->sort(&s, &ix);
    Arr sorted(s), index(ix);
    // Sized n + 1 so 1-based indices can be marked directly.
    std::vector<char> seen(n + 1, 0);
    for (int k = 0; k < n; ++k) {
        const int p = static_cast<int>(index->realAt(k, 0));
        // Each index must be in range and unseen, so the index is a permutation and no element is
        // lost.
        ASSERT_TRUE(p >= 1 && p <= n && !seen[p]);
        seen[p] = 1;
        const DComplex orig = at(a.get(), p - 1, 0), got = at(sorted.get(), k, 0);
        // NaN never compares equal, so NaN elements are matched by both real parts being NaN.
        EXPECT_TRUE(orig == got || (std::isnan(orig.real()) && std::isnan(got.real())));
    }
}

TEST(ComplexArray, ElementFunctions) {
    Arr z = complexArray(1, 3, {{0.3, 0.4}, {-2, 1}, {1.5, 0}});
    // Applies a nullary const NumericArray method to z and compares both parts of each element
    // with the std::complex reference within tol.
    auto check = [&](NumericArray* (NumericArray::*op)() const, DComplex (*ref)(DComplex), double tol) {
        Arr r(((*z).*op)());
        ASSERT_TRUE(r);
        for (int k = 0; k < 3; ++k) {
            const DComplex want = ref(at(z.get(), 0, k));
            EXPECT_NEAR(r->realAt(0, k), want.real(), tol) << k;
            EXPECT_NEAR(r->imagAt(0, k), want.imag(), tol) << k;
        }
    };
    check(
        &NumericArray::cos, [](DComplex x) { return std::cos(x); }, 1e-14);
    check(
        &NumericArray::cosh, [](DComplex x) { return std::cosh(x); }, 1e-14);
    check(
        &NumericArray::exp, [](DComplex x) { return std::exp(x); }, 1e-14);
    check(
        &NumericArray::sin, [](DComplex x) { return std::sin(x); }, 1e-14);
    check(
        &NumericArray::sinh, [](DComplex x) { return std::sinh(x); }, 1e-14);
    check(
        &NumericArray::tan, [](DComplex x) { return std::tan(x); }, 1e-14);
    check(
        &NumericArray::tanh, [](DComplex x) { return std::tanh(x); }, 1e-14);
    check(
        &NumericArray::log, [](DComplex x) { return std::log(x); }, 1e-14);
    check(
        &NumericArray::sqrt, [](DComplex x) { return std::sqrt(x); }, 1e-14);
    check(
        &NumericArray::atan, [](DComplex x) { return std::atan(x); }, 1e-14);
    // asin and acos invert sin and cos on every element, the real 1.5 too.
    Arr s(z->asin()), c(z->acos());
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(std::abs(std::sin(at(s.get(), 0, k)) - at(z.get(), 0, k)), 0, 1e-13) << k;
        EXPECT_NEAR(std::abs(std::cos(at(c.get(), 0, k)) - at(z.get(), 0, k)), 0, 1e-13) << k;
    }
    // Each part is rounded on its own: 2.5 to 3, -2.5 to -2, -0.5 to -0.0, 1.5 to 2.
    expectComplex(Arr(complexArray(1, 2, {{2.5, -2.5}, {-0.5, 1.5}})->round()).get(), 1, 2, {{3, -2}, {-0.0, 2}});
    // fix truncates each part toward zero, while ceil and floor move each part up or down.
    expectComplex(Arr(complexArray(1, 1, {{-2.7, 2.7}})->fix()).get(), 1, 1, {{-2, 2}});
    expectComplex(Arr(complexArray(1, 1, {{-2.7, 2.2}})->ceil()).get(), 1, 1, {{-2, 3}});
    expectComplex(Arr(complexArray(1, 1, {{-2.7, 2.2}})->floor()).get(), 1, 1, {{-3, 2}});
    // sign is z / |z|: (3 + 4i)/5 = 0.6 + 0.8i, and 0 stays 0.
    expectComplex(Arr(complexArray(1, 2, {{3, 4}, 0})->sign()).get(), 1, 2, {{0.6, 0.8}, 0}, 1e-15);
    // isNan and isInf flag an element when either part qualifies; isFinite needs both parts
    // finite.
    expectReal(Arr(complexArray(1, 3, {{1, NAN}, {INFINITY, 0}, 1})->isNan()).get(), 1, 3, {1, 0, 0});
    expectReal(Arr(complexArray(1, 3, {{1, NAN}, {1, -INFINITY}, 1})->isInf()).get(), 1, 3, {0, 1, 0});
    expectReal(Arr(complexArray(1, 3, {{1, NAN}, {INFINITY, 0}, 1})->isFinite()).get(), 1, 3, {0, 0, 1});
}

TEST(ComplexArray, FactorisationsReproduceTheirInput) {
    // Hermitian positive definite: R^H R = A.
    Arr a = complexArray(2, 2, {4, {1, 2}, {1, -2}, 6});
    NumericArray* out = nullptr;
    // A return of 0 means success, and R is written through out.
    ASSERT_EQ(a->chol(&out, "ignored"), 0);
    Arr r(out);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            DComplex s = 0;
            // R is upper triangular, so (R^H R)(i, j) sums conj(R(k, i)) R(k, j) only over k <=
            // min(i, j).
            for (int k = 0; k <= std::min(i, j); ++k) s += std::conj(at(r.get(), k, i)) * at(r.get(), k, j);
            EXPECT_NEAR(std::abs(s - at(a.get(), i, j)), 0, 1e-13);
        }
    NumericArray* none = nullptr;
    // [1 2; 2 1] has eigenvalues 3 and -1, so it is not positive definite and chol returns 1; a
    // non-square input also returns 1, and out stays null.
    EXPECT_EQ(complexArray(2, 2, {1, 2, 2, 1})->chol(&none, ""), 1);
    EXPECT_EQ(complexArray(1, 2, {1, 2})->chol(&none, ""), 1);
    EXPECT_EQ(none, nullptr);

    Arr g = complexArray(3, 3, {{1, 1}, 2, 3, 4, {5, -1}, 6, 7, 8, {10, 2}});
    NumericArray *f = nullptr, *p = nullptr;
    ASSERT_EQ(g->lu(&f, &p), 0);
    Arr factors(f), piv(p);
    // The pivots come back as a real 1 x 3 row.
    EXPECT_EQ(piv->isReal(), 1);
    EXPECT_EQ(piv->rows(), 1);  // one row in the complex class
    EXPECT_EQ(piv->cols(), 3);
    Arr inv(g->inverse());
    expectComplex(Arr(g->matrixProduct(inv.get())).get(), 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-13);
    Arr d(g->det());
    ASSERT_EQ(d->isComplex(), 1);
    Arr product(g->matrixProduct(inv.get()));

    // Q R = A P' with the permutation output.
    for (int pivoting : {0, 1}) {
        NumericArray *wf = nullptr, *qq = nullptr, *pp = nullptr;
        ASSERT_EQ(g->qr(&wf, &qq, &pp, "", pivoting), 0);
        Arr worked(wf), qm(qq), perm(pp);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                DComplex lhs = 0, rhs = 0;
                for (int k = 0; k <= j; ++k) lhs += at(qm.get(), i, k) * at(worked.get(), k, j);
                for (int c = 0; c < 3; ++c) rhs += at(g.get(), i, c) * at(perm.get(), j, c);
                EXPECT_NEAR(std::abs(lhs - rhs), 0, 1e-12) << pivoting << ":" << i << "," << j;
            }
    }

    // svd of a 2 x 3: a 2 x 1 complex S, U S V^H = A.
    Arr w = complexArray(2, 3, {{1, 1}, 0, 2, 0, {0, 3}, 1});
    NumericArray* s = nullptr;
    // u and v start out pointing at w; svd writes new arrays over both, and those are then owned
    // here.
    NumericArray* u = w.get();
    NumericArray* v = w.get();
    ASSERT_EQ(w->svd(&s, &u, &v), 0);
    Arr sa(s), ua(u), va(v);
    ASSERT_EQ(sa->isComplex(), 1);
    ASSERT_EQ(sa->rows(), 2);
    ASSERT_EQ(sa->cols(), 1);
    // Singular values are returned in descending order as a complex column with zero imaginary
    // parts.
    EXPECT_GE(sa->realAt(0, 0), sa->realAt(1, 0));
    EXPECT_EQ(sa->imagAt(0, 0), 0.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            DComplex x = 0;
            // Rebuilds A from U, the real singular values and the conjugate of V's first two
            // columns.
            for (int k = 0; k < 2; ++k) x += at(ua.get(), i, k) * sa->realAt(k, 0) * std::conj(at(va.get(), j, k));
            EXPECT_NEAR(std::abs(x - at(w.get(), i, j)), 0, 1e-12);
        }

    // solve: A X = B.
    Arr b = complexArray(3, 1, {1, I, {2, -1}});
    Arr x(g->solve(b.get()));
    Arr back(g->matrixProduct(x.get()));
    expectComplex(back.get(), 3, 1, {1, I, {2, -1}}, 1e-13);
}

TEST(ComplexArray, SingularAndNonSquareMatrices) {
    // The second row is twice the first, so the matrix is singular.
    Arr sing = complexArray(2, 2, {I, 2.0 * I, 2.0 * I, 4.0 * I});
    Arr d(sing->det());
    // The singular determinant comes back as a real 0, not a complex one.
    ASSERT_EQ(d->isReal(), 1);  // a singular determinant is the real 0
    EXPECT_EQ(d->realAt(0, 0), 0.0);
    Arr rc(sing->rcond());
    ASSERT_EQ(rc->isReal(), 1);
    EXPECT_EQ(rc->realAt(0, 0), 0.0);
    EXPECT_EQ(sing->inverse(), nullptr);
    // A zero second row makes the system singular, and solve gives nullptr.
    EXPECT_EQ(complexArray(2, 2, {I, 2, 0, 0})->solve(realArray(2, 1, {1, 2}).get()), nullptr);
    NumericArray *f = nullptr, *p = nullptr;
    // A singular input makes lu return 1 and leave the factors null.
    EXPECT_EQ(sing->lu(&f, &p), 1);
    EXPECT_EQ(f, nullptr);
    Arr id(complexArray(2, 2, {1, 0, 0, 1})->rcond());
    expectComplex(id.get(), 1, 1, {1}, 1e-15);
    // A non-square input gives nullptr from det and inverse and 1 from lu.
    Arr wide = complexArray(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(wide->det(), nullptr);
    EXPECT_EQ(wide->inverse(), nullptr);
    EXPECT_EQ(wide->lu(&f, &p), 1);
}

TEST(ComplexArray, RandomFillsAreReal) {
    // The fills ignore the complex contents and return a real array of the same 2 x 2 shape.
    Arr z = complexArray(2, 2, {I, I, I, I});
    UniformGenerator g(5);
    // Two fills from the same generator object give identical values, so the caller's generator is
    // not advanced by the call.
    Arr a(z->fillUniform(g)), b(z->fillUniform(g));
    ASSERT_EQ(a->isReal(), 1);
    EXPECT_EQ(a->rows(), 2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a->realAt(-1, k), b->realAt(-1, k));
}

// Direct DFT outputs at the positions ks, summed in long double over a table
// of the n roots of unity (so every output costs n multiply-adds).
std::vector<DComplex> dft(const std::vector<DComplex>& x, bool inverse, const std::vector<std::size_t>& ks) {
    // A sign of -1 gives the forward transform and +1 the inverse; there is no 1/n factor,
    // matching the unscaled ifft.
    const std::size_t n = x.size();
    const long double sgn = inverse ? 1 : -1;
    std::vector<long double> c(n), s(n);
    for (std::size_t m = 0; m < n; ++m) {
        const long double a = sgn * 2 * 3.14159265358979323846264338327950288L * m / n;
        c[m] = std::cos(a);
        s[m] = std::sin(a);
    }
    std::vector<DComplex> out;
    for (std::size_t k : ks) {
        long double sr = 0, si = 0;
        // m tracks j*k mod n by adding k and wrapping; since k < n, one subtraction is enough, and
        // j*k is never formed.
        for (std::size_t j = 0, m = 0; j < n; ++j, m = (m + k >= n) ? m + k - n : m + k) {
            sr += x[j].real() * c[m] - x[j].imag() * s[m];
            si += x[j].real() * s[m] + x[j].imag() * c[m];
        }
        out.push_back(DComplex(static_cast<double>(sr), static_cast<double>(si)));
    }
    return out;
}

// Every output for short lengths; for long ones the first and last eight and
// 48 random positions.
void checkTransform(int n, DComplexVec** cache, std::mt19937& gen) {
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<DComplex> x(n);
    for (auto& z : x) z = DComplex(u(gen), u(gen));
    std::vector<std::size_t> ks;
    // Up to 256 every output is checked; beyond that, 64 positions, some of which may repeat.
    if (n <= 256) {
        for (int k = 0; k < n; ++k) ks.push_back(k);
    } else {
        std::uniform_int_distribution<int> pick(0, n - 1);
        for (int k = 0; k < 8; ++k) {
            ks.push_back(k);
            ks.push_back(n - 1 - k);
        }
        for (int k = 0; k < 48; ++k) ks.push_back(pick(gen));
    }
    // Shape 1 x n or a matrix of n elements: the transform runs in column order.
    const int rows = (n % 3 == 0) ? 3 : 1;
    ComplexArray* a = ComplexArray::create(rows, n / rows);
    // Filling by linear index in column order makes x the column-order sequence the transform
    // sees.
    for (int k = 0; k < n; ++k) a->setComplexElement(-1, k, x[k].real(), x[k].imag());
    Arr arr(a);
    for (bool inverse : {false, true}) {
        Arr f(inverse ? arr->ifft(cache) : arr->fft(cache));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->rows(), rows);
        const std::vector<DComplex> want = dft(x, inverse, ks);
        double err = 0;
        for (std::size_t i = 0; i < ks.size(); ++i) {
            const int k = static_cast<int>(ks[i]);
            err = std::max(err, std::abs(DComplex(f->realAt(-1, k), f->imagAt(-1, k)) - want[i]));
        }
        // Inputs of modulus <= sqrt(2): outputs up to about sqrt(2n).
        EXPECT_LE(err, 1e-13 * std::sqrt(2.0 * n) * std::log2(n + 1.0)) << "n=" << n << " inverse=" << inverse;
    }
}

TEST(ComplexArray, FftAgreesWithDirectTransformForEveryLengthUpTo64) {
    // The cache is passed by pointer to pointer so the transform can replace it.
    DComplexVec* cache = new DComplexVec();
    std::mt19937 gen(1);
    // Every length from 1 to 64 covers primes, powers of two and mixed factorisations.
    for (int n = 1; n <= 64; ++n) checkTransform(n, &cache, gen);
    delete cache;
}

TEST(ComplexArray, FftAgreesWithDirectTransformForLargeLengths) {
    DComplexVec* cache = new DComplexVec();
    std::mt19937 gen(2);
    // Two powers of two, a product of odd primes (15015) and a prime (10007).
    for (int n : {4096, 65536, 3 * 5 * 7 * 11 * 13, 10007}) checkTransform(n, &cache, gen);
    delete cache;
}

TEST(ComplexArray, FftConventionsAndTwiddleCache) {
    DComplexVec* cache = new DComplexVec();
    // All ones transform to {4, 0, 0, 0}, and the unscaled inverse of that is {4, 4, 4, 4}.
    expectComplex(Arr(complexArray(1, 4, {1, 1, 1, 1})->fft(&cache)).get(), 1, 4, {4, 0, 0, 0});
    expectComplex(Arr(complexArray(1, 4, {4, 0, 0, 0})->ifft(&cache)).get(), 1, 4, {4, 4, 4, 4});
    expectComplex(Arr(complexArray(1, 1, {{2, 3}})->fft(&cache)).get(), 1, 1, {{2, 3}});
    // Unscaled: ifft(fft(x)) = n x.
    Arr x = complexArray(2, 4, {1, 2, 3, 4, 5, 6, 7, {8, 1}});
    // The 2 x 4 has 8 elements, so the round trip multiplies each element by 8.
    Arr round(Arr(x->fft(&cache))->ifft(&cache));
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(std::abs(at(round.get(), -1, k) - 8.0 * at(x.get(), -1, k)), 0, 1e-12);
    // The cache keeps the last power-of-two length: length 8 twice builds
    // once; 16 in between rebuilds; other lengths leave it alone.
    Arr v8 = complexArray(1, 8, {1, 2, 3, 4, 5, 6, 7, 8});
    // Only the cache side effect matters; the temporary result is released at once.
    Arr(v8->fft(&cache));
    // The pointer is recorded to detect whether the cache gets rebuilt.
    const DComplexVec* first = cache;
    EXPECT_EQ(cache->length(), 8);
    Arr(v8->fft(&cache));
    EXPECT_EQ(cache, first);
    Arr(complexArray(1, 3, {1, 2, 3})->fft(&cache));
    EXPECT_EQ(cache, first);
    Arr(complexArray(1, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})->fft(&cache));
    EXPECT_EQ(cache->length(), 16);
    Arr(v8->fft(&cache));
    // Going back to length 8 after 16 rebuilds it at length 8.
    EXPECT_EQ(cache->length(), 8);
    // Entry 1 is exp(-2 pi i / 8), the forward twiddle for length 8.
    EXPECT_NEAR(std::abs((*cache)[1] - std::polar(1.0, -M_PI / 4)), 0, 1e-15);
    delete cache;
    // An empty cache pointer is filled on first use.
    DComplexVec* none = nullptr;
    // A null cache pointer gets a new cache, which the caller must then delete.
    Arr(v8->fft(&none));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->length(), 8);
    delete none;
}

}  // namespace
