#include "engine/core/ElementFunctions.h"

#include <cfloat>
#include <cmath>

bool isWholeInt32(double y) {
    if (!(y >= -2147483648.0 && y <= 2147483647.0)) return false;  // also NaN
    return static_cast<double>(static_cast<std::int32_t>(y)) == y;
}

DComplex complexQuotient(DComplex a, DComplex b) {
    const double c = b.real(), d = b.imag();
    if (d == 0) return DComplex(a.real() / c, a.imag() / c);
    if (std::fabs(c) >= std::fabs(d)) {
        const double r = d / c, den = c + d * r;
        return DComplex((a.real() + a.imag() * r) / den, (a.imag() - a.real() * r) / den);
    }
    const double r = c / d, den = c * r + d;
    return DComplex((a.real() * r + a.imag()) / den, (a.imag() * r - a.real()) / den);
}

double elemRound(double x) {
    const double f = std::floor(x), c = std::ceil(x);
    return (x - f >= c - x) ? c : f;
}

double elemFix(double x) { return x <= 0 ? std::ceil(x) : std::floor(x); }
double elemCeil(double x) { return std::ceil(x); }
double elemFloor(double x) { return std::floor(x); }

double elemSign(double x) {
    if (isBitZero(x)) return 0.0;
    if (std::isnan(x)) return x;  // the sign of a NaN is not a number either
    return x < 0 ? -1.0 : 1.0;
}

double elemIsNan(double x) { return std::isnan(x) ? 1.0 : 0.0; }
double elemIsInf(double x) { return std::isinf(x) ? 1.0 : 0.0; }
double elemFinite(double x) { return std::isfinite(x) ? 1.0 : 0.0; }

double elemPower(double x, double y) {
    if (isBitZero(x)) {
        if (isBitZero(y)) return 1.0;
        if (y < 0) return isWholeInt32(y) ? DBL_MAX : 0.0;
    }
    if (isBitZero(y)) return 1.0;
    return std::pow(x, y);
}

double minReal(double a, double b) { return b <= a || std::isnan(a) ? b : a; }
double maxReal(double a, double b) { return b >= a || std::isnan(a) ? b : a; }
int minInt(int a, int b) { return a < b ? a : b; }
int maxInt(int a, int b) { return a > b ? a : b; }

DComplex complexRound(DComplex z) { return DComplex(elemRound(z.real()), elemRound(z.imag())); }
DComplex complexFix(DComplex z) { return DComplex(elemFix(z.real()), elemFix(z.imag())); }
DComplex complexCeil(DComplex z) { return DComplex(std::ceil(z.real()), std::ceil(z.imag())); }
DComplex complexFloor(DComplex z) { return DComplex(std::floor(z.real()), std::floor(z.imag())); }

double scaledComplexModulus(double larger, double smaller) {
    if (std::isnan(larger) || std::isnan(smaller)) return std::nan("");
    if (std::isinf(larger)) return larger;
    // Also where a part is 0 the formula gives the other part exactly.
    if (smaller == 0) return larger;
    // The larger part scaled into [1, 2): exact, and the sum of squares stays in range; a
    // smaller part that underflows there is below half an ulp of the sum.
    const int e = std::ilogb(larger);
    const double x = std::scalbn(larger, -e), y = std::scalbn(smaller, -e);
    return std::scalbn(std::sqrt(x * x + y * y), e);
}

DComplex complexAtan(DComplex z) {
    const DComplex i(0.0, 1.0);
    const DComplex d = i - z;
    const DComplex s = i + z;
    const DComplex q = complexQuotient(s, d);
    const DComplex l = std::log(q);
    return complexProduct(DComplex(0.0, 0.5), l);
}

// On the real axis beyond +-1 the value is taken from below the cut
// (asin(x) = pi/2 - i*acosh(x) for x > 1), the side that z / sqrt(1 - z*z)
// gives for a real element; everywhere else the C library's principal value.
DComplex complexAsin(DComplex z) {
    const double x = z.real();
    if (z.imag() == 0 && std::fabs(x) > 1) {
        const double h = std::acosh(std::fabs(x));
        return x > 0 ? DComplex(M_PI_2, -h) : DComplex(-M_PI_2, h);
    }
    return std::asin(z);
}

DComplex complexAcos(DComplex z) {
    const double x = z.real();
    if (z.imag() == 0 && std::fabs(x) > 1) {
        const double h = std::acosh(std::fabs(x));
        return x > 0 ? DComplex(0.0, h) : DComplex(M_PI, -h);
    }
    return std::acos(z);
}

DComplex complexPower(DComplex z, DComplex w) {
    if (w.real() == 0 && w.imag() == 0) return DComplex(1.0, 0.0);
    return std::pow(z, w);
}

int complexEqual(DComplex a, DComplex b) { return (a.real() == b.real() && a.imag() == b.imag()) ? 1 : 0; }

int complexNotEqual(DComplex a, DComplex b) { return (a.real() != b.real() || a.imag() != b.imag()) ? 1 : 0; }
