// Basic types of the numerics kit: the complex element type and the signed
// index type used for lengths, rows, columns and positions. Indices are signed
// and 64-bit so engine code that counts in int compares and converts without
// surprises, and element counts beyond 2^31 stay representable.
//
// The kit's own complex multiply and divide are the plain textbook formulas
// (no rescaling, no infinity recovery): a zero divisor gives whatever IEEE
// arithmetic yields, the same on every machine.
#pragma once

#include <complex>
#include <cstddef>

using DComplex = std::complex<double>;
using KitIndex = std::ptrdiff_t;

// (a + bi)(c + di) = (ac - bd) + (ad + bc)i
inline DComplex kitMultiply(DComplex a, DComplex b) {
    return DComplex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}

// (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (c^2 + d^2)
inline DComplex kitDivide(DComplex a, DComplex b) {
    double den = b.real() * b.real() + b.imag() * b.imag();
    return DComplex((a.real() * b.real() + a.imag() * b.imag()) / den,
                    (a.imag() * b.real() - a.real() * b.imag()) / den);
}

// Element arithmetic used by the kit's vector and matrix operators: plain for
// reals and integers, the formulas above for complex values.
inline double kitMultiply(double a, double b) { return a * b; }
inline double kitDivide(double a, double b) { return a / b; }
inline int kitMultiply(int a, int b) { return a * b; }
inline int kitDivide(int a, int b) { return b == 0 ? 0 : a / b; }
