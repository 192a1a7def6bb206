// Element functions: the small stateless functions on one real or complex
// element (or a pair) that DoubleArray and ComplexArray apply element by
// element and that the element-wise built-ins share. They live apart from the
// array classes so both classes decide rounding, ties, signed zeros and the
// special cases of the power function in exactly one place.
//
// Signed zero is judged on the bits (every bit but the sign bit zero), so -0
// counts as zero wherever zero is asked for.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/numerics/DComplex.h"

// True for +0 and -0: all bits except the sign bit are clear.
inline bool isBitZero(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7fffffffffffffffULL) == 0;
}

// True when y equals its truncation to a 32-bit signed integer; values out of
// that range count as not whole.
bool isWholeInt32(double y);

double elemRound(double x);
double elemFix(double x);
double elemCeil(double x);
double elemFloor(double x);
double elemSign(double x);
double elemIsNan(double x);
double elemIsInf(double x);
double elemFinite(double x);
double elemPower(double x, double y);
// The smaller (larger) of two; b on a tie. A NaN operand gives way to the
// other, so the answer does not depend on which side the NaN stands.
double minReal(double a, double b);
double maxReal(double a, double b);
int minInt(int a, int b);
int maxInt(int a, int b);

// Complex arithmetic written out, so results do not depend on the C library's
// recovery of infinities.
inline DComplex complexProduct(DComplex a, DComplex b) {
    return DComplex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}
// a / b. A real divisor divides each part (so x / 0 gives the infinities and
// NaNs of real division); otherwise the scaled form of
// (ac + bd)/(c^2 + d^2) + i(bc - ad)/(c^2 + d^2), which does not overflow or
// underflow in c^2 + d^2 for large or tiny divisors.
DComplex complexQuotient(DComplex a, DComplex b);
// |z| as the square root of re^2 + im^2, the key that orders complex values and the divisor
// of sign. Where both squares are normal numbers it is that formula itself, so ordinary
// values keep its last bit; elsewhere the parts are scaled by a power of two first, so a huge
// or tiny modulus neither overflows nor underflows on the way (as abs gives it). A NaN part
// gives NaN, else an infinite part Inf, as the formula does.
double scaledComplexModulus(double larger, double smaller);
inline double complexModulus(DComplex z) {
    const double a = std::fabs(z.real()), b = std::fabs(z.imag());
    const double larger = a < b ? b : a, smaller = a < b ? a : b;
    if (larger <= 0x1p500 && smaller >= 0x1p-500) return std::sqrt(a * a + b * b);
    return scaledComplexModulus(larger, smaller);
}

DComplex complexRound(DComplex z);
DComplex complexFix(DComplex z);
DComplex complexCeil(DComplex z);
DComplex complexFloor(DComplex z);
// z / |z|, 0 for 0. Inline, as the ordering below: over a whole array the call would cost
// more than the element's own work. The two parts are divided as one pair of lanes (the
// compiler's vector type), the same two quotients for the price of one division.
inline DComplex complexSign(DComplex z) {
    using Pair = double __attribute__((vector_size(16)));
    const double m = complexModulus(z);
    if (m == 0) return DComplex(0.0, 0.0);
    const Pair q = Pair{z.real(), z.imag()} / m;
    return DComplex(q[0], q[1]);
}
DComplex complexAtan(DComplex z);
// Principal arc sine and arc cosine, valid for every z (also on the real
// axis outside [-1, 1] and at 0 and +-1, where a quotient form breaks down).
DComplex complexAsin(DComplex z);
DComplex complexAcos(DComplex z);
DComplex complexPower(DComplex z, DComplex w);
int complexEqual(DComplex a, DComplex b);
int complexNotEqual(DComplex a, DComplex b);
// By modulus, b on a tie; an operand whose modulus is NaN gives way to the other.
inline DComplex minComplexByMagnitude(DComplex a, DComplex b) { return complexModulus(a) < complexModulus(b) ? a : b; }
inline DComplex maxComplexByMagnitude(DComplex a, DComplex b) { return complexModulus(a) > complexModulus(b) ? a : b; }
