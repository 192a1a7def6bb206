// _filter and _remez run as programs through the exported interface: results against the
// difference equation and against SciPy's designs, the state carried from piece to piece, the
// shapes and classes of the outputs, and every refused call (error code, printed text, and the
// popped arguments given back).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "BuiltinChecks.h"
#include "RemezReference.h"
#include "engine/core/DatumStack.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"

namespace {

using namespace builtin_checks;
using cplx = std::complex<double>;

// Fixture for the _filter and _remez tests: each test drives one EngineHost through statements and
// reads variables back. Helpers store real or complex rows and widen any result to complex numbers
// so that real and complex outputs compare the same way.
class FilterBuiltins : public ::testing::Test {
protected:
    // Runs one statement; answers the engine's error code.
    int run(const std::string& text) {
        // run never clears an earlier error, so tests that compare error codes call
        // host.clearError() before each statement.
        host.evaluate(text);
        return host.engine()->errorCode.load();
    }
    void setRow(const char* name, const std::vector<double>& v) {
        // Stores a 1 x n real row. The ASSERT inside this void helper ends only the helper, not
        // the test, so a failed store shows up as a failure followed by later mismatches.
        ASSERT_EQ(host.setReal(name, 1, int(v.size()), v), 0);
    }
    // A complex row; one whose imaginary parts are all zero is stored real, as the language
    // itself would hold it.
    void setRow(const char* name, const std::vector<cplx>& v) {
        // The row counts as real only if every imaginary part is exactly zero; an empty row also
        // counts as real.
        bool real = true;
        for (const cplx& z : v) real = real && z.imag() == 0.0;
        if (real) {
            std::vector<double> re;
            for (const cplx& z : v) re.push_back(z.real());
            setRow(name, re);
            return;
        }
        std::vector<double> d;
        // Complex data is stored interleaved as real, imaginary pairs, e.g. {1+2i, 3} becomes {1,
        // 2, 3, 0}.
        for (const cplx& z : v) d.insert(d.end(), {z.real(), z.imag()});
        ASSERT_EQ(setComplex(host, name, 1, int(v.size()), d), 0);
    }
    std::vector<cplx> complexOf(const Value& v) {
        // Complex data is read back in pairs, and a trailing unpaired element is skipped by the k
        // + 1 bound. Real data is widened with zero imaginary parts, so both classes yield the
        // same sample count.
        std::vector<cplx> z;
        if (v.type == QalixTypeComplex)
            for (size_t k = 0; k + 1 < v.data.size(); k += 2) z.emplace_back(v.data[k], v.data[k + 1]);
        else
            for (double d : v.data) z.emplace_back(d, 0.0);
        return z;
    }
    EngineHost host;
};

// Reference filter: y[n] = sum of b[k]x[n-k] minus the sum over k >= 1 of a[k]y[n-k]. a[0] is
// never read, and terms reaching before n = 0 are dropped, which amounts to a zero initial state.
// Example: x = {1, 0, 0}, a = {1, -0.5}, b = {1} gives y = {1, 0.5, 0.25}.
std::vector<cplx> differenceEquation(const std::vector<cplx>& x, const std::vector<cplx>& a,
                                     const std::vector<cplx>& b) {
    std::vector<cplx> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        cplx acc = 0.0;
        for (size_t k = 0; k < b.size() && k <= n; ++k) acc += b[k] * x[n - k];
        for (size_t k = 1; k < a.size() && k <= n; ++k) acc -= a[k] * y[n - k];
        y[n] = acc;
    }
    return y;
}

// Deterministic test signal. The seed changes both the frequency of the sine and the phase of the
// cosine, so seeds 1 and 2 give unrelated real and imaginary parts.
std::vector<double> testSignal(int n, int seed) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) x[size_t(k)] = std::sin(0.37 * k * seed) + 0.5 * std::cos(1.9 * k + seed);
    return x;
}

// ---- _filter ----

TEST_F(FilterBuiltins, SmallFiltersGiveTheirExactSamplesAndState) {
    struct Row {
        const char* statement;
        std::vector<double> y;
        std::vector<double> zf;
    };
    // Every expected sample is a short binary fraction, so the comparisons below are exact. Row 1
    // traces as y[n] = x[n] + 0.5 y[n-1], giving 1, 0.5, 0.25, 0.125. Row 2 traces as y[n] = x[n]
    // + x[n-1], giving 1, 3, 5.
    const std::vector<Row> rows = {
        {"[y, zf] = _filter([1 0 0 0], [1 -0.5], [1], [0 0]);", {1, 0.5, 0.25, 0.125}, {0.125, 0.125}},
        {"[y, zf] = _filter([1 2 3], [1], [1 1], [0 0]);", {1, 3, 5}, {3, 3}},
        // a(0) is never read: 2 acts as 1.
        {"[y, zf] = _filter([1 0 0 0], [2 -0.5], [1], [0 0]);", {1, 0.5, 0.25, 0.125}, {0.125, 0.125}},
        // A state longer than the coefficients carries older values along.
        {"[y, zf] = _filter([1 2 3], [1], [1 1], [0 0 0 0]);", {1, 3, 5}, {3, 3, 2, 1}},
        // The initial state enters the first samples.
        {"[y, zf] = _filter([0 0], [1 -0.5], [1 1], [0 2]);", {3, 1.5}, {0.5, 0.5}},
    };
    // For each row: the call must succeed, y must be a real 1-row value, and both y and zf must
    // match the table bit for bit.
    for (const Row& r : rows) {
        ASSERT_EQ(run(r.statement), errorNone) << r.statement << host.errorText();
        const Value y = valueOf(host, "y"), zf = valueOf(host, "zf");
        EXPECT_EQ(y.type, QalixTypeReal) << r.statement;
        EXPECT_EQ(y.rows, 1) << r.statement;
        EXPECT_EQ(y.data, r.y) << r.statement;
        EXPECT_EQ(zf.data, r.zf) << r.statement;
    }
}

TEST_F(FilterBuiltins, RealAndComplexCasesFollowTheDifferenceEquation) {
    struct Row {
        const char* name;
        std::vector<cplx> a, b;
        bool complexSignal;
    };
    const std::vector<Row> rows = {
        {"real IIR", {1.0, -1.2, 0.5}, {0.2, 0.3, 0.2}, false},
        {"real FIR", {1.0}, {0.25, 0.5, 0.25, -0.1}, false},
        {"complex coefficients, real signal", {1.0, cplx(-0.5, 0.4)}, {cplx(1, 1), 0.5}, false},
        {"real coefficients, complex signal", {1.0, -0.3, 0.1}, {1.0, 1.0}, true},
        {"complex both", {cplx(3, 3), cplx(0.2, -0.6), cplx(0.1, 0.1)}, {cplx(0, 1), cplx(0.5, -0.5)}, true},
    };
    const std::vector<double> re = testSignal(64, 1), im = testSignal(64, 2);
    for (const Row& r : rows) {
        std::vector<cplx> x(re.size());
        // The reference always takes a complex signal. In the real cases its imaginary parts are
        // zero, so it equals the real row stored in the engine.
        for (size_t k = 0; k < x.size(); ++k) x[k] = cplx(re[k], r.complexSignal ? im[k] : 0.0);
        if (r.complexSignal)
            setRow("x", x);
        else
            setRow("x", re);
        // Coefficients go through the complex overload, which stores real-valued rows as real.
        // "real IIR" and "real FIR" therefore reach the engine as real data.
        setRow("a", r.a);
        setRow("b", r.b);
        // A zero state exactly as long as the longer coefficient row, the shortest length the
        // refusal test accepts. A zero state matches the reference's zero history.
        setRow("z", std::vector<double>(std::max(r.a.size(), r.b.size()), 0.0));
        ASSERT_EQ(run("[y, zf] = _filter(x, a, b, z);"), errorNone) << r.name << host.errorText();
        const Value y = valueOf(host, "y");
        // The expected class is read from the stored a and b rather than from the row name. A
        // complex result is expected whenever any input is stored complex.
        const bool complex = r.complexSignal || valueOf(host, "a").type == QalixTypeComplex ||
                             valueOf(host, "b").type == QalixTypeComplex;
        EXPECT_EQ(y.type, complex ? QalixTypeComplex : QalixTypeReal) << r.name;
        EXPECT_EQ(valueOf(host, "zf").type, y.type) << r.name;
        // In "complex both", a[0] = 3+3i would change the result if it were read; agreement with
        // the reference shows it is ignored for complex data too.
        const std::vector<cplx> got = complexOf(y), expected = differenceEquation(x, r.a, r.b);
        ASSERT_EQ(got.size(), expected.size()) << r.name;
        for (size_t n = 0; n < got.size(); ++n)
            EXPECT_LT(std::abs(got[n] - expected[n]), 1e-12 * (1.0 + std::abs(expected[n]))) << r.name << " n=" << n;
    }
}

TEST_F(FilterBuiltins, PiecesWithTheReturnedStateEqualOnePassExactly) {
    // The same split test runs once with a real b and once with a complex b, which makes the whole
    // computation complex.
    for (bool complex : {false, true}) {
        const std::vector<double> x = testSignal(40, 3);
        setRow("x", x);
        // The signal is split unevenly: x1 holds the first 13 samples and x2 the remaining 27.
        setRow("x1", std::vector<double>(x.begin(), x.begin() + 13));
        setRow("x2", std::vector<double>(x.begin() + 13, x.end()));
        setRow("a", std::vector<double>{1.0, -1.1, 0.35, -0.02});
        if (complex)
            setRow("b", std::vector<cplx>{0.5, cplx(0.25, -1), 0.125});
        else
            setRow("b", std::vector<double>{0.5, 0.25, 0.125});
        // The state has 5 values, longer than both a (4) and b (3), so the carried-along older
        // values must also pass between the pieces.
        setRow("z", std::vector<double>{0.1, -0.2, 0.3, 0.4, -0.5});
        ASSERT_EQ(run("[y, zf] = _filter(x, a, b, z);"), errorNone) << host.errorText();
        ASSERT_EQ(run("[y1, z1] = _filter(x1, a, b, z);"), errorNone) << host.errorText();
        // The second piece starts from z1, the state the first piece returned.
        ASSERT_EQ(run("[y2, z2] = _filter(x2, a, b, z1);"), errorNone) << host.errorText();
        std::vector<double> joined = valueOf(host, "y1").data;
        const std::vector<double> second = valueOf(host, "y2").data;
        joined.insert(joined.end(), second.begin(), second.end());
        // Exact equality: the pieces must reproduce the one-pass samples bit for bit. Complex data
        // is interleaved, so joining the two data vectors also joins the pairs correctly.
        EXPECT_EQ(joined, valueOf(host, "y").data) << (complex ? "complex" : "real");
        EXPECT_EQ(valueOf(host, "z2").data, valueOf(host, "zf").data) << (complex ? "complex" : "real");
    }
}

TEST_F(FilterBuiltins, OnlyTheFirstRowIsFilteredAndTheOthersAreZero) {
    // A 3 x 4 signal whose lower rows hold values that must not show through.
    ASSERT_EQ(host.setReal("x", 3, 4, {1, 7, 7, 0, 7, 7, 0, 7, 7, 0, 7, 7}), 0);
    // The second statement's b = [1i] makes the output complex: the same impulse response scaled
    // by i.
    for (const char* statement : {"y = _filter(x, [1 -0.5], [1], [0 0]);", "y = _filter(x, [1 -0.5], [1i], [0 0]);"}) {
        ASSERT_EQ(run(statement), errorNone) << statement << host.errorText();
        const Value y = valueOf(host, "y");
        ASSERT_EQ(y.rows, 3) << statement;
        ASSERT_EQ(y.cols, 4) << statement;
        const std::vector<cplx> z = complexOf(y);
        const std::vector<cplx> firstRow = {z[0], z[3], z[6], z[9]};
        const cplx unit = y.type == QalixTypeComplex ? cplx(0, 1) : cplx(1, 0);
        EXPECT_EQ(firstRow, (std::vector<cplx>{unit, 0.5 * unit, 0.25 * unit, 0.125 * unit})) << statement;
        // Indices not divisible by 3 belong to rows 2 and 3. They must come out zero, neither
        // copied nor filtered.
        for (size_t k = 0; k < z.size(); ++k)
            if (k % 3 != 0) {
                EXPECT_EQ(z[k], cplx(0, 0)) << statement << " element " << k;
            }
    }
}

TEST_F(FilterBuiltins, OneVariableInSeveralPlacesActsAsCopies) {
    setRow("x", std::vector<double>{2.0, 0.5, -0.25, 0.125});
    setRow("xa", std::vector<double>{2.0, 0.5, -0.25, 0.125});
    setRow("xb", std::vector<double>{2.0, 0.5, -0.25, 0.125});
    setRow("z", std::vector<double>{0.0, 0.5, 0.0, -1.0});
    // zc is a separate copy of x's values, used as the state in the comparison run with x also as
    // state.
    setRow("zc", std::vector<double>{2.0, 0.5, -0.25, 0.125});
    // x(0) = 2 as b(0) scales the output, while as a(0) it is ignored.
    ASSERT_EQ(run("[y, zf] = _filter(x, x, x, z);"), errorNone) << host.errorText();
    // The comparison run uses distinct copies xa and xb, so any aliasing inside the builtin would
    // show as a difference.
    ASSERT_EQ(run("[yc, zfc] = _filter(x, xa, xb, z);"), errorNone) << host.errorText();
    EXPECT_EQ(valueOf(host, "y").data, valueOf(host, "yc").data);
    EXPECT_EQ(valueOf(host, "zf").data, valueOf(host, "zfc").data);
    // x is now also the state. Its length of 4 reaches as far as the coefficient rows.
    ASSERT_EQ(run("[y, zf] = _filter(x, x, x, x);"), errorNone) << host.errorText();
    ASSERT_EQ(run("[yc, zfc] = _filter(x, xa, xb, zc);"), errorNone) << host.errorText();
    EXPECT_EQ(valueOf(host, "y").data, valueOf(host, "yc").data);
    EXPECT_EQ(valueOf(host, "zf").data, valueOf(host, "zfc").data);
    // A complex state makes the computation complex while x is used three times over.
    setRow("zi", std::vector<cplx>{0.0, cplx(0, 1), 0.5, 0.0});
    ASSERT_EQ(run("[y, zf] = _filter(x, x, x, zi);"), errorNone) << host.errorText();
    ASSERT_EQ(run("[yc, zfc] = _filter(x, xa, xb, zi);"), errorNone) << host.errorText();
    EXPECT_EQ(valueOf(host, "y").type, QalixTypeComplex);
    EXPECT_EQ(valueOf(host, "y").data, valueOf(host, "yc").data);
    EXPECT_EQ(valueOf(host, "zf").data, valueOf(host, "zfc").data);
    // The arguments themselves are untouched.
    EXPECT_EQ(valueOf(host, "x").type, QalixTypeReal);
    EXPECT_EQ(valueOf(host, "x").data, (std::vector<double>{2.0, 0.5, -0.25, 0.125}));
}

TEST_F(FilterBuiltins, ComplexCoefficientsLeaveRealArgumentsReal) {
    setRow("x", std::vector<double>{1, 2, 3});
    setRow("a", std::vector<cplx>{1.0, cplx(0, -0.5)});
    setRow("b", std::vector<cplx>{cplx(0, 1), 1.0});
    setRow("z", std::vector<double>{0, 0});
    ASSERT_EQ(run("[y, zf] = _filter(x, a, b, z);"), errorNone) << host.errorText();
    EXPECT_EQ(valueOf(host, "y").type, QalixTypeComplex);
    EXPECT_EQ(valueOf(host, "zf").type, QalixTypeComplex);
    // Only the outputs turn complex; the real arguments are not promoted in place.
    for (const char* name : {"x", "z"}) EXPECT_EQ(valueOf(host, name).type, QalixTypeReal) << name;
    // Only the numerator complex: the real arguments, a among them, still read back real.
    setRow("a", std::vector<double>{1, -0.5});
    ASSERT_EQ(run("[y, zf] = _filter(x, a, b, z);"), errorNone) << host.errorText();
    EXPECT_EQ(valueOf(host, "y").type, QalixTypeComplex);
    for (const char* name : {"x", "a", "z"}) EXPECT_EQ(valueOf(host, name).type, QalixTypeReal) << name;
}

TEST_F(FilterBuiltins, OutputCountsChooseWhatIsDelivered) {
    setRow("x", std::vector<double>{1, 2, 3});
    // With one output only the filtered row is delivered.
    ASSERT_EQ(run("y = _filter(x, [1], [1 1], [0 0]);"), errorNone) << host.errorText();
    EXPECT_EQ(valueOf(host, "y").data, (std::vector<double>{1, 3, 5}));
    ASSERT_EQ(run("[y, zf, extra] = _filter(x, [1], [1 1], [0 0]);"), errorNone) << host.errorText();
    EXPECT_EQ(valueOf(host, "y").data, (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(valueOf(host, "zf").data, (std::vector<double>{3, 3}));
    // A third output beyond y and zf is given, and comes back as an empty value.
    EXPECT_EQ(valueOf(host, "extra").type, QalixTypeEmpty);
}

TEST_F(FilterBuiltins, RefusedCallsSetTheirErrors) {
    setRow("x", std::vector<double>{1, 2, 3});
    struct Row {
        const char* statement;
        int error;
    };
    // An undefined name, an empty operand, a too-short state or a scalar state each have their own
    // code. The argument counts accepted are exactly four.
    const std::vector<Row> rows = {
        {"y = _filter(x, [1], [1]);", errorTooFewArguments},
        {"y = _filter(x, [1], [1], [0], [0]);", errorTooManyArguments},
        {"y = _filter(x, [1], [1], nothing);", errorUndefinedVariable},
        {"y = _filter(nothing, [1], [1], [0]);", errorUndefinedVariable},
        {"y = _filter([], [1], [1], [0]);", errorInvalidOperand},
        {"y = _filter(x, [], [1], [0]);", errorInvalidOperand},
        {"y = _filter(x, [1], [], [0]);", errorInvalidOperand},
        {"y = _filter(x, [1], [1], []);", errorInvalidOperand},
        // The state must reach as far as the longer coefficient row.
        {"y = _filter(x, [1 -0.5 0.1], [1], [0 0]);", errorDimensions},
        {"y = _filter(x, [1], [1 1 1], [0 0]);", errorDimensions},
        {"y = _filter(x, [1 -0.5], [1 1], 0);", errorDimensions},
    };
    for (const Row& r : rows) {
        // Clearing first keeps each row's code from being hidden by the previous row's error.
        host.clearError();
        EXPECT_EQ(run(r.statement), r.error) << r.statement;
    }
}

TEST_F(FilterBuiltins, RefusedCallsGiveTheirArgumentsBack) {
    // Temporaries as arguments: a refused call that kept its popped cells would draw the cell
    // pool's free list down by a few cells on every run. Many temporaries alive at once first
    // stock the free list, so that a drop shows.
    setRow("x", std::vector<double>{1, 2, 3});
    // Builds s from 61 simultaneous temporaries (x+0 once plus 60 more), stocking the free list
    // before the refusals are measured.
    std::string stock = "s = [x+0";
    for (int k = 0; k < 60; ++k) stock += ",x+0";
    ASSERT_EQ(run(stock + "];"), errorNone) << host.errorText();
    // Every argument is a fresh temporary (+ 0). The refusals cover an undefined state, an empty
    // b, a too-short state, a weight-count mismatch, an undefined type and a band edge above 0.5.
    const std::vector<std::string> refused = {
        "y = _filter(x + 0, [1 0.5] + 0, [1] + 0, nothing);",
        "y = _filter(x + 0, [1 0.5] + 0, [] , [0 0] + 0);",
        "y = _filter(x + 0, [1 0.5 0.2] + 0, [1] + 0, [0 0] + 0);",
        "y = _remez(10 + 0, [0 0.2 0.3 0.5] + 0, [1 1 0 0] + 0, [1 1 1] + 0, 1 + 0);",
        "y = _remez(10 + 0, [0 0.2 0.3 0.5] + 0, [1 1 0 0] + 0, [1 1] + 0, nothing);",
        "y = _remez(10 + 0, [0 0.2 0.3 0.6] + 0, [1 1 0 0] + 0, [1 1] + 0, 1 + 0);",
    };
    for (const std::string& statement : refused) {
        host.clearError();
        // The first run must be refused; it also settles the pool before the baseline is taken.
        ASSERT_NE(run(statement), errorNone) << statement;
        const int free = host.engine()->cellPool->freeCount();
        // The stock must leave more than 40 free cells, so a loss of a few cells per run over 12
        // runs would be visible.
        ASSERT_GT(free, 40);
        for (int k = 0; k < 12; ++k) {
            host.clearError();
            run(statement);
        }
        // After 12 more refused runs, the free count must not be below the baseline.
        EXPECT_GE(host.engine()->cellPool->freeCount(), free) << statement;
    }
}

// ---- _remez ----

std::string rowText(const std::vector<double>& v) {
    std::string s = "[";
    char buf[40];
    for (double d : v) {
        // %.17g prints enough digits for each double to read back as the same value. For example
        // {0, 0.2} becomes "[0 0.20000000000000001 ]", so the engine designs from exactly the
        // reference inputs.
        std::snprintf(buf, sizeof buf, "%.17g ", d);
        s += buf;
    }
    return s + "]";
}

TEST_F(FilterBuiltins, RemezDesignsMatchTheReference) {
    for (const remez_reference::Case& c : remez_reference::cases()) {
        // The first argument is the order, one less than the tap count; the type number is passed
        // through as given.
        const std::string statement = "h = _remez(" + std::to_string(c.taps - 1) + ", " + rowText(c.edges) + ", " +
                                      rowText(c.desired) + ", " + rowText(c.weights) + ", " + std::to_string(c.type) +
                                      ");";
        host.clearRecords();
        ASSERT_EQ(run(statement), errorNone) << statement << host.errorText();
        // A successful design prints nothing.
        EXPECT_EQ(host.printedText(), "") << statement;
        const Value h = valueOf(host, "h");
        EXPECT_EQ(h.type, QalixTypeReal);
        EXPECT_EQ(h.rows, 1);
        ASSERT_EQ(h.cols, c.taps) << c.name;
        // The tolerance scales with the largest reference tap magnitude: 1e-12 times max|h|.
        double scale = 0.0;
        for (double v : c.h) scale = std::max(scale, std::fabs(v));
        for (size_t k = 0; k < c.h.size(); ++k) EXPECT_NEAR(h.data[k], c.h[k], 1e-12 * scale) << c.name << " " << k;
    }
}

TEST_F(FilterBuiltins, RemezRefusalsPrintTheirTextAndSetTheirError) {
    struct Row {
        const char* statement;
        const char* text;
        int error;
    };
    // Checks on the counts (odd edge count, desired length, weight count) have their own messages.
    // Range and value problems (type 4, order 0, decreasing edges, an edge of 0.7, order 1e12, a
    // NaN order) share the general error. Argument-level refusals print nothing.
    const std::vector<Row> rows = {
        {"h = _remez(10, [0 0.2 0.3], [1 1 0], [1 1], 1);", "remez: error1\r\n", errorInvalidOperand},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1 1 0], [1 1], 1);", "remez: error2\r\n", errorInvalidOperand},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1 1 0 0], [1 1 1], 1);", "remez: error3\r\n", errorInvalidOperand},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1 1 0 0], [1 1], 4);", "remez: general error\r\n", errorInvalidOperand},
        {"h = _remez(0, [0 0.2 0.3 0.5], [1 1 0 0], [1 1], 1);", "remez: general error\r\n", errorInvalidOperand},
        {"h = _remez(10, [0 0.3 0.2 0.5], [1 1 0 0], [1 1], 1);", "remez: general error\r\n", errorInvalidOperand},
        {"h = _remez(10, [0 0.2 0.3 0.7], [1 1 0 0], [1 1], 1);", "remez: general error\r\n", errorInvalidOperand},
        {"h = _remez(1e12, [0 0.2 0.3 0.5], [1 1 0 0], [1 1], 1);", "remez: general error\r\n", errorInvalidOperand},
        {"h = _remez(0/0, [0 0.2 0.3 0.5], [1 1 0 0], [1 1], 1);", "remez: general error\r\n", errorInvalidOperand},
        {"h = _remez(10, [], [], [], 1);", "", errorInvalidOperand},
        {"h = _remez([], [0 0.5], [1 1], [1], 1);", "", errorInvalidOperand},
        {"h = _remez(10, [0 0.5], [1 1], [1]);", "", errorTooFewArguments},
        {"h = _remez(10, [0 0.5], [1 1], [1], 1, 1);", "", errorTooManyArguments},
        {"h = _remez(10, [0 0.5], [1 1], nothing, 1);", "", errorUndefinedVariable},
    };
    for (const Row& r : rows) {
        // Both the error and the printed record are cleared, so each row's text is compared alone.
        host.clearError();
        host.clearRecords();
        EXPECT_EQ(run(r.statement), r.error) << r.statement;
        EXPECT_EQ(host.printedText(), r.text) << r.statement;
    }
}

TEST_F(FilterBuiltins, RemezDesignsThatGiveNoFiniteTapsStopWithTheGeneralError) {
    // Zero or NaN weights, bands or transitions of no width, non-finite amplitudes and a
    // design too long for double precision make the exchange's deviation NaN: each stops with
    // the general error. Neighbouring designs that stay finite are answered as usual.
    struct Row {
        const char* statement;
        bool fails;
    };
    const std::vector<Row> rows = {
        {"h = _remez(10, [0 0.5], [1 1], [0], 1);", true},
        {"h = _remez(10, [0 0.5], [1 1], [0/0], 1);", true},
        {"h = _remez(10, [0 0 0 0], [1 1 0 0], [1 1], 1);", true},
        {"h = _remez(10, [0 0.2 0.2 0.5], [1 1 0 0], [1 1], 1);", true},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1 0/0 0 0], [1 1], 1);", true},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1 1/0 0 0], [1 1], 1);", true},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1 1 0 0], [1e-300 1], 1);", true},
        {"h = _remez(10000, [0 0.2 0.3 0.5], [1 1 0 0], [1 1], 1);", true},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1 1 0 0], [1 1/0], 1);", false},
        {"h = _remez(10, [0 0 0.3 0.5], [1 1 0 0], [1 1], 1);", false},
        {"h = _remez(10, [0 0.5], [1 1], [1], 2);", false},
        {"h = _remez(10, [0 0.2 0.3 0.5], [1e300 1e300 0 0], [1 1], 1);", false},
    };
    for (const Row& r : rows) {
        host.clearError();
        host.clearRecords();
        if (r.fails) {
            EXPECT_EQ(run(r.statement), errorInvalidOperand) << r.statement;
            EXPECT_EQ(host.printedText(), "remez: general error\r\n") << r.statement;
            continue;
        }
        ASSERT_EQ(run(r.statement), errorNone) << r.statement << host.errorText();
        EXPECT_EQ(host.printedText(), "") << r.statement;
        const Value h = valueOf(host, "h");
        // Order 10 gives 11 taps, and each of them must be finite.
        ASSERT_EQ(h.cols, 11) << r.statement;
        for (double x : h.data) EXPECT_TRUE(std::isfinite(x)) << r.statement;
    }
}

TEST_F(FilterBuiltins, RemezShortDesignsHaveTheirSymmetry) {
    // Order 2 gives 3 taps, whose outer taps must be exactly equal.
    ASSERT_EQ(run("h = _remez(2, [0 0.1 0.3 0.5], [1 1 0 0], [1 1], 1);"), errorNone) << host.errorText();
    Value h = valueOf(host, "h");
    ASSERT_EQ(h.cols, 3);
    EXPECT_EQ(h.data[0], h.data[2]);
    // Order 3 gives 4 taps, symmetric in both pairs.
    ASSERT_EQ(run("h = _remez(3, [0 0.1 0.3 0.5], [1 1 0 0], [1 1], 1);"), errorNone) << host.errorText();
    h = valueOf(host, "h");
    ASSERT_EQ(h.cols, 4);
    EXPECT_EQ(h.data[0], h.data[3]);
    EXPECT_EQ(h.data[1], h.data[2]);
    // With type 3 and order 20, the 21 taps must be exactly antisymmetric about the middle. The
    // middle tap at index 10 must therefore be exactly zero.
    ASSERT_EQ(run("h = _remez(20, [0.05 0.45], [1 1], [1], 3);"), errorNone) << host.errorText();
    h = valueOf(host, "h");
    ASSERT_EQ(h.cols, 21);
    EXPECT_EQ(h.data[10], 0.0);
    for (int k = 0; k < 21; ++k) EXPECT_EQ(h.data[size_t(k)], -h.data[size_t(20 - k)]) << k;
}

}  // namespace
