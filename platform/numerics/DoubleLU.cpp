#include "platform/numerics/DoubleLU.h"

#include <cmath>
#include <vector>

#include "platform/numerics/LapackSupport.h"

namespace {

// 1-norm: the largest column sum of absolute values (NaN propagates).
double oneNorm(const DoubleGenMat& a) {
    double best = 0.0;
    for (KitIndex j = 0; j < a.cols(); ++j) {
        double s = 0.0;
        for (KitIndex i = 0; i < a.rows(); ++i) s += std::fabs(a(i, j));
        if (s > best || std::isnan(s)) best = s;
        if (std::isnan(best)) break;
    }
    return best;
}

}  // namespace

DoubleLU::DoubleLU(const DoubleGenMat& a) : factors_(a) {
    if (!a.isSquare() || !lapackDims(a.rows())) return;  // refused: singular, rcond 0
    order_ = a.rows();
    const int n = static_cast<int>(order_);
    lapackFactors_ = a;
    pivots_ = IntVec(order_);
    lapack_int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, lapackFactors_.data(), n, pivots_.data());
    zeroPivot_ = info > 0;
    if (!zeroPivot_) {
        double anorm = oneNorm(a);
        if (std::isfinite(anorm)) {
            std::vector<double> work(4 * static_cast<std::size_t>(n));
            std::vector<lapack_int> iwork(static_cast<std::size_t>(n));
            double rc = 0.0;
            LAPACKE_dgecon_work(LAPACK_COL_MAJOR, '1', n, lapackFactors_.data(), n, anorm, &rc, work.data(),
                                iwork.data());
            rcond_ = rc;
        } else {
            // No meaningful estimate for a matrix holding an infinity or a NaN.
            rcond_ = std::nan("");
        }
    }
    singular_ = zeroPivot_ || (1.0 + rcond_ == 1.0);

    // LINPACK layout, as the LU classes hand it out.
    factors_ = lapackFactors_;
    toLinpackLayout(factors_, pivots_, order_);
}

double DoubleLU::determinant() const {
    if (order_ == 0) return 0.0;
    // Mantissa and binary exponent kept apart so that only the final value can
    // overflow or underflow.
    double mant = 1.0;
    long exp2 = 0;
    for (KitIndex k = 0; k < order_; ++k) {
        mant *= lapackFactors_(k, k);
        if (pivots_[k] - 1 != k) mant = -mant;
        if (mant == 0.0 || !std::isfinite(mant)) return mant;
        int e = 0;
        mant = std::frexp(mant, &e);
        exp2 += e;
    }
    if (exp2 > 4000) exp2 = 4000;
    if (exp2 < -4000) exp2 = -4000;
    return std::ldexp(mant, static_cast<int>(exp2));
}

DoubleGenMat DoubleLU::inverse() const {
    if (singular_) return DoubleGenMat();
    const int n = static_cast<int>(order_);
    DoubleGenMat inv = lapackFactors_;
    double query = 0.0;
    LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, inv.data(), n, pivots_.data(), &query, -1);
    std::vector<double> work(static_cast<std::size_t>(workspaceSize(query, n)));
    LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, inv.data(), n, pivots_.data(), work.data(),
                        static_cast<lapack_int>(work.size()));
    return inv;
}
