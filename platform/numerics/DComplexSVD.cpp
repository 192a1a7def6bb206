/*
 * Singular value decomposition of a complex matrix through LAPACK's zgesvd. A shape that
 * lapackDims refuses gives zero singular values and identity factors. Any non-finite element gives
 * NaN throughout, with converged() false. Otherwise a copy of A is factored after a workspace
 * query, and V is rebuilt from the returned Vᴴ.
 */
#include "platform/numerics/DComplexSVD.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/numerics/KitMath.h"
#include "platform/numerics/LapackSupport.h"

namespace {

DComplexGenMat identity(KitIndex n) {
    DComplexGenMat m(n, n);
    for (KitIndex i = 0; i < n; ++i) m(i, i) = DComplex(1.0, 0.0);
    return m;
}

}  // namespace

DComplexSVD::DComplexSVD(const DComplexGenMat& a, bool computeU, bool computeV) {
    const KitIndex m = a.rows(), n = a.cols(), k = std::min(m, n);
    s_ = DoubleVec(k);
    if (!lapackDims(m, n)) {
        if (computeU) u_ = identity(m);
        if (computeV) v_ = identity(n);
        return;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    bool finite = std::all_of(a.data(), a.data() + a.length(),
                              [](DComplex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); });
    if (!finite) {
        converged_ = false;
        s_.fill(nan);
        if (computeU) u_ = DComplexGenMat(m, m, DComplex(nan, nan));
        if (computeV) v_ = DComplexGenMat(n, n, DComplex(nan, nan));
        return;
    }
    const int mi = static_cast<int>(m), ni = static_cast<int>(n);
    DComplexGenMat work(a);
    // A factor not asked for still needs a valid array and a leading dimension of at least 1,
    // hence the 1 × 1 placeholder.
    DComplexGenMat u = computeU ? DComplexGenMat(m, m) : DComplexGenMat(1, 1);
    DComplexGenMat vt = computeV ? DComplexGenMat(n, n) : DComplexGenMat(1, 1);
    const char jobu = computeU ? 'A' : 'N', jobvt = computeV ? 'A' : 'N';
    const int ldu = computeU ? mi : 1, ldvt = computeV ? ni : 1;
    // zgesvd needs 5·min(m, n) reals of rwork.
    std::vector<double> rwork(5 * static_cast<std::size_t>(k));
    DComplex query(0.0, 0.0);
    LAPACKE_zgesvd_work(LAPACK_COL_MAJOR, jobu, jobvt, mi, ni, work.data(), mi, s_.data(), u.data(), ldu, vt.data(),
                        ldvt, &query, -1, rwork.data());
    const int kmin = static_cast<int>(k), kmax = static_cast<int>(std::max(m, n));
    // 2·min(m, n) + max(m, n) is zgesvd's minimum complex workspace, handed to workspaceSize with
    // the queried optimum.
    std::vector<DComplex> buf(static_cast<std::size_t>(workspaceSize(query, 2 * kmin + kmax)));
    lapack_int info =
        LAPACKE_zgesvd_work(LAPACK_COL_MAJOR, jobu, jobvt, mi, ni, work.data(), mi, s_.data(), u.data(), ldu, vt.data(),
                            ldvt, buf.data(), static_cast<lapack_int>(buf.size()), rwork.data());
    converged_ = info == 0;
    if (computeU) u_ = std::move(u);
    // vt holds Vᴴ, so its conjugate transpose is V.
    if (computeV) v_ = kitConj(vt.transpose());
}
