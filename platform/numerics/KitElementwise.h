// KitElementwise: the element-wise arithmetic the kit's vectors and matrices
// share, so both follow one set of rules. Two operands pair their elements in
// storage order (for matrices, column order) and the result has the left
// operand's shape; conformant operands are the callers' to ensure, and a
// shorter right operand leaves the unpaired places 0. A scalar meets every
// element. KitVector and KitMatrix derive from it (CRTP): Self supplies
// apply(f), data() and length().
#pragma once

#include <algorithm>

#include "platform/numerics/DComplex.h"

template <class T, class Self>
class KitElementwise {
public:
    friend Self operator+(const Self& a, const Self& b) {
        return combine(a, b, [](T x, T y) { return x + y; });
    }
    friend Self operator-(const Self& a, const Self& b) {
        return combine(a, b, [](T x, T y) { return x - y; });
    }
    friend Self operator*(const Self& a, const Self& b) {
        return combine(a, b, [](T x, T y) { return kitMultiply(x, y); });
    }
    friend Self operator/(const Self& a, const Self& b) {
        return combine(a, b, [](T x, T y) { return kitDivide(x, y); });
    }
    friend Self operator+(const Self& a, const T& s) {
        return a.apply([s](T x) { return x + s; });
    }
    friend Self operator-(const Self& a, const T& s) {
        return a.apply([s](T x) { return x - s; });
    }
    friend Self operator*(const Self& a, const T& s) {
        return a.apply([s](T x) { return kitMultiply(x, s); });
    }
    friend Self operator/(const Self& a, const T& s) {
        return a.apply([s](T x) { return kitDivide(x, s); });
    }
    friend Self operator+(const T& s, const Self& a) {
        return a.apply([s](T x) { return s + x; });
    }
    friend Self operator-(const T& s, const Self& a) {
        return a.apply([s](T x) { return s - x; });
    }
    friend Self operator*(const T& s, const Self& a) {
        return a.apply([s](T x) { return kitMultiply(s, x); });
    }
    friend Self operator/(const T& s, const Self& a) {
        return a.apply([s](T x) { return kitDivide(s, x); });
    }

private:
    template <class F>
    static Self combine(const Self& a, const Self& b, F f) {
        Self r = a;  // the left operand's shape
        const KitIndex n = std::min(a.length(), b.length());
        const T* pa = a.data();
        const T* pb = b.data();
        T* pr = r.data();
        for (KitIndex k = 0; k < n; ++k) pr[k] = f(pa[k], pb[k]);
        std::fill(pr + n, pr + r.length(), T());
        return r;
    }
};
