// LapackSupport: the one place where the kit meets LAPACKE and CBLAS. It fixes
// the complex type LAPACKE sees (std::complex<double>, layout-compatible with
// the kit's (re, im) pairs) and holds the small checks every call goes
// through: LAPACK takes 32-bit dimensions and must never be called with a
// zero dimension or an illegal argument, because its error handler would
// print or end the process. Only the kit's .cpp files include this header.
#pragma once

#include <climits>
#include <complex>

#define LAPACK_COMPLEX_CPP
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <cblas.h>
#include <lapacke.h>

#include "platform/numerics/DComplex.h"

static_assert(sizeof(lapack_int) == sizeof(int), "the kit's pivots are ints");
static_assert(sizeof(DComplex) == 2 * sizeof(double), "complex elements are (re, im) pairs");

// True when every dimension is positive and fits LAPACK's 32-bit integers.
inline bool lapackDims(KitIndex a) { return a > 0 && a <= INT_MAX; }
inline bool lapackDims(KitIndex a, KitIndex b) { return lapackDims(a) && lapackDims(b); }

// Size of a workspace that a LAPACK query reported (at least min).
inline lapack_int workspaceSize(double reported, lapack_int min) {
    lapack_int n = reported > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<lapack_int>(reported);
    return n < min ? min : n;
}
inline lapack_int workspaceSize(DComplex reported, lapack_int min) { return workspaceSize(reported.real(), min); }
