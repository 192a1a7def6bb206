#include "engine/core/TypedArray.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/ArrayKernels.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ElementFunctions.h"
#include "engine/core/NaNKeys.h"
#include "platform/numerics/DComplexCholesky.h"
#include "platform/numerics/DComplexLU.h"
#include "platform/numerics/DComplexLeastSquares.h"
#include "platform/numerics/DComplexQR.h"
#include "platform/numerics/DComplexSVD.h"
#include "platform/numerics/DoubleCholesky.h"
#include "platform/numerics/DoubleLU.h"
#include "platform/numerics/DoubleLeastSquares.h"
#include "platform/numerics/DoubleQR.h"
#include "platform/numerics/DoubleSVD.h"
#include "platform/numerics/ExponentialGenerator.h"
#include "platform/numerics/KitMath.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

using namespace arraykernels;

namespace {

// ---- what the element type decides ----

// Of two element functions, the one for Element: the real one or the complex one.
template <class Element, class Real, class Complex>
constexpr auto realOrComplex(Real real, Complex complex) {
    if constexpr (std::is_same_v<Element, DComplex>)
        return complex;
    else
        return real;
}

// The key a sort orders by: a real element itself, a complex one its modulus.
inline double sortKey(double x) { return x; }
inline double sortKey(DComplex z) { return complexModulus(z); }

// a / b: real division, or the complex quotient formula.
inline double quotient(double a, double b) { return a / b; }
inline DComplex quotient(DComplex a, DComplex b) { return complexQuotient(a, b); }

// A matrix of the other element type in this one's: real parts, or widened.
inline DoubleGenMat converted(const DComplexGenMat& m) { return kitReal(m); }
inline DComplexGenMat converted(const DoubleGenMat& m) { return kitToComplex(m); }

// A real vector as a vector of Element (the real one itself).
template <class Element>
decltype(auto) asElements(const DoubleVec& v) {
    if constexpr (std::is_same_v<Element, DComplex>)
        return kitToComplex(v);
    else
        return (v);
}

// The real 1 x 1 zero that det and rcond give for a singular matrix.
NumericArray* realZero() {
    const double zero = 0.0;
    return DoubleArray::fromData(&zero, 1, 1);
}

// Dims codes of sum, prod, mean, cumsum and cumprod: the double truncated
// toward zero. Codes other than 0 and 1 (no caller passes one) act as -1.
int dimsCode(double dims) {
    const double t = std::trunc(dims);
    if (t == 0) return 0;
    if (t == 1) return 1;
    return -1;
}

// ---- kernels ----

// Arithmetic of two arrays of one class: 1 x 1 b: a op y; 1 x 1 a: x op b
// (b's shape); otherwise the elements pair in column order and the result has
// a's shape (equal counts, also for the different shapes that the row/column
// product switch lets through).
template <class Array, class F>
NumericArray* arithmetic(const Array& a, const Array& b, F f) {
    return guarded([&]() -> NumericArray* {
        const auto* pa = a.matrix().data();
        const auto* pb = b.matrix().data();
        // Results whose every element is written below are made without zero-filling
        // them first: on large arrays that pass costs as much as the arithmetic.
        if (isOneByOne(&b)) {
            Array* res = a.takeOffer() ? inPlace(a) : Array::createUnfilled(a.rows(), a.cols());
            if (!res) return nullptr;
            auto* d = res->matrix().data();
            const auto y = pb[0];
            for (std::int64_t k = 0, n = a.matrix().length(); k < n; ++k) d[k] = f(pa[k], y);
            return res;
        }
        if (isOneByOne(&a)) {
            Array* res = b.takeOffer() ? inPlace(b) : Array::createUnfilled(b.rows(), b.cols());
            if (!res) return nullptr;
            auto* d = res->matrix().data();
            const auto x = pa[0];
            for (std::int64_t k = 0, n = b.matrix().length(); k < n; ++k) d[k] = f(x, pb[k]);
            return res;
        }
        const std::int64_t n = std::min(a.matrix().length(), b.matrix().length());
        // A shorter b leaves the rest of the result at 0. Element k is read before it is
        // written, so an offered operand of the result's shape may take it.
        Array* res = nullptr;
        if (n == a.matrix().length()) {
            if (a.takeOffer())
                res = inPlace(a);
            else if (b.rows() == a.rows() && b.cols() == a.cols() && b.takeOffer())
                res = inPlace(b);
            else
                res = Array::createUnfilled(a.rows(), a.cols());
        } else {
            res = Array::create(a.rows(), a.cols());
        }
        if (!res) return nullptr;
        auto* d = res->matrix().data();
        for (std::int64_t k = 0; k < n; ++k) d[k] = f(pa[k], pb[k]);
        return res;
    });
}

// maxElements/minElements of two arrays of one class: max(rows) x max(cols),
// each element choose(first, second), which gives the second on a tie. With a
// 1 x 1 operand the real class keeps the scalar on a tie (it goes second) and
// the complex class the element (the scalar goes first); otherwise the tie
// goes to b.
template <class Array, class F>
NumericArray* chooseElements(const Array& a, const Array& b, F choose) {
    using Element = typename Array::Matrix::value_type;
    auto withScalar = [&](Element scalar, Element e) {
        return Array::kComplex ? choose(scalar, e) : choose(e, scalar);
    };
    return guarded([&]() -> NumericArray* {
        const auto& ma = a.matrix();
        const auto& mb = b.matrix();
        if (isOneByOne(&b)) {
            const Element y = mb[0];
            return mapElements(a, [&](Element x) { return withScalar(y, x); });
        }
        if (isOneByOne(&a)) {
            const Element x = ma[0];
            return mapElements(b, [&](Element e) { return withScalar(x, e); });
        }
        // Callers pass equal shapes, whose every place is written; places only one operand
        // reaches stay 0.
        const bool sameShape = ma.rows() == mb.rows() && ma.cols() == mb.cols();
        const int rows = std::max(a.rows(), b.rows()), cols = std::max(a.cols(), b.cols());
        Array* res = sameShape ? Array::createUnfilled(rows, cols) : Array::create(rows, cols);
        if (!res) return nullptr;
        auto& d = res->matrix();
        const KitIndex r = std::min(ma.rows(), mb.rows()), c = std::min(ma.cols(), mb.cols());
        for (KitIndex j = 0; j < c; ++j)
            for (KitIndex i = 0; i < r; ++i) d(i, j) = choose(ma(i, j), mb(i, j));
        return res;
    });
}

// [a, b] (horizontal) or [a; b] as a new Array: the result has the shorter
// side of the two along the join, and each operand gives the top-left part of
// itself that fits. Null when the shape is not allowed or memory runs out.
template <class Array>
Array* join(const typename Array::Matrix& a, const typename Array::Matrix& b, int horizontal) {
    const KitIndex r = horizontal ? std::min(a.rows(), b.rows()) : a.rows() + b.rows();
    const KitIndex c = horizontal ? a.cols() + b.cols() : std::min(a.cols(), b.cols());
    if (!NumericArray::sizeAllowed(r, c)) return nullptr;
    Array* res = Array::create(static_cast<int>(r), static_cast<int>(c));
    if (!res) return nullptr;
    auto& d = res->matrix();
    const KitIndex bi = horizontal ? 0 : a.rows(), bj = horizontal ? a.cols() : 0;
    for (KitIndex j = 0; j < std::min(c, a.cols()); ++j)
        for (KitIndex i = 0; i < std::min(r, a.rows()); ++i) d(i, j) = a(i, j);
    for (KitIndex j = 0; j < std::min(c - bj, b.cols()); ++j)
        for (KitIndex i = 0; i < std::min(r - bi, b.rows()); ++i) d(bi + i, bj + j) = b(i, j);
    return res;
}

// A reduction by dims code: 0 each column (1 x cols), 1 each row (rows x 1),
// else all elements (1 x 1). group reduces one column or row, whole all.
template <class Array, class Group, class Whole>
NumericArray* reduce(const typename Array::Matrix& m, double dims, Group group, Whole whole) {
    using Matrix = typename Array::Matrix;
    return guarded([&]() -> NumericArray* {
        switch (dimsCode(dims)) {
        case 0: {
            Matrix r(1, m.cols());
            for (KitIndex j = 0; j < m.cols(); ++j) r(0, j) = group(m.column(j));
            return Array::adopt(std::move(r));
        }
        case 1: {
            Matrix r(m.rows(), 1);
            for (KitIndex i = 0; i < m.rows(); ++i) r(i, 0) = group(m.row(i));
            return Array::adopt(std::move(r));
        }
        default: {
            const auto s = whole();
            return Array::fromData(&s, 1, 1);
        }
        }
    });
}

template <class Element>
Element productOf(KitSlice<const Element> s) {
    Element p(1.0);
    for (KitIndex k = 0; k < s.length(); ++k) p = kitMultiply(p, s[k]);
    return p;
}

// Running sums or products in the traversal order of the dims code: 0 down
// each column, 1 along each row (each restarting), -1 along row 0, then row
// 1, ... without restarting.
template <class Array, class Element, class F>
NumericArray* cumulate(const typename Array::Matrix& m, double dims, Element start, F f) {
    return guarded([&]() -> NumericArray* {
        typename Array::Matrix r(m.rows(), m.cols());
        const int code = dimsCode(dims);
        if (code == 0) {
            for (KitIndex j = 0; j < m.cols(); ++j) {
                Element acc = start;
                for (KitIndex i = 0; i < m.rows(); ++i) r(i, j) = acc = f(acc, m(i, j));
            }
        } else {
            Element acc = start;
            for (KitIndex i = 0; i < m.rows(); ++i) {
                if (code == 1) acc = start;
                for (KitIndex j = 0; j < m.cols(); ++j) r(i, j) = acc = f(acc, m(i, j));
            }
        }
        return Array::adopt(std::move(r));
    });
}

// A new real array of a's shape filled, in column order, from a copy of a generator.
template <class Array, class Generator>
NumericArray* filled(const Array& a, Generator& generator) {
    DoubleArray* res = DoubleArray::createUnfilled(a.rows(), a.cols());
    if (res) generator.fill(res->matrix().data(), res->matrix().length());
    return res;
}

// Does some element lie outside [-1, 1]? (NaN does not.)
bool anyOutsideUnit(const DoubleGenMat& m) {
    const double* p = m.data();
    for (std::int64_t k = 0, n = m.length(); k < n; ++k)
        if (p[k] < -1.0 || p[k] > 1.0) return true;
    return false;
}

bool anyNegative(const DoubleGenMat& m) {
    const double* p = m.data();
    for (std::int64_t k = 0, n = m.length(); k < n; ++k)
        if (p[k] < 0) return true;
    return false;
}

}  // namespace

// ---- creation and release ----

template <class E>
auto TypedArray<E>::create(int rows, int cols) -> Array* {
    if (!sizeAllowed(rows, cols)) return nullptr;
    return guarded([&]() -> Array* { return adopt(Matrix(rows, cols)); });
}

template <class E>
auto TypedArray<E>::createUnfilled(int rows, int cols) -> Array* {
    if (!sizeAllowed(rows, cols)) return nullptr;
    return guarded([&]() -> Array* { return adopt(Matrix::makeUninitialized(rows, cols)); });
}

template <class E>
auto TypedArray<E>::adopt(Matrix&& matrix) -> Array* {
    if (!sizeAllowed(matrix.rows(), matrix.cols())) return nullptr;
    Array* a = new (std::nothrow) Array();
    if (!a) return nullptr;
    a->matrix_ = new (std::nothrow) Matrix(std::move(matrix));
    if (!a->matrix_) {
        delete a;
        return nullptr;
    }
    return a;
}

template <class E>
auto TypedArray<E>::fromData(const E* data, int rows, int cols) -> Array* {
    if (!sizeAllowed(rows, cols)) return nullptr;
    return guarded([&]() -> Array* { return adopt(Matrix(data, rows, cols)); });
}

template <class E>
auto TypedArray<E>::copyOf(const NumericArray* source) -> Array* {
    using Other = typename ArrayTypes<std::conditional_t<kComplex, double, DComplex>>::Array;
    if (!source) return nullptr;
    if (kComplex ? source->isComplex() : source->isReal())
        return guarded([&]() -> Array* { return adopt(Matrix(static_cast<const Array*>(source)->matrix())); });
    if (kComplex ? source->isReal() : source->isComplex())
        return guarded([&]() -> Array* { return adopt(converted(static_cast<const Other*>(source)->matrix())); });
    return nullptr;
}

template <class E>
void TypedArray<E>::destroy(Array* array) {
    if (!array) return;
    delete array->matrix_;
    array->matrix_ = nullptr;
    delete array;
}

template <class E>
TypedArray<E>::~TypedArray() {
    sortKeys_ = nullptr;
    sortIndex_ = nullptr;
}

// ---- element access and copies ----

template <class E>
void TypedArray<E>::assign(const NumericArray* source) {
    if (!source || source == this) return;
    Array* copy = copyOf(source);
    if (!copy) return;
    std::swap(matrix_, copy->matrix_);
    destroy(copy);
}

template <class E>
void TypedArray<E>::clone(NumericArray** out) const {
    *out = copyOf(this);
}

template <class E>
int TypedArray<E>::anyZero() const {
    const auto isZero = realOrComplex<E>([](double x) { return isBitZero(x); },
                                         [](DComplex z) { return complexEqual(z, DComplex(0.0, 0.0)) != 0; });
    const E* p = matrix_->data();
    for (std::int64_t k = 0, n = matrix_->length(); k < n; ++k)
        if (isZero(p[k])) return 1;
    return 0;
}

template <class E>
int TypedArray<E>::anyZeroReal() const {
    const E* p = matrix_->data();
    for (std::int64_t k = 0, n = matrix_->length(); k < n; ++k)
        if (isBitZero(std::real(p[k]))) return 1;
    return 0;
}

template <class E>
void TypedArray<E>::setElementFrom(int row, int col, const NumericArray* source, int srow, int scol) {
    if constexpr (kComplex)
        (*matrix_)[position(row, col, rowCount())] = E(source->realAt(srow, scol), source->imagAt(srow, scol));
    else
        (*matrix_)[position(row, col, rowCount())] = source->realAt(srow, scol);
}

template <class E>
void TypedArray<E>::setNotElementFrom(int row, int col, const NumericArray* source, int srow, int scol) {
    const bool zero = source->realAt(srow, scol) == 0 && source->imagAt(srow, scol) == 0;
    (*matrix_)[position(row, col, rowCount())] = E(zero ? 1.0 : 0.0);
}

template <class E>
void TypedArray<E>::setComplexElement(int row, int col, double re, double im) {
    if constexpr (kComplex)
        (*matrix_)[position(row, col, rowCount())] = E(re, im);
    else
        (*matrix_)[position(row, col, rowCount())] = re;
}

template <class E>
void TypedArray<E>::setElement(int row, int col, double x) {
    (*matrix_)[position(row, col, rowCount())] = E(x);
}

template <class E>
double TypedArray<E>::realAt(int row, int col) const {
    return std::real((*matrix_)[position(row, col, rowCount())]);
}

template <class E>
double TypedArray<E>::imagAt(int row, int col) const {
    if constexpr (kComplex)
        return (*matrix_)[position(row, col, rowCount())].imag();
    else
        return 0.0;
}

template <class E>
NumericArray* TypedArray<E>::toRealArray() const {
    if constexpr (kComplex)
        return TypedArray::abs();
    else
        return copyOf(this);
}

template <class E>
NumericArray* TypedArray<E>::conj() const {
    if constexpr (kComplex)
        return guarded([&]() -> NumericArray* { return adopt(kitConj(*matrix_)); });
    else
        return copyOf(this);
}

template <class E>
NumericArray* TypedArray<E>::real() const {
    return DoubleArray::copyOf(this);
}

template <class E>
NumericArray* TypedArray<E>::imag() const {
    if constexpr (kComplex)
        return guarded([&]() -> NumericArray* { return DoubleArray::adopt(kitImag(*matrix_)); });
    else
        return create(rowCount(), colCount());
}

template <class E>
NumericArray* TypedArray<E>::zerosLike() const {
    return create(rowCount(), colCount());
}

template <class E>
void TypedArray<E>::reshape(int r, int c) {
    matrix_->reshape(r, c);
}

template <class E>
NumericArray* TypedArray<E>::toRowVector() const {
    return fromData(matrix_->data(), 1, static_cast<int>(matrix_->length()));
}

template <class E>
NumericArray* TypedArray<E>::select(const IntVec& rowIndex, const IntVec& colIndex) const {
    return guarded([&]() -> NumericArray* { return adopt(matrix_->pick(rowIndex, colIndex)); });
}

template <class E>
NumericArray* TypedArray<E>::selectLinear(const IntVec& index) const {
    return guarded([&]() -> NumericArray* {
        auto v = matrix_->pick(index);
        return adopt(Matrix(v, 1, v.length()));
    });
}

template <class E>
NumericArray* TypedArray<E>::concat(const NumericArray* other, int horizontal) const {
    return withOperand(
        self(), other, [&](const Array& b) { return join<Array>(*matrix_, b.matrix(), horizontal); },
        [&] { return onComplexCopy(*this, [&](NumericArray* c) { return c->concat(other, horizontal); }); });
}

template <class E>
NumericArray* TypedArray<E>::transpose() const {
    return guarded([&]() -> NumericArray* { return adopt(matrix_->transpose()); });
}

// ---- sort ----

template <class E>
void TypedArray<E>::sort(NumericArray** sorted, NumericArray** index) const {
    const int r = rowCount(), c = colCount();
    Array* out = copyOf(this);
    DoubleArray* idx = DoubleArray::create(r, c);
    if (!out || !idx) {
        destroy(out);
        DoubleArray::destroy(idx);
        *sorted = nullptr;
        *index = nullptr;
        return;
    }
    // A vector is sorted whole, a matrix column by column; the copy's column is the
    // key buffer and the index's the index buffer, both sorted in place.
    const bool vector = r == 1 || c == 1;
    const int len = vector ? r * c : r;
    const int groups = vector ? 1 : c;
    // Complex keys are their moduli, each computed once: a comparison then costs a load.
    std::vector<double> moduli;
    if constexpr (kComplex) {
        if (!guarded([&] {
                moduli.resize(static_cast<size_t>(len));
                return true;
            })) {
            destroy(out);
            DoubleArray::destroy(idx);
            *sorted = nullptr;
            *index = nullptr;
            return;
        }
    }
    for (int j = 0; j < groups; ++j) {
        E* keys = out->matrix().data() + static_cast<std::int64_t>(len) * j;
        double* ramp = idx->matrix().data() + static_cast<std::int64_t>(len) * j;
        for (int i = 0; i < len; ++i) ramp[i] = i + 1.0;
        const int numbers = NaNKeys::moveLast(keys, ramp, len, [](E x) { return std::isnan(sortKey(x)); });
        if constexpr (kComplex)
            for (int i = 0; i < numbers; ++i) moduli[static_cast<size_t>(i)] = complexModulus(keys[i]);
        sortKeys_ = keys;
        sortIndex_ = ramp;
        sortModuli_ = moduli.data();
        quickSort(0, numbers - 1);
    }
    sortKeys_ = nullptr;
    sortIndex_ = nullptr;
    sortModuli_ = nullptr;
    *sorted = out;
    *index = idx;
}

template <class E>
void TypedArray<E>::swapSorted(int a, int b) const {
    std::swap(sortKeys_[a], sortKeys_[b]);
    std::swap(sortIndex_[a], sortIndex_[b]);
    if constexpr (kComplex) std::swap(sortModuli_[a], sortModuli_[b]);
}

template <class E>
int TypedArray<E>::partition(int lo, int hi) const {
    const double pivot = sortKeyAt(lo);
    int i = lo - 1, j = hi + 1;
    for (;;) {
        do --j;
        while (sortKeyAt(j) > pivot);
        do ++i;
        while (sortKeyAt(i) < pivot);
        if (j <= i) return j;
        swapSorted(i, j);
    }
}

template <class E>
void TypedArray<E>::quickSort(int lo, int hi) const {
    if (lo >= hi) return;
    // Heap sort of [l, h], for ranges whose splits keep coming out lopsided.
    auto heapSort = [&](int l, int h) {
        const int n = h - l + 1;
        auto sift = [&](int root, int end) {
            for (;;) {
                int child = 2 * root + 1;
                if (child >= end) return;
                if (child + 1 < end && sortKeyAt(l + child) < sortKeyAt(l + child + 1)) ++child;
                if (!(sortKeyAt(l + root) < sortKeyAt(l + child))) return;
                swapSorted(l + root, l + child);
                root = child;
            }
        };
        for (int s = n / 2 - 1; s >= 0; --s) sift(s, n);
        for (int end = n - 1; end > 0; --end) {
            swapSorted(l, l + end);
            sift(0, end);
        }
    };
    // Distinct keys have one sorted order, whatever the steps: keys that already rise
    // strictly (data sorted before) stay as they are, keys that fall strictly are reversed,
    // each after one look instead of the first key's lopsided splits.
    auto strictly = [&](int l, int h, bool rise) {
        for (int k = l; k < h; ++k)
            if (!(rise ? sortKeyAt(k) < sortKeyAt(k + 1) : sortKeyAt(k) > sortKeyAt(k + 1))) return false;
        return true;
    };
    struct Range {
        int lo, hi, depth;
    };
    // Partitions around the first key exactly as the sort steps say; a range
    // still being split after 4 log2(n) + 8 levels (ordered or patterned
    // input, where each split peels off a few keys) is finished by heap
    // sort instead, so the work stays O(n log n).
    int depthLimit = 8;
    for (int n = hi - lo + 1; n > 1; n >>= 1) depthLimit += 4;
    if (strictly(lo, hi, true)) return;
    if (strictly(lo, hi, false)) {
        for (int l = lo, h = hi; l < h; ++l, --h) swapSorted(l, h);
        return;
    }
    // The smaller part is always handled first and the larger waits here, so
    // the list never holds more than log2(n) ranges.
    std::vector<Range> pending;
    pending.push_back({lo, hi, 0});
    while (!pending.empty()) {
        Range rg = pending.back();
        pending.pop_back();
        while (rg.lo < rg.hi) {
            if (rg.depth > depthLimit) {
                heapSort(rg.lo, rg.hi);
                break;
            }
            const int p = partition(rg.lo, rg.hi);
            Range left{rg.lo, p, rg.depth + 1}, right{p + 1, rg.hi, rg.depth + 1};
            if (p - rg.lo < rg.hi - p) {
                pending.push_back(right);
                rg = left;
            } else {
                pending.push_back(left);
                rg = right;
            }
        }
    }
}

// ---- factorisations ----

template <class E>
int TypedArray<E>::chol(NumericArray** out, const char*) const {
    if (rowCount() != colCount()) return 1;
    int status = 1;
    NumericArray* res = guarded([&]() -> NumericArray* {
        typename ArrayTypes<E>::Cholesky ch(*matrix_);
        if (ch.rank() != matrix_->rows() || !ch.isPositiveDefinite()) return nullptr;
        status = 0;
        return adopt(Matrix(ch.worked()));
    });
    if (status != 0) return 1;
    if (!res) return -1;
    *out = res;
    return 0;
}

template <class E>
int TypedArray<E>::qr(NumericArray** factored, NumericArray** q, NumericArray** permutation, const char*,
                      int pivoting) const {
    NumericArray* f = nullptr;
    NumericArray* qa = nullptr;
    NumericArray* pa = nullptr;
    *factored = *q = *permutation = nullptr;
    // Q and the permutation are m x m whatever the columns: a tall vector could ask for
    // far more than the element limit, so nothing is made past it.
    const std::int64_t m = rowCount(), n = colCount();
    if (!sizeAllowed(m, m) || !sizeAllowed(m, n)) return -1;
    guarded([&]() -> int {
        typename ArrayTypes<E>::QR dec(*matrix_, pivoting != 0);
        const KitIndex m = matrix_->rows();
        // Column j of the permutation output is e_j reordered by the pivots:
        // element k is e_j[pivot[k]] (the pivots name columns, so places
        // beyond them keep their own row).
        Matrix perm(m, m);
        const IntVec& piv = dec.pivots();
        for (KitIndex k = 0; k < m; ++k) {
            const KitIndex src = (pivoting != 0 && k < piv.length()) ? piv[k] : k;
            if (src >= 0 && src < m) perm(k, src) = E(1.0);
        }
        f = adopt(Matrix(dec.worked()));
        qa = adopt(dec.q());
        pa = adopt(std::move(perm));
        return 0;
    });
    if (!f || !qa || !pa) {
        release(f);
        release(qa);
        release(pa);
        f = qa = pa = nullptr;
    }
    *factored = f;
    *q = qa;
    *permutation = pa;
    return (f && qa && pa) ? 0 : -1;
}

template <class E>
int TypedArray<E>::lu(NumericArray** factors, NumericArray** pivots) const {
    if (rowCount() != colCount()) return 1;
    int status = 1;
    NumericArray* f = nullptr;
    NumericArray* p = nullptr;
    guarded([&]() -> int {
        typename ArrayTypes<E>::LU dec(*matrix_);
        if (dec.isSingular()) return 0;
        status = 0;
        f = adopt(Matrix(dec.factors()));
        // The pivots as real numbers: a column from the real class, a row from the complex one.
        const IntVec& piv = dec.pivots();
        DoubleGenMat pm(kComplex ? 1 : piv.length(), kComplex ? piv.length() : 1);
        for (KitIndex k = 0; k < piv.length(); ++k) pm[k] = piv[k];
        p = DoubleArray::adopt(std::move(pm));
        return 0;
    });
    if (status != 0) return 1;
    if (!f || !p) {
        release(f);
        release(p);
        return -1;
    }
    *factors = f;
    *pivots = p;
    return 0;
}

template <class E>
int TypedArray<E>::svd(NumericArray** s, NumericArray** u, NumericArray** v) const {
    const bool wantU = *u != nullptr, wantV = *v != nullptr;
    *s = *u = *v = nullptr;
    // Either factor asked for makes both the full m x m and n x n matrices; neither may pass
    // the element limit.
    const std::int64_t m = rowCount(), n = colCount();
    if ((wantU || wantV) && (!sizeAllowed(m, m) || !sizeAllowed(n, n))) return -1;
    NumericArray* sa = nullptr;
    NumericArray* ua = nullptr;
    NumericArray* va = nullptr;
    guarded([&]() -> int {
        typename ArrayTypes<E>::SVD dec(*matrix_, wantU, wantV);
        const auto& sv = asElements<E>(dec.singularValues());
        sa = adopt(Matrix(sv, sv.length(), 1));
        ua = adopt(wantU ? Matrix(dec.u()) : Matrix());
        va = adopt(wantV ? Matrix(dec.v()) : Matrix());
        return 0;
    });
    if (!sa || !ua || !va) {
        release(sa);
        release(ua);
        release(va);
        sa = ua = va = nullptr;
    }
    *s = sa;
    *u = ua;
    *v = va;
    return sa ? 0 : -1;
}

template <class E>
NumericArray* TypedArray<E>::inverse() const {
    if (rowCount() != colCount()) return nullptr;
    return guarded([&]() -> NumericArray* {
        typename ArrayTypes<E>::LU dec(*matrix_);
        if (dec.isSingular()) return nullptr;
        return adopt(dec.inverse());
    });
}

template <class E>
NumericArray* TypedArray<E>::det() const {
    if (rowCount() != colCount()) return nullptr;
    return guarded([&]() -> NumericArray* {
        typename ArrayTypes<E>::LU dec(*matrix_);
        if (dec.isSingular()) return realZero();
        const E d = dec.determinant();
        return fromData(&d, 1, 1);
    });
}

template <class E>
NumericArray* TypedArray<E>::rcond() const {
    return guarded([&]() -> NumericArray* {
        typename ArrayTypes<E>::LU dec(*matrix_);
        if (dec.isSingular()) return realZero();
        const E r(dec.rcond());
        return fromData(&r, 1, 1);
    });
}

template <class E>
NumericArray* TypedArray<E>::trace() const {
    // The diagonal, bounded by the smaller side so a non-square array is
    // never read past its storage.
    const int n = std::min(rowCount(), colCount());
    E t(0.0);
    for (int k = 0; k < n; ++k) t += (*matrix_)(k, k);
    return fromData(&t, 1, 1);
}

template <class E>
NumericArray* TypedArray<E>::solve(const NumericArray* other) const {
    return withOperand(
        self(), other,
        [&](const Array& b) {
            return guarded([&]() -> NumericArray* {
                typename ArrayTypes<E>::LeastSquares ls(*matrix_);
                // An exact zero on the triangular factor's diagonal: no solution, so
                // the caller reports the matrix singular.
                if (ls.isSingular()) return nullptr;
                return adopt(ls.solve(b.matrix()));
            });
        },
        [&] { return onComplexCopy(*this, [&](NumericArray* c) { return c->solve(other); }); });
}

template <class E>
NumericArray* TypedArray<E>::matrixProduct(const NumericArray* other) const {
    return withOperand(
        self(), other,
        [&](const Array& b) {
            return guarded([&]() -> NumericArray* { return adopt(kitProduct(*matrix_, b.matrix())); });
        },
        [&] { return onComplexCopy(*this, [&](NumericArray* c) { return c->matrixProduct(other); }); });
}

// ---- reductions ----

template <class E>
NumericArray* TypedArray<E>::sum(double dims) const {
    const Matrix& m = *matrix_;
    return reduce<Array>(
        m, dims, [](KitSlice<const E> s) { return kitSum(s); }, [&] { return kitSum(m.all()); });
}

template <class E>
NumericArray* TypedArray<E>::mean(double dims) const {
    const Matrix& m = *matrix_;
    return reduce<Array>(
        m, dims, [](KitSlice<const E> s) { return kitMean(s); }, [&] { return kitMean(m.all()); });
}

template <class E>
NumericArray* TypedArray<E>::prod(double dims) const {
    const Matrix& m = *matrix_;
    return reduce<Array>(m, dims, productOf<E>, [&] {
        E p(1.0);  // all elements, in row order
        for (KitIndex i = 0; i < m.rows(); ++i)
            for (KitIndex j = 0; j < m.cols(); ++j) p = kitMultiply(p, m(i, j));
        return p;
    });
}

template <class E>
NumericArray* TypedArray<E>::cumsum(double dims) const {
    return cumulate<Array>(*matrix_, dims, E(0.0), [](E a, E x) { return a + x; });
}

template <class E>
NumericArray* TypedArray<E>::cumprod(double dims) const {
    return cumulate<Array>(*matrix_, dims, E(1.0), [](E a, E x) { return kitMultiply(a, x); });
}

// ---- element functions ----

template <class E>
NumericArray* TypedArray<E>::round() const {
    return mapElements(self(), realOrComplex<E>(elemRound, complexRound));
}
template <class E>
NumericArray* TypedArray<E>::fix() const {
    return mapElements(self(), realOrComplex<E>(elemFix, complexFix));
}
template <class E>
NumericArray* TypedArray<E>::ceil() const {
    return mapElements(self(), realOrComplex<E>(elemCeil, complexCeil));
}
template <class E>
NumericArray* TypedArray<E>::floor() const {
    return mapElements(self(), realOrComplex<E>(elemFloor, complexFloor));
}
template <class E>
NumericArray* TypedArray<E>::sign() const {
    // The complex function as a lambda, so the loop inlines it rather than calling through a pointer.
    return mapElements(self(), realOrComplex<E>(elemSign, [](DComplex z) { return complexSign(z); }));
}

// The classifications give real 0/1 arrays; a complex element counts when either part does
// (both parts, for isFinite).
template <class E>
NumericArray* TypedArray<E>::isNan() const {
    return mapElements<DoubleArray>(self(), realOrComplex<E>(elemIsNan, [](DComplex z) {
                                        return (std::isnan(z.real()) || std::isnan(z.imag())) ? 1.0 : 0.0;
                                    }));
}
template <class E>
NumericArray* TypedArray<E>::isInf() const {
    return mapElements<DoubleArray>(self(), realOrComplex<E>(elemIsInf, [](DComplex z) {
                                        return (std::isinf(z.real()) || std::isinf(z.imag())) ? 1.0 : 0.0;
                                    }));
}
template <class E>
NumericArray* TypedArray<E>::isFinite() const {
    return mapElements<DoubleArray>(self(), realOrComplex<E>(elemFinite, [](DComplex z) {
                                        return (std::isfinite(z.real()) && std::isfinite(z.imag())) ? 1.0 : 0.0;
                                    }));
}

// Absolute values, real: a complex element's modulus without intermediate overflow.
template <class E>
NumericArray* TypedArray<E>::abs() const {
    return mapElements<DoubleArray>(self(),
                                    realOrComplex<E>([](double x) { return std::fabs(x); },
                                                     [](DComplex z) { return std::hypot(z.real(), z.imag()); }));
}

template <class E>
NumericArray* TypedArray<E>::cos() const {
    return mapElements(self(), [](E x) { return std::cos(x); });
}
template <class E>
NumericArray* TypedArray<E>::cosh() const {
    return mapElements(self(), [](E x) { return std::cosh(x); });
}
template <class E>
NumericArray* TypedArray<E>::exp() const {
    return mapElements(self(), [](E x) { return std::exp(x); });
}
template <class E>
NumericArray* TypedArray<E>::sin() const {
    return mapElements(self(), [](E x) { return std::sin(x); });
}
template <class E>
NumericArray* TypedArray<E>::sinh() const {
    return mapElements(self(), [](E x) { return std::sinh(x); });
}

// The complex tangents are the quotients sin/cos and sinh/cosh by the quotient formula.
template <class E>
NumericArray* TypedArray<E>::tan() const {
    return mapElements(self(), realOrComplex<E>([](double x) { return std::tan(x); },
                                                [](DComplex z) { return complexQuotient(std::sin(z), std::cos(z)); }));
}
template <class E>
NumericArray* TypedArray<E>::tanh() const {
    return mapElements(self(),
                       realOrComplex<E>([](double x) { return std::tanh(x); },
                                        [](DComplex z) { return complexQuotient(std::sinh(z), std::cosh(z)); }));
}

// A real array with an element outside the real function's domain hands the
// whole to a complex copy of itself. The arc tangent of every real number is
// real, so real input stays real there.
template <class E>
NumericArray* TypedArray<E>::asin() const {
    if constexpr (!kComplex)
        if (anyOutsideUnit(*matrix_)) return onComplexCopy(*this, [](NumericArray* c) { return c->asin(); });
    return mapElements(self(), realOrComplex<E>([](double x) { return std::asin(x); }, complexAsin));
}
template <class E>
NumericArray* TypedArray<E>::acos() const {
    if constexpr (!kComplex)
        if (anyOutsideUnit(*matrix_)) return onComplexCopy(*this, [](NumericArray* c) { return c->acos(); });
    return mapElements(self(), realOrComplex<E>([](double x) { return std::acos(x); }, complexAcos));
}
template <class E>
NumericArray* TypedArray<E>::atan() const {
    return mapElements(self(), realOrComplex<E>([](double x) { return std::atan(x); }, complexAtan));
}
template <class E>
NumericArray* TypedArray<E>::log() const {
    if constexpr (!kComplex)
        if (anyNegative(*matrix_)) return onComplexCopy(*this, [](NumericArray* c) { return c->log(); });
    return mapElements(self(), [](E x) { return std::log(x); });
}

// ---- arithmetic: a real array meets a complex other on a complex copy of
// itself, except for the symmetric + and .*, which the complex other does ----

template <class E>
NumericArray* TypedArray<E>::add(const NumericArray* other) const {
    return withOperand(
        self(), other, [&](const Array& b) { return arithmetic(self(), b, [](E x, E y) { return x + y; }); },
        [&] { return other->add(this); });
}

template <class E>
NumericArray* TypedArray<E>::subtract(const NumericArray* other) const {
    return withOperand(
        self(), other, [&](const Array& b) { return arithmetic(self(), b, [](E x, E y) { return x - y; }); },
        [&] { return onComplexCopy(*this, [&](NumericArray* c) { return c->subtract(other); }); });
}

template <class E>
NumericArray* TypedArray<E>::multiplyElements(const NumericArray* other) const {
    return withOperand(
        self(), other,
        [&](const Array& b) { return arithmetic(self(), b, [](E x, E y) { return kitMultiply(x, y); }); },
        [&] { return other->multiplyElements(this); });
}

template <class E>
NumericArray* TypedArray<E>::divideElements(const NumericArray* other) const {
    return withOperand(
        self(), other, [&](const Array& b) { return arithmetic(self(), b, [](E x, E y) { return quotient(x, y); }); },
        [&] { return onComplexCopy(*this, [&](NumericArray* c) { return c->divideElements(other); }); });
}

template <class E>
NumericArray* TypedArray<E>::maxElements(const NumericArray* other) const {
    return withOperand(
        self(), other,
        [&](const Array& b) {
            return chooseElements(self(), b, realOrComplex<E>(maxReal, [](DComplex x, DComplex y) {
                                      return maxComplexByMagnitude(x, y);
                                  }));
        },
        [&] { return other->maxElements(this); });
}

template <class E>
NumericArray* TypedArray<E>::minElements(const NumericArray* other) const {
    return withOperand(
        self(), other,
        [&](const Array& b) {
            return chooseElements(self(), b, realOrComplex<E>(minReal, [](DComplex x, DComplex y) {
                                      return minComplexByMagnitude(x, y);
                                  }));
        },
        [&] { return other->minElements(this); });
}

// ---- relations and logical operations: real 0/1 results over real parts ----

template <class E>
NumericArray* TypedArray<E>::greater(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return a > b ? 1.0 : 0.0; });
}
template <class E>
NumericArray* TypedArray<E>::greaterEqual(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return a >= b ? 1.0 : 0.0; });
}
template <class E>
NumericArray* TypedArray<E>::less(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return a < b ? 1.0 : 0.0; });
}
template <class E>
NumericArray* TypedArray<E>::lessEqual(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return a <= b ? 1.0 : 0.0; });
}
template <class E>
NumericArray* TypedArray<E>::logicalAnd(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return (!isBitZero(a) && !isBitZero(b)) ? 1.0 : 0.0; });
}
template <class E>
NumericArray* TypedArray<E>::logicalOr(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return (!isBitZero(a) || !isBitZero(b)) ? 1.0 : 0.0; });
}
template <class E>
NumericArray* TypedArray<E>::atan2(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return std::atan2(a, b); });
}
template <class E>
NumericArray* TypedArray<E>::rem(const NumericArray* other) const {
    return pairToReal(self(), other, [](double a, double b) { return std::fmod(a, b); });
}

// == and != compare both parts whichever operand is complex, so a real array
// lets a complex other answer them (both are symmetric, the pairing rules
// included); a complex array reads a real other with imaginary parts 0.
template <class E>
NumericArray* TypedArray<E>::equal(const NumericArray* other) const {
    if (!kComplex && other->isComplex()) return other->equal(this);
    return pairToReal(self(), Elements<Array>(self()), other, PartsAs<E>(other),
                      [](E a, E b) { return a == b ? 1.0 : 0.0; });
}
template <class E>
NumericArray* TypedArray<E>::notEqual(const NumericArray* other) const {
    if (!kComplex && other->isComplex()) return other->notEqual(this);
    return pairToReal(self(), Elements<Array>(self()), other, PartsAs<E>(other),
                      [](E a, E b) { return a != b ? 1.0 : 0.0; });
}

// ---- random fills: real arrays of this shape (the generator is a copy; the
// caller's does not advance) ----

template <class E>
NumericArray* TypedArray<E>::fillExponential(ExponentialGenerator generator) const {
    return filled(self(), generator);
}
template <class E>
NumericArray* TypedArray<E>::fillNormal(NormalGenerator generator) const {
    return filled(self(), generator);
}
template <class E>
NumericArray* TypedArray<E>::fillUniform(UniformGenerator generator) const {
    return filled(self(), generator);
}

template class TypedArray<double>;
template class TypedArray<DComplex>;
