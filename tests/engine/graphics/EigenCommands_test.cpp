#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engine/support/EngineHost.h"

namespace {

using Matrix = std::vector<double>;  // column-major n x n

struct Value {
    int rows = 0, cols = 0;
    Matrix data;
};

Value valueOf(EngineHost& h, const char* name) {
    const QalixValueRecord rec = h.record(name);
    return {rec.rows, rec.cols, h.elementsOf(rec)};
}

Matrix multiply(const Matrix& a, const Matrix& b, int n, bool transposeB = false) {
    Matrix c(static_cast<size_t>(n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += a[k * n + i] * (transposeB ? b[k * n + j] : b[j * n + k]);
            c[j * n + i] = s;
        }
    return c;
}

}  // namespace

// The Hessenberg form and its orthogonal transformation: Z T Z' gives A back.
TEST(EigenCommands, RealFormGivesTheReducedMatrixAndItsTransformation) {
    EngineHost h;
    const Matrix a = {4, 1, -2, 2, 1, 2, 0, 1, -2, 0, 3, -2, 2, 1, -2, -1};  // 4 x 4, column-major
    ASSERT_EQ(h.setReal("A", 4, 4, a), 0);
    ASSERT_EQ(h.evaluate("[T, Z] = _rct(2, A)"), 0) << h.errorText();
    ASSERT_EQ(h.evaluate("T1 = _rct(2, A)"), 0) << h.errorText();
    const Value t = valueOf(h, "T"), z = valueOf(h, "Z"), t1 = valueOf(h, "T1");
    ASSERT_EQ(t.rows, 4);
    ASSERT_EQ(t.cols, 4);
    ASSERT_EQ(z.rows, 4);
    ASSERT_EQ(z.cols, 4);
    EXPECT_EQ(t1.data, t.data);
    for (int j = 0; j < 4; ++j)
        for (int i = j + 2; i < 4; ++i) EXPECT_EQ(t.data[j * 4 + i], 0) << i << "," << j;
    const Matrix back = multiply(multiply(z.data, t.data, 4), z.data, 4, true);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(back[k], a[k], 1e-12) << k;
    const Matrix identity = multiply(z.data, z.data, 4, true);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(identity[j * 4 + i], i == j ? 1 : 0, 1e-12);
}

// Eigenvalues of a complex matrix given by its parts, and the vectors with A v = lambda v.
TEST(EigenCommands, ComplexFormGivesEigenvaluesAndVectors) {
    EngineHost h;
    const Matrix ar = {2, 1, 0, -1, 3, 1, 0.5, 0, 1}, ai = {1, 0, 0.5, 0, -1, 0, 2, 1, 0};
    ASSERT_EQ(h.setReal("Ar", 3, 3, ar), 0);
    ASSERT_EQ(h.setReal("Ai", 3, 3, ai), 0);
    ASSERT_EQ(h.evaluate("[wr, wi, Vr, Vi] = _rctc(0, Ar, Ai)"), 0) << h.errorText();
    ASSERT_EQ(h.evaluate("[wr2, wi2] = _rctc(0, Ar, Ai)"), 0) << h.errorText();
    const Value wr = valueOf(h, "wr"), wi = valueOf(h, "wi"), vr = valueOf(h, "Vr"), vi = valueOf(h, "Vi");
    ASSERT_EQ(wr.rows, 3);
    ASSERT_EQ(wr.cols, 1);
    ASSERT_EQ(wi.rows, 3);
    ASSERT_EQ(vr.rows, 3);
    ASSERT_EQ(vr.cols, 3);
    EXPECT_EQ(valueOf(h, "wr2").data, wr.data);
    EXPECT_EQ(valueOf(h, "wi2").data, wi.data);
    using C = std::complex<double>;
    double traceRe = 0, traceIm = 0;
    for (int k = 0; k < 3; ++k) {
        const C lambda(wr.data[k], wi.data[k]);
        traceRe += lambda.real();
        traceIm += lambda.imag();
        double norm = 0;
        for (int i = 0; i < 3; ++i) norm += std::norm(C(vr.data[k * 3 + i], vi.data[k * 3 + i]));
        ASSERT_GT(norm, 1e-6);
        for (int i = 0; i < 3; ++i) {
            C av = 0;
            for (int j = 0; j < 3; ++j)
                av += C(ar[j * 3 + i], ai[j * 3 + i]) * C(vr.data[k * 3 + j], vi.data[k * 3 + j]);
            EXPECT_NEAR(std::abs(av - lambda * C(vr.data[k * 3 + i], vi.data[k * 3 + i])), 0, 1e-10);
        }
    }
    EXPECT_NEAR(traceRe, 6, 1e-10);
    EXPECT_NEAR(traceIm, 0, 1e-10);
}

// Calls that give the commands nothing to work on return nothing and raise nothing; awkward
// data comes back as values of the right shape.
TEST(EigenCommands, OddArgumentsFinishSoundly) {
    struct Case {
        const char* text;
        int rows, cols;  // of r; -1 when r stays undefined
    } cases[] = {
        {"r = _rct", -1, -1},
        {"r = _rct([])", -1, -1},
        {"r = _rct(2)", -1, -1},
        {"r = _rctc(0, ones(2))", -1, -1},
        {"r = _rct(2, [])", -1, -1},
        {"r = _rct(2, 5)", 1, 1},
        {"r = _rct(1e300, [8 1 6; 3 5 7; 4 9 2])", 3, 3},
        {"r = _rct(NaN, [1 2; 3 4])", 2, 2},
        {"r = _rct(2, [NaN 1; inf 2])", 2, 2},
        {"r = _rct(3, [1e300 -1e300; 1e300 1e-300])", 2, 2},
        {"r = _rctc(0, [], [])", -1, -1},
        {"r = _rct(pi, eye(2))", 2, 2},
        {"r = _plot(29, 2, eye(3))", 3, 3},
        {"r = _plot(1e20, 2, eye(3))", -1, -1},  // command numbers beyond the table do nothing
        {"r = _plot(NaN, 2, eye(3))", -1, -1},
    };
    for (const Case& c : cases) {
        EngineHost h;
        h.evaluate("clear r");
        const int rc = h.evaluate(c.text);
        const QalixValueRecord rec = h.record("r");
        if (c.rows < 0) {
            EXPECT_TRUE(rc != 0 || rec.type == -1) << c.text;
            continue;
        }
        ASSERT_EQ(rc, 0) << c.text << ": " << h.errorText();
        EXPECT_EQ(rec.rows, c.rows) << c.text;
        EXPECT_EQ(rec.cols, c.cols) << c.text;
    }
}

// A driver run that reports a failure leaves no form to give: the command fails with the
// text the eigenvalue built-ins use for that mode, names itself, and answers nothing.
TEST(EigenCommands, FailedDriverRunsFailTheCommand) {
    const std::string values = "Error in computing eigenvalues. Failed to converge in 30 iterations.";
    const std::string reduction = "Failed to converge";
    struct Case {
        const char* text;
        const char* command;
        std::string detail;
    } cases[] = {
        {"[u, t] = _rct(0, [1e308 1e308; 1e308 1e308])", "_rct", values},
        {"[u, t] = _rct(3, [1e308 1e308; 1e308 1e308])", "_rct", reduction},
        {"[u, t] = _rct(3, [1 NaN; 2 3])", "_rct", reduction},
        {"u = _rct(0, [inf 1; 2 3])", "_rct", values},
        {"[u, t] = _rctc(3, [NaN 1; 2 3], [0 inf; 0 0])", "_rctc", reduction},
        {"[u, t] = _rctc(0, [1e308 1e308; 1e308 1e308], zeros(2))", "_rctc", values},
    };
    for (const Case& c : cases) {
        EngineHost h;
        h.evaluate("clear u t");
        EXPECT_NE(h.evaluate(c.text), 0) << c.text;
        const std::string error = h.errorText();
        EXPECT_NE(error.find(std::string("while executing '") + c.command + "'"), std::string::npos)
            << c.text << ": " << error;
        EXPECT_NE(error.find(c.detail), std::string::npos) << c.text << ": " << error;
        // The targets are named by the statement but hold no value.
        for (const char* name : {"u", "t"}) {
            const int type = h.record(name).type;
            EXPECT_TRUE(type == -1 || type == QalixTypeUndefined) << c.text << ": " << name << " " << type;
        }
    }
    // Near the end of the range a run that succeeds answers: eigenvalues 1 +- 1e308, whose
    // vectors are the quarter-turned diagonals.
    EngineHost h;
    ASSERT_EQ(h.evaluate("[u, t] = _rct(0, [1 1e308; 1e308 1])"), 0) << h.errorText();
    const Value t = valueOf(h, "t");
    ASSERT_EQ(t.data.size(), 4u);
    for (double x : t.data) EXPECT_NEAR(std::fabs(x), std::sqrt(0.5), 1e-15);
}
