// LapackSupport: the one place where the kit meets LAPACKE and CBLAS. It fixes
// the complex type LAPACKE sees (std::complex<double>, layout-compatible with
// the kit's (re, im) pairs) and holds the small checks every call goes
// through: LAPACK takes 32-bit dimensions and must never be called with a
// zero dimension or an illegal argument, because its error handler would
// print or end the process. Should a call ever be wrong all the same, the
// kit's own handler (LapackSupport.cpp) replaces LAPACK's: it writes a "BUG"
// line to the debug-output sink and returns, so LAPACK reports the error
// through its info result. Only the kit's sources and tests include this header.
#pragma once

#include <climits>
#include <complex>
#include <utility>

#define LAPACK_COMPLEX_CPP
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <cblas.h>
#include <lapacke.h>

#include "platform/numerics/DComplex.h"
#include "platform/numerics/IntVec.h"

static_assert(sizeof(lapack_int) == sizeof(int), "the kit's pivots are ints");
static_assert(sizeof(DComplex) == 2 * sizeof(double), "complex elements are (re, im) pairs");

// True when every dimension is positive and fits LAPACK's 32-bit integers.
// Defined beside the kit's LAPACK error handler, so that every program that
// calls LAPACK through the kit links that handler in.
bool lapackDims(KitIndex a);
inline bool lapackDims(KitIndex a, KitIndex b) { return lapackDims(a) && lapackDims(b); }

// Size of a workspace that a LAPACK query reported (at least min).
inline lapack_int workspaceSize(double reported, lapack_int min) {
    lapack_int n = reported > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<lapack_int>(reported);
    return n < min ? min : n;
}
inline lapack_int workspaceSize(DComplex reported, lapack_int min) { return workspaceSize(reported.real(), min); }

// Turns getrf's factors into the LINPACK layout the LU classes hand out.
// LAPACK swaps whole rows, so the multipliers of column k were moved by the
// interchanges of every later step; undo those, last step first, then negate
// the multipliers. pivots are getrf's, 1-based.
template <class Mat>
void toLinpackLayout(Mat& factors, const IntVec& pivots, KitIndex order) {
    for (KitIndex s = order - 1; s >= 1; --s) {
        KitIndex p = pivots[s] - 1;
        if (p == s) continue;
        for (KitIndex k = 0; k < s; ++k) std::swap(factors(s, k), factors(p, k));
    }
    for (KitIndex k = 0; k < order; ++k)
        for (KitIndex i = k + 1; i < order; ++i) factors(i, k) = -factors(i, k);
}
