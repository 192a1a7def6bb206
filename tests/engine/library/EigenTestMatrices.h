// Small self-contained matrix helpers for the eigenvalue tests: column-major products, the
// residuals of the defining identities, deterministic test matrices, and a guard that turns a
// hang into a failure.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"

namespace eigtest {

using cplx = std::complex<double>;
using RMat = std::vector<double>;  // n by n, column-major
using CMat = std::vector<cplx>;

inline double& at(RMat& a, int n, int i, int j) { return a[static_cast<size_t>(j) * n + i]; }
inline double at(const RMat& a, int n, int i, int j) { return a[static_cast<size_t>(j) * n + i]; }

// Column-major matrix from rows written as the eye reads them.
inline RMat fromRows(int n, std::initializer_list<double> rows) {
    RMat a(static_cast<size_t>(n) * n);
    int k = 0;
    for (double v : rows) {
        at(a, n, k / n, k % n) = v;
        ++k;
    }
    return a;
}

inline CMat toComplex(const RMat& a) { return CMat(a.begin(), a.end()); }

template <class T>
std::vector<T> multiply(const std::vector<T>& a, const std::vector<T>& b, int n) {
    std::vector<T> c(static_cast<size_t>(n) * n, T(0));
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            T bkj = b[static_cast<size_t>(j) * n + k];
            for (int i = 0; i < n; ++i) c[static_cast<size_t>(j) * n + i] += a[static_cast<size_t>(k) * n + i] * bkj;
        }
    return c;
}

template <class T>
std::vector<T> transpose(const std::vector<T>& a, int n) {
    std::vector<T> t(a.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) t[static_cast<size_t>(i) * n + j] = a[static_cast<size_t>(j) * n + i];
    return t;
}

inline CMat adjoint(const CMat& a, int n) {
    CMat t = transpose(a, n);
    for (cplx& v : t) v = std::conj(v);
    return t;
}

template <class T>
double maxAbs(const std::vector<T>& a) {
    double m = 0.0;
    for (const T& v : a) m = std::max(m, std::abs(v));
    return m;
}

template <class T>
double maxDiff(const std::vector<T>& a, const std::vector<T>& b) {
    double m = 0.0;
    for (size_t k = 0; k < a.size(); ++k) m = std::max(m, std::abs(a[k] - b[k]));
    return m;
}

// max |A V - V D| relative to |A| |V|, for eigenvalues d and eigenvectors V (columns).
inline double eigenResidual(const CMat& a, const CMat& v, const std::vector<cplx>& d, int n) {
    CMat av = multiply(a, v, n);
    CMat vd = v;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) vd[static_cast<size_t>(j) * n + i] *= d[j];
    double scale = std::max(maxAbs(a), 1e-300) * std::max(maxAbs(v), 1e-300);
    return maxDiff(av, vd) / scale;
}

// max |A V beta - B V alpha| relative, for the generalized problem.
inline double generalizedResidual(const CMat& a, const CMat& b, const CMat& v, const std::vector<cplx>& alpha,
                                  const std::vector<double>& beta, int n) {
    CMat av = multiply(a, v, n);
    CMat bv = multiply(b, v, n);
    double m = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            size_t k = static_cast<size_t>(j) * n + i;
            m = std::max(m, std::abs(av[k] * beta[j] - bv[k] * alpha[j]));
        }
    double scale = std::max(maxAbs(a), maxAbs(b)) * maxAbs(v) * std::max(1.0, std::max(std::abs(alpha[0]), beta[0]));
    return m / scale;
}

// max |Q' Q - I|.
template <class T>
double orthonormalityError(const std::vector<T>& q, int n) {
    std::vector<T> qtq;
    if constexpr (std::is_same_v<T, cplx>)
        qtq = multiply(adjoint(q, n), q, n);
    else
        qtq = multiply(transpose(q, n), q, n);
    for (int i = 0; i < n; ++i) qtq[static_cast<size_t>(i) * n + i] -= T(1);
    return maxAbs(qtq);
}

// Keeps the upper Hessenberg part (what the reductions define); zeroes what lies below.
template <class T>
std::vector<T> hessenbergPart(std::vector<T> h, int n) {
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i) h[static_cast<size_t>(j) * n + i] = T(0);
    return h;
}

// Deterministic values in [-1, 1) from a 64-bit linear congruential sequence.
class Lcg {
public:
    explicit Lcg(uint64_t seed) : s_(seed) {}
    double next() {
        s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s_ >> 11) / 4503599627370496.0 - 1.0;
    }

private:
    uint64_t s_;
};

inline RMat randomMatrix(int n, uint64_t seed) {
    Lcg g(seed);
    RMat a(static_cast<size_t>(n) * n);
    for (double& v : a) v = g.next();
    return a;
}

inline CMat randomComplexMatrix(int n, uint64_t seed) {
    Lcg g(seed);
    CMat a(static_cast<size_t>(n) * n);
    for (cplx& v : a) v = {g.next(), g.next()};
    return a;
}

// Between the plain test matrices and the numerics kit's types.
inline DoubleGenMat kitMatrix(const RMat& a, int n) { return DoubleGenMat(a.data(), n, n); }
inline DComplexGenMat kitMatrix(const CMat& a, int n) { return DComplexGenMat(a.data(), n, n); }
inline RMat plain(const DoubleGenMat& m) { return RMat(m.data(), m.data() + m.length()); }
inline CMat plain(const DComplexGenMat& m) { return CMat(m.data(), m.data() + m.length()); }
inline CMat plain(const DComplexVec& v) { return CMat(v.begin(), v.end()); }
inline RMat plain(const DoubleVec& v) { return RMat(v.begin(), v.end()); }

// Runs fn on its own thread and reports whether it returned; a hang becomes a failed expectation
// instead of a stuck test program (the stuck thread is left behind). The limit only tells a hang
// from slow work, so it is far beyond what a loaded machine under the sanitizers needs.
inline bool finishes(std::function<void()> fn) {
    const auto limit = std::chrono::minutes(3);
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    std::thread([fn = std::move(fn), done] {
        fn();
        done->set_value();
    }).detach();
    return f.wait_for(limit) == std::future_status::ready;
}

}  // namespace eigtest
