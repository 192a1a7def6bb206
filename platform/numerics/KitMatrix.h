// KitMatrix: the shared mechanics of the kit's general matrices (DoubleGenMat,
// DComplexGenMat, IntGenMat): one owning vector of rows × cols elements in
// column order, element (i, j) at position rows·j + i. Matrices are contiguous
// (the LAPACK and BLAS routines take them as they are) and zero-filled when
// made or grown. Columns and rows are reached as strided slices of the one
// block; picks, transposes and reshapes are plain copies or in-place shape
// changes. The concrete matrices derive from it (CRTP) so operations hand back
// the concrete type.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstring>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/numerics/IntVec.h"
#include "platform/numerics/KitElementwise.h"
#include "platform/numerics/KitSlice.h"

template <class T, class Self, class Vec>
class KitMatrix : public KitElementwise<T, Self> {
public:
    using value_type = T;

    KitMatrix() = default;  // 0 × 0
    KitMatrix(KitIndex rows, KitIndex cols) : KitMatrix(rows, cols, T()) {}
    KitMatrix(KitIndex rows, KitIndex cols, const T& fill) : rows_(clampDim(rows)), cols_(clampDim(cols)) {
        elements_ = Vec(elementCount(rows_, cols_), fill);
    }
    // rows × cols elements copied from src in column order.
    KitMatrix(const T* src, KitIndex rows, KitIndex cols) : rows_(clampDim(rows)), cols_(clampDim(cols)) {
        elements_ = Vec(src, elementCount(rows_, cols_));
    }
    // A vector seen as a rows × cols matrix: its first rows·cols elements in
    // column order (places the vector does not reach stay 0).
    KitMatrix(const Vec& v, KitIndex rows, KitIndex cols) : KitMatrix(rows, cols) {
        KitIndex n = std::min(v.length(), elements_.length());
        std::copy_n(v.data(), n, elements_.data());
    }

    // A matrix whose elements are left unset; the caller writes every one.
    static Self makeUninitialized(KitIndex rows, KitIndex cols) {
        Self m;
        m.rows_ = clampDim(rows);
        m.cols_ = clampDim(cols);
        m.elements_ = Vec::makeUninitialized(elementCount(m.rows_, m.cols_));
        return m;
    }

    KitIndex rows() const { return rows_; }
    KitIndex cols() const { return cols_; }
    KitIndex length() const { return elements_.length(); }
    bool empty() const { return elements_.length() == 0; }
    bool isSquare() const { return rows_ == cols_; }
    T* data() { return elements_.data(); }
    const T* data() const { return elements_.data(); }

    T& operator()(KitIndex i, KitIndex j) {
        assert(i >= 0 && i < rows_ && j >= 0 && j < cols_);
        return elements_.data()[rows_ * j + i];
    }
    const T& operator()(KitIndex i, KitIndex j) const {
        assert(i >= 0 && i < rows_ && j >= 0 && j < cols_);
        return elements_.data()[rows_ * j + i];
    }
    // Linear access: position k in column order.
    T& operator[](KitIndex k) { return elements_[k]; }
    const T& operator[](KitIndex k) const { return elements_[k]; }

    // The matrix seen as one vector of all elements in column order.
    const Vec& asVector() const { return elements_; }
    Vec& asVector() { return elements_; }
    KitSlice<T> all() { return elements_.all(); }
    KitSlice<const T> all() const { return elements_.all(); }
    // Column j: (j·rows, rows, 1); row i: (i, cols, rows).
    KitSlice<T> column(KitIndex j) {
        assert(j >= 0 && j < cols_);
        return KitSlice<T>(elements_.data() + rows_ * j, rows_, 1);
    }
    KitSlice<const T> column(KitIndex j) const {
        assert(j >= 0 && j < cols_);
        return KitSlice<const T>(elements_.data() + rows_ * j, rows_, 1);
    }
    KitSlice<T> row(KitIndex i) {
        assert(i >= 0 && i < rows_);
        return KitSlice<T>(elements_.data() + i, cols_, rows_);
    }
    KitSlice<const T> row(KitIndex i) const {
        assert(i >= 0 && i < rows_);
        return KitSlice<const T>(elements_.data() + i, cols_, rows_);
    }
    // Row i (column j) takes the values of v; the shorter of the two decides.
    void setRow(KitIndex i, const Vec& v) { row(i).assign(v.all()); }
    void setColumn(KitIndex j, const Vec& v) { column(j).assign(v.all()); }

    void fill(const T& v) { elements_.fill(v); }

    // New shape r × c keeping the top-left overlap; everything else is 0.
    void resize(KitIndex r, KitIndex c) {
        r = clampDim(r);
        c = clampDim(c);
        if (r == rows_ && c == cols_) return;
        Self grown(r, c);
        KitIndex kr = std::min(r, rows_), kc = std::min(c, cols_);
        for (KitIndex j = 0; j < kc; ++j) std::copy_n(elements_.data() + rows_ * j, kr, grown.data() + grown.rows_ * j);
        *this = std::move(static_cast<KitMatrix&>(grown));
    }
    // New shape r × c, neither side smaller than now, in place: every element keeps its (i, j)
    // and the new ones are 0. The block's spare room is used and, when full, grown by half
    // again (KitVector::extendUnset), so a row or column vector grown an element at a time, or
    // a matrix grown a column at a time, costs amortised time; new rows of a matrix with
    // several columns move its columns apart within the block. Throws std::bad_alloc, the
    // matrix unchanged, when memory runs out.
    void growTo(KitIndex r, KitIndex c) {
        r = std::max(r, rows_);
        c = std::max(c, cols_);
        if (r == rows_ && c == cols_) return;
        const KitIndex r0 = rows_, c0 = cols_;
        elements_.extendUnset(elementCount(r, c));
        T* d = elements_.data();
        if (r != r0 && c0 > 1 && r0 > 0) {
            // Columns 1 .. c0 - 1 move to their new starts, the last first, so none is
            // overwritten before it has moved; each leaves zeros below its old rows.
            for (KitIndex j = c0 - 1; j >= 1; --j) std::memmove(d + r * j, d + r0 * j, sizeof(T) * size_t(r0));
            for (KitIndex j = 0; j < c0; ++j) std::fill(d + r * j + r0, d + r * (j + 1), T());
        } else if (r != r0 && c0 == 1) {
            std::fill(d + r0, d + r, T());
        }
        const KitIndex kept = c0 == 0 || r0 == 0 ? 0 : r * c0;
        std::fill(d + kept, d + r * c, T());
        rows_ = r;
        cols_ = c;
    }
    // Same elements in column order, new shape. Refused (false, no change)
    // unless r·c equals the element count.
    bool reshape(KitIndex r, KitIndex c) {
        if (r < 0 || c < 0 || (c > 0 && r > PTRDIFF_MAX / c) || r * c != elements_.length()) return false;
        rows_ = r;
        cols_ = c;
        return true;
    }

    Self transpose() const {
        Self t = Self::makeUninitialized(cols_, rows_);
        const T* s = elements_.data();
        T* d = t.data();
        for (KitIndex j = 0; j < cols_; ++j)
            for (KitIndex i = 0; i < rows_; ++i) d[cols_ * i + j] = s[rows_ * j + i];
        return t;
    }

    // The rows and columns named by two 0-based position lists: element (i, j)
    // of the result is this(rowIdx[i], colIdx[j]). A position outside the
    // matrix gives 0 (callers check positions first).
    Self pick(const IntVec& rowIdx, const IntVec& colIdx) const {
        Self r(rowIdx.length(), colIdx.length());
        for (KitIndex j = 0; j < colIdx.length(); ++j) {
            KitIndex cj = colIdx[j];
            if (cj < 0 || cj >= cols_) continue;
            const T* src = elements_.data() + rows_ * cj;
            T* dst = r.data() + r.rows_ * j;
            for (KitIndex i = 0; i < rowIdx.length(); ++i) {
                KitIndex ri = rowIdx[i];
                if (ri >= 0 && ri < rows_) dst[i] = src[ri];
            }
        }
        return r;
    }
    // Elements at 0-based positions in column order; outside positions give 0.
    Vec pick(const IntVec& positions) const {
        Vec r(positions.length());
        KitIndex n = elements_.length();
        for (KitIndex k = 0; k < positions.length(); ++k) {
            KitIndex p = positions[k];
            if (p >= 0 && p < n) r[k] = elements_.data()[p];
        }
        return r;
    }

    template <class F>
    Self apply(F f) const {
        Self r = Self::makeUninitialized(rows_, cols_);
        const T* s = elements_.data();
        T* d = r.data();
        for (KitIndex k = 0, n = elements_.length(); k < n; ++k) d[k] = f(s[k]);
        return r;
    }

protected:
    static KitIndex clampDim(KitIndex d) { return d < 0 ? 0 : d; }
    // rows·cols, refusing (as a failed allocation) a count that overflows.
    static KitIndex elementCount(KitIndex r, KitIndex c) {
        if (c > 0 && r > PTRDIFF_MAX / c) throw std::bad_array_new_length();
        return r * c;
    }

private:
    Vec elements_;
    KitIndex rows_ = 0;
    KitIndex cols_ = 0;
};
