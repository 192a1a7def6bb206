// The eigenvalue routine layer: balancing, Hessenberg reduction, the QR and QZ iterations and
// their back-transformations, each a free function named after the published EISPACK routine it
// follows and keeping that routine's parameter list, so the drivers read like the published
// calling sequences. Matrices are plain column-major double storage with leading dimension nm;
// the 1-based indices the routines exchange (low, igh, pivots, ierr) keep their published
// meaning. The QR and QZ iterations share one budget of 30 × n iterations and report an
// exhausted budget through ierr; no routine loops without bound, whatever values it is given.
#pragma once

#include <cstdint>

namespace eigen {

// The ierr of a driver (rgg here, the two in EigenDrivers.h) given a matrix that holds a NaN or
// an infinity; such input is refused before anything is computed.
constexpr int32_t kNonFinite = -1;

// Real general matrices.
void balanc(int nm, int n, double* a, int& low, int& igh, double* scale);
void balbak(int nm, int n, int low, int igh, const double* scale, int m, double* z);
void elmhes(int nm, int n, int low, int igh, double* a, int32_t* intv);
void eltran(int nm, int n, int low, int igh, const double* a, const int32_t* intv, double* z);
// Householder reduction on unscaled columns; a column whose entries from the subdiagonal down
// have a sum of squares of at most tol is left alone and its subdiagonal entry set to 0.
void orthes(int nm, int n, int low, int igh, double* a, double* ort, double tol);
void ortran(int nm, int n, int low, int igh, const double* a, double* ort, double* z);
// hqr and hqr2 end with ierr = igh when the norm of h overflows (their tests measure against
// it); comqr, comqr2 and qzit likewise never take a sum that overflowed for a convergence test.
void hqr(int nm, int n, int low, int igh, double* h, double* wr, double* wi, int& ierr);
// mode 3 stops after the iterations: h holds the real Schur form and z the Schur vectors.
void hqr2(int mode, int nm, int n, int low, int igh, double* h, double* wr, double* wi, double* z, int& ierr);

// The generalized problem A x = lambda B x by QZ.
void qzhes(int nm, int n, double* a, double* b, bool matz, double* z);
void qzit(int nm, int n, double* a, double* b, double eps1, bool matz, double* z, int& ierr);
void qzval(int nm, int n, double* a, double* b, double* alfr, double* alfi, double* beta, bool matz, double* z);
void qzvec(int nm, int n, double* a, double* b, const double* alfr, const double* alfi, const double* beta, double* z);
// The generalized driver: qzhes, qzit (eps1 = 0), qzval, and qzvec when matz is non-zero and
// the iteration converged. A and B are each scaled by a power of two first when near an end of
// the double range (as the drivers scale); alfr, alfi and beta come back at the input's scale,
// and ierr is kNonFinite when one of them does not fit in a double.
void rgg(int nm, int n, double* a, double* b, double* alfr, double* alfi, double* beta, int matz, double* z, int& ierr);

// Complex general matrices, passed as real and imaginary parts.
void cbal(int nm, int n, double* ar, double* ai, int& low, int& igh, double* scale);
void corth(int nm, int n, int low, int igh, double* ar, double* ai, double* ortr, double* orti);
void comqr(int nm, int n, int low, int igh, double* hr, double* hi, double* wr, double* wi, int& ierr);
// mode 3 stops after the iterations: hr, hi hold the triangular Schur form, zr, zi the vectors.
void comqr2(int mode, int nm, int n, int low, int igh, double* ortr, double* orti, double* hr, double* hi, double* wr,
            double* wi, double* zr, double* zi, int& ierr);
void cbabk2(int nm, int n, int low, int igh, const double* scale, int m, double* zr, double* zi);

// Scalar helpers.
void cdiv(double ar, double ai, double br, double bi, double& cr, double& ci);  // Smith's method
void csroot(double xr, double xi, double& yr, double& yi);
double pythag(double a, double b);  // sqrt(a*a + b*b) without destructive over- or underflow
double epslon(double x);            // |x| times the unit roundoff of doubles

// Input checks the drivers share: no NaN or infinity among n values, or in an n-by-n matrix
// with leading dimension nm.
bool allFinite(const double* v, int n);
bool allFinite(const double* a, int nm, int n);

// Scaling the drivers share. The routines form sums of whole rows and norms and products of two
// entries; near the ends of the double range these overflow or underflow, and a norm that
// overflowed makes every convergence test pass. Multiplying by a power of two changes no digit
// of a normal number, and eigenvalues scale with the matrix while eigenvectors do not, so the
// drivers bring the largest magnitude into [2^-450, 2^450) first and scale the results back.
// largestMagnitude: the largest |a(i, j)| of an n-by-n matrix with leading dimension nm.
double largestMagnitude(const double* a, int nm, int n);
// The k for which largest × 2^k lies in that range; 0 when it does already or largest is 0.
int safeScaleExponent(double largest);
// Multiplies n values, or the n-by-n matrix with leading dimension nm, by 2^k.
void scaleByPowerOfTwo(double* v, int n, int k);
void scaleByPowerOfTwo(double* a, int nm, int n, int k);

}  // namespace eigen
