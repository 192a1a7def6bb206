// Value factories that take numerics-kit matrices: copies, picks of rows and
// columns, and real-to-complex widening, all drawn from the engine's pools.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"
#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"
#include "platform/numerics/IntVec.h"

namespace {

// Each test gets a fresh fixture and so its own EngineHost; every array a factory returns is
// handed back with freeMatrix before the test ends.
class KitFactories : public ::testing::Test {
protected:
    QalixProgram* e() { return host.engine(); }
    // Copies each int into a kit index vector of the same length; an empty list gives a
    // zero-length vector, which the "no rows" case relies on.
    static IntVec positions(const std::vector<int>& p) {
        IntVec v(KitIndex(p.size()));
        for (size_t k = 0; k < p.size(); ++k) v[KitIndex(k)] = p[k];
        return v;
    }
    // Copies the array's raw storage: rows times cols doubles, twice that when complex, because
    // real and imaginary parts sit side by side (a 2 x 3 complex array gives 12 doubles).
    static std::vector<double> elements(const NumericArray* a) {
        const int n = a->rows() * a->cols() * (a->isComplex() ? 2 : 1);
        return std::vector<double>(a->data(), a->data() + n);
    }
    // 2 x 3, element (i, j) = 10 * (i + 1) + (j + 1).
    static DoubleGenMat sample() {
        // Column order: 11 and 21 are column 0, so element (1, 0) is 21.
        const double d[] = {11, 21, 12, 22, 13, 23};
        return DoubleGenMat(d, 2, 3);
    }

    EngineHost host;
};

TEST_F(KitFactories, CopyAndWidening) {
    DoubleArray* copy = e()->newRealMatrixFromKitMatrix(sample());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rows(), 2);
    EXPECT_EQ(copy->cols(), 3);
    // The copy keeps the kit matrix's column order exactly.
    EXPECT_EQ(elements(copy), (std::vector<double>{11, 21, 12, 22, 13, 23}));
    e()->freeMatrix(copy);

    ComplexArray* wide = e()->newComplexMatrixFromReal(sample());
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->isComplex());
    EXPECT_EQ(wide->rows(), 2);
    EXPECT_EQ(wide->cols(), 3);
    // Widening gives each element a zero imaginary part, stored right after its real part.
    EXPECT_EQ(elements(wide), (std::vector<double>{11, 0, 21, 0, 12, 0, 22, 0, 13, 0, 23, 0}));
    e()->freeMatrix(wide);

    // Empty shapes stay empty shapes (an empty kit matrix has no storage).
    DoubleArray* none = e()->newRealMatrixFromKitMatrix(DoubleGenMat(0, 4));
    // A 0 x 4 source still yields a non-null array that keeps its column count.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->rows(), 0);
    EXPECT_EQ(none->cols(), 4);
    e()->freeMatrix(none);
}

// Example for the first case: column 2 with rows 1 then 0 gives 23, 13, then column 0 gives 21,
// 11.
TEST_F(KitFactories, PicksSelectRowsAndColumns) {
    struct Case {
        std::vector<int> rows, cols;
        std::vector<double> real;  // column order
    } cases[] = {
        {{1, 0}, {2, 0}, {23, 13, 21, 11}},  // reordered
        {{0, 0, 1}, {1}, {12, 12, 22}},      // repeated
        {{1}, {0, 1, 2}, {21, 22, 23}},      // one row
        {{0, 5}, {-1, 1}, {0, 0, 12, 0}},    // outside positions give 0, as the kit's pick
        {{}, {0, 1}, {}},                    // no rows
    };
    // Each complex element is the real sample value minus that same value times i, so every
    // imaginary part is the negated real part.
    DComplexGenMat complexSample(2, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i) complexSample(i, j) = DComplex(sample()(i, j), -sample()(i, j));
    for (const Case& c : cases) {
        const IntVec r = positions(c.rows);
        const IntVec k = positions(c.cols);
        const DoubleGenMat viaKit = sample().pick(r, k);
        DoubleArray* a = e()->newRealMatrixFromPick(sample(), r, k);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->rows(), int(c.rows.size()));
        EXPECT_EQ(a->cols(), int(c.cols.size()));
        EXPECT_EQ(elements(a), c.real);
        // The engine's pick must match the kit's own pick element for element, including zeros for
        // positions outside the matrix.
        EXPECT_EQ(elements(a), std::vector<double>(viaKit.data(), viaKit.data() + viaKit.rows() * viaKit.cols()));
        e()->freeMatrix(a);

        ComplexArray* z = e()->newComplexMatrixFromPick(complexSample, r, k);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->rows(), int(c.rows.size()));
        EXPECT_EQ(z->cols(), int(c.cols.size()));
        // Builds the expected complex storage by pairing each real value with its negation;
        // positions outside the matrix give 0 in both parts.
        std::vector<double> expect;
        for (double x : c.real) {
            expect.push_back(x);
            expect.push_back(x == 0 ? 0 : -x);
        }
        EXPECT_EQ(elements(z), expect);
        e()->freeMatrix(z);
    }
}

}  // namespace
