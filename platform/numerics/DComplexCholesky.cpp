#include "platform/numerics/DComplexCholesky.h"

#include "platform/numerics/LapackSupport.h"

DComplexCholesky::DComplexCholesky(const DComplexGenMat& a) : worked_(a) {
    if (!a.isSquare() || !lapackDims(a.rows())) return;
    const int n = static_cast<int>(a.rows());
    lapack_int info = LAPACKE_zpotrf_work(LAPACK_COL_MAJOR, 'U', n, worked_.data(), n);
    KitIndex done = info == 0 ? n : (info > 0 ? info - 1 : 0);
    // As for real matrices: a NaN pivot ends the rank too.
    rank_ = 0;
    while (rank_ < done && worked_(rank_, rank_).real() > 0.0) ++rank_;
}
