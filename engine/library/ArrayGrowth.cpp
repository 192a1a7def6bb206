/*
 * Grows a real or complex array's matrix where it stands. growInPlace only enlarges it, and
 * appendInPlace enlarges it and then copies another array's elements into the new places. Each
 * checks the new size with sizeAllowed, picks the matrix by exact class, calls growTo, and writes
 * whole columns into the column-major block.
 */
#include "engine/library/ArrayGrowth.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"

namespace {

// An array counts as complex only when it does not report itself as real and the dynamic cast
// succeeds; otherwise null, and the callers fall through to false.
ComplexArray* complexOf(NumericArray* a) {
    return a != nullptr && !a->isRealArrayItself() ? dynamic_cast<ComplexArray*>(a) : nullptr;
}
const ComplexArray* complexOf(const NumericArray* a) {
    return a != nullptr && !a->isRealArrayItself() ? dynamic_cast<const ComplexArray*>(a) : nullptr;
}

// Writes x's elements into m's block from where [old; x] or [old x] puts them: m is already
// rows(old) + rows(x) tall (vertical) or cols(old) + cols(x) wide (horizontal).
template <class Matrix, class Source>
void place(Matrix& m, const Source& x, int oldRows, int oldCols, bool horizontal) {
    auto* d = m.data();
    const auto r = m.rows();
    const int xr = int(x.rows()), xc = int(x.cols());
    for (int j = 0; j < xc; ++j) {
        // The block is column-major with r rows. Column j of x goes to column oldCols + j when
        // horizontal, or to rows oldRows onward of column j otherwise; old 2 x 3 joined below by 1
        // x 3 gives r = 3, so x's column 1 starts at 3 * 1 + 2 = 5.
        auto* to = horizontal ? d + r * (oldCols + j) : d + r * j + oldRows;
        const auto* from = x.data() + int64_t(xr) * j;
        std::copy(from, from + xr, to);
    }
}

}  // namespace

namespace arraygrowth {

bool growInPlace(NumericArray* a, int rows, int cols) {
    if (a == nullptr || !NumericArray::sizeAllowed(rows, cols)) return false;
    if (DoubleArray::isExactly(a)) {
        static_cast<DoubleArray*>(a)->matrix().growTo(rows, cols);
        return true;
    }
    if (ComplexArray* c = complexOf(a)) {
        c->matrix().growTo(rows, cols);
        return true;
    }
    return false;
}

bool appendInPlace(NumericArray* a, const NumericArray* x, bool horizontal) {
    if (a == nullptr || x == nullptr || a == x) return false;
    const int r0 = a->rows(), c0 = a->cols();
    // The new size is summed in 64 bits, so two large sides cannot overflow int before sizeAllowed
    // judges them.
    const int64_t r = horizontal ? r0 : int64_t(r0) + x->rows();
    const int64_t c = horizontal ? int64_t(c0) + x->cols() : c0;
    if (!NumericArray::sizeAllowed(r, c)) return false;
    if (DoubleArray::isExactly(a)) {
        if (!DoubleArray::isExactly(x)) return false;
        DoubleGenMat& m = static_cast<DoubleArray*>(a)->matrix();
        m.growTo(r, c);
        place(m, static_cast<const DoubleArray*>(x)->matrix(), r0, c0, horizontal);
        return true;
    }
    ComplexArray* ca = complexOf(a);
    if (ca == nullptr) return false;
    DComplexGenMat& m = ca->matrix();
    if (const ComplexArray* cx = complexOf(x)) {
        m.growTo(r, c);
        place(m, cx->matrix(), r0, c0, horizontal);
        return true;
    }
    if (!DoubleArray::isExactly(x)) return false;
    m.growTo(r, c);  // the new places hold 0 + 0i: only the real parts are written
    const DoubleGenMat& xm = static_cast<const DoubleArray*>(x)->matrix();
    DComplex* d = m.data();
    for (int j = 0; j < int(xm.cols()); ++j)
        for (int i = 0; i < int(xm.rows()); ++i) {
            // For a horizontal join onto a 2 x 3 complex a, x's element (1, 0) goes to 2 * (3 + 0)
            // + 1 = 7, the second row of the fourth column.
            const int64_t at = horizontal ? r * (c0 + j) + i : r * j + r0 + i;
            d[at] = DComplex(xm(i, j), 0.0);
        }
    return true;
}

}  // namespace arraygrowth
