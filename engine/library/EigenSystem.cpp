#include "engine/library/EigenSystem.h"

#include <cmath>
#include <cstdint>

#include "engine/library/EigenDrivers.h"
#include "engine/library/EigenRoutines.h"

namespace {

const char* const kNotSquare = "Square matrix is required";
const char* const kNotSameOrder = "Same order of input matrices is required";
const char* const kNoConvergence =
    "Error in computing eigenvalues. Failed to converge in 30 iterations.";
const char* const kNoConvergenceQz =
    "Error in computing eigenvalues. Failed to converge in 50 iterations.";
const char* const kReductionFailed = "Failed to converge";

size_t area(int n) {
    return static_cast<size_t>(n) * static_cast<size_t>(n);
}

}  // namespace

EigenSystem::~EigenSystem() = default;

void EigenSystem::unpackVectors(const std::vector<double>& z, const std::vector<double>& wi,
                                int n) {
    vectors.assign(area(n), {0.0, 0.0});
    auto col = [&](int j) { return z.data() + static_cast<size_t>(j) * n; };
    for (int j = 0; j < n; ++j) {
        std::complex<double>* out = vectors.data() + static_cast<size_t>(j) * n;
        if (wi[j] > 0.0 && j + 1 < n) {
            const double* re = col(j);
            const double* im = col(j + 1);
            for (int i = 0; i < n; ++i) out[i] = {re[i], im[i]};
        } else if (wi[j] < 0.0 && j > 0) {
            const double* re = col(j - 1);
            const double* im = col(j);
            for (int i = 0; i < n; ++i) out[i] = {re[i], -im[i]};
        } else {
            const double* re = col(j);
            for (int i = 0; i < n; ++i) out[i] = {re[i], 0.0};
        }
    }
}

std::unique_ptr<EigenSystem> EigenSystem::RealEigen(QalixProgram* engine, const double* a,
                                                    int rows, int cols, int balance) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (rows != cols) {
        sys->fail(kNotSquare);
        return sys;
    }
    const int n = rows;
    if (n == 1) {
        sys->values = {{a[0], 0.0}};
        sys->beta = {1.0};
        sys->vectors = {{1.0, 0.0}};
        return sys;
    }
    std::vector<double> work(a, a + area(n));
    std::vector<double> wr(n), wi(n), z(area(n));
    std::vector<int32_t> pivots(n);
    sys->beta.assign(n, 0.0);  // holds the balancing factors while the driver runs
    int32_t ierr = 0;
    realEigenDriver(0, n, n, work.data(), wr.data(), wi.data(), 1, z.data(), pivots.data(),
                    sys->beta.data(), &ierr, balance);
    sys->ierr = ierr;
    if (ierr != 0) sys->fail(kNoConvergence);
    sys->values.resize(n);
    for (int j = 0; j < n; ++j) sys->values[j] = {wr[j], wi[j]};
    sys->beta.assign(n, 1.0);
    sys->unpackVectors(z, wi, n);
    return sys;
}

std::unique_ptr<EigenSystem> EigenSystem::HessSchur(QalixProgram* engine, int mode, double* a,
                                                    int rows, int cols, double* z, int balance) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (rows != cols) {
        sys->fail(kNotSquare);
        return sys;
    }
    const int n = rows;
    if (n == 1) {
        // A 1-by-1 matrix is its own Hessenberg and Schur form; the transformation is 1.
        z[0] = 1.0;
        return sys;
    }
    std::vector<double> wr(n), wi(n), work(n), scale(n);
    int32_t ierr = 0;
    realEigenDriver(mode, n, n, a, wr.data(), wi.data(), 1, z, work.data(), scale.data(), &ierr,
                    balance);
    sys->ierr = ierr;
    if (ierr != 0) sys->fail(kReductionFailed);
    return sys;
}

std::unique_ptr<EigenSystem> EigenSystem::GeneralizedEigen(QalixProgram* engine, const double* a,
                                                           int rowsA, int colsA, const double* b,
                                                           int rowsB, int colsB) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (rowsA != colsA || rowsB != colsB) {
        sys->fail(kNotSquare);
        return sys;
    }
    if (rowsA != rowsB) {
        sys->fail(kNotSameOrder);
        return sys;
    }
    const int n = rowsA;
    if (n == 1) {
        double beta = std::fabs(b[0]);
        double alpha = beta > 0.0 ? a[0] / b[0] * beta : a[0];
        sys->values = {{alpha, 0.0}};
        sys->beta = {beta};
        sys->vectors = {{1.0, 0.0}};
        return sys;
    }
    std::vector<double> ac(a, a + area(n)), bc(b, b + area(n));
    std::vector<double> alfr(n), alfi(n), z(area(n));
    sys->beta.assign(n, 0.0);
    int ierr = 0;
    eigen::rgg(n, n, ac.data(), bc.data(), alfr.data(), alfi.data(), sys->beta.data(), 1,
               z.data(), ierr);
    sys->ierr = ierr;
    if (ierr != 0) sys->fail(kNoConvergenceQz);
    sys->values.resize(n);
    for (int j = 0; j < n; ++j) sys->values[j] = {alfr[j], alfi[j]};
    sys->unpackVectors(z, alfi, n);
    return sys;
}

std::unique_ptr<EigenSystem> EigenSystem::ComplexEigen(QalixProgram* engine,
                                                       const std::complex<double>* a, int rows,
                                                       int cols, int balance) {
    std::unique_ptr<EigenSystem> sys(new EigenSystem(engine));
    if (rows != cols) {
        sys->fail(kNotSquare);
        return sys;
    }
    const int32_t n = rows;
    if (n == 1) {
        sys->values = {a[0]};
        sys->beta = {1.0};
        sys->vectors = {{1.0, 0.0}};
        return sys;
    }
    const size_t nn = area(n);
    std::vector<double> ar(nn), ai(nn), zr(nn), zi(nn);
    for (size_t k = 0; k < nn; ++k) {
        ar[k] = a[k].real();
        ai[k] = a[k].imag();
    }
    std::vector<double> wr(n), wi(n), scale(n), ortr(n), orti(n);
    int32_t ierr = 0;
    complexEigenDriver(0, &n, &n, ar.data(), ai.data(), wr.data(), wi.data(), 1, zr.data(),
                       zi.data(), scale.data(), ortr.data(), orti.data(), &ierr, balance);
    sys->ierr = ierr;
    if (ierr != 0) sys->fail(kNoConvergence);
    sys->values.resize(n);
    for (int j = 0; j < n; ++j) sys->values[j] = {wr[j], wi[j]};
    sys->beta.assign(n, 1.0);
    sys->vectors.resize(nn);
    for (size_t k = 0; k < nn; ++k) sys->vectors[k] = {zr[k], zi[k]};
    return sys;
}
