// Helpers shared by the numerics kit tests: reproducible random matrices and
// naive reference computations to compare the kit against.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"

// Small reproducible generator independent of the kit's own (so a fault in
// the kit's generators cannot hide a fault elsewhere).
class TestRandom {
public:
    explicit TestRandom(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}
    double next() {  // in [-1, 1)
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
    }

private:
    std::uint64_t state_;
};

inline DoubleGenMat randomReal(KitIndex r, KitIndex c, std::uint64_t seed) {
    TestRandom g(seed);
    DoubleGenMat m(r, c);
    for (KitIndex k = 0; k < m.length(); ++k) m[k] = g.next();
    return m;
}

inline DComplexGenMat randomComplex(KitIndex r, KitIndex c, std::uint64_t seed) {
    TestRandom g(seed);
    DComplexGenMat m(r, c);
    for (KitIndex k = 0; k < m.length(); ++k) {
        double re = g.next();
        m[k] = DComplex(re, g.next());
    }
    return m;
}

template <class M>
M naiveProduct(const M& a, const M& b) {
    M c(a.rows(), b.cols());
    for (KitIndex i = 0; i < a.rows(); ++i)
        for (KitIndex j = 0; j < b.cols(); ++j) {
            typename M::value_type s{};
            for (KitIndex l = 0; l < a.cols(); ++l) s += a(i, l) * b(l, j);
            c(i, j) = s;
        }
    return c;
}

// Conjugate transpose (plain transpose for reals).
inline DoubleGenMat adjoint(const DoubleGenMat& m) { return m.transpose(); }
inline DComplexGenMat adjoint(const DComplexGenMat& m) {
    return m.transpose().apply([](DComplex z) { return std::conj(z); });
}

template <class M>
M identityOf(KitIndex n) {
    M m(n, n);
    for (KitIndex i = 0; i < n; ++i) m(i, i) = 1.0;
    return m;
}

// Largest elementwise distance; infinity when the shapes differ.
template <class M>
double maxDiff(const M& a, const M& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols()) return INFINITY;
    double d = 0.0;
    for (KitIndex k = 0; k < a.length(); ++k) d = std::max(d, static_cast<double>(std::abs(a[k] - b[k])));
    return d;
}
