// Element-wise function built-ins through the engine: which array operation
// each name reaches, the result class (real, complex, string, empty) and the
// string flag rules, and the argument checks of rem and atan2.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/library/BuiltinChecks.h"

using namespace builtin_checks;

namespace {

// Each test gets a fresh fixture, so the variables set in SetUp start from the same values in
// every test. Their names tell their shape or content, and the tables below refer to them by those
// names.
class ElementwiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // setReal answers 0 on success. An ASSERT here stops the test before any table runs
        // against a half-filled host.
        ASSERT_EQ(host.setReal("r", 1, 3, {-3, 4, 0.5}), 0);
        // z is 3+4i, which gives the worked values abs(z) = 5 and sign(z) = 0.6+0.8i.
        ASSERT_EQ(setComplex(host, "z", 1, 1, {3, 4}), 0);
        ASSERT_EQ(host.setReal("two", 1, 1, {2}), 0);
        ASSERT_EQ(host.setReal("mtwo", 1, 1, {-2}), 0);
        ASSERT_EQ(host.setReal("half", 1, 1, {0.5}), 0);
        ASSERT_EQ(host.setReal("m1", 1, 1, {-1}), 0);
        ASSERT_EQ(host.setReal("m4", 1, 1, {-4}), 0);
        ASSERT_EQ(host.setReal("pm4", 1, 2, {4, -4}), 0);
        // The ties 2.5 and -2.5 tell the rounding rules apart. The round row expects 3 and -2, so
        // ties go upward rather than away from zero. fix, ceil and floor each give a different
        // pattern on the same four values.
        ASSERT_EQ(host.setReal("halves", 1, 4, {2.5, -2.5, -2.7, 2.7}), 0);
        // n holds a NaN and f holds an infinity, one per vector next to an ordinary 1, so each
        // test function must flag exactly one position.
        ASSERT_EQ(host.setReal("n", 1, 2, {1, notANumber}), 0);
        ASSERT_EQ(host.setReal("f", 1, 2, {inf, 1}), 0);
        ASSERT_EQ(host.setReal("m7", 1, 1, {-7}), 0);
        ASSERT_EQ(host.setReal("v", 1, 3, {5, 6, 7}), 0);
        ASSERT_EQ(host.setReal("a2", 1, 2, {1, 2}), 0);
        ASSERT_EQ(host.setReal("a3", 1, 3, {1, 2, 3}), 0);
        // zc is 1.5-2.5i and -0.5+0.5i. Rounding works on the real and imaginary parts separately,
        // as the round(zc) row shows.
        ASSERT_EQ(setComplex(host, "zc", 1, 2, {1.5, -2.5, -0.5, 0.5}), 0);
        // This run answers an empty string when every statement succeeds. s holds the codes 97 and
        // 98, e is the empty matrix and es is the empty string.
        ASSERT_EQ(run(host, {"s = 'ab'", "e = []", "es = ''"}), "");
    }
    EngineHost host;
};

}  // namespace

// Each row pairs an expression with its expected class, rows, columns and elements. Complex
// elements are written as real, imaginary pairs; for example, log(-1) is {0, pi}.
TEST_F(ElementwiseTest, OneArgumentFunctionsOnRealComplexStringAndEmpty) {
    const double pi = M_PI;
    // sqrt(pm4) shows that one negative element makes the whole result complex: 4 gives 2+0i and
    // -4 gives 0+2i.
    checkTable(host, {
                         {"abs(z)", {R, 1, 1, {5}}},
                         {"abs(r)", {R, 1, 3, {3, 4, 0.5}}},
                         {"abs(s)", {R, 1, 2, {97, 98}}},  // a string gives numbers
                         {"abs(e)", {E, 0, 0, {}}},
                         {"abs(es)", {S, 0, 0, {}}},  // an empty result keeps the operand's string flag...
                         {"log(es)", {E, 0, 0, {}}},  // ...except for log
                         {"cos(half)", {R, 1, 1, {std::cos(0.5)}}},
                         {"cosh(half)", {R, 1, 1, {std::cosh(0.5)}}},
                         {"exp(two)", {R, 1, 1, {std::exp(2.0)}}},
                         {"sin(s)", {R, 1, 2, {std::sin(97.0), std::sin(98.0)}}},
                         {"sinh(half)", {R, 1, 1, {std::sinh(0.5)}}},
                         {"tan(half)", {R, 1, 1, {std::tan(0.5)}}},
                         {"tanh(half)", {R, 1, 1, {std::tanh(0.5)}}},
                         {"isnan(n)", {R, 1, 2, {0, 1}}},
                         {"isinf(f)", {R, 1, 2, {1, 0}}},
                         {"finite(f)", {R, 1, 2, {0, 1}}},
                         {"isnan(s)", {R, 1, 2, {0, 0}}},
                         {"asin(half)", {R, 1, 1, {std::asin(0.5)}}},
                         {"acos(half)", {R, 1, 1, {std::acos(0.5)}}},
                         {"atan(two)", {R, 1, 1, {std::atan(2.0)}}},  // real input, real result
                         {"log(m1)", {C, 1, 1, {0, pi}}},
                         {"log(two)", {R, 1, 1, {std::log(2.0)}}},
                         {"sqrt(m4)", {C, 1, 1, {0, 2}}},
                         {"sqrt(pm4)", {C, 1, 2, {2, 0, 0, 2}}},
                         {"sqrt(e)", {E, 0, 0, {}}},
                         {"real(s)", {S, 1, 2, {97, 98}}},  // the flag is kept
                         {"real(z)", {R, 1, 1, {3}}},
                         {"imag(z)", {R, 1, 1, {4}}},
                         {"imag(r)", {R, 1, 3, {0, 0, 0}}},
                         {"round(halves)", {R, 1, 4, {3, -2, -3, 3}}},
                         {"fix(halves)", {R, 1, 4, {2, -2, -2, 2}}},
                         {"ceil(halves)", {R, 1, 4, {3, -2, -2, 3}}},
                         {"floor(halves)", {R, 1, 4, {2, -3, -3, 2}}},
                         {"round(s)", {S, 1, 2, {97, 98}}},
                         {"round(zc)", {C, 1, 2, {2, -2, -0.0, 1}}},
                         {"conj(z)", {C, 1, 1, {3, -4}}},
                         {"conj(s)", {S, 1, 2, {97, 98}}},
                         {"sign(r)", {R, 1, 3, {-1, 1, 1}}},
                         {"sign(z)", {C, 1, 1, {0.6, 0.8}}},
                         // The modulus it divides by neither overflows nor underflows.
                         {"sign([3e200+4e200i, 3e-200-4e-200i, -1e300i, 1e-320i])",
                          {C, 1, 4, {0.6, 0.8, 0.6, -0.8, 0, -1, 0, 1}}},
                         {"sign(s)", {S, 1, 2, {1, 1}}},
                         {"abs(pi)", {R, 1, 1, {pi}}},  // a constant operand gives an ordinary value
                     });
}

// asin and acos outside [-1, 1] are complex, with values that satisfy sin(asin(x)) = x.
TEST_F(ElementwiseTest, ArcFunctionsLeaveTheRealLineOutsideTheUnitRange) {
    // The arguments 2 and -2 lie outside [-1, 1], so both results must come back complex.
    ASSERT_EQ(run(host, {"y = asin(two)", "w = acos(mtwo)"}), "");
    Value y = valueOf(host, "y");
    ASSERT_EQ(y.type, C);
    EXPECT_NEAR(y.data[0], M_PI / 2, 1e-12);
    // Only the magnitude of the imaginary part is checked, so either sign of the branch passes.
    // acosh(2) is that magnitude for both functions.
    EXPECT_NEAR(std::fabs(y.data[1]), std::acosh(2.0), 1e-12);
    Value w = valueOf(host, "w");
    ASSERT_EQ(w.type, C);
    EXPECT_NEAR(w.data[0], M_PI, 1e-12);
    EXPECT_NEAR(std::fabs(w.data[1]), std::acosh(2.0), 1e-12);
}

// The rem rows fix three rules. The result takes the sign of the dividend, so rem(-7, 3) = -1. A
// scalar pairs with every element, so rem(10, [5 6 7]) = [0 4 3]. Only real parts are used.
TEST_F(ElementwiseTest, RemAndAtan2) {
    checkTable(host, {
                         {"rem(7, 3)", {R, 1, 1, {1}}},
                         {"rem(m7, 3)", {R, 1, 1, {-1}}},
                         {"rem(v, 4)", {R, 1, 3, {1, 2, 3}}},
                         {"rem(10, v)", {R, 1, 3, {0, 4, 3}}},
                         {"rem(s, 10)", {R, 1, 2, {7, 8}}},  // rem clears the flag
                         {"rem(z, 2)", {R, 1, 1, {1}}},      // real parts only
                         {"rem(e, 2)", {E, 0, 0, {}}},
                         {"atan2(1, 1)", {R, 1, 1, {M_PI / 4}}},
                         {"atan2(1, m1)", {R, 1, 1, {3 * M_PI / 4}}},
                         {"atan2(s, 1)",
                          {S, 1, 2, {std::atan2(97.0, 1.0), std::atan2(98.0, 1.0)}}},  // atan2 keeps the pair's flag
                         {"atan2(a2, a2)", {R, 1, 2, {M_PI / 4, M_PI / 4}}},
                         {"atan2(1, e)", {E, 0, 0, {}}},
                     });
}

// failure builds the expected message from the function name and the error text. The
// undefined-variable cases also expect the offending name to lead that text.
TEST_F(ElementwiseTest, ArgumentErrors) {
    struct Case {
        const char* line;
        std::string error;
    } cases[] = {
        {"y = rem(a2, a3)", failure("rem", "Matrix dimensions must agree !")},
        {"y = atan2(a3, a2)", failure("atan2", "Matrix dimensions must agree !")},
        {"y = rem(1)", failure("rem", "Too few arguments !")},
        {"y = atan2(1, 2, 3)", failure("atan2", "Too many arguments !")},
        {"y = sin(nothing)", failure("sin", "nothing :  Undefined variable !")},
        {"y = rem(nothing, 2)", failure("rem", "nothing :  Undefined variable !")},
        {"y = sqrt(q7)", failure("sqrt", "q7 :  Undefined variable !")},
    };
    // Every line runs on the same host, and streaming the line names the failing case.
    for (const Case& c : cases) EXPECT_EQ(run(host, {c.line}), c.error) << c.line;
}
