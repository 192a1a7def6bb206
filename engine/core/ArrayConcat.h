// ArrayConcat - the joining of two matrices of one element type, shared by the
// real and the complex array so that both shape and fill [a, b] and [a; b]
// alike.
#pragma once

#include <algorithm>

#include "engine/core/NumericArray.h"

namespace arrayconcat {

// [a, b] (horizontal) or [a; b] as a new Array: the result has the shorter
// side of the two along the join, and each operand gives the top-left part of
// itself that fits. Null when the shape is not allowed or memory runs out.
template <typename Array, typename Matrix>
Array* join(const Matrix& a, const Matrix& b, int horizontal) {
    using Index = decltype(a.rows());
    const Index r = horizontal ? std::min(a.rows(), b.rows()) : a.rows() + b.rows();
    const Index c = horizontal ? a.cols() + b.cols() : std::min(a.cols(), b.cols());
    if (!NumericArray::sizeAllowed(r, c))
        return nullptr;
    Array* res = Array::create(static_cast<int>(r), static_cast<int>(c));
    if (!res)
        return nullptr;
    auto& d = res->matrix();
    const Index bi = horizontal ? 0 : a.rows(), bj = horizontal ? a.cols() : 0;
    for (Index j = 0; j < std::min(c, a.cols()); ++j)
        for (Index i = 0; i < std::min(r, a.rows()); ++i)
            d(i, j) = a(i, j);
    for (Index j = 0; j < std::min(c - bj, b.cols()); ++j)
        for (Index i = 0; i < std::min(r - bi, b.rows()); ++i)
            d(bi + i, bj + j) = b(i, j);
    return res;
}

}  // namespace arrayconcat
