/*
 * Checks real and complex QR, with and without column pivoting, across square, tall, wide and
 * single-row or single-column shapes. Q must be square and orthogonal (unitary for complex). The
 * pivots must be a permutation of the column indices. Q times R, with R taken from the upper
 * triangle of worked(), must equal the input with its columns reordered by the pivots. Further
 * tests check the pivot order on a diagonal matrix and compare qTimes and its transposed or
 * adjoint partner with products against the formed Q.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KitTestSupport.h"
#include "platform/numerics/DComplexQR.h"
#include "platform/numerics/DoubleQR.h"
#include "platform/numerics/KitMath.h"

namespace {

// Keeps only entries with i <= j that also lie inside the row count, so for a 6x3 input R is the
// top 3x3 triangle. Whatever worked() holds below the diagonal is dropped.
template <class M>
M rFactor(const M& w) {
    M r(w.rows(), w.cols());
    for (KitIndex j = 0; j < w.cols(); ++j)
        for (KitIndex i = 0; i <= j && i < w.rows(); ++i) r(i, j) = w(i, j);
    return r;
}

// Column k of the result is column piv[k] of a; for example, piv {1, 2, 0} moves a's column 1 to
// the front.
template <class M>
M permutedColumns(const M& a, const IntVec& piv) {
    M p(a.rows(), a.cols());
    for (KitIndex k = 0; k < a.cols(); ++k)
        for (KitIndex i = 0; i < a.rows(); ++i) p(i, k) = a(i, piv[k]);
    return p;
}

// After sorting, v[k] == k for every k only if each of 0..n-1 appears exactly once. A duplicate
// leaves a gap and fails.
bool isPermutation(const IntVec& piv) {
    std::vector<int> v(piv.begin(), piv.end());
    std::sort(v.begin(), v.end());
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k] != static_cast<int>(k)) return false;
    return true;
}

struct Shape {
    KitIndex m, n;
};
// The shapes cover square, tall and wide matrices plus the 1xn and mx1 edge cases.
const Shape kShapes[] = {{1, 1}, {4, 4}, {6, 3}, {3, 6}, {9, 9}, {1, 5}, {5, 1}};

TEST(DoubleQR, QTimesRReproducesTheColumnPermutedInput) {
    for (bool pivoting : {false, true})
        for (auto s : kShapes) {
            DoubleGenMat a = randomReal(s.m, s.n, 100 + s.m * 10 + s.n);
            DoubleQR qr(a, pivoting);
            DoubleGenMat q = qr.q();
            ASSERT_EQ(q.rows(), s.m);
            ASSERT_EQ(q.cols(), s.m);
            EXPECT_LT(maxDiff(kitProduct(q.transpose(), q), identityOf<DoubleGenMat>(s.m)), 1e-13);
            ASSERT_TRUE(isPermutation(qr.pivots()));
            EXPECT_LT(maxDiff(kitProduct(q, rFactor(qr.worked())), permutedColumns(a, qr.pivots())), 1e-13)
                << s.m << "x" << s.n << " pivoting " << pivoting;
            // Without pivoting the permutation must be the identity.
            if (!pivoting) {
                for (KitIndex k = 0; k < s.n; ++k) EXPECT_EQ(qr.pivots()[k], k);
            }
        }
}

TEST(DoubleQR, PivotingPutsLargerColumnsFirst) {
    DoubleGenMat a(3, 3);
    // The column norms are 1e-3, 5 and 2, so pivoting must take columns 1, 2, 0 in that order.
    a(0, 0) = 1e-3, a(1, 1) = 5, a(2, 2) = 2;
    DoubleQR qr(a, true);
    EXPECT_EQ(qr.pivots()[0], 1);
    EXPECT_EQ(qr.pivots()[1], 2);
    EXPECT_EQ(qr.pivots()[2], 0);
    const DoubleGenMat& w = qr.worked();
    // The diagonal of R must then be non-increasing in magnitude.
    EXPECT_GE(std::fabs(w(0, 0)), std::fabs(w(1, 1)));
    EXPECT_GE(std::fabs(w(1, 1)), std::fabs(w(2, 2)));
    DoubleVec x{10, 20, 30};
    // permute picks x[piv[k]] for each k: here (20, 30, 10).
    DoubleVec px = qr.permute(x);
    EXPECT_EQ(px[0], 20.0);
    EXPECT_EQ(px[1], 30.0);
    EXPECT_EQ(px[2], 10.0);
}

TEST(DoubleQR, QTimesVectorMatchesTheFormedQ) {
    DoubleGenMat a = randomReal(5, 3, 7);
    DoubleQR qr(a);
    DoubleVec x{1, -1, 2, 0.5, 3};
    DoubleVec qx = qr.qTimes(x);
    DoubleVec want = kitProduct(qr.q(), x);
    for (KitIndex i = 0; i < 5; ++i) EXPECT_NEAR(qx[i], want[i], 1e-14);
    // Q is orthogonal, so applying Qᵀ after Q must give back x.
    DoubleVec back = qr.qTransposeTimes(qx);
    for (KitIndex i = 0; i < 5; ++i) EXPECT_NEAR(back[i], x[i], 1e-14);
    EXPECT_EQ(qr.qTimes(DoubleVec{1, 2}).length(), 5);  // wrong length: zeros, no read past x
}

TEST(DComplexQR, QTimesRReproducesTheColumnPermutedInput) {
    for (bool pivoting : {false, true})
        for (auto s : kShapes) {
            DComplexGenMat a = randomComplex(s.m, s.n, 200 + s.m * 10 + s.n);
            DComplexQR qr(a, pivoting);
            DComplexGenMat q = qr.q();
            EXPECT_LT(maxDiff(kitProduct(adjoint(q), q), identityOf<DComplexGenMat>(s.m)), 1e-13);
            ASSERT_TRUE(isPermutation(qr.pivots()));
            EXPECT_LT(maxDiff(kitProduct(q, rFactor(qr.worked())), permutedColumns(a, qr.pivots())), 1e-13)
                << s.m << "x" << s.n << " pivoting " << pivoting;
            DComplexVec x(s.m, DComplex(1, -1));
            DComplexVec qx = qr.qTimes(x), want = kitProduct(q, x);
            for (KitIndex i = 0; i < s.m; ++i) EXPECT_LT(std::abs(qx[i] - want[i]), 1e-13);
            // Applying the adjoint to Q·x must give x back, for every shape and pivot setting.
            DComplexVec back = qr.qAdjointTimes(qx);
            for (KitIndex i = 0; i < s.m; ++i) EXPECT_LT(std::abs(back[i] - x[i]), 1e-13);
        }
}

}  // namespace
