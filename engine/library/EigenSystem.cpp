/*
 * Turns a real, complex or generalized (A, B) matrix into an EigenSystem holding eigenvalues,
 * beta, complex eigenvectors and the driver's ierr. Each entry point rejects non-square input
 * through fail and returns an empty result for order 0. Order 1 is answered directly; otherwise
 * the input is copied into working storage and passed to realEigenDriver, complexEigenDriver or
 * eigen::rgg. The driver's column-major output is then repacked as complex values and vectors. The
 * overloads taking arrays forward their matrix() to the matrix overloads.
 */
#include "engine/library/EigenSystem.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/library/EigenDrivers.h"
#include "engine/library/EigenRoutines.h"

namespace {

const char* const kNotSquare = "Square matrix is required";
const char* const kNotSameOrder = "Same order of input matrices is required";
const char* const kNoConvergenceQz = "Error in computing eigenvalues. Failed to converge in 50 iterations.";

// A 1-by-1 matrix is its own eigenvalue, with eigenvector 1: no routine runs for it.
void setOneByOne(EigenSystem& sys, DComplex value, double beta) {
    sys.values = {value};
    sys.beta = {beta};
    sys.vectors = DComplexGenMat(1, 1, DComplex(1.0, 0.0));
}

}  // namespace

EigenSystem::~EigenSystem() = default;

// The real drivers store a complex conjugate pair as two adjacent columns: the real part, then the
// imaginary part. The sign of wi[j] tells which column of the pair j is. For wi = {0, 2, -2},
// column 0 is real, column 1 becomes z1 + i·z2 and column 2 becomes z1 − i·z2. The bounds checks
// keep a lone signed entry at either end from reading outside z; such an entry is read as real.
void EigenSystem::unpackVectors(const DoubleGenMat& z, const DoubleVec& wi, int n) {
    vectors = DComplexGenMat(n, n);
    for (int j = 0; j < n; ++j) {
        DComplex* out = &vectors(0, j);
        if (wi[j] > 0.0 && j + 1 < n) {
            const double* re = &z(0, j);
            const double* im = &z(0, j + 1);
            for (int i = 0; i < n; ++i) out[i] = {re[i], im[i]};
        } else if (wi[j] < 0.0 && j > 0) {
            const double* re = &z(0, j - 1);
            const double* im = &z(0, j);
            for (int i = 0; i < n; ++i) out[i] = {re[i], -im[i]};
        } else {
            const double* re = &z(0, j);
            for (int i = 0; i < n; ++i) out[i] = {re[i], 0.0};
        }
    }
}

std::unique_ptr<EigenSystem> EigenSystem::RealEigen(QalixProgram* engine, const DoubleGenMat& a, int balance,
                                                    bool wantVectors) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (!a.isSquare()) {
        sys->fail(kNotSquare);
        return sys;
    }
    const int n = static_cast<int>(a.rows());
    if (n == 0) return sys;
    if (n == 1) {
        setOneByOne(*sys, DComplex(a(0, 0), 0.0), 1.0);
        return sys;
    }
    DoubleGenMat work(a);
    DoubleGenMat z(wantVectors ? n : 0, wantVectors ? n : 0);
    DoubleVec wr(n), wi(n);
    std::vector<int32_t> pivots(n);
    // The values are filled and beta reset below even when ierr is non-zero, so a failed run still
    // returns n values.
    sys->beta = DoubleVec(n);  // holds the balancing factors while the driver runs
    int32_t ierr = 0;
    realEigenDriver(0, n, n, work.data(), wr.data(), wi.data(), wantVectors ? 1 : 0, z.data(), pivots.data(),
                    sys->beta.data(), &ierr, balance);
    sys->ierr = ierr;
    if (ierr != 0) sys->fail(eigenDriverFailure(0));
    sys->values = DComplexVec(n);
    for (int j = 0; j < n; ++j) sys->values[j] = {wr[j], wi[j]};
    // Once the driver has used the balancing factors, beta is set to 1 so that values alone are
    // the eigenvalues.
    sys->beta.fill(1.0);
    if (wantVectors) sys->unpackVectors(z, wi, n);
    return sys;
}

std::unique_ptr<EigenSystem> EigenSystem::RealEigen(QalixProgram* engine, const DoubleArray& a, int balance,
                                                    bool wantVectors) {
    return RealEigen(engine, a.matrix(), balance, wantVectors);
}

// Works in place: a is overwritten by the driver's form for this mode and z by the transformation.
// wr and wi are only scratch here, so no eigenvalues are stored in the result.
std::unique_ptr<EigenSystem> EigenSystem::HessSchur(QalixProgram* engine, int mode, DoubleGenMat& a, DoubleGenMat& z,
                                                    int balance) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (!a.isSquare()) {
        sys->fail(kNotSquare);
        return sys;
    }
    const int n = static_cast<int>(a.rows());
    // z is reallocated to n by n only when its shape differs, so a correctly sized z is reused as
    // is.
    if (z.rows() != n || z.cols() != n) z = DoubleGenMat(n, n);
    if (n == 0) return sys;
    if (n == 1) {
        // A 1-by-1 matrix is its own Hessenberg and Schur form; the transformation is 1.
        z(0, 0) = 1.0;
        return sys;
    }
    DoubleVec wr(n), wi(n), work(n), scale(n);
    int32_t ierr = 0;
    realEigenDriver(mode, n, n, a.data(), wr.data(), wi.data(), 1, z.data(), work.data(), scale.data(), &ierr, balance);
    sys->ierr = ierr;
    if (ierr != 0) sys->fail(eigenDriverFailure(mode));
    return sys;
}

std::unique_ptr<EigenSystem> EigenSystem::HessSchur(QalixProgram* engine, int mode, DoubleArray& a, DoubleArray& z,
                                                    int balance) {
    return HessSchur(engine, mode, a.matrix(), z.matrix(), balance);
}

std::unique_ptr<EigenSystem> EigenSystem::GeneralizedEigen(QalixProgram* engine, const DoubleGenMat& a,
                                                           const DoubleGenMat& b, bool wantVectors) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (!a.isSquare() || !b.isSquare()) {
        sys->fail(kNotSquare);
        return sys;
    }
    if (a.rows() != b.rows()) {
        sys->fail(kNotSameOrder);
        return sys;
    }
    const int n = static_cast<int>(a.rows());
    if (n == 0) return sys;
    // beta = |b| and alpha = a/b·beta, so alpha/beta is a/b and beta is never negative. For a = 6,
    // b = −2: beta = 2, alpha = −6, ratio −3. For b = 0 the result is beta = 0 and alpha = a,
    // without dividing.
    if (n == 1) {
        const double beta = std::fabs(b(0, 0));
        const double alpha = beta > 0.0 ? a(0, 0) / b(0, 0) * beta : a(0, 0);
        setOneByOne(*sys, DComplex(alpha, 0.0), beta);
        return sys;
    }
    DoubleGenMat ac(a), bc(b), z(wantVectors ? n : 0, wantVectors ? n : 0);
    DoubleVec alfr(n), alfi(n);
    sys->beta = DoubleVec(n);
    int ierr = 0;
    eigen::rgg(n, n, ac.data(), bc.data(), alfr.data(), alfi.data(), sys->beta.data(), wantVectors ? 1 : 0, z.data(),
               ierr);
    sys->ierr = ierr;
    // Every non-zero ierr from rgg gets this one message; the code itself is still kept in
    // sys->ierr.
    if (ierr != 0) sys->fail(kNoConvergenceQz);
    sys->values = DComplexVec(n);
    // These are alpha values, not quotients: the eigenvalue j is values[j] / beta[j], and beta[j]
    // = 0 marks an infinite one.
    for (int j = 0; j < n; ++j) sys->values[j] = {alfr[j], alfi[j]};
    // alfi follows the same sign convention for conjugate pairs as wi does in the real case.
    if (wantVectors) sys->unpackVectors(z, alfi, n);
    return sys;
}

std::unique_ptr<EigenSystem> EigenSystem::GeneralizedEigen(QalixProgram* engine, const DoubleArray& a,
                                                           const DoubleArray& b, bool wantVectors) {
    return GeneralizedEigen(engine, a.matrix(), b.matrix(), wantVectors);
}

std::unique_ptr<EigenSystem> EigenSystem::ComplexEigen(QalixProgram* engine, const DComplexGenMat& a, int balance,
                                                       bool wantVectors) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (!a.isSquare()) {
        sys->fail(kNotSquare);
        return sys;
    }
    const int32_t n = static_cast<int32_t>(a.rows());
    if (n == 0) return sys;
    if (n == 1) {
        setOneByOne(*sys, a(0, 0), 1.0);
        return sys;
    }
    // When vectors are not wanted, zr and zi are 0 by 0, so no n-by-n storage is allocated for
    // them.
    const int32_t nz = wantVectors ? n : 0;
    DoubleGenMat ar(n, n), ai(n, n), zr(nz, nz), zi(nz, nz);
    const KitIndex nn = a.length();
    // The split goes by flat index, which works because ar and ai are n by n with the same
    // column-major layout as a.
    for (KitIndex k = 0; k < nn; ++k) {
        ar[k] = a[k].real();
        ai[k] = a[k].imag();
    }
    DoubleVec wr(n), wi(n), scale(n), ortr(n), orti(n);
    int32_t ierr = 0;
    complexEigenDriver(0, &n, &n, ar.data(), ai.data(), wr.data(), wi.data(), wantVectors ? 1 : 0, zr.data(), zi.data(),
                       scale.data(), ortr.data(), orti.data(), &ierr, balance);
    sys->ierr = ierr;
    if (ierr != 0) sys->fail(eigenDriverFailure(0));
    sys->values = DComplexVec(n);
    for (int j = 0; j < n; ++j) sys->values[j] = {wr[j], wi[j]};
    sys->beta = DoubleVec(n, 1.0);
    // Without vectors, sys->vectors is left as constructed.
    if (!wantVectors) return sys;
    sys->vectors = DComplexGenMat(n, n);
    // zr and zi hold separate real and imaginary parts for every column, so no pair unpacking is
    // needed, unlike the real case.
    for (KitIndex k = 0; k < nn; ++k) sys->vectors[k] = {zr[k], zi[k]};
    return sys;
}

std::unique_ptr<EigenSystem> EigenSystem::ComplexEigen(QalixProgram* engine, const ComplexArray& a, int balance,
                                                       bool wantVectors) {
    return ComplexEigen(engine, a.matrix(), balance, wantVectors);
}
