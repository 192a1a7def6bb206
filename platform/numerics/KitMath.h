// Element work and products of the numerics kit as free functions: BLAS
// matrix products, dot products, reductions of vectors and slices, moduli,
// and real/complex conversions. They carry a "kit" prefix so that the array
// classes, whose members are called sum, abs, real and so on, can call them
// without qualification.
//
// Non-conformant operands are the callers' to prevent; the kit never reads
// or writes outside its operands: a product with mismatched inner sizes gives
// a zero matrix of the outer sizes, a dot product pairs the shorter length.
#pragma once

#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"

// Matrix products a·b (rows(a) × cols(b)), through BLAS.
DoubleGenMat kitProduct(const DoubleGenMat& a, const DoubleGenMat& b);
DComplexGenMat kitProduct(const DComplexGenMat& a, const DComplexGenMat& b);
// Matrix times column vector (length rows(a)).
DoubleVec kitProduct(const DoubleGenMat& a, const DoubleVec& x);
DComplexVec kitProduct(const DComplexGenMat& a, const DComplexVec& x);
// Σ a_i·b_i (no conjugation).
double kitDot(const DoubleVec& a, const DoubleVec& b);
DComplex kitDot(const DComplexVec& a, const DComplexVec& b);

// Reductions, accumulated in order from the first element. The mean of no
// elements is NaN; the smallest and largest of no elements are NaN as well.
// The smallest and largest pass over NaN elements (NaN compares false with
// everything, so the answer would depend on where it stands); only a slice of
// nothing but NaN gives NaN.
double kitSum(KitSlice<const double> v);
DComplex kitSum(KitSlice<const DComplex> v);
double kitMean(KitSlice<const double> v);
DComplex kitMean(KitSlice<const DComplex> v);
double kitMinValue(KitSlice<const double> v);
double kitMaxValue(KitSlice<const double> v);
inline double kitSum(const DoubleVec& v) { return kitSum(v.all()); }
inline DComplex kitSum(const DComplexVec& v) { return kitSum(v.all()); }
inline double kitMean(const DoubleVec& v) { return kitMean(v.all()); }
inline DComplex kitMean(const DComplexVec& v) { return kitMean(v.all()); }
inline double kitMinValue(const DoubleVec& v) { return kitMinValue(v.all()); }
inline double kitMaxValue(const DoubleVec& v) { return kitMaxValue(v.all()); }

// Absolute values; complex input gives the moduli (computed without
// intermediate overflow).
DoubleVec kitAbs(const DoubleVec& v);
DoubleVec kitAbs(const DComplexVec& v);
DoubleGenMat kitAbs(const DoubleGenMat& m);
DoubleGenMat kitAbs(const DComplexGenMat& m);

// Real to complex widening (imaginary parts 0), and complex parts.
DComplexVec kitToComplex(const DoubleVec& v);
DComplexGenMat kitToComplex(const DoubleGenMat& m);
DComplexGenMat kitToComplex(const DoubleGenMat& re, const DoubleGenMat& im);
DoubleGenMat kitReal(const DComplexGenMat& m);
DoubleGenMat kitImag(const DComplexGenMat& m);
DComplexGenMat kitConj(const DComplexGenMat& m);
DoubleVec kitReal(const DComplexVec& v);
DoubleVec kitImag(const DComplexVec& v);
