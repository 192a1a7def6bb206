/*
 * Runs the direct form II filter sample by sample, updating the caller's state array in place so
 * that successive calls continue one recursion.
 */
#include "engine/library/DigitalFilter.h"

void DigitalFilter::runReal(const double* x, std::ptrdiff_t xStride, std::size_t count, const double* a, int na,
                            const double* b, int nb, double* w, int stateLength, double* y, std::ptrdiff_t yStride) {
    for (std::size_t n = 0; n < count; ++n) {
        double w0 = x[std::ptrdiff_t(n) * xStride];
        // Feedback starts at k = 1: a[0] is skipped, as if it were 1.
        for (int k = 1; k < na; ++k) w0 = w0 - a[k] * w[k];
        w[0] = w0;
        double acc = 0.0;
        // w[0] already holds this sample's value, so b[0] weighs the new input and b[k] weighs the
        // state from k samples back.
        for (int k = 0; k < nb; ++k) acc = b[k] * w[k] + acc;
        y[std::ptrdiff_t(n) * yStride] = acc;
        // The shift after output drops w[stateLength-1]; with stateLength 3, {w0, w1, w2} becomes
        // {w0, w0, w1}, and w[0] is overwritten next.
        for (int k = stateLength - 1; k >= 1; --k) w[k] = w[k - 1];
    }
}

void DigitalFilter::runComplex(const double* x, std::ptrdiff_t xStride, std::size_t count, const double* a, int na,
                               const double* b, int nb, double* w, int stateLength, double* y, std::ptrdiff_t yStride) {
    for (std::size_t n = 0; n < count; ++n) {
        // Strides count complex elements, so each step moves 2 × stride doubles.
        const double* xn = x + 2 * std::ptrdiff_t(n) * xStride;
        double re = xn[0];
        double im = xn[1];
        for (int k = 1; k < na; ++k) {
            const double ar = a[2 * k], ai = a[2 * k + 1];
            const double wr = w[2 * k], wi = w[2 * k + 1];
            re = re - (ar * wr - ai * wi);
            im = im - (ar * wi + ai * wr);
        }
        w[0] = re;
        w[1] = im;
        double yr = 0.0, yi = 0.0;
        for (int k = 0; k < nb; ++k) {
            const double br = b[2 * k], bi = b[2 * k + 1];
            const double wr = w[2 * k], wi = w[2 * k + 1];
            yr = (br * wr - bi * wi) + yr;
            yi = (br * wi + bi * wr) + yi;
        }
        double* yn = y + 2 * std::ptrdiff_t(n) * yStride;
        yn[0] = yr;
        yn[1] = yi;
        // The shift moves whole (re, im) pairs, two doubles per place.
        for (int k = stateLength - 1; k >= 1; --k) {
            w[2 * k] = w[2 * k - 2];
            w[2 * k + 1] = w[2 * k - 1];
        }
    }
}
