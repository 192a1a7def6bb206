// DigitalFilter - the direct form II recursion behind the _filter built-in, on plain
// element storage, so that the numerical core runs and is tested without an engine.
//
// For each sample n: w(0) = x(n) - a(1)·w(1) - ... - a(na-1)·w(na-1), then
// y(n) = b(0)·w(0) + ... + b(nb-1)·w(nb-1), then the state shifts one place (w(k) = w(k-1)
// for k = L-1 down to 1). a(0) is never read: the recursion runs as if it were 1, with no
// normalisation. Every step is rounded on its own in that fixed order (the build has no fused
// multiply-add), so filtering a signal in pieces, each starting from the state the previous
// piece left, gives exactly the samples of one pass over the whole signal.
//
// Complex data is interleaved (re, im); a complex product is (p + qi)(r + si) =
// (pr - qs) + (ps + qr)i, written out so that no library rescaling takes part.
#pragma once

#include <cstddef>

class DigitalFilter {
public:
    // Filters count samples of x (read at x[n·xStride]) into y (written at y[n·yStride]).
    // a holds na >= 1 coefficients, b nb >= 1, and the state w stateLength >= max(na, nb)
    // values, carried in and out. Callers check the lengths; the loop does not.
    static void runReal(const double* x, std::ptrdiff_t xStride, std::size_t count, const double* a, int na,
                        const double* b, int nb, double* w, int stateLength, double* y, std::ptrdiff_t yStride);
    // The same over complex values: every array interleaved, strides counted in complex elements.
    static void runComplex(const double* x, std::ptrdiff_t xStride, std::size_t count, const double* a, int na,
                           const double* b, int nb, double* w, int stateLength, double* y, std::ptrdiff_t yStride);
};
