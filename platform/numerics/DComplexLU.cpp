/*
 * Factors a square complex matrix with LAPACK's zgetrf, keeping LAPACK's layout for determinant
 * and inverse and handing out a LINPACK-layout copy. When no pivot is zero and the 1-norm is
 * finite, the constructor estimates the reciprocal 1-norm condition with zgecon, and it judges
 * singularity from the pivots and that estimate.
 */
#include "platform/numerics/DComplexLU.h"

#include <cmath>
#include <vector>

#include "platform/numerics/LapackSupport.h"

namespace {

double oneNorm(const DComplexGenMat& a) {
    double best = 0.0;
    for (KitIndex j = 0; j < a.cols(); ++j) {
        double s = 0.0;
        for (KitIndex i = 0; i < a.rows(); ++i) s += std::hypot(a(i, j).real(), a(i, j).imag());
        // NaN > best is false, so a NaN sum is taken explicitly and ends the loop, making the norm
        // NaN.
        if (s > best || std::isnan(s)) best = s;
        if (std::isnan(best)) break;
    }
    return best;
}

}  // namespace

DComplexLU::DComplexLU(const DComplexGenMat& a) : factors_(a) {
    if (!a.isSquare() || !lapackDims(a.rows())) return;
    order_ = a.rows();
    const int n = static_cast<int>(order_);
    lapackFactors_ = a;
    pivots_ = IntVec(order_);
    lapack_int info = LAPACKE_zgetrf_work(LAPACK_COL_MAJOR, n, n, lapackFactors_.data(), n, pivots_.data());
    // A positive info means a diagonal entry of U is exactly zero; rcond_ then stays 0.
    zeroPivot_ = info > 0;
    if (!zeroPivot_) {
        double anorm = oneNorm(a);
        if (std::isfinite(anorm)) {
            std::vector<DComplex> work(2 * static_cast<std::size_t>(n));
            std::vector<double> rwork(2 * static_cast<std::size_t>(n));
            double rc = 0.0;
            LAPACKE_zgecon_work(LAPACK_COL_MAJOR, '1', n, lapackFactors_.data(), n, anorm, &rc, work.data(),
                                rwork.data());
            rcond_ = rc;
        } else {
            rcond_ = std::nan("");
        }
    }
    // Input that is not square, or that lapackDims refuses, keeps the default singular_ = true.
    // Example: rcond 1e-17 gives 1 + 1e-17 == 1 in double, so singular; 1e-15 does not. A NaN
    // rcond compares false here.
    singular_ = zeroPivot_ || (1.0 + rcond_ == 1.0);

    // LINPACK layout, as the LU classes hand it out.
    factors_ = lapackFactors_;
    toLinpackLayout(factors_, pivots_, order_);
}

DComplex DComplexLU::determinant() const {
    if (order_ == 0) return DComplex(0.0, 0.0);
    DComplex mant(1.0, 0.0);
    long exp2 = 0;
    // After each factor and sign flip (pivots are 1-based), frexp rescales the mantissa so its
    // larger part lies in [0.5, 1), and the power of two goes into exp2. Example: big = 8 gives e
    // = 4, the mantissa is divided by 16 and exp2 grows by 4, so long products cannot overflow
    // midway.
    for (KitIndex k = 0; k < order_; ++k) {
        mant = kitMultiply(mant, lapackFactors_(k, k));
        if (pivots_[k] - 1 != k) mant = -mant;
        double big = std::max(std::fabs(mant.real()), std::fabs(mant.imag()));
        if (big == 0.0 || !std::isfinite(big)) return mant;
        int e = 0;
        std::frexp(big, &e);
        mant = DComplex(std::ldexp(mant.real(), -e), std::ldexp(mant.imag(), -e));
        exp2 += e;
    }
    // ±4000 is far outside double's exponent range, so ldexp still gives infinity or zero, and the
    // cast to int stays in range.
    if (exp2 > 4000) exp2 = 4000;
    if (exp2 < -4000) exp2 = -4000;
    int e = static_cast<int>(exp2);
    return DComplex(std::ldexp(mant.real(), e), std::ldexp(mant.imag(), e));
}

DComplexGenMat DComplexLU::inverse() const {
    // The first zgetri call, with lwork −1, only writes the optimal workspace size into query.
    if (singular_) return DComplexGenMat();
    const int n = static_cast<int>(order_);
    DComplexGenMat inv = lapackFactors_;
    DComplex query(0.0, 0.0);
    LAPACKE_zgetri_work(LAPACK_COL_MAJOR, n, inv.data(), n, pivots_.data(), &query, -1);
    std::vector<DComplex> work(static_cast<std::size_t>(workspaceSize(query, n)));
    LAPACKE_zgetri_work(LAPACK_COL_MAJOR, n, inv.data(), n, pivots_.data(), work.data(),
                        static_cast<lapack_int>(work.size()));
    return inv;
}
