#include "engine/library/EigenDrivers.h"

namespace {

// Below this a Householder column is treated as already reduced.
constexpr double kOrthesTolerance = 1e-15;

using eigen::allFinite;

// Overflow inside an iteration can end it with eigenvalues no convergence test rejected.
int32_t checkedResult(int err, const double* wr, const double* wi, int n) {
    if (err == 0 && !(allFinite(wr, n) && allFinite(wi, n))) return kEigenNonFinite;
    return err;
}

// Modes 1 and 2 only balance or reduce; every other mode runs a QR iteration.
bool iterates(int32_t mode) {
    return mode != 1 && mode != 2;
}

}  // namespace

void realEigenDriver(int32_t mode, int32_t nm, int32_t n, double* a, double* wr, double* wi,
                     int32_t matz, double* z, void* work, double* scale, int32_t* ierr,
                     int32_t balance) {
    *ierr = 0;
    if (n > nm) {
        *ierr = 10 * n;
        return;
    }
    if (iterates(mode) && !allFinite(a, nm, n)) {
        *ierr = kEigenNonFinite;
        return;
    }
    int low = 1, igh = n;
    if (balance == 1) eigen::balanc(nm, n, a, low, igh, scale);
    if (mode == 1) {
        int low2, igh2;
        eigen::balanc(nm, n, a, low2, igh2, z);
        return;
    }
    const bool orthogonal = mode == 2 || mode == 3;
    if (orthogonal) {
        double* ort = static_cast<double*>(work);
        eigen::orthes(nm, n, low, igh, a, ort, kOrthesTolerance);
        eigen::ortran(nm, n, low, igh, a, ort, z);
    } else {
        eigen::elmhes(nm, n, low, igh, a, static_cast<int32_t*>(work));
    }
    int err = 0;
    if (matz == 0) {
        eigen::hqr(nm, n, low, igh, a, wr, wi, err);
        *ierr = checkedResult(err, wr, wi, n);
        return;
    }
    if (mode == 3) {
        eigen::hqr2(3, nm, n, low, igh, a, wr, wi, z, err);
    } else if (mode != 2) {
        eigen::eltran(nm, n, low, igh, a, static_cast<const int32_t*>(work), z);
        eigen::hqr2(mode, nm, n, low, igh, a, wr, wi, z, err);
    }
    if (mode != 2) *ierr = checkedResult(err, wr, wi, n);
    if (balance == 1 && *ierr == 0) eigen::balbak(nm, n, low, igh, scale, n, z);
}

void complexEigenDriver(int32_t mode, const int32_t* nmp, const int32_t* np, double* ar,
                        double* ai, double* wr, double* wi, int32_t matz, double* zr, double* zi,
                        double* scale, double* ortr, double* orti, int32_t* ierr,
                        int32_t balance) {
    const int nm = *nmp;
    const int n = *np;
    *ierr = 0;
    if (n > nm) {
        *ierr = 10 * n;
        return;
    }
    if (iterates(mode) && !(allFinite(ar, nm, n) && allFinite(ai, nm, n))) {
        *ierr = kEigenNonFinite;
        return;
    }
    int low = 1, igh = n;
    if (balance == 1) eigen::cbal(nm, n, ar, ai, low, igh, scale);
    if (mode == 1) {
        int low2, igh2;
        eigen::cbal(nm, n, ar, ai, low2, igh2, zr);
        return;
    }
    eigen::corth(nm, n, low, igh, ar, ai, ortr, orti);
    int err = 0;
    if (matz == 0) {
        eigen::comqr(nm, n, low, igh, ar, ai, wr, wi, err);
        *ierr = checkedResult(err, wr, wi, n);
        return;
    }
    // Mode 2 forms no transformation, so there is nothing in zr, zi to scale back.
    if (mode == 2) return;
    eigen::comqr2(mode, nm, n, low, igh, ortr, orti, ar, ai, wr, wi, zr, zi, err);
    *ierr = checkedResult(err, wr, wi, n);
    if (balance == 1 && *ierr == 0) eigen::cbabk2(nm, n, low, igh, scale, n, zr, zi);
}
