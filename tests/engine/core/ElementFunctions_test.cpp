/*
 * Checks the element-wise numeric functions at the points where they are easiest to get wrong:
 * signed zeros, ties, NaN and Inf, int32 limits, zero divisors and parts so large or small that
 * their squares overflow or underflow. Real unary functions and the real power are driven from
 * case tables through expectSame, which treats any NaN as matching NaN and otherwise demands equal
 * value and equal sign bit. Complex results are checked by exact equality, against the standard
 * library's principal values, by inverting them with sin and cos, or against hypot within one ulp.
 */
#include "engine/core/ElementFunctions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Shared special values for the case tables; a NaN never equals itself, so expectSame checks an
// expected NaN with isnan alone.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Compares values bit-for-bit in sign as well, so -0 and +0 are told apart.
void expectSame(double expected, double actual, const char* what) {
    // Any NaN passes here, whatever its payload or sign bit.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what;
        return;
    }
    // EXPECT_EQ counts -0.0 and 0.0 as equal, so the sign bit check is what tells them apart:
    // round(-0.5) must give -0.0, and a +0.0 result would pass this line but fail the next.
    EXPECT_EQ(expected, actual) << what;
    EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << what << " (sign)";
}

// One row of the unary table; fn must have exactly the signature double(double), and name only
// labels the failure message.
struct UnaryCase {
    double (*fn)(double);
    const char* name;
    double x;
    double expected;
};

// The round rows break ties toward +Inf: 0.5 gives 1, -0.5 gives -0, -1.5 gives -1, 2.5 gives 3
// and -2.5 gives -2, while -2.6 still goes to -3. fix truncates toward zero and keeps the zero's
// sign (-0.3 gives -0). sign(-0.0) must give +0.0, not -0.0. The predicates return 1.0 or 0.0 as
// doubles, and a signaling NaN counts as NaN.
TEST(ElementFunctions, RealUnaryAtSpecialPoints) {
    const UnaryCase cases[] = {
        {elemRound, "round", 0.5, 1.0},
        {elemRound, "round", -0.5, -0.0},
        {elemRound, "round", 1.5, 2.0},
        {elemRound, "round", -1.5, -1.0},
        {elemRound, "round", 2.5, 3.0},
        {elemRound, "round", -2.5, -2.0},
        {elemRound, "round", -2.6, -3.0},
        {elemRound, "round", kInf, kInf},
        {elemRound, "round", kNaN, kNaN},
        {elemFix, "fix", -2.7, -2.0},
        {elemFix, "fix", 2.7, 2.0},
        {elemFix, "fix", -0.3, -0.0},
        {elemCeil, "ceil", 1.2, 2.0},
        {elemFloor, "floor", -1.2, -2.0},
        {elemSign, "sign", -0.0, 0.0},
        {elemSign, "sign", 0.0, 0.0},
        {elemSign, "sign", -3.0, -1.0},
        {elemSign, "sign", 1e-300, 1.0},
        {elemSign, "sign", -kInf, -1.0},
        {elemSign, "sign", kNaN, kNaN},
        {elemIsNan, "isnan", kNaN, 1.0},
        {elemIsNan, "isnan", kInf, 0.0},
        {elemIsNan, "isnan", std::numeric_limits<double>::signaling_NaN(), 1.0},
        {elemIsInf, "isinf", -kInf, 1.0},
        {elemIsInf, "isinf", kNaN, 0.0},
        {elemIsInf, "isinf", DBL_MAX, 0.0},
        {elemFinite, "finite", kNaN, 0.0},
        {elemFinite, "finite", -kInf, 0.0},
        {elemFinite, "finite", -DBL_MAX, 1.0},
    };
    // std::to_string prints six decimals, so a label can show 1e-300 as 0.000000; the function
    // name in the label still tells the rows apart.
    for (const auto& c : cases)
        expectSame(c.expected, c.fn(c.x), (std::string(c.name) + "(" + std::to_string(c.x) + ")").c_str());
}

// A zero base with exponent -2 or -3 gives DBL_MAX rather than Inf, but with -0.5 or -1e10 it
// gives 0. A zero exponent of either sign gives 1 for any base, NaN and Inf included. A negative
// base with a whole exponent gives a real result (-2 cubed is -8), and a NaN exponent gives NaN
// even on a zero base.
TEST(ElementFunctions, PowerSpecialCases) {
    struct {
        double x, y, expected;
    } cases[] = {
        {0.0, -2.0, DBL_MAX},
        {-0.0, -3.0, DBL_MAX},
        {0.0, -0.5, 0.0},
        {0.0, -1e10, 0.0},
        {0.0, 0.0, 1.0},
        {-0.0, -0.0, 1.0},
        {5.0, -0.0, 1.0},
        {kNaN, 0.0, 1.0},
        {kInf, 0.0, 1.0},
        {0.0, 3.0, 0.0},
        {2.0, 0.5, 1.4142135623730951},
        {-8.0, 2.0, 64.0},
        {-2.0, 3.0, -8.0},
        {2.0, -1.0, 0.5},
        {0.0, kNaN, kNaN},
    };
    // expectSame checks signs here as well, so pow(0, 3) must return +0, and pow(-0, -3) must
    // return +DBL_MAX.
    for (const auto& c : cases)
        expectSame(c.expected, elemPower(c.x, c.y),
                   ("pow(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")").c_str());
}

// Both int32 limits are inclusive, -2147483648 and 2147483647 pass and one past either end fails;
// NaN, Inf and any fraction are refused.
TEST(ElementFunctions, WholeNumberTestStaysInInt32Range) {
    EXPECT_TRUE(isWholeInt32(-2147483648.0));
    EXPECT_TRUE(isWholeInt32(2147483647.0));
    EXPECT_FALSE(isWholeInt32(2147483648.0));
    EXPECT_FALSE(isWholeInt32(-2147483649.0));
    EXPECT_FALSE(isWholeInt32(kNaN));
    EXPECT_FALSE(isWholeInt32(kInf));
    EXPECT_FALSE(isWholeInt32(0.5));
}

TEST(ElementFunctions, TiesGoToTheSecondOperand) {
    // Told apart by sign: min/max of +0 and -0 compare equal.
    EXPECT_TRUE(std::signbit(minReal(0.0, -0.0)));
    // With equal operands the second is returned: minReal(-0.0, 0.0) yields +0 because +0 came
    // second.
    EXPECT_FALSE(std::signbit(minReal(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(maxReal(0.0, -0.0)));
    EXPECT_EQ(minReal(3.0, 2.0), 2.0);
    EXPECT_EQ(maxReal(3.0, 2.0), 3.0);
    EXPECT_EQ(minInt(-4, 7), -4);
    EXPECT_EQ(maxInt(-4, 7), 7);

    // a = (3,4) and b = (-5,0) both have modulus 5, a tie, so max and min alike return b, and with
    // the operands swapped max returns a. (0,6) has modulus 6 and wins max; (0,1) has modulus 1
    // and wins min.
    const DComplex a(3, 4), b(-5, 0);
    EXPECT_EQ(maxComplexByMagnitude(a, b), b);
    EXPECT_EQ(minComplexByMagnitude(a, b), b);
    EXPECT_EQ(maxComplexByMagnitude(b, a), a);
    EXPECT_EQ(maxComplexByMagnitude(DComplex(0, 6), b), DComplex(0, 6));
    EXPECT_EQ(minComplexByMagnitude(DComplex(0, 1), b), DComplex(0, 1));
}

TEST(ElementFunctions, ComplexRoundingAndSign) {
    // Each part is rounded by the real rule, so 2.5 goes to 3 and -2.5 to -2 under the
    // ties-toward-+Inf rounding above.
    EXPECT_EQ(complexRound(DComplex(2.5, -2.5)), DComplex(3, -2));
    EXPECT_EQ(complexFix(DComplex(-2.7, 2.7)), DComplex(-2, 2));
    EXPECT_EQ(complexCeil(DComplex(1.2, -1.2)), DComplex(2, -1));
    EXPECT_EQ(complexFloor(DComplex(1.2, -1.2)), DComplex(1, -2));
    // complexSign divides by the modulus: (3,4) over 5 gives (0.6, 0.8).
    const DComplex s = complexSign(DComplex(3, 4));
    EXPECT_DOUBLE_EQ(s.real(), 0.6);
    EXPECT_DOUBLE_EQ(s.imag(), 0.8);
    // A zero input gives zero, not 0/0 NaNs; complex == ignores zero signs, so these two lines do
    // not check the sign of the zero returned.
    EXPECT_EQ(complexSign(DComplex(0, 0)), DComplex(0, 0));
    EXPECT_EQ(complexSign(DComplex(-0.0, 0)), DComplex(0, 0));
}

TEST(ElementFunctions, ComplexPowerAndEquality) {
    // As in the real power, a zero exponent gives exactly 1 even for a zero or NaN base.
    EXPECT_EQ(complexPower(DComplex(0, 0), DComplex(0, 0)), DComplex(1, 0));
    EXPECT_EQ(complexPower(DComplex(kNaN, 0), DComplex(-0.0, 0)), DComplex(1, 0));
    // (1+2i)^2 = 1 + 4i - 4 = -3 + 4i.
    const DComplex sq = complexPower(DComplex(1, 2), DComplex(2, 0));
    EXPECT_NEAR(sq.real(), -3, 1e-12);
    EXPECT_NEAR(sq.imag(), 4, 1e-12);
    // The principal cube root of -8 is 2·(cos 60° + i sin 60°) = (1, √3), not the real root -2.
    const DComplex cube = complexPower(DComplex(-8, 0), DComplex(1.0 / 3, 0));
    EXPECT_NEAR(cube.real(), 1, 1e-12);
    EXPECT_NEAR(cube.imag(), std::sqrt(3.0), 1e-12);
    EXPECT_EQ(complexPower(DComplex(0, 0), DComplex(2, 0)), DComplex(0, 0));

    // The result is an int 1 or 0; +0 and -0 parts compare equal, and NaN parts never do, so
    // notEqual of two NaN values is 1.
    EXPECT_EQ(complexEqual(DComplex(0.0, 0.0), DComplex(-0.0, -0.0)), 1);
    EXPECT_EQ(complexEqual(DComplex(1, 2), DComplex(1, 3)), 0);
    EXPECT_EQ(complexNotEqual(DComplex(1, 2), DComplex(1, 3)), 1);
    EXPECT_EQ(complexNotEqual(DComplex(1, 2), DComplex(1, 2)), 0);
    EXPECT_EQ(complexNotEqual(DComplex(kNaN, 0), DComplex(kNaN, 0)), 1);
}

TEST(ElementFunctions, ComplexAtanMatchesPrincipalValue) {
    // Points on the real axis inside and outside (-1, 1) and in several quadrants, each compared
    // with std::atan for complex to 1e-12.
    const DComplex pts[] = {{0.5, 0}, {-2, 0}, {1, 1}, {-0.3, 2.5}, {3, -0.7}};
    for (DComplex z : pts) {
        const DComplex got = complexAtan(z), want = std::atan(z);
        EXPECT_NEAR(got.real(), want.real(), 1e-12) << z;
        EXPECT_NEAR(got.imag(), want.imag(), 1e-12) << z;
    }
}

// asin and acos must be right for every element, including the negative
// real elements, 0, +-1 and the real axis beyond +-1.
TEST(ElementFunctions, ComplexAsinAcosAreRightEverywhere) {
    // On [-1, 1] the results must match the real asin and acos to 1e-15 with a zero imaginary
    // part, the endpoints and negative values included.
    const double reals[] = {-1.0, -0.5, 0.0, 0.5, 1.0};
    for (double x : reals) {
        const DComplex s = complexAsin(DComplex(x, 0)), c = complexAcos(DComplex(x, 0));
        EXPECT_NEAR(s.real(), std::asin(x), 1e-15) << x;
        EXPECT_NEAR(s.imag(), 0.0, 1e-15) << x;
        EXPECT_NEAR(c.real(), std::acos(x), 1e-15) << x;
        EXPECT_NEAR(c.imag(), 0.0, 1e-15) << x;
    }
    // h = acosh(2), about 1.317. On the cut, asin(2) = π/2 - ih and asin(-2) = -π/2 + ih, acos(2)
    // = ih and acos(-2) = π - ih; acos = π/2 - asin ties each pair together, e.g. π/2 - (π/2 - ih)
    // = ih.
    const double h = std::acosh(2.0);
    struct {
        double x;
        DComplex asinWant, acosWant;
    } outside[] = {
        {2.0, {M_PI_2, -h}, {0.0, h}},
        {-2.0, {-M_PI_2, h}, {M_PI, -h}},
    };
    for (const auto& c : outside) {
        const DComplex s = complexAsin(DComplex(c.x, 0)), a = complexAcos(DComplex(c.x, 0));
        EXPECT_NEAR(s.real(), c.asinWant.real(), 1e-14);
        EXPECT_NEAR(s.imag(), c.asinWant.imag(), 1e-14);
        EXPECT_NEAR(a.real(), c.acosWant.real(), 1e-14);
        EXPECT_NEAR(a.imag(), c.acosWant.imag(), 1e-14);
        // and they invert: sin(asin x) = cos(acos x) = x
        EXPECT_NEAR(std::sin(s).real(), c.x, 1e-12);
        EXPECT_NEAR(std::cos(a).real(), c.x, 1e-12);
        EXPECT_NEAR(std::cos(a).imag(), 0.0, 1e-12);
    }
    // Off the axis only the round trip is checked, which proves an inverse but not the principal
    // branch.
    const DComplex offAxis[] = {{0.3, 0.4}, {-2, 1}, {-0.5, -3}};
    for (DComplex z : offAxis) {
        EXPECT_NEAR(std::abs(std::sin(complexAsin(z)) - z), 0.0, 1e-12) << z;
        EXPECT_NEAR(std::abs(std::cos(complexAcos(z)) - z), 0.0, 1e-12) << z;
    }
}

TEST(ElementFunctions, ComplexModulusNeitherOverflowsNorUnderflows) {
    // Ordinary sizes keep the plain formula's last bit, across sixteen decades each way and
    // with parts of very different sizes.
    uint64_t seed = 61;
    // A fixed seed makes every run draw the same 20000 points; the shift keeps the top 53 bits,
    // and the division scales them into [0, 1).
    auto uniform = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 20000; ++k) {
        // Each part is a value in [-0.5, 0.5) times 10 to a power drawn from [-16, 16), so the two
        // parts can differ by up to 32 decades while no square overflows or underflows.
        const double re = (uniform() - 0.5) * std::pow(10.0, 32.0 * uniform() - 16.0);
        const double im = (uniform() - 0.5) * std::pow(10.0, 32.0 * uniform() - 16.0);
        const double plain = std::sqrt(re * re + im * im);
        // ASSERT_EQ demands the plain formula's result bit for bit in this range, and sign must
        // equal each part divided by that modulus, bit for bit as well.
        ASSERT_EQ(complexModulus(DComplex(re, im)), plain) << re << " " << im;
        const DComplex s = complexSign(DComplex(re, im));
        ASSERT_EQ(s, DComplex(re / plain, im / plain)) << re << " " << im;
    }
    // Huge, tiny, subnormal and non-finite parts: within an ulp of hypot, Inf beside a finite
    // part, NaN beside anything.
    const struct {
        double re, im;
    } cases[] = {{3e200, 4e200},    {-1e300, 1e300},     {1e308, 1e308}, {1.7e308, -1},       {2e-170, 1e-170},
                 {3e-200, -4e-200}, {1e-320, 0},         {0, -4.9e-324}, {1e200, 1e-200},     {1e-200, 1e-310},
                 {1e154, 1e154},    {0x1p500, 0x1p-500}, {0x1p501, 1},   {0x1p-501, 0x1p-501}};
    for (const auto& c : cases) {
        const double want = std::hypot(c.re, c.im), got = complexModulus(DComplex(c.re, c.im));
        EXPECT_TRUE(std::isfinite(got) && got > 0) << c.re << " " << c.im;
        // One ulp is taken as the gap from want to the next double toward +Inf.
        EXPECT_LE(std::fabs(got - want), std::nextafter(want, kInf) - want) << c.re << " " << c.im;
    }
    EXPECT_EQ(complexModulus(DComplex(kInf, 1)), kInf);
    EXPECT_EQ(complexModulus(DComplex(1e300, -kInf)), kInf);
    EXPECT_TRUE(std::isnan(complexModulus(DComplex(kNaN, 1e300))));
    // Unlike std::hypot, which returns Inf for (Inf, NaN), a NaN part here always gives NaN.
    EXPECT_TRUE(std::isnan(complexModulus(DComplex(kInf, kNaN))));
    EXPECT_EQ(complexModulus(DComplex(0, 0)), 0.0);
    // sign divides by that modulus.
    for (double scale : {1e-200, 1.0, 1e200, 1e300}) {
        const DComplex s = complexSign(DComplex(3 * scale, 4 * scale));
        EXPECT_DOUBLE_EQ(s.real(), 0.6) << scale;
        EXPECT_DOUBLE_EQ(s.imag(), 0.8) << scale;
    }
    // With a subnormal part the plain squares are 0; dividing by the true modulus 1e-320 gives (0,
    // 1).
    EXPECT_EQ(complexSign(DComplex(0, 1e-320)), DComplex(0, 1));
    // The pairwise choice by modulus.
    EXPECT_EQ(maxComplexByMagnitude(DComplex(1e200, 1), DComplex(2e200, 1)), DComplex(2e200, 1));
    EXPECT_EQ(minComplexByMagnitude(DComplex(1e200, 1), DComplex(2e200, 1)), DComplex(1e200, 1));
    EXPECT_EQ(maxComplexByMagnitude(DComplex(1e-170, 1e-170), DComplex(2e-170, 0)), DComplex(2e-170, 0));
    EXPECT_EQ(minComplexByMagnitude(DComplex(1e-170, 1e-170), DComplex(2e-170, 0)), DComplex(1e-170, 1e-170));
}

TEST(ElementFunctions, QuotientOfZeroHugeAndTinyDivisors) {
    // A zero divisor divides each part by zero: (1,-2) gives (Inf, -Inf), and a zero real part
    // gives 0/0 = NaN beside Inf.
    const DComplex q = complexQuotient(DComplex(1, -2), DComplex(0, 0));
    EXPECT_EQ(q.real(), kInf);
    EXPECT_EQ(q.imag(), -kInf);
    const DComplex z = complexQuotient(DComplex(0, 1), DComplex(0, 0));
    EXPECT_TRUE(std::isnan(z.real()));
    EXPECT_EQ(z.imag(), kInf);
    struct {
        DComplex a, b, want;
    } cases[] = {
        {{1, 2}, {3, -4}, {-0.2, 0.4}},
        {{1e300, 1e300}, {1e300, 1e300}, {1, 0}},
        {{1e-300, 2e-300}, {1e-300, -1e-300}, {-0.5, 1.5}},
        {{4, 2}, {0, 2}, {1, -2}},
    };
    for (const auto& c : cases) {
        const DComplex r = complexQuotient(c.a, c.b);
        EXPECT_NEAR(r.real(), c.want.real(), 1e-14) << c.a << "/" << c.b;
        EXPECT_NEAR(r.imag(), c.want.imag(), 1e-14) << c.a << "/" << c.b;
    }
}

}  // namespace
