// DoubleArray: the real matrix value. Every real number, real matrix and
// string of the language is one. It implements the NumericArray interface on
// an owned, contiguous, column-major DoubleGenMat; most of it is the body it
// shares with ComplexArray (TypedArray.h), and whenever a result has to be
// complex it hands the work to ComplexArray, either on a complex copy of
// itself or by asking a complex operand to do it.
//
// create() is the one way in: it gives a zero-filled array (or null when the
// size is not allowed or memory runs out); NumericArray::release gives it back.
// The run loop's short ways test an array with isExactly and then read its
// matrix() (or dataOf) directly, without a virtual call.
#pragma once

#include "engine/core/TypedArray.h"

class DoubleArray final : public TypedArray<double> {
public:
    // True when a is of this class itself (not null, no other class): the shortcut test of
    // the hot paths.
    static bool isExactly(const NumericArray* a) { return a != nullptr && a->isRealArrayItself(); }
    // The data of any array (not null), a real array's read without the virtual call.
    static double* dataOf(NumericArray* a) {
        return isExactly(a) ? static_cast<DoubleArray*>(a)->matrix().data() : a->data();
    }

    // Row i takes the values of v (the range built-in fills row 0 with it).
    void setRow(int i, const DoubleVec& v);

    // What only the real class does: its own square root (complex for negative
    // elements), power (complex for a negative base under a broken exponent),
    // extremes, and transforms (on a complex copy).
    NumericArray* sqrt() const override;
    NumericArray* powerElements(const NumericArray* other) const override;
    NumericArray* max(int dims) const override;
    NumericArray* min(int dims) const override;
    double minValue() const override;
    double maxValue() const override;
    NumericArray* fft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const override;
    NumericArray* ifft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const override;

private:
    friend class TypedArray<double>;
    DoubleArray() { realArrayItself_ = true; }
};
