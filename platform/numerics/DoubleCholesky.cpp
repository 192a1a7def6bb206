#include "platform/numerics/DoubleCholesky.h"

#include "platform/numerics/LapackSupport.h"

DoubleCholesky::DoubleCholesky(const DoubleGenMat& a) : worked_(a) {
    if (!a.isSquare() || !lapackDims(a.rows())) return;  // refused: rank 0
    const int n = static_cast<int>(a.rows());
    // Only the upper triangle is read and written; below it A stays as given.
    lapack_int info = LAPACKE_dpotrf_work(LAPACK_COL_MAJOR, 'U', n, worked_.data(), n);
    KitIndex done = info == 0 ? n : (info > 0 ? info - 1 : 0);
    // The rank ends at the first pivot that is not positive; a NaN, which
    // the factorisation may let through, ends it as well.
    rank_ = 0;
    while (rank_ < done && worked_(rank_, rank_) > 0.0) ++rank_;
}
