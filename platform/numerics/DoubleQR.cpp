/*
 * Householder QR through LAPACK. dgeqrf, or dgeqp3 when pivoting, factors a copy of A in place.
 * dormqr then applies the stored reflectors to vectors, and dorgqr forms Q whole. Each LAPACK call
 * is made twice: first with lwork −1 to query the workspace size, then with a buffer sized by
 * workspaceSize.
 */
#include "platform/numerics/DoubleQR.h"

#include <algorithm>
#include <vector>

#include "platform/numerics/LapackSupport.h"

DoubleQR::DoubleQR(const DoubleGenMat& a, bool pivoting) : worked_(a) {
    const KitIndex m = a.rows(), n = a.cols();
    pivots_ = IntVec(n);
    // Pivots start as the identity, which is what an unpivoted or refused factorisation reports.
    for (KitIndex k = 0; k < n; ++k) pivots_[k] = static_cast<int>(k);
    // tau_ stays empty here, so q() returns the identity and applyQ leaves vectors unchanged.
    if (!lapackDims(m, n)) return;  // nothing to factor: Q = I, R = A
    const int mi = static_cast<int>(m), ni = static_cast<int>(n);
    tau_ = DoubleVec(std::min(m, n));
    double query = 0.0;
    if (pivoting) {
        // A zero in jpvt leaves that column free to move.
        std::vector<lapack_int> jpvt(static_cast<std::size_t>(n), 0);  // every column free
        LAPACKE_dgeqp3_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, jpvt.data(), tau_.data(), &query, -1);
        std::vector<double> work(static_cast<std::size_t>(workspaceSize(query, 3 * ni + 1)));
        LAPACKE_dgeqp3_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, jpvt.data(), tau_.data(), work.data(),
                            static_cast<lapack_int>(work.size()));
        // LAPACK's pivots are 1-based: jpvt {3, 1, 2} becomes {2, 0, 1}.
        for (KitIndex k = 0; k < n; ++k) pivots_[k] = jpvt[static_cast<std::size_t>(k)] - 1;
    } else {
        LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, tau_.data(), &query, -1);
        std::vector<double> work(static_cast<std::size_t>(workspaceSize(query, ni)));
        LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, tau_.data(), work.data(),
                            static_cast<lapack_int>(work.size()));
    }
}

namespace {

// Applies Q (trans 'N') or Qᵀ (trans 'T') from the left to the columns of c.
void applyQ(const DoubleGenMat& worked, const DoubleVec& tau, char trans, DoubleGenMat& c) {
    const KitIndex k = tau.length();
    // Precondition: c has as many rows as the worked matrix, since m is also passed as the worked
    // matrix's leading dimension.
    if (k == 0 || !lapackDims(c.rows(), c.cols())) return;
    const int m = static_cast<int>(c.rows()), nc = static_cast<int>(c.cols()), ki = static_cast<int>(k);
    double query = 0.0;
    LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', trans, m, nc, ki, worked.data(), m, tau.data(), c.data(), m, &query, -1);
    std::vector<double> work(static_cast<std::size_t>(workspaceSize(query, nc)));
    LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', trans, m, nc, ki, worked.data(), m, tau.data(), c.data(), m, work.data(),
                        static_cast<lapack_int>(work.size()));
}

}  // namespace

DoubleVec DoubleQR::qTimes(const DoubleVec& x) const {
    if (x.length() != rows()) return DoubleVec(rows());
    // x is viewed as an m × 1 matrix so that applyQ can work on it.
    DoubleGenMat c(x, rows(), 1);
    applyQ(worked_, tau_, 'N', c);
    return std::move(c.asVector());
}

DoubleVec DoubleQR::qTransposeTimes(const DoubleVec& x) const {
    if (x.length() != rows()) return DoubleVec(rows());
    DoubleGenMat c(x, rows(), 1);
    applyQ(worked_, tau_, 'T', c);
    return std::move(c.asVector());
}

DoubleGenMat DoubleQR::q() const {
    const KitIndex m = rows();
    DoubleGenMat q(m, m);
    const KitIndex k = tau_.length();
    if (k == 0) {
        for (KitIndex i = 0; i < m; ++i) q(i, i) = 1.0;
        return q;
    }
    // The reflectors sit in the first k columns; LAPACK forms Q from them.
    std::copy_n(worked_.data(), m * k, q.data());
    const int mi = static_cast<int>(m), ki = static_cast<int>(k);
    double query = 0.0;
    // dorgqr builds all m columns of Q from the k reflectors copied into the first k columns.
    LAPACKE_dorgqr_work(LAPACK_COL_MAJOR, mi, mi, ki, q.data(), mi, tau_.data(), &query, -1);
    std::vector<double> work(static_cast<std::size_t>(workspaceSize(query, mi)));
    LAPACKE_dorgqr_work(LAPACK_COL_MAJOR, mi, mi, ki, q.data(), mi, tau_.data(), work.data(),
                        static_cast<lapack_int>(work.size()));
    return q;
}

DoubleVec DoubleQR::permute(const DoubleVec& x) const {
    DoubleVec y(x);
    for (KitIndex k = 0; k < pivots_.length() && k < x.length(); ++k) {
        KitIndex p = pivots_[k];
        // An out-of-range pivot gives 0. With pivots {2, 0, 1}, x = {a, b, c, d} becomes {c, a, b,
        // d}.
        y[k] = (p >= 0 && p < x.length()) ? x[p] : 0.0;
    }
    return y;
}
