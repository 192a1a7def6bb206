// ComplexArray: the complex matrix value. Every value with a complex element
// is one, including every result the real class hands over because it has to
// be complex. It implements the NumericArray interface on an owned,
// contiguous, column-major DComplexGenMat (elements stored as re, im pairs),
// most of it through the body it shares with DoubleArray (TypedArray.h),
// except minValue and maxValue, which keep the base's answer 0.0.
//
// It also holds the engine's own radix-2 Fourier transform with its twiddle
// cache: power-of-two lengths go through radix2Fft, all others through the
// kit's FFT server.
//
// create() gives a zero-filled array (or null when the size is not allowed or
// memory runs out); NumericArray::release gives it back.
#pragma once

#include "engine/core/TypedArray.h"

class ComplexArray final : public TypedArray<DComplex> {
public:
    // Transforms the n elements of v in place (inverse 0: forward, 1:
    // inverse, unscaled); n must be a power of two. The twiddles for n are
    // kept in *cache and rebuilt only when the length changes. Returns 0, or
    // -1 when the twiddles could not be allocated (v is then unchanged).
    static int radix2Fft(DComplex* v, int n, int inverse, DComplexVec** cache);

    // Stores re + i*im at (row, col); a negative row means position col.
    void putElement(int row, int col, double re, double im);

    // What only the complex class does: the principal square root, the
    // complex power, extremes by modulus, and the Fourier transforms.
    NumericArray* sqrt() const override;
    NumericArray* powerElements(const NumericArray* other) const override;
    NumericArray* max(int dims) const override;
    NumericArray* min(int dims) const override;
    NumericArray* fft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const override;
    NumericArray* ifft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const override;

private:
    friend class TypedArray<DComplex>;
    ComplexArray() = default;
};
