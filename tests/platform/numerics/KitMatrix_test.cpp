#include <gtest/gtest.h>

#include <cmath>

#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"
#include "platform/numerics/IntGenMat.h"

namespace {

DoubleGenMat counting(KitIndex r, KitIndex c) {
    DoubleGenMat m(r, c);
    for (KitIndex k = 0; k < m.length(); ++k) m[k] = static_cast<double>(k + 1);
    return m;
}

TEST(KitMatrix, NewMatricesAndVectorsAreZeroFilled) {
    // Allocate, dirty and free blocks first so a fresh block is likely to
    // reuse memory that held non-zero values.
    for (int round = 0; round < 3; ++round) {
        DoubleGenMat junk(64, 64, 7.5);
        DComplexGenMat cjunk(32, 32, DComplex(3, 4));
    }
    DoubleGenMat m(64, 64);
    DComplexGenMat c(32, 32);
    IntGenMat im(10, 10);
    DoubleVec v(100);
    for (KitIndex k = 0; k < m.length(); ++k) ASSERT_EQ(m[k], 0.0);
    for (KitIndex k = 0; k < c.length(); ++k) ASSERT_EQ(c[k], DComplex(0, 0));
    for (KitIndex k = 0; k < im.length(); ++k) ASSERT_EQ(im[k], 0);
    for (KitIndex k = 0; k < v.length(); ++k) ASSERT_EQ(v[k], 0.0);
}

TEST(KitMatrix, ColumnMajorLayoutAndSlices) {
    DoubleGenMat m = counting(3, 4);  // element (i, j) = 3j + i + 1
    EXPECT_EQ(m(2, 1), 6.0);
    EXPECT_EQ(m.data()[3 * 2 + 1], m(1, 2));
    auto col = m.column(2);
    ASSERT_EQ(col.length(), 3);
    EXPECT_EQ(col[0], 7.0);
    EXPECT_EQ(col[2], 9.0);
    auto row = m.row(1);
    ASSERT_EQ(row.length(), 4);
    EXPECT_EQ(row[0], 2.0);
    EXPECT_EQ(row[3], 11.0);
    // Slices write through to the matrix.
    m.row(0).fill(-1.0);
    EXPECT_EQ(m(0, 3), -1.0);
    EXPECT_EQ(m(1, 3), 11.0);
    m.setRow(2, DoubleVec{10, 20, 30, 40});
    EXPECT_EQ(m(2, 0), 10.0);
    EXPECT_EQ(m(2, 3), 40.0);
    m.setColumn(0, DoubleVec{5, 6, 7});
    EXPECT_EQ(m(1, 0), 6.0);
    DoubleVec copy(m.column(3));
    EXPECT_EQ(copy.length(), 3);
    EXPECT_EQ(copy[1], 11.0);
}

TEST(KitMatrix, ResizeKeepsTopLeftAndZeroFillsTheRest) {
    struct Case {
        KitIndex r, c;
    } cases[] = {{5, 6}, {2, 2}, {3, 7}, {6, 1}, {0, 0}, {1, 1}};
    for (auto cs : cases) {
        DoubleGenMat m = counting(3, 4);
        m.resize(cs.r, cs.c);
        ASSERT_EQ(m.rows(), cs.r);
        ASSERT_EQ(m.cols(), cs.c);
        for (KitIndex j = 0; j < cs.c; ++j)
            for (KitIndex i = 0; i < cs.r; ++i) {
                double want = (i < 3 && j < 4) ? static_cast<double>(3 * j + i + 1) : 0.0;
                EXPECT_EQ(m(i, j), want) << cs.r << "x" << cs.c << " at " << i << "," << j;
            }
    }
}

TEST(KitMatrix, ReshapeKeepsColumnOrderAndRefusesWrongCounts) {
    DoubleGenMat m = counting(2, 6);
    EXPECT_TRUE(m.reshape(4, 3));
    EXPECT_EQ(m(3, 0), 4.0);
    EXPECT_EQ(m(0, 1), 5.0);
    EXPECT_FALSE(m.reshape(5, 2));
    EXPECT_EQ(m.rows(), 4);
    EXPECT_EQ(m.cols(), 3);
}

TEST(KitMatrix, TransposeAndVectorView) {
    DComplexGenMat m(2, 3);
    for (KitIndex k = 0; k < 6; ++k) m[k] = DComplex(k, -k);
    DComplexGenMat t = m.transpose();
    ASSERT_EQ(t.rows(), 3);
    ASSERT_EQ(t.cols(), 2);
    for (KitIndex i = 0; i < 2; ++i)
        for (KitIndex j = 0; j < 3; ++j) EXPECT_EQ(t(j, i), m(i, j));  // no conjugation
    DoubleVec v{1, 2, 3, 4, 5};
    DoubleGenMat seen(v, 2, 2);
    EXPECT_EQ(seen(1, 1), 4.0);
    DoubleGenMat bigger(v, 3, 2);  // one place more than the vector holds
    EXPECT_EQ(bigger(2, 1), 0.0);
}

TEST(KitMatrix, PickByPositionLists) {
    DoubleGenMat m = counting(3, 3);
    DoubleGenMat p = m.pick(IntVec{2, 0}, IntVec{1, 1, 2});
    ASSERT_EQ(p.rows(), 2);
    ASSERT_EQ(p.cols(), 3);
    EXPECT_EQ(p(0, 0), m(2, 1));
    EXPECT_EQ(p(1, 1), m(0, 1));
    EXPECT_EQ(p(0, 2), m(2, 2));
    DoubleVec lin = m.pick(IntVec{8, 0, 4});
    EXPECT_EQ(lin[0], 9.0);
    EXPECT_EQ(lin[1], 1.0);
    EXPECT_EQ(lin[2], 5.0);
    // Positions outside the matrix read nothing and give 0.
    DoubleGenMat out = m.pick(IntVec{-1, 3}, IntVec{0, 9});
    for (KitIndex k = 0; k < out.length(); ++k) EXPECT_EQ(out[k], 0.0);
    EXPECT_EQ(m.pick(IntVec{9, -2})[0], 0.0);
}

TEST(KitMatrix, ElementArithmeticWithScalarsOnEitherSide) {
    DoubleGenMat a = counting(2, 2);  // [1 3; 2 4]
    DoubleGenMat b(2, 2, 2.0);
    struct Case {
        const char* what;
        DoubleGenMat got;
        double want[4];
    } cases[] = {
        {"a+b", a + b, {3, 4, 5, 6}},           {"a-b", a - b, {-1, 0, 1, 2}},     {"a*b", a * b, {2, 4, 6, 8}},
        {"a/b", a / b, {0.5, 1, 1.5, 2}},       {"a-1", a - 1.0, {0, 1, 2, 3}},    {"10-a", 10.0 - a, {9, 8, 7, 6}},
        {"a/4", a / 4.0, {0.25, 0.5, 0.75, 1}}, {"12/a", 12.0 / a, {12, 6, 4, 3}},
    };
    for (auto& c : cases) {
        ASSERT_EQ(c.got.rows(), 2) << c.what;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c.got[k], c.want[k]) << c.what << " element " << k;
    }
    // Operands with the same count but different shapes pair in column order
    // and take the left shape; a shorter right operand reads nothing beyond it.
    DoubleGenMat row(1, 4, 1.0);
    DoubleGenMat sum = a + row;
    EXPECT_EQ(sum.rows(), 2);
    EXPECT_EQ(sum[3], 5.0);
    DoubleGenMat shortRight(1, 2, 1.0);
    DoubleGenMat partial = a * shortRight;
    EXPECT_EQ(partial[1], 2.0);
    EXPECT_EQ(partial[2], 0.0);
}

TEST(KitMatrix, ComplexDivisionIsThePlainQuotientFormula) {
    // (a + bi)/(c + di) = ((ac + bd) + (bc − ad)i)/(c² + d²)
    DComplexGenMat n(1, 3), d(1, 3);
    n[0] = DComplex(1, 2), d[0] = DComplex(3, -4);
    n[1] = DComplex(1, 0), d[1] = DComplex(0, 0);
    n[2] = DComplex(0, 0), d[2] = DComplex(0, 0);
    DComplexGenMat q = n / d;
    EXPECT_DOUBLE_EQ(q[0].real(), -5.0 / 25.0);
    EXPECT_DOUBLE_EQ(q[0].imag(), 10.0 / 25.0);
    // A zero divisor: 0/0 in both parts, as IEEE arithmetic gives it.
    EXPECT_TRUE(std::isnan(q[1].real()) && std::isnan(q[1].imag()));
    EXPECT_TRUE(std::isnan(q[2].real()) && std::isnan(q[2].imag()));
    DComplexGenMat p = n * DComplex(0, 1);
    EXPECT_EQ(p[0], DComplex(-2, 1));
}

TEST(KitMatrix, OverflowingShapeFailsLikeAnAllocation) {
    const KitIndex huge = KitIndex(1) << 40;
    EXPECT_THROW(DoubleGenMat(huge, huge), std::bad_alloc);
    DoubleGenMat m(2, 2);
    EXPECT_THROW(m.resize(huge, huge), std::bad_alloc);
    EXPECT_EQ(m.rows(), 2);
    EXPECT_FALSE(m.reshape(huge, huge));
}

TEST(KitVector, ResizeCopyAndMove) {
    DoubleVec v{1, 2, 3};
    DoubleVec w = v;
    w[0] = 9;
    EXPECT_EQ(v[0], 1.0);  // deep copy
    v.resize(5);
    EXPECT_EQ(v[2], 3.0);
    EXPECT_EQ(v[4], 0.0);
    v.resize(2);
    EXPECT_EQ(v.length(), 2);
    DoubleVec moved = std::move(v);
    EXPECT_EQ(moved.length(), 2);
    EXPECT_EQ(v.length(), 0);  // NOLINT: moved-from state is defined (empty)
    auto every2 = w.slice(0, 2, 2);
    EXPECT_EQ(every2[1], 3.0);
}

TEST(KitVector, ElementArithmeticPairsByPositionAndLeavesUnpairedPlacesZero) {
    DoubleVec a{1, 2, 3, 4};
    DComplexVec z{DComplex(1, 2), DComplex(3, 4)};
    EXPECT_EQ((a + DoubleVec{1, 1, 1, 1})[3], 5.0);
    EXPECT_EQ((8.0 / a)[3], 2.0);
    EXPECT_EQ((z * DComplex(0, 1))[1], DComplex(-4, 3));
    DoubleVec partial = a - DoubleVec{1, 1};  // the left operand's length
    ASSERT_EQ(partial.length(), 4);
    EXPECT_EQ(partial[1], 1.0);
    EXPECT_EQ(partial[2], 0.0);
    EXPECT_EQ(partial[3], 0.0);
    IntVec counts = IntVec{4, 5} + IntVec{1, 1, 1};  // a longer right operand is read only as far as the left
    ASSERT_EQ(counts.length(), 2);
    EXPECT_EQ(counts[1], 6);
}

}  // namespace

// Blocks past the size the C allocator takes from the system directly: after a
// dirty block of the same size is freed, a fresh or grown vector still reads 0,
// and a fill of -0 or another value is written into every element.
TEST(KitVector, LargeBlocksAreZeroAfterReuseAndFillsAreWritten) {
    const KitIndex n = KitIndex(1) << 20;
    auto dirtyThenFree = [n] {
        DoubleVec junk(n, 7.5);
        DComplexVec cjunk(n / 2, DComplex(3, 4));
    };
    dirtyThenFree();
    DoubleVec zero(n);
    DComplexVec czero(n / 2);
    for (KitIndex k = 0; k < n; ++k) ASSERT_EQ(zero[k], 0.0) << k;
    for (KitIndex k = 0; k < n / 2; ++k) ASSERT_EQ(czero[k], DComplex(0, 0)) << k;

    dirtyThenFree();
    DoubleVec grown{1, 2};
    grown.resize(n);
    EXPECT_EQ(grown[1], 2.0);
    for (KitIndex k = 2; k < n; ++k) ASSERT_EQ(grown[k], 0.0) << k;

    dirtyThenFree();
    DoubleVec negativeZero(n, -0.0);
    for (KitIndex k = 0; k < n; ++k) ASSERT_TRUE(negativeZero[k] == 0.0 && std::signbit(negativeZero[k])) << k;
    DComplexVec filled(n / 2, DComplex(0, -1));
    for (KitIndex k = 0; k < n / 2; ++k) ASSERT_EQ(filled[k], DComplex(0, -1)) << k;
}
