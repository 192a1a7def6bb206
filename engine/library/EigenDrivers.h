// The two eigenvalue drivers: they chain the routines of EigenRoutines.h by mode, one for real
// and one for complex matrices. The eigenvalue built-ins reach them through EigenSystem; the
// graphics module calls them directly, so their parameter lists are fixed and plain (32-bit
// integers, column-major double storage with leading dimension nm).
//
// Modes: 0 (and any mode other than 1, 2, 3) eigenvalues and, with matz non-zero, eigenvectors;
// 1 balancing only (the factors of a second balancing go to z, or zr for complex matrices);
// 2 Hessenberg form with its orthogonal transformation in z (the complex driver forms no
// transformation); 3 Schur form with the Schur vectors in z. Entries below the first
// subdiagonal are left over from the reduction in modes 2 and 3.
//
// In mode 3 of the complex driver everything below the diagonal is left over (the imaginary
// parts of the subdiagonal hold rotation data); the Schur form is the upper triangle.
//
// Every mode but 1 first scales the matrix by a power of two when its largest magnitude lies
// near either end of the double range (the eigenvalues and the forms of modes 2 and 3 come back
// at the matrix's own scale; eigenvectors and transformations do not change), so such matrices
// get their true results. Entries left over below the forms in modes 2 and 3 stay as the scaled
// reduction left them.
//
// ierr: 0 on success, 10 × n when n > nm, the position of the eigenvalue whose iteration did
// not converge within the budget, or kEigenNonFinite when the matrix holds a NaN or an infinity
// (checked before any mode that iterates; nothing is computed then), when an iteration
// overflowed and ended with eigenvalues that are not finite, or when an eigenvalue or an entry
// of the form is too large for a double.
#pragma once

#include <cstdint>

#include "engine/library/EigenRoutines.h"

constexpr int32_t kEigenNonFinite = eigen::kNonFinite;

// a, z: nm-by-n; wr, wi, scale: n doubles; work: n 32-bit integers (the elimination pivots) for
// every mode but 2 and 3, n doubles for modes 2 and 3. balance 1 balances first.
void realEigenDriver(int32_t mode, int32_t nm, int32_t n, double* a, double* wr, double* wi, int32_t matz, double* z,
                     void* work, double* scale, int32_t* ierr, int32_t balance);

// ar, ai, zr, zi: nm-by-n; wr, wi, scale, ortr, orti: n doubles.
void complexEigenDriver(int32_t mode, const int32_t* nm, const int32_t* n, double* ar, double* ai, double* wr,
                        double* wi, int32_t matz, double* zr, double* zi, double* scale, double* ortr, double* orti,
                        int32_t* ierr, int32_t balance);

// The error detail a driver run of this mode that set ierr is reported with: the reductions
// (modes 2 and 3) as _hess and _schur report them, every other mode as _eig does.
const char* eigenDriverFailure(int32_t mode);
