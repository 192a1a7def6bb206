/*
 * Real singular value decomposition through LAPACK's divide-and-conquer dgesdd. A shape refused by
 * lapackDims gives zero singular values and identity factors. Non-finite input gives NaN results
 * with converged() false. Otherwise a copy of A is factored after a workspace query, and V comes
 * from transposing the returned Vᵀ.
 */
#include "platform/numerics/DoubleSVD.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/numerics/LapackSupport.h"

namespace {

DoubleGenMat identity(KitIndex n) {
    DoubleGenMat m(n, n);
    for (KitIndex i = 0; i < n; ++i) m(i, i) = 1.0;
    return m;
}

}  // namespace

DoubleSVD::DoubleSVD(const DoubleGenMat& a, bool computeU, bool computeV) {
    const KitIndex m = a.rows(), n = a.cols(), k = std::min(m, n);
    s_ = DoubleVec(k);
    if (!lapackDims(m, n)) {
        if (computeU) u_ = identity(m);
        if (computeV) v_ = identity(n);
        return;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    bool finite = std::all_of(a.data(), a.data() + a.length(), [](double x) { return std::isfinite(x); });
    if (!finite) {
        // The iteration is not run on non-finite data; every result is NaN.
        converged_ = false;
        s_.fill(nan);
        if (computeU) u_ = DoubleGenMat(m, m, nan);
        if (computeV) v_ = DoubleGenMat(n, n, nan);
        return;
    }
    const int mi = static_cast<int>(m), ni = static_cast<int>(n);
    DoubleGenMat work(a);
    // Divide and conquer: it forms U and V together (one not asked for is dropped below) and is
    // several times faster than the QR iteration on large matrices.
    const bool vectors = computeU || computeV;
    // With either factor asked for, both are formed in full (jobz 'A'); with neither, 1 × 1
    // placeholders keep the array arguments valid.
    DoubleGenMat u = vectors ? DoubleGenMat(m, m) : DoubleGenMat(1, 1);
    DoubleGenMat vt = vectors ? DoubleGenMat(n, n) : DoubleGenMat(1, 1);
    const char jobz = vectors ? 'A' : 'N';
    const int ldu = vectors ? mi : 1, ldvt = vectors ? ni : 1;
    const int kmin = static_cast<int>(k), kmax = static_cast<int>(std::max(m, n));
    // dgesdd's integer workspace of 8·min(m, n).
    std::vector<lapack_int> iwork(static_cast<std::size_t>(8 * std::max(kmin, 1)));
    double query = 0.0;
    LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, jobz, mi, ni, work.data(), mi, s_.data(), u.data(), ldu, vt.data(), ldvt,
                        &query, -1, iwork.data());
    // Computed in 64 bits: for min(m, n) = 30000, 4·k² is 3.6·10⁹, past the int range, so the
    // minimum is clamped to INT_MAX before it becomes a lapack_int.
    const std::int64_t k2 = std::int64_t(kmin) * kmin;
    // dgesdd's minimum workspace for the chosen job, handed to workspaceSize with the queried
    // optimum.
    const std::int64_t minimum = vectors ? 4 * k2 + std::max<std::int64_t>(kmax, 4 * k2 + 4 * kmin) + 3 * kmin
                                         : 3 * kmin + std::max(kmax, 7 * kmin);
    const lapack_int floor = static_cast<lapack_int>(std::min<std::int64_t>(minimum, INT_MAX));
    std::vector<double> buf(static_cast<std::size_t>(workspaceSize(query, floor)));
    lapack_int info =
        LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, jobz, mi, ni, work.data(), mi, s_.data(), u.data(), ldu, vt.data(), ldvt,
                            buf.data(), static_cast<lapack_int>(buf.size()), iwork.data());
    converged_ = info == 0;
    if (computeU) u_ = std::move(u);
    // vt holds Vᵀ; a factor not asked for stays 0 × 0.
    if (computeV) v_ = vt.transpose();
}
