/*
 * Computes the Householder QR of a complex matrix with LAPACK, with column pivoting (zgeqp3) or
 * without (zgeqrf). LAPACK's packed result is kept: R on and above the diagonal, reflectors below
 * it, their scalars in tau_. qTimes and qAdjointTimes apply Q or Qᴴ through zunmqr without forming
 * Q, q builds the full m × m Q with zungqr, and permute reorders by the 0-based pivots. Each
 * LAPACK routine is called first with lwork −1 to query its workspace, then with that workspace.
 */
#include "platform/numerics/DComplexQR.h"

#include <algorithm>
#include <vector>

#include "platform/numerics/LapackSupport.h"

DComplexQR::DComplexQR(const DComplexGenMat& a, bool pivoting) : worked_(a) {
    const KitIndex m = a.rows(), n = a.cols();
    pivots_ = IntVec(n);
    for (KitIndex k = 0; k < n; ++k) pivots_[k] = static_cast<int>(k);
    // tau_ then stays empty, so applyQ leaves its input unchanged and q() returns the identity.
    if (!lapackDims(m, n)) return;  // nothing to factor: Q = I, R = A
    const int mi = static_cast<int>(m), ni = static_cast<int>(n);
    tau_ = DComplexVec(std::min(m, n));
    DComplex query(0.0, 0.0);
    if (pivoting) {
        // Zero entries leave zgeqp3 free to choose any column. It returns 1-based column numbers,
        // made 0-based below.
        std::vector<lapack_int> jpvt(static_cast<std::size_t>(n), 0);  // every column free
        std::vector<double> rwork(2 * static_cast<std::size_t>(n));
        LAPACKE_zgeqp3_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, jpvt.data(), tau_.data(), &query, -1,
                            rwork.data());
        std::vector<DComplex> work(static_cast<std::size_t>(workspaceSize(query, ni + 1)));
        LAPACKE_zgeqp3_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, jpvt.data(), tau_.data(), work.data(),
                            static_cast<lapack_int>(work.size()), rwork.data());
        for (KitIndex k = 0; k < n; ++k) pivots_[k] = jpvt[static_cast<std::size_t>(k)] - 1;
    } else {
        LAPACKE_zgeqrf_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, tau_.data(), &query, -1);
        std::vector<DComplex> work(static_cast<std::size_t>(workspaceSize(query, ni)));
        LAPACKE_zgeqrf_work(LAPACK_COL_MAJOR, mi, ni, worked_.data(), mi, tau_.data(), work.data(),
                            static_cast<lapack_int>(work.size()));
    }
}

namespace {

// Applies Q (trans 'N') or Qᴴ (trans 'C') from the left to the columns of c.
void applyQ(const DComplexGenMat& worked, const DComplexVec& tau, char trans, DComplexGenMat& c) {
    const KitIndex k = tau.length();
    // Without reflectors Q is the identity, so c is left as it is.
    if (k == 0 || !lapackDims(c.rows(), c.cols())) return;
    const int m = static_cast<int>(c.rows()), nc = static_cast<int>(c.cols()), ki = static_cast<int>(k);
    DComplex query(0.0, 0.0);
    LAPACKE_zunmqr_work(LAPACK_COL_MAJOR, 'L', trans, m, nc, ki, worked.data(), m, tau.data(), c.data(), m, &query, -1);
    std::vector<DComplex> work(static_cast<std::size_t>(workspaceSize(query, nc)));
    LAPACKE_zunmqr_work(LAPACK_COL_MAJOR, 'L', trans, m, nc, ki, worked.data(), m, tau.data(), c.data(), m, work.data(),
                        static_cast<lapack_int>(work.size()));
}

}  // namespace

DComplexVec DComplexQR::qTimes(const DComplexVec& x) const {
    // A vector of the wrong length gives a zero vector of rows() entries.
    if (x.length() != rows()) return DComplexVec(rows());
    DComplexGenMat c(x, rows(), 1);
    applyQ(worked_, tau_, 'N', c);
    return std::move(c.asVector());
}

DComplexVec DComplexQR::qAdjointTimes(const DComplexVec& x) const {
    if (x.length() != rows()) return DComplexVec(rows());
    DComplexGenMat c(x, rows(), 1);
    applyQ(worked_, tau_, 'C', c);
    return std::move(c.asVector());
}

DComplexGenMat DComplexQR::q() const {
    const KitIndex m = rows();
    DComplexGenMat q(m, m);
    const KitIndex k = tau_.length();
    if (k == 0) {
        for (KitIndex i = 0; i < m; ++i) q(i, i) = DComplex(1.0, 0.0);
        return q;
    }
    // The reflectors sit in the first k columns; LAPACK forms Q from them.
    std::copy_n(worked_.data(), m * k, q.data());
    const int mi = static_cast<int>(m), ki = static_cast<int>(k);
    DComplex query(0.0, 0.0);
    LAPACKE_zungqr_work(LAPACK_COL_MAJOR, mi, mi, ki, q.data(), mi, tau_.data(), &query, -1);
    std::vector<DComplex> work(static_cast<std::size_t>(workspaceSize(query, mi)));
    LAPACKE_zungqr_work(LAPACK_COL_MAJOR, mi, mi, ki, q.data(), mi, tau_.data(), work.data(),
                        static_cast<lapack_int>(work.size()));
    return q;
}

DComplexVec DComplexQR::permute(const DComplexVec& x) const {
    DComplexVec y(x);
    // y[k] = x[pivots_[k]], with zero for a pivot out of range. Example: pivots {2, 0, 1} turn (a,
    // b, c) into (c, a, b).
    for (KitIndex k = 0; k < pivots_.length() && k < x.length(); ++k) {
        KitIndex p = pivots_[k];
        y[k] = (p >= 0 && p < x.length()) ? x[p] : DComplex(0.0, 0.0);
    }
    return y;
}
