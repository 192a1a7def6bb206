// The factorisation, eigenvalue and Fourier built-ins run as programs through the exported
// interface: values go in with QalixSetValue, statements run with QalixEvaluate, results come
// back with QalixGetValue. Results are checked by their defining identities within a
// tolerance, small cases exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "EigenTestMatrices.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/Factorizations.h"
#include "engine/support/EngineHost.h"
#include "platform/numerics/FftPlanCache.h"

using namespace eigtest;

namespace {

// A value as the host sees it: shape, type and elements as complex numbers.
struct Variable {
    // type holds the host's type code, compared below with QalixTypeReal, QalixTypeComplex,
    // QalixTypeEmpty and QalixTypeString.
    int rows = 0, cols = 0, type = 0;
    // Elements are kept in column order as complex numbers; a real value gets a zero imaginary
    // part.
    CMat z;
    // re drops the imaginary parts, for checks on values known to be real.
    RMat re() const {
        RMat r;
        for (const cplx& v : z) r.push_back(v.real());
        return r;
    }
};

// Column-major n-by-m products of complex matrices of any shape.
CMat product(const CMat& a, int ar, int ac, const CMat& b, int bc) {
    // a is ar by ac and b is ac by bc, so the result is ar by bc. Every index uses the row count
    // of its own operand as the stride.
    CMat c(size_t(ar) * bc, 0.0);
    for (int j = 0; j < bc; ++j)
        for (int k = 0; k < ac; ++k)
            for (int i = 0; i < ar; ++i) c[size_t(j) * ar + i] += a[size_t(k) * ar + i] * b[size_t(j) * ac + k];
    return c;
}
CMat adjointOf(const CMat& a, int r, int c) {
    // Element (i, j) of the r-by-c input goes to (j, i) of the c-by-r result, whose stride is c.
    CMat t(a.size());
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < r; ++i) t[size_t(i) * c + j] = std::conj(a[size_t(j) * r + i]);
    return t;
}
CMat upperPart(CMat a, int r, int c) {
    // Factor outputs may hold other data below the diagonal, as _chol keeps its input there.
    // Zeroing it lets R be multiplied as a true triangle.
    for (int j = 0; j < c; ++j)
        for (int i = j + 1; i < r; ++i) a[size_t(j) * r + i] = 0.0;
    return a;
}
CMat identity(int n) {
    CMat id(size_t(n) * n, 0.0);
    for (int i = 0; i < n; ++i) id[size_t(i) * n + i] = 1.0;
    return id;
}

class BuiltinTest : public ::testing::Test {
protected:
    // Rows as the eye reads them.
    void setRows(const char* name, int rows, int cols, std::initializer_list<double> byRows) {
        // The k-th value in reading order belongs to row k / cols and column k % cols. In a 2-by-3
        // matrix, k = 4 is row 1, column 1, so it lands at index 1·2+1 = 3.
        RMat d(size_t(rows) * cols);
        int k = 0;
        for (double v : byRows) {
            d[size_t(k % cols) * rows + k / cols] = v;
            ++k;
        }
        // A fatal assertion inside this void helper leaves only the helper; the failure is still
        // recorded for the test.
        ASSERT_EQ(host.setReal(name, rows, cols, d), 0);
    }
    void setColumnMajor(const char* name, int rows, int cols, const RMat& d) {
        ASSERT_EQ(host.setReal(name, rows, cols, d), 0);
    }
    // The exported interface takes real values only: a complex variable is stored into the
    // engine's table directly, as QalixSetValue stores a real one.
    void setComplex(const char* name, int rows, int cols, const CMat& d) {
        // An existing cell is reused; otherwise one is installed as UNDEF so it can take the
        // array.
        QalixProgram* e = host.engine();
        SymbolEntry* cell = e->currentTable->find(name, 0);
        if (cell == nullptr) cell = e->currentTable->install(name, SymbolEntry::UNDEF, 0);
        ASSERT_NE(cell, nullptr);
        ComplexArray* a = e->newComplexMatrix(rows, cols);
        ASSERT_NE(a, nullptr);
        // Elements are written by linear index in column order, real and imaginary parts apart.
        for (size_t k = 0; k < d.size(); ++k) a->putElement(-1, int(k), d[k].real(), d[k].imag());
        // The cell's previous value is released before the new array is attached and the kind is
        // set to DARRAY.
        cell->releaseValue();
        cell->kind = SymbolEntry::DARRAY;
        cell->value.array = a;
    }
    // Runs one statement; answers the engine's error code (0 for success).
    int run(const std::string& text) {
        // evaluate answers nothing itself, so the outcome is read from the engine's error code
        // afterwards.
        host.evaluate(text);
        return host.engine()->errorCode.load();
    }
    Variable get(const char* name) {
        QalixValueRecord rec{};
        Variable v;
        // A missing variable gives a Variable with zero shape and no elements, so later shape and
        // size checks fail instead of indexing nothing.
        if (host.getRecord(name, &rec) != 0) return v;
        v.rows = rec.rows;
        v.cols = rec.cols;
        v.type = rec.type;
        RMat d = host.elementsOf(rec);
        // Complex data come as interleaved real, imaginary pairs. The k + 1 bound stops at the
        // last whole pair.
        if (rec.type == QalixTypeComplex)
            for (size_t k = 0; k + 1 < d.size(); k += 2) v.z.emplace_back(d[k], d[k + 1]);
        else
            for (double x : d) v.z.emplace_back(x, 0.0);
        return v;
    }
    // A symmetric positive definite n-by-n matrix M·Mᵀ + n·I in column order.
    static RMat spd(int n, uint64_t seed) {
        // M·Mᵀ is positive semidefinite. Adding n to the diagonal raises every eigenvalue by n, so
        // the result is positive definite and well conditioned for any seed.
        RMat m = randomMatrix(n, seed);
        RMat a = multiply(m, transpose(m, n), n);
        for (int i = 0; i < n; ++i) at(a, n, i, i) += n;
        return a;
    }
    EngineHost host;
};

// ---- _chol ----

TEST_F(BuiltinTest, CholOfTwoByTwoKeepsTheInputBelowTheDiagonal) {
    // For A = [4 2; 2 3], R(0,0) = 2, R(0,1) = 2/2 = 1 and R(1,1) = sqrt(3 - 1) = sqrt 2. The
    // untouched A(1,0) = 2 stays below the diagonal, which gives the column-major {2, 2, 1, sqrt
    // 2}.
    setRows("A", 2, 2, {4, 2, 2, 3});
    ASSERT_EQ(run("R = _chol(A)"), 0);
    Variable r = get("R");
    ASSERT_EQ(r.type, QalixTypeReal);
    EXPECT_EQ(r.re(), (RMat{2, 2, 1, std::sqrt(2.0)}));
}

TEST_F(BuiltinTest, CholFactorSatisfiesRtREqualsAForRealAndComplexInput) {
    const int n = 6;
    RMat a = spd(n, 11);
    setColumnMajor("A", n, n, a);
    ASSERT_EQ(run("R = _chol(A)"), 0);
    // The upper triangle is taken because the strict lower part of the output still holds input
    // values.
    CMat r = upperPart(get("R").z, n, n);
    EXPECT_LT(maxDiff(product(adjointOf(r, n, n), n, n, r, n), toComplex(a)), 1e-12);

    // Hermitian positive definite: H = M·Mᴴ + n·I.
    CMat m = randomComplexMatrix(n, 12);
    // M·Mᴴ is Hermitian positive semidefinite, and the added n on the diagonal makes it definite.
    CMat h = product(m, n, n, adjointOf(m, n, n), n);
    for (int i = 0; i < n; ++i) h[size_t(i) * n + i] += double(n);
    setComplex("H", n, n, h);
    ASSERT_EQ(run("S = _chol(H)"), 0);
    Variable s = get("S");
    ASSERT_EQ(s.type, QalixTypeComplex);
    CMat su = upperPart(s.z, n, n);
    EXPECT_LT(maxDiff(product(adjointOf(su, n, n), n, n, su, n), h), 1e-12);
}

TEST_F(BuiltinTest, CholErrors) {
    // [1 2; 2 1] has the eigenvalues 3 and -1, so it is indefinite.
    setRows("N", 2, 2, {1, 2, 2, 1});  // indefinite
    setRows("Tall", 3, 2, {1, 0, 0, 1, 0, 0});
    setRows("Wide", 2, 3, {1, 0, 0, 0, 1, 0});
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"R = _chol(N)", errorNotPositiveDefinite},
        {"R = _chol(Tall)", errorNotPositiveDefinite},
        {"R = _chol(Wide)", errorInvalidOperand},
        {"R = _chol([])", errorInvalidOperand},
        {"R = _chol(undefinedName)", errorUndefinedVariable},
        {"R = _chol(N, N)", errorTooManyArguments},
        {"R = _chol()", errorTooFewArguments},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.text), c.code) << c.text;
    // The loop's last case left a different message, so N is run again to make the error text
    // belong to it.
    EXPECT_EQ(run("R = _chol(N)"), errorNotPositiveDefinite);
    // The failing argument's name leads the message.
    EXPECT_NE(host.errorText().find("N :  Matrix must be positive definite !"), std::string::npos) << host.errorText();
}

// ---- _lu ----

// Undoes LINPACK-layout elimination: step k exchanged rows k and p[k] - 1, then added F(i, k)
// times row k to each row i below it.
CMat rebuildFromLinpack(const CMat& f, const RMat& piv, int n) {
    // The start is U, the upper triangle of F. Elimination steps are then undone from the last to
    // the first: the multipliers stored in column k below the diagonal are removed from the rows
    // under row k, and rows k and p are exchanged back.
    CMat a(size_t(n) * n, 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) a[size_t(j) * n + i] = f[size_t(j) * n + i];
    // Row n - 1 has no elimination step of its own, so undoing starts at step n - 2.
    for (int k = n - 2; k >= 0; --k) {
        for (int i = k + 1; i < n; ++i)
            for (int j = 0; j < n; ++j) a[size_t(j) * n + i] -= f[size_t(k) * n + i] * a[size_t(j) * n + k];
        // Pivot entries are 1-based row numbers.
        const int p = int(piv[k]) - 1;
        for (int j = 0; j < n; ++j) std::swap(a[size_t(j) * n + k], a[size_t(j) * n + p]);
    }
    return a;
}

TEST_F(BuiltinTest, LuFactorsRebuildTheMatrixWithPivotsAsColumnOrRow) {
    const int n = 7;
    RMat a = randomMatrix(n, 21);
    setColumnMajor("A", n, n, a);
    ASSERT_EQ(run("[F, P] = _lu(A)"), 0);
    Variable f = get("F"), p = get("P");
    EXPECT_EQ(p.rows, n);
    // A real input gives the pivots as an n-by-1 column; the complex case below expects a 1-by-n
    // row.
    EXPECT_EQ(p.cols, 1);
    EXPECT_LT(maxDiff(rebuildFromLinpack(f.z, p.re(), n), toComplex(a)), 1e-13);

    CMat c = randomComplexMatrix(n, 22);
    setComplex("C", n, n, c);
    ASSERT_EQ(run("[G, Q] = _lu(C)"), 0);
    Variable g = get("G"), q = get("Q");
    EXPECT_EQ(q.rows, 1);
    EXPECT_EQ(q.cols, n);
    EXPECT_LT(maxDiff(rebuildFromLinpack(g.z, q.re(), n), c), 1e-13);
}

TEST_F(BuiltinTest, LuSmallCaseExactlyAndOneOutput) {
    // In column 1, |3| > |1|, so row 2 is exchanged to the top. The final entry of P names row 2
    // itself. F then holds 3 and 4 in row 1, the multiplier -1/3, and 4 - 4/3·... rather 2 - 4/3 =
    // 2/3 as U(2,2).
    setRows("A", 2, 2, {1, 2, 3, 4});
    ASSERT_EQ(run("[F, P] = _lu(A)"), 0);
    // Row 2 is the pivot; the multiplier 1/3 is stored negated.
    EXPECT_EQ(get("P").re(), (RMat{2, 2}));
    Variable f = get("F");
    EXPECT_EQ(f.re()[0], 3.0);
    EXPECT_DOUBLE_EQ(f.re()[1], -1.0 / 3.0);
    EXPECT_EQ(f.re()[2], 4.0);
    EXPECT_DOUBLE_EQ(f.re()[3], 2.0 - 4.0 / 3.0);
    // A single output gives the same factor F.
    ASSERT_EQ(run("G = _lu(A)"), 0);
    EXPECT_EQ(get("G").z, f.z);
}

TEST_F(BuiltinTest, LuErrors) {
    // S has rank 2 (its rows form an arithmetic progression), so elimination meets a zero pivot.
    // The expected message names the argument.
    setRows("S", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    setRows("W", 2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(run("F = _lu(S)"), errorOperationFailed);
    EXPECT_NE(host.errorText().find("S :  Operation failed !"), std::string::npos) << host.errorText();
    EXPECT_EQ(run("F = _lu(W)"), errorInvalidOperand);
    EXPECT_EQ(run("F = _lu(nothing)"), errorUndefinedVariable);
}

// ---- _qr ----

TEST_F(BuiltinTest, QrWithoutPivotingGivesOrthonormalQAndQRA) {
    struct Shape {
        int m, n;
    };
    // The shapes are square, tall and wide, so Q is always m by m while R takes the shape of A.
    for (Shape s : {Shape{5, 5}, Shape{6, 3}, Shape{3, 5}}) {
        RMat a(size_t(s.m) * s.n);
        // The seed depends on the shape, so each shape gets its own data.
        Lcg g(31 + s.m * 7 + s.n);
        for (double& v : a) v = g.next();
        setColumnMajor("A", s.m, s.n, a);
        ASSERT_EQ(run("[Q, R] = _qr(A)"), 0);
        Variable q = get("Q"), r = get("R");
        ASSERT_EQ(q.rows, s.m);
        ASSERT_EQ(q.cols, s.m);
        ASSERT_EQ(r.rows, s.m);
        ASSERT_EQ(r.cols, s.n);
        EXPECT_LT(orthonormalityError(q.re(), s.m), 1e-13);
        // Q is m by m and R is m by n; only the upper part of R is multiplied.
        CMat qr = product(q.z, s.m, s.m, upperPart(r.z, s.m, s.n), s.n);
        EXPECT_LT(maxDiff(qr, toComplex(a)), 1e-13) << s.m << "x" << s.n;
    }
}

TEST_F(BuiltinTest, QrPivotsOnlyWhenThreeOutputsAreAsked) {
    const int n = 5;
    RMat a = randomMatrix(n, 41);
    // Scaling column 3 by 100 makes its norm the largest by far, so column pivoting must choose it
    // first.
    for (int i = 0; i < n; ++i) at(a, n, i, 3) *= 100.0;  // the largest column goes first
    setColumnMajor("A", n, n, a);
    ASSERT_EQ(run("[Q, R, E] = _qr(A)"), 0);
    Variable q = get("Q"), r = get("R"), e = get("E");
    EXPECT_NE(e.z, identity(n));
    // E is column-major, so index 3·n + 0 is E(0, 3).
    EXPECT_EQ(e.z[size_t(3) * n + 0], cplx(1.0));  // E(0, 3): column 3 was taken first
    // The permutation output is defined so that Q·R·E rebuilds A.
    CMat qre = product(product(q.z, n, n, upperPart(r.z, n, n), n), n, n, e.z, n);
    EXPECT_LT(maxDiff(qre, toComplex(a)), 1e-12);
    // The diagonal of R does not grow in magnitude when pivoting.
    for (int k = 1; k < n; ++k)
        EXPECT_LE(std::abs(r.z[size_t(k) * n + k]), std::abs(r.z[size_t(k - 1) * n + k - 1]) + 1e-12);

    ASSERT_EQ(run("[Q2, R2] = _qr(A)"), 0);
    EXPECT_LT(maxDiff(product(get("Q2").z, n, n, upperPart(get("R2").z, n, n), n), toComplex(a)), 1e-12);
    // Four targets: no pivoting, the identity as E and [] for the fourth.
    ASSERT_EQ(run("[Q3, R3, E3, X] = _qr(A)"), 0);
    EXPECT_EQ(get("E3").z, identity(n));
    EXPECT_EQ(get("X").type, QalixTypeEmpty);
}

TEST_F(BuiltinTest, QrOfComplexInput) {
    const int n = 4;
    CMat c = randomComplexMatrix(n, 43);
    setComplex("C", n, n, c);
    ASSERT_EQ(run("[Q, R] = _qr(C)"), 0);
    Variable q = get("Q"), r = get("R");
    EXPECT_LT(orthonormalityError(q.z, n), 1e-13);
    EXPECT_LT(maxDiff(product(q.z, n, n, upperPart(r.z, n, n), n), c), 1e-13);
    EXPECT_EQ(run("Q = _qr(missing)"), errorUndefinedVariable);
    EXPECT_EQ(run("Q = _qr([])"), errorInvalidOperand);
}

// ---- _svd ----

TEST_F(BuiltinTest, SvdFactorsRebuildTheMatrix) {
    struct Shape {
        int m, n;
    };
    for (Shape s : {Shape{4, 4}, Shape{5, 3}, Shape{3, 5}}) {
        RMat a(size_t(s.m) * s.n);
        Lcg g(51 + s.m * 3 + s.n);
        for (double& v : a) v = g.next();
        setColumnMajor("A", s.m, s.n, a);
        ASSERT_EQ(run("[S, U, V] = _svd(A)"), 0);
        Variable sv = get("S"), u = get("U"), v = get("V");
        // There are min(m, n) singular values, returned as a column in non-increasing order.
        const int k = std::min(s.m, s.n);
        ASSERT_EQ(sv.rows, k);
        ASSERT_EQ(sv.cols, 1);
        for (int i = 1; i < k; ++i) EXPECT_GE(sv.re()[i - 1], sv.re()[i]);
        // Σ is m by n, with the singular values on its leading diagonal.
        CMat sigma(size_t(s.m) * s.n, 0.0);
        for (int i = 0; i < k; ++i) sigma[size_t(i) * s.m + i] = sv.z[i];
        // U (m by m) times Σ (m by n) times Vᴴ (n by n) must give A back.
        CMat usv = product(product(u.z, s.m, s.m, sigma, s.n), s.m, s.n, adjointOf(v.z, s.n, s.n), s.n);
        EXPECT_LT(maxDiff(usv, toComplex(a)), 1e-13) << s.m << "x" << s.n;
        EXPECT_LT(orthonormalityError(u.re(), s.m), 1e-13);
        EXPECT_LT(orthonormalityError(v.re(), s.n), 1e-13);
    }
}

TEST_F(BuiltinTest, SvdComputesOnlyWhatTheCountAsksFor) {
    // The singular values of diag(3, -4) are 4 and 3: sorted descending, with the sign of -4
    // dropped.
    setRows("A", 2, 2, {3, 0, 0, -4});
    ASSERT_EQ(run("[S, U] = _svd(A)"), 0);
    EXPECT_EQ(get("S").re(), (RMat{4, 3}));
    EXPECT_EQ(get("U").rows, 2);
    ASSERT_EQ(run("S1 = _svd(A)"), 0);
    EXPECT_EQ(get("S1").re(), (RMat{4, 3}));
    // Four outputs are more than _svd defines, so the call is rejected.
    EXPECT_EQ(run("[S, U, V, W] = _svd(A)"), errorInvalidOperand);
    EXPECT_EQ(run("S = _svd(nothing)"), errorUndefinedVariable);
    EXPECT_EQ(run("S = _svd([])"), errorInvalidOperand);

    CMat c = randomComplexMatrix(3, 57);
    setComplex("C", 3, 3, c);
    ASSERT_EQ(run("[S, U, V] = _svd(C)"), 0);
    Variable sv = get("S"), u = get("U"), v = get("V");
    CMat sigma(9, 0.0);
    for (int i = 0; i < 3; ++i) sigma[size_t(i) * 3 + i] = sv.z[i];
    EXPECT_LT(maxDiff(product(product(u.z, 3, 3, sigma, 3), 3, 3, adjointOf(v.z, 3, 3), 3), c), 1e-13);
}

TEST_F(BuiltinTest, QrAndSvdFactorsPastTheElementLimitAreRefusedBeforeTheyAreMade) {
    // A 46341-element column asks for a 46341 x 46341 Q (and permutation), and a row of that
    // length for such a V: each is over the element limit, as ones(46341) is, and is refused
    // at once with the allocation error, the targets left as they were.
    ASSERT_EQ(run("Q = 5; S = 6; U = 7; V = 8; c = ones(46341, 1); r = ones(1, 46341)"), 0);
    // z gives the complex paths a column of the same length.
    ASSERT_EQ(run("z = c * 1i"), 0);
    // A plain allocation of that size fails too, so the factor calls below meet the same limit.
    EXPECT_EQ(run("o = ones(46341)"), errorOperationFailed);
    for (const char* statement : {"Q = _qr(c)", "[Q, R] = _qr(z)", "[Q, R, E] = _qr(c)", "[S, U] = _svd(c)",
                                  "[S, U, V] = _svd(r)", "[S, U] = _svd(r)", "[S, U, V] = _svd(z')"}) {
        // Clearing the error keeps each statement's text its own.
        host.clearError();
        EXPECT_EQ(run(statement), errorOperationFailed) << statement;
        EXPECT_NE(host.errorText().find("Operation failed !"), std::string::npos) << statement << host.errorText();
    }
    EXPECT_EQ(get("Q").re(), RMat{5});
    EXPECT_EQ(get("U").re(), RMat{7});
    EXPECT_EQ(get("V").re(), RMat{8});
    // The singular values alone need no such factor; an m x m factor within the limit is made.
    ASSERT_EQ(run("S = _svd(c)"), 0);
    EXPECT_NEAR(get("S").re()[0], std::sqrt(46341.0), 1e-9);
    // A 300 by 300 Q is 90,000 elements, so the full factor is made.
    ASSERT_EQ(run("[Q, R] = _qr(ones(300, 2))"), 0);
    EXPECT_EQ(get("Q").rows, 300);
    EXPECT_EQ(get("Q").cols, 300);
}

// ---- _hess and _schur ----

TEST_F(BuiltinTest, HessAndSchurFormsReproduceTheMatrix) {
    const int n = 8;
    RMat a = randomMatrix(n, 61);
    setColumnMajor("A", n, n, a);
    for (const char* fn : {"_hess", "_schur"}) {
        ASSERT_EQ(run(std::string("[H, P] = ") + fn + "(A)"), 0) << fn;
        Variable h = get("H"), p = get("P");
        // Entries below the subdiagonal that the output may hold are dropped before P·H·Pᵀ is
        // formed.
        RMat form = hessenbergPart(h.re(), n);
        if (std::string(fn) == "_schur") {
            // Quasi-triangular: no two non-negligible subdiagonal entries in a row (the
            // iteration leaves the negligible ones in place rather than zeroing them).
            auto negligible = [&](int k) {
                return std::abs(at(form, n, k, k - 1)) <=
                       1e-14 * (std::abs(at(form, n, k, k)) + std::abs(at(form, n, k - 1, k - 1)));
            };
            // Two consecutive non-negligible subdiagonal entries would mean a diagonal block
            // larger than 2 by 2.
            for (int k = 1; k + 1 < n; ++k) EXPECT_TRUE(negligible(k) || negligible(k + 1)) << k;
        }
        EXPECT_LT(orthonormalityError(p.re(), n), 1e-13) << fn;
        // P is orthogonal, so P·H·Pᵀ must equal A.
        RMat back = multiply(multiply(p.re(), form, n), transpose(p.re(), n), n);
        EXPECT_LT(maxDiff(back, a), 1e-12) << fn;
        // One output must give the same H as the two-output call.
        ASSERT_EQ(run(std::string("H1 = ") + fn + "(A)"), 0);
        EXPECT_EQ(get("H1").z, h.z);
    }
}

TEST_F(BuiltinTest, HessAndSchurOfOneByOneFillEveryOutputAndPadExtraTargets) {
    // A 1 by 1 input is already in both forms, so H is the value itself and P is 1.
    setRows("A", 1, 1, {5});
    for (const char* fn : {"_hess", "_schur"}) {
        ASSERT_EQ(run(std::string("[H, P, X, Y] = ") + fn + "(A)"), 0) << fn;
        EXPECT_EQ(get("H").re(), RMat{5});
        EXPECT_EQ(get("P").re(), RMat{1});
        EXPECT_EQ(get("X").type, QalixTypeEmpty);
        EXPECT_EQ(get("Y").type, QalixTypeEmpty);
    }
}

TEST_F(BuiltinTest, HessAndSchurErrors) {
    setComplex("C", 2, 2, {1.0, cplx(0, 1), 2.0, 3.0});
    setRows("W", 2, 3, {1, 2, 3, 4, 5, 6});
    setRows("A", 2, 2, {1, 2, 3, 4});
    RMat bad = randomMatrix(3, 5);
    // Index 4 of a 3 by 3 column-major matrix is the centre element (1, 1).
    bad[4] = NAN;
    setColumnMajor("Bad", 3, 3, bad);
    for (const char* fn : {"_hess", "_schur"}) {
        const std::string f(fn);
        EXPECT_EQ(run("H = " + f + "(C)"), errorInvalidOperand) << fn;
        EXPECT_EQ(run("H = " + f + "(undefinedName)"), errorUndefinedVariable) << fn;
        // Two arguments are an invalid operand and three are too many, so the two cases give
        // different codes.
        EXPECT_EQ(run("H = " + f + "(A, A)"), errorInvalidOperand) << fn;  // no two-argument form
        EXPECT_EQ(run("H = " + f + "(A, A, A)"), errorTooManyArguments) << fn;
        EXPECT_EQ(run("H = " + f + "(W)"), errorWithDetail) << fn;
        EXPECT_NE(host.errorText().find("Square matrix is required"), std::string::npos);
    }
    // Only the Schur form iterates; non-finite input ends it with an error instead of a hang.
    EXPECT_EQ(run("H = _schur(Bad)"), errorWithDetail);
    EXPECT_NE(host.errorText().find("Failed to converge"), std::string::npos);
}

// ---- _eig ----

TEST_F(BuiltinTest, EigOfSmallIntegerMatricesIsExact) {
    // For a diagonal matrix the eigenvalues 2 and 3 come out real and exact, and beta is a column
    // of ones.
    setRows("D", 2, 2, {2, 0, 0, 3});
    ASSERT_EQ(run("[v, al, be, X] = _eig(D)"), 0);
    Variable v = get("v");
    EXPECT_EQ(v.type, QalixTypeReal);
    EXPECT_EQ(v.re(), (RMat{2, 3}));
    EXPECT_EQ(get("be").re(), (RMat{1, 1}));
    EXPECT_EQ(get("be").cols, 1);

    // The rotation [0 1; -1 0] has the eigenvalues i and -i, which makes the result complex, in
    // that order.
    setRows("R", 2, 2, {0, 1, -1, 0});
    ASSERT_EQ(run("w = _eig(R)"), 0);
    Variable w = get("w");
    EXPECT_EQ(w.type, QalixTypeComplex);
    EXPECT_EQ(w.z, (CMat{cplx(0, 1), cplx(0, -1)}));

    setRows("S", 2, 2, {0, 1, 1, 0});
    ASSERT_EQ(run("s = _eig(S)"), 0);
    EXPECT_EQ(get("s").re(), (RMat{-1, 1}));

    // The eigenvalues come in no fixed order, so they are sorted before comparison.
    setRows("T", 3, 3, {2, 1, 0, 1, 2, 1, 0, 1, 2});  // eigenvalues 2 - sqrt 2, 2, 2 + sqrt 2
    ASSERT_EQ(run("t = _eig(T)"), 0);
    RMat t = get("t").re();
    std::sort(t.begin(), t.end());
    EXPECT_NEAR(t[0], 2 - std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(t[1], 2.0, 1e-14);
    EXPECT_NEAR(t[2], 2 + std::sqrt(2.0), 1e-14);

    setRows("One", 1, 1, {5});
    // x1, the fourth output, is the eigenvector of the 1 by 1 case: 1.
    ASSERT_EQ(run("[o, a1, b1, x1] = _eig(One)"), 0);
    EXPECT_EQ(get("o").re(), RMat{5});
    EXPECT_EQ(get("x1").re(), RMat{1});
}

TEST_F(BuiltinTest, EigVectorsSatisfyAVEqualsVDForEveryKindOfInput) {
    const int n = 9;
    RMat nonsym = randomMatrix(n, 71);
    RMat sym = spd(n, 72);
    // A Jordan block has only one independent eigenvector. Only AV = VD is checked, which still
    // holds.
    RMat defective = fromRows(3, {2, 1, 0, 0, 2, 1, 0, 0, 2});  // one Jordan block
    CMat cplxA = randomComplexMatrix(n, 73);
    struct Case {
        const char* name;
        CMat a;
        int n;
        double tol;
    } cases[] = {
        {"nonsymmetric", toComplex(nonsym), n, 1e-12},
        {"symmetric", toComplex(sym), n, 1e-12},
        {"defective", toComplex(defective), 3, 1e-12},
        {"complex", cplxA, n, 1e-12},
    };
    for (const Case& c : cases) {
        // Real data go through the exported real interface and complex data through the direct
        // table store, so each kind takes its own path.
        bool isReal = std::all_of(c.a.begin(), c.a.end(), [](cplx v) { return v.imag() == 0.0; });
        if (isReal) {
            // A temporary Variable is used only to take the real parts of c.a.
            setColumnMajor("A", c.n, c.n, Variable{0, 0, 0, c.a}.re());
        } else {
            setComplex("A", c.n, c.n, c.a);
        }
        // Each matrix is checked with and without balancing.
        for (const char* text : {"[d, al, be, V] = _eig(A)", "[d, al, be, V] = _eig(A, 'nobalance')"}) {
            ASSERT_EQ(run(text), 0) << c.name << text;
            Variable d = get("d"), al = get("al"), be = get("be"), vec = get("V");
            ASSERT_EQ(d.rows, c.n);
            ASSERT_EQ(d.cols, 1);
            EXPECT_EQ(al.z.size(), size_t(c.n));
            // For the standard problem, every beta is 1.
            EXPECT_EQ(be.re(), RMat(c.n, 1.0)) << c.name;
            EXPECT_LT(eigenResidual(c.a, vec.z, d.z, c.n), c.tol) << c.name << text;
        }
    }
}

TEST_F(BuiltinTest, EigGeneralizedProblem) {
    const int n = 6;
    // B is positive definite and therefore nonsingular, so every beta is nonzero and alpha / beta
    // is defined.
    RMat a = randomMatrix(n, 81), b = spd(n, 82);
    setColumnMajor("A", n, n, a);
    setColumnMajor("B", n, n, b);
    ASSERT_EQ(run("[d, al, be, V] = _eig(A, B)"), 0);
    Variable d = get("d"), al = get("al"), be = get("be"), v = get("V");
    EXPECT_LT(generalizedResidual(toComplex(a), toComplex(b), v.z, al.z, be.re(), n), 1e-12);
    // The first output is alpha / beta for each eigenvalue.
    for (int k = 0; k < n; ++k) EXPECT_LT(std::abs(d.z[k] - al.z[k] / be.re()[k]), 1e-12);

    setRows("A2", 2, 2, {1, 2, 0, 4});
    // A singular B gives beta 0, and the engine refuses to divide instead of returning infinities.
    setRows("Bs", 2, 2, {1, 0, 0, 0});  // singular: beta 0
    EXPECT_EQ(run("d = _eig(A2, Bs)"), errorWithDetail);
    EXPECT_NE(host.errorText().find("Divide by zero. Eigenvalues not computed."), std::string::npos);
    setRows("B3", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(run("d = _eig(A2, B3)"), errorWithDetail);
    EXPECT_NE(host.errorText().find("Same order of input matrices is required"), std::string::npos);
}

// With fewer than four outputs no eigenvector is accumulated; the values, alpha and beta are
// still those of the full call, bit for bit, for every matrix the eigenvalue tests use.
TEST_F(BuiltinTest, EigWithFewerOutputsGivesTheBitsOfTheFullCall) {
    // Raw bit patterns are compared, so a -0.0 against 0.0 or any last-bit difference shows.
    // memcpy reads the doubles without aliasing them as integers.
    auto bits = [](const Variable& v) {
        std::vector<uint64_t> b;
        for (const cplx& z : v.z) {
            const double parts[2] = {z.real(), z.imag()};
            uint64_t u[2];
            std::memcpy(u, parts, sizeof u);
            b.push_back(u[0]);
            b.push_back(u[1]);
        }
        return b;
    };
    RMat huge = randomMatrix(8, 11);
    // Scaling by 1e300 puts the entries near overflow.
    for (double& v : huge) v *= 1e300;
    setRows("D", 2, 2, {2, 0, 0, 3});
    setRows("R", 2, 2, {0, 1, -1, 0});
    setRows("S", 2, 2, {0, 1, 1, 0});
    setRows("T", 3, 3, {2, 1, 0, 1, 2, 1, 0, 1, 2});
    setRows("One", 1, 1, {5});
    setRows("Jordan", 3, 3, {2, 1, 0, 0, 2, 1, 0, 0, 2});
    setColumnMajor("N9", 9, 9, randomMatrix(9, 71));
    setColumnMajor("S9", 9, 9, spd(9, 72));
    setColumnMajor("N12", 12, 12, randomMatrix(12, 77));
    setColumnMajor("N40", 40, 40, randomMatrix(40, 5));
    setColumnMajor("Huge", 8, 8, huge);
    setComplex("C9", 9, 9, randomComplexMatrix(9, 73));
    // C5 is stored as complex but has zero imaginary parts.
    setComplex("C5", 5, 5, toComplex(randomMatrix(5, 3)));
    setColumnMajor("G6", 6, 6, randomMatrix(6, 81));
    setColumnMajor("B6", 6, 6, spd(6, 82));
    for (const char* args : {"D", "R", "S", "T", "One", "Jordan", "N9", "S9", "N12", "N40", "Huge", "C9", "C5",
                             "N12, 'nobalance'", "C9, 'nobalance'", "G6, B6"}) {
        // The trace tags every failure with the argument list in use.
        SCOPED_TRACE(args);
        const std::string call = std::string("_eig(") + args + ")";
        // The four-output call comes first as the reference, then the one-, two- and three-output
        // calls.
        ASSERT_EQ(run("[d4, a4, b4, V4] = " + call), 0);
        ASSERT_EQ(run("d1 = " + call), 0);
        ASSERT_EQ(run("[d2, a2] = " + call), 0);
        ASSERT_EQ(run("[d3, a3, b3] = " + call), 0);
        const Variable d4 = get("d4"), a4 = get("a4"), b4 = get("b4");
        for (const char* d : {"d1", "d2", "d3"}) {
            EXPECT_EQ(get(d).type, d4.type) << d;
            EXPECT_EQ(bits(get(d)), bits(d4)) << d;
        }
        EXPECT_EQ(bits(get("a2")), bits(a4));
        EXPECT_EQ(bits(get("a3")), bits(a4));
        EXPECT_EQ(bits(get("b3")), bits(b4));
    }
}

TEST_F(BuiltinTest, EigErrors) {
    setRows("A", 2, 2, {1, 2, 3, 4});
    setRows("W", 2, 3, {1, 2, 3, 4, 5, 6});
    setComplex("C", 2, 2, {1.0, cplx(0, 1), 2.0, 3.0});
    RMat bad = randomMatrix(3, 9);
    // Index 2 is element (2, 0); one infinite entry ends the iteration with the convergence error.
    bad[2] = INFINITY;
    setColumnMajor("Bad", 3, 3, bad);
    struct Case {
        const char* text;
        int code;
        const char* detail;
    } cases[] = {
        {"d = _eig(A, 'nobal')", errorInvalidOperand, nullptr},
        {"d = _eig(A, 'nobalancex')", errorInvalidOperand, nullptr},
        {"d = _eig(A, C)", errorInvalidOperand, nullptr},
        {"d = _eig(C, A)", errorInvalidOperand, nullptr},
        {"d = _eig([])", errorInvalidOperand, nullptr},
        {"d = _eig(nothing)", errorUndefinedVariable, nullptr},
        {"d = _eig(A, nothing)", errorUndefinedVariable, nullptr},
        {"d = _eig(A, A, A)", errorTooManyArguments, nullptr},
        {"d = _eig(W)", errorWithDetail, "Square matrix is required"},
        {"d = _eig(Bad)", errorWithDetail, "Error in computing eigenvalues. Failed to converge in 30 iterations."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), c.code) << c.text;
        if (c.detail != nullptr) {
            EXPECT_NE(host.errorText().find(c.detail), std::string::npos) << host.errorText();
        }
    }
    // Complex input with 'nobalance' works.
    EXPECT_EQ(run("d = _eig(C, 'nobalance')"), 0);
}

// ---- _fft and _ifft ----

TEST_F(BuiltinTest, FftShapesAndInverse) {
    setRows("x", 1, 4, {1, 2, 3, 4});
    ASSERT_EQ(run("y = _fft(x)"), 0);
    Variable y = get("y");
    EXPECT_EQ(y.rows, 1);
    EXPECT_EQ(y.cols, 4);
    // The forward transform is unscaled: 1+2+3+4 = 10, and the other three terms are -2+2i, -2 and
    // -2-2i.
    EXPECT_LT(maxDiff(y.z, (CMat{10.0, cplx(-2, 2), -2.0, cplx(-2, -2)})), 1e-14);
    ASSERT_EQ(run("z = _ifft(_fft(x))"), 0);
    // The inverse is also unscaled, so the round trip multiplies by the length: 4·x.
    EXPECT_LT(maxDiff(get("z").z, (CMat{4.0, 8.0, 12.0, 16.0})), 1e-14);

    // A matrix is one sequence in column order, shape kept.
    setRows("M", 2, 2, {1, 3, 2, 4});
    ASSERT_EQ(run("m = _fft(M)"), 0);
    Variable m = get("m");
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.cols, 2);
    EXPECT_EQ(m.z, y.z);

    // A prime length goes through the general transform.
    RMat p(7);
    // p holds k² - 3 for length 7, and its round trip gives 7·p.
    for (int k = 0; k < 7; ++k) p[k] = k * k - 3.0;
    setColumnMajor("p", 7, 1, p);
    ASSERT_EQ(run("q = _ifft(_fft(p))"), 0);
    EXPECT_LT(maxDiff(get("q").re(),
                      [&] {
                          RMat r = p;
                          for (double& v : r) v *= 7;
                          return r;
                      }()),
              1e-12);
}

TEST_F(BuiltinTest, FftOfEmptyUndefinedAndString) {
    ASSERT_EQ(run("e = _fft([])"), 0);
    EXPECT_EQ(get("e").type, QalixTypeEmpty);
    EXPECT_EQ(run("e = _fft(nothing)"), errorUndefinedVariable);
    // Character codes transform to numbers, not to a string.
    ASSERT_EQ(run("s = _fft('ab')"), 0);
    Variable s = get("s");
    EXPECT_NE(s.type, QalixTypeString);
    EXPECT_EQ(s.re(), (RMat{195, -1}));
    // A length of 3 gives complex terms, unlike length 2.
    ASSERT_EQ(run("t = _fft('abc')"), 0);
    EXPECT_EQ(get("t").type, QalixTypeComplex);
}

// A length that is not a power of two is planned once per engine: transforming
// it again, forward or inverse, reuses the plan; a second engine has its own.
TEST_F(BuiltinTest, FftPlansOfOtherLengthsAreKeptPerEngine) {
    const FftPlanCache& plans = *host.engine()->planCache;
    // The count is read relative to its value before, so only plans made by this test are counted.
    const long before = plans.plansMade();
    setRows("x", 1, 6, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(run("a = _fft(x)"), 0);
    // Length 6 is not a power of two, so exactly one plan is made for it.
    EXPECT_EQ(plans.plansMade(), before + 1);
    EXPECT_TRUE(plans.holds(6));
    ASSERT_EQ(run("b = _fft(x); c = _ifft(b); d = _fft(1:8)"), 0);
    // Another length-6 forward and inverse transform, plus a length-8 one, add no plans.
    EXPECT_EQ(plans.plansMade(), before + 1);
    EXPECT_EQ(get("a").z, get("b").z);
    // The inverse scales by the length: 6·x.
    EXPECT_LT(maxDiff(get("c").re(), (RMat{6, 12, 18, 24, 30, 36})), 1e-12);

    EngineHost other;
    // A second engine starts with no plans and its own cache object.
    EXPECT_EQ(other.engine()->planCache->plansMade(), 0);
    EXPECT_NE(other.engine()->planCache.get(), host.engine()->planCache.get());
}

}  // namespace

namespace {

// The output protocol on its own: output 1 on top, surplus targets [] below, 1000 + m all.
TEST(PushOutputs, CountsPadTrimAndDeliverAll) {
    EngineHost host;
    QalixProgram* e = host.engine();
    struct Case {
        int count;
        std::vector<int> stackFromTop;  // output numbers, 0 for []
    } cases[] = {
        {0, {1}}, {1, {1}}, {2, {1, 2}}, {3, {1, 2, 3}}, {5, {1, 2, 3, 0, 0}}, {1001, {1, 2, 3}}, {1005, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<SymbolEntry*> outs;
        // Three cells holding 1, 2 and 3 make each popped value name its output.
        for (int k = 1; k <= 3; ++k) outs.push_back(e->newScalarCell(SymbolEntry::DARRAY, k, false));
        pushOutputs(*e, outs, c.count);
        // pushOutputs takes every cell out of the vector, whatever the count.
        EXPECT_TRUE(outs.empty());
        std::vector<int> seen;
        while (e->currentStack->count() > 0) {
            SymbolEntry* cell = e->currentStack->pop();
            // Cells are popped from the top; [] is recorded as 0, and each cell is released after
            // it is read.
            seen.push_back(cell->kind == SymbolEntry::EMPTY ? 0 : int(cell->array()->realAt(0, 0)));
            e->releaseCell(cell);
        }
        EXPECT_EQ(seen, c.stackFromTop) << c.count;
    }
}

}  // namespace
