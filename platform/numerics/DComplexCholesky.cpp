#include "platform/numerics/DComplexCholesky.h"

#include "platform/numerics/LapackSupport.h"

DComplexCholesky::DComplexCholesky(const DComplexGenMat& a) : worked_(a) {
    if (!a.isSquare() || !lapackDims(a.rows())) return;
    const int n = static_cast<int>(a.rows());
    lapack_int info = LAPACKE_zpotrf_work(LAPACK_COL_MAJOR, 'U', n, worked_.data(), n);
    rank_ = info == 0 ? n : (info > 0 ? info - 1 : 0);
}
