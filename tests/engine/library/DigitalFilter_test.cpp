// The direct form II recursion on plain storage: against the difference equation
// y(n) = sum b(k)·x(n-k) - sum_{k>=1} a(k)·y(n-k) evaluated directly (a(0) taken as 1), for
// real and complex coefficient tables; and filtering in pieces with the returned state gives
// bit for bit the samples of one pass.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "engine/library/DigitalFilter.h"

namespace {

using cplx = std::complex<double>;

struct FilterCase {
    const char* name;
    std::vector<cplx> a;
    std::vector<cplx> b;
    int extraState;  // state longer than the longer coefficient row by this much
};

// Stable filters of several shapes: FIR only, feedback longer than feed-forward and the other
// way round, an a(0) that must be ignored, an order-8 low-pass, and complex coefficients.
const std::vector<FilterCase>& realFilterCases() {
    static const std::vector<FilterCase> cases = {
        {"moving sum", {1.0}, {1.0, 1.0, 1.0}, 0},
        {"one pole", {1.0, -0.5}, {1.0}, 0},
        {"a0 ignored", {4.0, -0.9, 0.2}, {0.5, 0.25}, 1},
        {"long feed-forward", {1.0, 0.3}, {0.1, -0.2, 0.3, -0.4, 0.5, 0.6}, 0},
        {"butterworth order 8",
         {1.0, -4.784514894995809, 10.445041065534664, -13.45771989024155, 11.129331039163972, -6.0252603972976475,
          2.0792738030118763, -0.417217156989782, 0.037200100704845224},
         {2.3959644103776194e-05, 0.00019167715283020955, 0.0006708700349057334, 0.0013417400698114668,
          0.0016771750872643335, 0.0013417400698114668, 0.0006708700349057334, 0.00019167715283020955,
          2.3959644103776194e-05},
         3},
    };
    return cases;
}

const std::vector<FilterCase>& complexFilterCases() {
    static const std::vector<FilterCase> cases = {
        {"complex pole", {1.0, cplx(-0.6, 0.5)}, {1.0, cplx(0.0, 1.0)}, 0},
        {"complex both", {cplx(2.0, 1.0), cplx(0.3, -0.2), cplx(0.1, 0.4)}, {cplx(0.5, 0.5), -0.25, cplx(0, 2)}, 2},
        {"real coefficients", {1.0, -0.5, 0.06}, {1.0, 2.0, 1.0}, 0},
    };
    return cases;
}

std::vector<cplx> filterInput(int n, bool complex) {
    std::vector<cplx> x(static_cast<size_t>(n));
    uint64_t s = 12345;
    auto next = [&] {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(s >> 11) / 4503599627370496.0 - 1.0;
    };
    for (cplx& v : x) {
        const double re = next();
        v = complex ? cplx(re, next()) : cplx(re, 0.0);
    }
    return x;
}

std::vector<cplx> directRecursion(const std::vector<cplx>& x, const FilterCase& c) {
    std::vector<cplx> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        cplx acc = 0.0;
        for (size_t k = 0; k < c.b.size() && k <= n; ++k) acc += c.b[k] * x[n - k];
        for (size_t k = 1; k < c.a.size() && k <= n; ++k) acc -= c.a[k] * y[n - k];
        y[n] = acc;
    }
    return y;
}

int stateLength(const FilterCase& c) { return int(std::max(c.a.size(), c.b.size())) + c.extraState; }

std::vector<double> reals(const std::vector<cplx>& v) {
    std::vector<double> r;
    for (const cplx& z : v) r.push_back(z.real());
    return r;
}
std::vector<double> interleaved(const std::vector<cplx>& v) {
    std::vector<double> r;
    for (const cplx& z : v) {
        r.push_back(z.real());
        r.push_back(z.imag());
    }
    return r;
}

// Runs the real recursion over x from state w (changed in place); y is written with stride 2
// to show that strides are honoured.
std::vector<double> runRealFilter(const FilterCase& c, const std::vector<double>& x, std::vector<double>& w) {
    const std::vector<double> a = reals(c.a), b = reals(c.b);
    std::vector<double> y(2 * x.size(), -7.0);
    DigitalFilter::runReal(x.data(), 1, x.size(), a.data(), int(a.size()), b.data(), int(b.size()), w.data(),
                           int(w.size()), y.data(), 2);
    std::vector<double> out;
    for (size_t k = 0; k < x.size(); ++k) {
        EXPECT_EQ(y[2 * k + 1], -7.0) << "wrote between strided samples";
        out.push_back(y[2 * k]);
    }
    return out;
}

std::vector<double> runComplexFilter(const FilterCase& c, const std::vector<double>& x, std::vector<double>& w) {
    const std::vector<double> a = interleaved(c.a), b = interleaved(c.b);
    std::vector<double> y(x.size());
    DigitalFilter::runComplex(x.data(), 1, x.size() / 2, a.data(), int(c.a.size()), b.data(), int(c.b.size()), w.data(),
                              int(w.size() / 2), y.data(), 1);
    return y;
}

TEST(DigitalFilter, RealCasesFollowTheDifferenceEquation) {
    const std::vector<cplx> x = filterInput(300, false);
    for (const FilterCase& c : realFilterCases()) {
        const std::vector<cplx> expected = directRecursion(x, c);
        std::vector<double> w(size_t(stateLength(c)), 0.0);
        const std::vector<double> y = runRealFilter(c, reals(x), w);
        for (size_t n = 0; n < y.size(); ++n)
            ASSERT_NEAR(y[n], expected[n].real(), 1e-11 * (1.0 + std::abs(expected[n]))) << c.name << " n=" << n;
        // The state holds the last intermediate values; with a zero state from the start, the
        // newest w equals y when the numerator is 1 (checked where that holds).
        if (c.b.size() == 1 && c.b[0] == 1.0) {
            EXPECT_EQ(w[1], y.back()) << c.name;
        }
    }
}

TEST(DigitalFilter, ComplexCasesFollowTheDifferenceEquation) {
    for (bool complexSignal : {false, true}) {
        const std::vector<cplx> x = filterInput(300, complexSignal);
        for (const FilterCase& c : complexFilterCases()) {
            const std::vector<cplx> expected = directRecursion(x, c);
            std::vector<double> w(2 * size_t(stateLength(c)), 0.0);
            const std::vector<double> y = runComplexFilter(c, interleaved(x), w);
            for (size_t n = 0; n < expected.size(); ++n) {
                const double tol = 1e-11 * (1.0 + std::abs(expected[n]));
                ASSERT_NEAR(y[2 * n], expected[n].real(), tol) << c.name << " n=" << n;
                ASSERT_NEAR(y[2 * n + 1], expected[n].imag(), tol) << c.name << " n=" << n;
            }
        }
    }
}

// Cut points: a single first sample, uneven pieces, and a last piece of one sample.
const std::vector<std::vector<size_t>> cuts = {{1}, {17, 18, 100}, {150}, {299}};

TEST(DigitalFilter, PiecesWithTheReturnedStateEqualOnePassExactly) {
    const std::vector<double> x = reals(filterInput(300, false));
    for (const FilterCase& c : realFilterCases()) {
        std::vector<double> start(size_t(stateLength(c)), 0.0);
        start[0] = 0.3;
        start.back() = -0.7;
        std::vector<double> wholeState = start;
        const std::vector<double> whole = runRealFilter(c, x, wholeState);
        for (const std::vector<size_t>& at : cuts) {
            std::vector<double> state = start, joined;
            size_t from = 0;
            std::vector<size_t> bounds = at;
            bounds.push_back(x.size());
            for (size_t to : bounds) {
                const std::vector<double> piece(x.begin() + long(from), x.begin() + long(to));
                const std::vector<double> y = runRealFilter(c, piece, state);
                joined.insert(joined.end(), y.begin(), y.end());
                from = to;
            }
            EXPECT_EQ(joined, whole) << c.name;
            EXPECT_EQ(state, wholeState) << c.name;
        }
    }
}

TEST(DigitalFilter, ComplexPiecesWithTheReturnedStateEqualOnePassExactly) {
    const std::vector<double> x = interleaved(filterInput(300, true));
    for (const FilterCase& c : complexFilterCases()) {
        std::vector<double> start(2 * size_t(stateLength(c)), 0.25);
        std::vector<double> wholeState = start;
        const std::vector<double> whole = runComplexFilter(c, x, wholeState);
        for (const std::vector<size_t>& at : cuts) {
            std::vector<double> state = start, joined;
            size_t from = 0;
            std::vector<size_t> bounds = at;
            bounds.push_back(x.size() / 2);
            for (size_t to : bounds) {
                const std::vector<double> piece(x.begin() + long(2 * from), x.begin() + long(2 * to));
                const std::vector<double> y = runComplexFilter(c, piece, state);
                joined.insert(joined.end(), y.begin(), y.end());
                from = to;
            }
            EXPECT_EQ(joined, whole) << c.name;
            EXPECT_EQ(state, wholeState) << c.name;
        }
    }
}

}  // namespace
