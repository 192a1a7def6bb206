#include "engine/library/EigenDrivers.h"

#include <algorithm>
#include <cstddef>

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
bool iterates(int32_t mode) { return mode != 1 && mode != 2; }

// The part of a Hessenberg (below = 1) or triangular (below = 0) form that is the result; the
// entries further down are left over from the reduction.
void scaleForm(double* a, int nm, int n, int below, int k) {
    for (int j = 0; j < n; ++j) {
        double* col = a + static_cast<std::ptrdiff_t>(j) * nm;
        eigen::scaleByPowerOfTwo(col, std::min(n, j + 1 + below), k);
    }
}

bool formFinite(const double* a, int nm, int n, int below) {
    for (int j = 0; j < n; ++j)
        if (!allFinite(a + static_cast<std::ptrdiff_t>(j) * nm, std::min(n, j + 1 + below))) return false;
    return true;
}

// The power of two (exponent k) the input is scaled by before any mode but balancing alone,
// which forms no norm or product and whose row sums guard themselves. Input that is not finite
// (reduced unchecked in mode 2) is left as it is.
int inputScale(int32_t mode, const double* a, const double* ai, int nm, int n) {
    if (mode == 1 || !allFinite(a, nm, n) || (ai != nullptr && !allFinite(ai, nm, n))) return 0;
    double largest = eigen::largestMagnitude(a, nm, n);
    if (ai != nullptr) largest = std::max(largest, eigen::largestMagnitude(ai, nm, n));
    return eigen::safeScaleExponent(largest);
}

// What a driver run leaves to scale back: the form in a (and ai) in modes 2 and 3, the
// eigenvalues whenever an iteration ran.
struct ScaledParts {
    bool form, values;
    int formBelow;  // as in scaleForm
};

// Undoes the input's scaling by 2^k. A result that overflows on the way back was too large
// for doubles: it cannot be given, so ierr becomes kEigenNonFinite.
void unscaleResults(ScaledParts parts, int nm, int n, int k, double* a, double* ai, double* wr, double* wi,
                    int32_t* ierr) {
    if (k == 0) return;
    bool finite = true;
    if (parts.form) {
        for (double* f : {a, ai}) {
            if (f == nullptr) continue;
            scaleForm(f, nm, n, parts.formBelow, -k);
            finite = finite && formFinite(f, nm, n, parts.formBelow);
        }
    }
    if (parts.values) {
        eigen::scaleByPowerOfTwo(wr, n, -k);
        eigen::scaleByPowerOfTwo(wi, n, -k);
        finite = finite && allFinite(wr, n) && allFinite(wi, n);
    }
    if (!finite && *ierr == 0) *ierr = kEigenNonFinite;
}

}  // namespace

void realEigenDriver(int32_t mode, int32_t nm, int32_t n, double* a, double* wr, double* wi, int32_t matz, double* z,
                     void* work, double* scale, int32_t* ierr, int32_t balance) {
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
    const int k = inputScale(mode, a, nullptr, nm, n);
    eigen::scaleByPowerOfTwo(a, nm, n, k);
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
        unscaleResults({orthogonal, true, 1}, nm, n, k, a, nullptr, wr, wi, ierr);
        return;
    }
    if (mode == 3) {
        eigen::hqr2(3, nm, n, low, igh, a, wr, wi, z, err);
    } else if (mode != 2) {
        eigen::eltran(nm, n, low, igh, a, static_cast<const int32_t*>(work), z);
        eigen::hqr2(mode, nm, n, low, igh, a, wr, wi, z, err);
    }
    if (mode != 2) *ierr = checkedResult(err, wr, wi, n);
    unscaleResults({orthogonal, mode != 2, 1}, nm, n, k, a, nullptr, wr, wi, ierr);
    if (balance == 1 && *ierr == 0) eigen::balbak(nm, n, low, igh, scale, n, z);
}

void complexEigenDriver(int32_t mode, const int32_t* nmp, const int32_t* np, double* ar, double* ai, double* wr,
                        double* wi, int32_t matz, double* zr, double* zi, double* scale, double* ortr, double* orti,
                        int32_t* ierr, int32_t balance) {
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
    const int k = inputScale(mode, ar, ai, nm, n);
    eigen::scaleByPowerOfTwo(ar, nm, n, k);
    eigen::scaleByPowerOfTwo(ai, nm, n, k);
    if (balance == 1) eigen::cbal(nm, n, ar, ai, low, igh, scale);
    if (mode == 1) {
        int low2, igh2;
        eigen::cbal(nm, n, ar, ai, low2, igh2, zr);
        return;
    }
    eigen::corth(nm, n, low, igh, ar, ai, ortr, orti);
    const bool form = mode == 2 || mode == 3;
    int err = 0;
    if (matz == 0) {
        eigen::comqr(nm, n, low, igh, ar, ai, wr, wi, err);
        *ierr = checkedResult(err, wr, wi, n);
        unscaleResults({form, true, 1}, nm, n, k, ar, ai, wr, wi, ierr);
        return;
    }
    // Mode 2 forms no transformation, so there is nothing in zr, zi to scale back.
    if (mode == 2) {
        unscaleResults({true, false, 1}, nm, n, k, ar, ai, wr, wi, ierr);
        return;
    }
    eigen::comqr2(mode, nm, n, low, igh, ortr, orti, ar, ai, wr, wi, zr, zi, err);
    *ierr = checkedResult(err, wr, wi, n);
    // The Schur form is the upper triangle: the subdiagonal holds rotation data.
    unscaleResults({mode == 3, true, 0}, nm, n, k, ar, ai, wr, wi, ierr);
    if (balance == 1 && *ierr == 0) eigen::cbabk2(nm, n, low, igh, scale, n, zr, zi);
}

const char* eigenDriverFailure(int32_t mode) {
    return mode == 2 || mode == 3 ? "Failed to converge"
                                  : "Error in computing eigenvalues. Failed to converge in 30 iterations.";
}
