/*
 * Solves complex least-squares problems through an unpivoted DComplexQR: of A when rows ≥ cols,
 * for the least-squares solution, else of Aᴴ, for the least-norm solution. An exact zero on R's
 * diagonal marks the problem singular, but solve still runs. Matrix right-hand sides go column by
 * column.
 */
#include "platform/numerics/DComplexLeastSquares.h"

#include <algorithm>

#include "platform/numerics/KitMath.h"
#include "platform/numerics/LapackSupport.h"

DComplexLeastSquares::DComplexLeastSquares(const DComplexGenMat& a) : rows_(a.rows()), cols_(a.cols()) {
    if (!lapackDims(rows_, cols_)) return;
    if (rows_ >= cols_)
        qr_.emplace(a, false);
    else
        qr_.emplace(kitConj(a.transpose()), false);
    const DComplexGenMat& w = qr_->worked();
    singular_ = false;
    for (KitIndex i = 0, k = std::min(rows_, cols_); i < k; ++i)
        if (w(i, i) == DComplex(0.0, 0.0)) singular_ = true;
}

DComplexVec DComplexLeastSquares::solve(const DComplexVec& b) const {
    // With no factorisation, because lapackDims refused the sizes, or with a b of the wrong
    // length, the answer is a zero vector of cols_ entries.
    if (!qr_ || b.length() != rows_) return DComplexVec(cols_);
    const DComplexGenMat& w = qr_->worked();
    if (rows_ >= cols_) {
        DComplexVec y = qr_->qAdjointTimes(b);
        // x starts as the first cols_ entries of Qᴴb; back-substitution with the upper triangle of
        // w then solves R·x = them.
        DComplexVec x(y.data(), cols_);
        cblas_ztrsv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, static_cast<int>(cols_), w.data(),
                    static_cast<int>(w.rows()), x.data(), 1);
        return x;
    }
    // Aᴴ = Q·R, so A = Rᴴ·Qᴴ: solve Rᴴ·z = b, then x = Q·[z; 0] has least norm.
    DComplexVec z(cols_);
    std::copy_n(b.data(), rows_, z.data());
    cblas_ztrsv(CblasColMajor, CblasUpper, CblasConjTrans, CblasNonUnit, static_cast<int>(rows_), w.data(),
                static_cast<int>(w.rows()), z.data(), 1);
    return qr_->qTimes(z);
}

DComplexGenMat DComplexLeastSquares::solve(const DComplexGenMat& b) const {
    DComplexGenMat x(cols_, b.cols());
    if (b.rows() != rows_) return x;
    for (KitIndex j = 0; j < b.cols(); ++j) x.setColumn(j, solve(DComplexVec(b.column(j))));
    return x;
}
