// ArrayKernels - the loops and small guards that the array classes build
// their operations from (TypedArray.cpp for both element types, DoubleArray.cpp
// and ComplexArray.cpp for what each does alone): mapping every element,
// pairing two operands under the pairing rules, running an operation on an
// operand of the right class, and turning a failed allocation into a null
// result. Each kernel is a template over the array class, so the real array's
// loops compile to plain loops over doubles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <type_traits>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"

namespace arraykernels {

// Runs f and turns a failed allocation inside the kit into a null result:
// array operations report failure through their results, never by throwing.
template <class F>
auto guarded(F f) noexcept -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception&) {
        return {};
    }
}

// Releases a temporary array when the operation is done with it.
struct Temp {
    NumericArray* p;
    explicit Temp(NumericArray* a) : p(a) {}
    ~Temp() {
        if (p != nullptr) NumericArray::release(p);
    }
    Temp(const Temp&) = delete;
    Temp& operator=(const Temp&) = delete;
};

// Taken as the operand's own class, so that a real or complex array's shape is read
// without a virtual call.
template <class A>
bool isOneByOne(const A* a) {
    return a->rows() == 1 && a->cols() == 1;
}

// An operand whose holder offered its storage, as the result to write over.
template <class Array>
Array* inPlace(const Array& a) {
    return const_cast<Array*>(&a);
}

// A new array of a's shape holding f of each element: of a's class (written over a
// when it was offered: each element is read before it is written), or of class Result.
template <class Result = void, class Array, class F>
NumericArray* mapElements(const Array& a, F f) {
    using R = std::conditional_t<std::is_void_v<Result>, Array, Result>;
    R* res;
    if constexpr (std::is_same_v<R, Array>)
        res = a.takeOffer() ? inPlace(a) : R::createUnfilled(a.rows(), a.cols());
    else
        res = R::createUnfilled(a.rows(), a.cols());
    if (!res) return nullptr;
    const auto* s = a.matrix().data();
    auto* d = res->matrix().data();
    for (std::int64_t k = 0, n = a.matrix().length(); k < n; ++k) d[k] = f(s[k]);
    return res;
}

// Runs op on a complex copy of a (released afterwards).
template <class F>
NumericArray* onComplexCopy(const NumericArray& a, F op) {
    Temp c(ComplexArray::copyOf(&a));
    if (!c.p) return nullptr;
    return op(c.p);
}

// Runs op(b) with other as an operand b of a's class. A real array meets a
// complex other through wider() instead (a complex copy of itself, or the other
// doing a symmetric operation); a complex array widens a real other (the copy
// released afterwards).
template <class Array, class Op, class Wider>
NumericArray* withOperand(const Array&, const NumericArray* other, Op op, Wider wider) {
    if constexpr (!Array::kComplex) {
        if (other->isComplex()) return wider();
        return op(*static_cast<const Array*>(other));
    } else {
        if (other->isComplex()) return op(*static_cast<const Array*>(other));
        Temp widened(Array::copyOf(other));
        if (!widened.p) return nullptr;
        return op(*static_cast<const Array*>(widened.p));
    }
}

// Readers of an array's elements in column order, by position k or at (i, j).
// Elements of array a as its own element type.
template <class Array>
struct Elements {
    const typename Array::Matrix::value_type* p;
    int rows;
    explicit Elements(const Array& a) : p(a.matrix().data()), rows(a.rows()) {}
    auto operator[](std::int64_t k) const { return p[k]; }
    auto at(int i, int j) const { return p[static_cast<std::int64_t>(rows) * j + i]; }
};

// The real parts of an array, read in place (a complex array's are every second
// double). Stride 0: the array's class is known only when it is read.
template <int Stride = 0>
struct RealParts {
    const double* p;
    int stride;
    int rows;
    template <class A>
    explicit RealParts(const A* a)
        : p(a->data()),
          stride(Stride != 0      ? Stride
                 : a->isComplex() ? 2
                                  : 1),
          rows(a->rows()) {}
    double operator[](std::int64_t k) const { return p[k * (Stride != 0 ? Stride : stride)]; }
    double at(int i, int j) const { return (*this)[static_cast<std::int64_t>(rows) * j + i]; }
};

// Any array's elements as complex values (a real array's with imaginary parts 0).
struct ComplexParts {
    const double* p;
    bool complex;
    int rows;
    explicit ComplexParts(const NumericArray* a) : p(a->data()), complex(a->isComplex() != 0), rows(a->rows()) {}
    DComplex operator[](std::int64_t k) const {
        return complex ? DComplex(p[2 * k], p[2 * k + 1]) : DComplex(p[k], 0.0);
    }
    DComplex at(int i, int j) const { return (*this)[static_cast<std::int64_t>(rows) * j + i]; }
};

// Any array's elements read as Element: its real parts, or its complex values.
template <class Element>
using PartsAs = std::conditional_t<std::is_same_v<Element, DComplex>, ComplexParts, RealParts<>>;

// An element-wise operation with a real result under the pairing rules: a
// 1 x 1 a meets every element of other (other's shape), a 1 x 1 other meets
// every element of a (a's shape), otherwise element (i, j) meets element
// (i, j) over min(rows) x min(cols). ra and rb read the two operands.
template <class Array, class ReadA, class ReadB, class F>
NumericArray* pairToReal(const Array& a, ReadA ra, const NumericArray* other, ReadB rb, F f) {
    return guarded([&]() -> NumericArray* {
        if (isOneByOne(&a)) {
            const int r = other->rows(), c = other->cols();
            DoubleArray* res = DoubleArray::create(r, c);
            if (!res) return nullptr;
            double* d = res->matrix().data();
            const auto x = ra[0];
            const std::int64_t n = static_cast<std::int64_t>(r) * c;
            for (std::int64_t k = 0; k < n; ++k) d[k] = f(x, rb[k]);
            return res;
        }
        if (isOneByOne(other)) {
            DoubleArray* res = DoubleArray::create(a.rows(), a.cols());
            if (!res) return nullptr;
            double* d = res->matrix().data();
            const auto y = rb[0];
            const std::int64_t n = a.matrix().length();
            for (std::int64_t k = 0; k < n; ++k) d[k] = f(ra[k], y);
            return res;
        }
        const int r = std::min(a.rows(), other->rows()), c = std::min(a.cols(), other->cols());
        DoubleArray* res = DoubleArray::create(r, c);
        if (!res) return nullptr;
        DoubleGenMat& d = res->matrix();
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < r; ++i) d(i, j) = f(ra.at(i, j), rb.at(i, j));
        return res;
    });
}

// The same over the real parts of both operands.
template <class Array, class F>
NumericArray* pairToReal(const Array& a, const NumericArray* other, F f) {
    return pairToReal(a, RealParts < Array::kComplex ? 2 : 1 > (&a), other, RealParts<>(other), f);
}

}  // namespace arraykernels
