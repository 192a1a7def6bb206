/*
 * Factors A once, or Aᵀ when A has fewer rows, and reuses that QR for every solve. The singular
 * flag comes from R's diagonal.
 */
#include "platform/numerics/DoubleLeastSquares.h"

#include <algorithm>

#include "platform/numerics/LapackSupport.h"

DoubleLeastSquares::DoubleLeastSquares(const DoubleGenMat& a) : rows_(a.rows()), cols_(a.cols()) {
    if (!lapackDims(rows_, cols_)) return;  // nothing to solve with: singular
    if (rows_ >= cols_)
        qr_.emplace(a, false);
    else
        qr_.emplace(a.transpose(), false);
    const DoubleGenMat& w = qr_->worked();
    singular_ = false;
    // Only an exact zero on R's diagonal counts as singular; a tiny pivot passes.
    for (KitIndex i = 0, k = std::min(rows_, cols_); i < k; ++i)
        if (w(i, i) == 0.0) singular_ = true;
}

DoubleVec DoubleLeastSquares::solve(const DoubleVec& b) const {
    if (!qr_ || b.length() != rows_) return DoubleVec(cols_);
    const DoubleGenMat& w = qr_->worked();
    if (rows_ >= cols_) {
        // R·x = (Qᵀ·b)[0, n)
        DoubleVec y = qr_->qTransposeTimes(b);
        // The first cols_ entries of Qᵀ·b; the remaining entries carry the residual.
        DoubleVec x(y.data(), cols_);
        cblas_dtrsv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, static_cast<int>(cols_), w.data(),
                    static_cast<int>(w.rows()), x.data(), 1);
        return x;
    }
    // Aᵀ = Q·R, so A = Rᵀ·Qᵀ: solve Rᵀ·z = b, then x = Q·[z; 0] has least norm.
    DoubleVec z(cols_);
    // z has cols_ entries: b fills the first rows_, and the zeros after them are the padding of
    // Q·[z; 0].
    std::copy_n(b.data(), rows_, z.data());
    cblas_dtrsv(CblasColMajor, CblasUpper, CblasTrans, CblasNonUnit, static_cast<int>(rows_), w.data(),
                static_cast<int>(w.rows()), z.data(), 1);
    return qr_->qTimes(z);
}

DoubleGenMat DoubleLeastSquares::solve(const DoubleGenMat& b) const {
    DoubleGenMat x(cols_, b.cols());
    // A right-hand side with the wrong row count gives a zero solution.
    if (b.rows() != rows_) return x;
    for (KitIndex j = 0; j < b.cols(); ++j) x.setColumn(j, solve(DoubleVec(b.column(j))));
    return x;
}
