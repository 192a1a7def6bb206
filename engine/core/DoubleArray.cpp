#include "engine/core/DoubleArray.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/ArrayConcat.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/ElementFunctions.h"
#include "engine/core/NaNKeys.h"
#include "platform/numerics/DoubleCholesky.h"
#include "platform/numerics/DoubleLU.h"
#include "platform/numerics/DoubleLeastSquares.h"
#include "platform/numerics/DoubleQR.h"
#include "platform/numerics/DoubleSVD.h"
#include "platform/numerics/ExponentialGenerator.h"
#include "platform/numerics/KitMath.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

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
    ~Temp() { NumericArray::release(p); }
    Temp(const Temp&) = delete;
    Temp& operator=(const Temp&) = delete;
};

bool isOneByOne(const NumericArray* a) { return a->rows() == 1 && a->cols() == 1; }

// The real parts of any array, read in place: a complex array's storage is
// (re, im) pairs, so its real parts are every second double.
struct RealParts {
    const double* p;
    int stride;
    int rows;
    explicit RealParts(const NumericArray* a)
        : p(a->data()), stride(a->isComplex() ? 2 : 1), rows(a->rows()) {}
    double operator[](std::int64_t k) const { return p[k * stride]; }
    double at(int i, int j) const { return p[(static_cast<std::int64_t>(rows) * j + i) * stride]; }
};

// Dims codes of sum, prod, mean, cumsum and cumprod: the double truncated
// toward zero. Codes other than 0 and 1 (no caller passes one) act as -1.
int dimsCode(double dims) {
    const double t = std::trunc(dims);
    if (t == 0)
        return 0;
    if (t == 1)
        return 1;
    return -1;
}

// An operand whose holder offered its storage, as the result to write over.
DoubleArray* inPlace(const DoubleArray& a) { return const_cast<DoubleArray*>(&a); }

// An element-wise operation with a real result under the pairing rules: a
// 1 x 1 this meets every element of other (other's shape), a 1 x 1 other
// meets every element of this (this shape), otherwise element (i, j) meets
// element (i, j) over min(rows) x min(cols). other is read by real parts.
template <class F>
NumericArray* pairToReal(const DoubleArray& a, const NumericArray* other, F f) {
    return guarded([&]() -> NumericArray* {
        const RealParts b(other);
        const double* pa = a.matrix().data();
        if (isOneByOne(&a)) {
            const int r = other->rows(), c = other->cols();
            DoubleArray* res = DoubleArray::create(r, c);
            if (!res)
                return nullptr;
            double* d = res->matrix().data();
            const double x = pa[0];
            const std::int64_t n = static_cast<std::int64_t>(r) * c;
            for (std::int64_t k = 0; k < n; ++k)
                d[k] = f(x, b[k]);
            return res;
        }
        if (isOneByOne(other)) {
            DoubleArray* res = DoubleArray::create(a.rows(), a.cols());
            if (!res)
                return nullptr;
            double* d = res->matrix().data();
            const double y = b[0];
            const std::int64_t n = a.matrix().length();
            for (std::int64_t k = 0; k < n; ++k)
                d[k] = f(pa[k], y);
            return res;
        }
        const int r = std::min(a.rows(), other->rows()), c = std::min(a.cols(), other->cols());
        DoubleArray* res = DoubleArray::create(r, c);
        if (!res)
            return nullptr;
        DoubleGenMat& d = res->matrix();
        const int ar = a.rows();
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < r; ++i)
                d(i, j) = f(pa[static_cast<std::int64_t>(ar) * j + i], b.at(i, j));
        return res;
    });
}

// Arithmetic of two real arrays: 1 x 1 other: this op y; 1 x 1 this: x op
// other (other's shape); otherwise the elements pair in column order and the
// result has this array's shape (equal counts, also for the different shapes
// that the row/column product switch lets through).
template <class F>
NumericArray* arithmetic(const DoubleArray& a, const DoubleArray& b, F f) {
    return guarded([&]() -> NumericArray* {
        const double* pa = a.matrix().data();
        const double* pb = b.matrix().data();
        // Results whose every element is written below are made without zero-filling
        // them first: on large arrays that pass costs as much as the arithmetic.
        if (isOneByOne(&b)) {
            DoubleArray* res = a.takeOffer() ? inPlace(a) : DoubleArray::createUnfilled(a.rows(), a.cols());
            if (!res)
                return nullptr;
            double* d = res->matrix().data();
            const double y = pb[0];
            for (std::int64_t k = 0, n = a.matrix().length(); k < n; ++k)
                d[k] = f(pa[k], y);
            return res;
        }
        if (isOneByOne(&a)) {
            DoubleArray* res = b.takeOffer() ? inPlace(b) : DoubleArray::createUnfilled(b.rows(), b.cols());
            if (!res)
                return nullptr;
            double* d = res->matrix().data();
            const double x = pa[0];
            for (std::int64_t k = 0, n = b.matrix().length(); k < n; ++k)
                d[k] = f(x, pb[k]);
            return res;
        }
        const std::int64_t n = std::min(a.matrix().length(), b.matrix().length());
        // A shorter b leaves the rest of the result at 0. Element k is read before it is
        // written, so an offered operand of the result's shape may take it.
        DoubleArray* res = nullptr;
        if (n == a.matrix().length()) {
            if (a.takeOffer())
                res = inPlace(a);
            else if (b.rows() == a.rows() && b.cols() == a.cols() && b.takeOffer())
                res = inPlace(b);
            else
                res = DoubleArray::createUnfilled(a.rows(), a.cols());
        } else {
            res = DoubleArray::create(a.rows(), a.cols());
        }
        if (!res)
            return nullptr;
        double* d = res->matrix().data();
        for (std::int64_t k = 0; k < n; ++k)
            d[k] = f(pa[k], pb[k]);
        return res;
    });
}

// A new array of this shape with f applied to every element (or a itself when it was
// offered: each element is read before it is written).
template <class F>
NumericArray* mapElements(const DoubleArray& a, F f) {
    DoubleArray* res = a.takeOffer() ? inPlace(a) : DoubleArray::createUnfilled(a.rows(), a.cols());
    if (!res)
        return nullptr;
    const double* s = a.matrix().data();
    double* d = res->matrix().data();
    for (std::int64_t k = 0, n = a.matrix().length(); k < n; ++k)
        d[k] = f(s[k]);
    return res;
}

// Does some element lie outside [-1, 1]? (NaN does not.)
bool anyOutsideUnit(const DoubleGenMat& m) {
    const double* p = m.data();
    for (std::int64_t k = 0, n = m.length(); k < n; ++k)
        if (p[k] < -1.0 || p[k] > 1.0)
            return true;
    return false;
}

bool anyNegative(const DoubleGenMat& m) {
    const double* p = m.data();
    for (std::int64_t k = 0, n = m.length(); k < n; ++k)
        if (p[k] < 0)
            return true;
    return false;
}

// Runs op on a complex copy of a (released afterwards).
template <class F>
NumericArray* onComplexCopy(const DoubleArray& a, F op) {
    Temp c(ComplexArray::copyOf(&a));
    if (!c.p)
        return nullptr;
    return op(c.p);
}


}  // namespace

// ---- creation and release ----

DoubleArray* DoubleArray::create(int rows, int cols) {
    if (!sizeAllowed(rows, cols))
        return nullptr;
    return guarded([&]() -> DoubleArray* { return adopt(DoubleGenMat(rows, cols)); });
}

DoubleArray* DoubleArray::createUnfilled(int rows, int cols) {
    if (!sizeAllowed(rows, cols))
        return nullptr;
    return guarded([&]() -> DoubleArray* { return adopt(DoubleGenMat::makeUninitialized(rows, cols)); });
}

DoubleArray* DoubleArray::adopt(DoubleGenMat&& matrix) {
    if (!sizeAllowed(matrix.rows(), matrix.cols()))
        return nullptr;
    DoubleArray* a = new (std::nothrow) DoubleArray();
    if (!a)
        return nullptr;
    a->matrix_ = new (std::nothrow) DoubleGenMat(std::move(matrix));
    if (!a->matrix_) {
        delete a;
        return nullptr;
    }
    return a;
}

DoubleArray* DoubleArray::fromData(const double* data, int rows, int cols) {
    if (!sizeAllowed(rows, cols))
        return nullptr;
    return guarded([&]() -> DoubleArray* { return adopt(DoubleGenMat(data, rows, cols)); });
}

DoubleArray* DoubleArray::copyOf(const NumericArray* source) {
    if (!source)
        return nullptr;
    if (source->isReal())
        return guarded([&]() -> DoubleArray* {
            return adopt(DoubleGenMat(static_cast<const DoubleArray*>(source)->matrix()));
        });
    if (source->isComplex())
        return guarded([&]() -> DoubleArray* {
            return adopt(kitReal(static_cast<const ComplexArray*>(source)->matrix()));
        });
    return nullptr;
}

void DoubleArray::destroy(DoubleArray* array) {
    if (!array)
        return;
    delete array->matrix_;
    array->matrix_ = nullptr;
    delete array;
}

DoubleArray::~DoubleArray() {
    sortKeys_ = nullptr;
    sortIndex_ = nullptr;
}

void DoubleArray::setRow(int i, const DoubleVec& v) { matrix_->setRow(i, v); }

// ---- element access and copies ----

void DoubleArray::assign(const NumericArray* source) {
    if (!source || source == this)
        return;
    DoubleArray* copy = copyOf(source);
    if (!copy)
        return;
    std::swap(matrix_, copy->matrix_);
    destroy(copy);
}

void DoubleArray::clone(NumericArray** out) const { *out = copyOf(this); }
int DoubleArray::rows() const { return static_cast<int>(matrix_->rows()); }
int DoubleArray::cols() const { return static_cast<int>(matrix_->cols()); }

int DoubleArray::anyZero() const { return anyZeroReal(); }

int DoubleArray::anyZeroReal() const {
    const double* p = matrix_->data();
    for (std::int64_t k = 0, n = matrix_->length(); k < n; ++k)
        if (isBitZero(p[k]))
            return 1;
    return 0;
}

void DoubleArray::setElementFrom(int row, int col, const NumericArray* source, int srow, int scol) {
    (*matrix_)[position(row, col, rows())] = source->realAt(srow, scol);
}

void DoubleArray::setNotElementFrom(int row, int col, const NumericArray* source, int srow, int scol) {
    const bool zero = source->realAt(srow, scol) == 0 && source->imagAt(srow, scol) == 0;
    (*matrix_)[position(row, col, rows())] = zero ? 1.0 : 0.0;
}

void DoubleArray::setComplexElement(int row, int col, double re, double) {
    (*matrix_)[position(row, col, rows())] = re;
}

void DoubleArray::setElement(int row, int col, double x) { (*matrix_)[position(row, col, rows())] = x; }

double DoubleArray::realAt(int row, int col) const { return (*matrix_)[position(row, col, rows())]; }
double DoubleArray::imagAt(int, int) const { return 0.0; }

int DoubleArray::isReal() const { return 1; }
int DoubleArray::isComplex() const { return 0; }
int DoubleArray::reservedQuery() const { return 0; }
int DoubleArray::isScalar() const { return isOneByOne(this) ? 1 : 0; }
double* DoubleArray::data() const { return matrix_->data(); }

NumericArray* DoubleArray::toRealArray() const { return copyOf(this); }
NumericArray* DoubleArray::conj() const { return copyOf(this); }
NumericArray* DoubleArray::real() const { return copyOf(this); }
NumericArray* DoubleArray::imag() const { return create(rows(), cols()); }
NumericArray* DoubleArray::zerosLike() const { return create(rows(), cols()); }

void DoubleArray::reshape(int r, int c) { matrix_->reshape(r, c); }

// The matrix never shares its storage, so it is already private.
void DoubleArray::makeUnique() {}

NumericArray* DoubleArray::toRowVector() const {
    return fromData(matrix_->data(), 1, static_cast<int>(matrix_->length()));
}

NumericArray* DoubleArray::select(const IntVec& rowIndex, const IntVec& colIndex) const {
    return guarded([&]() -> NumericArray* { return adopt(matrix_->pick(rowIndex, colIndex)); });
}

NumericArray* DoubleArray::selectLinear(const IntVec& index) const {
    return guarded([&]() -> NumericArray* {
        DoubleVec v = matrix_->pick(index);
        return adopt(DoubleGenMat(v, 1, v.length()));
    });
}

NumericArray* DoubleArray::concat(const NumericArray* other, int horizontal) const {
    if (other->isComplex())
        return onComplexCopy(*this, [&](NumericArray* c) { return c->concat(other, horizontal); });
    return arrayconcat::join<DoubleArray>(*matrix_, static_cast<const DoubleArray*>(other)->matrix(), horizontal);
}

NumericArray* DoubleArray::transpose() const {
    return guarded([&]() -> NumericArray* { return adopt(matrix_->transpose()); });
}

// ---- sort ----

namespace {
bool isNaNKey(double x) { return std::isnan(x); }
}  // namespace

void DoubleArray::sort(NumericArray** sorted, NumericArray** index) const {
    const int r = rows(), c = cols();
    DoubleArray* out = copyOf(this);
    DoubleArray* idx = create(r, c);
    if (!out || !idx) {
        destroy(out);
        destroy(idx);
        *sorted = nullptr;
        *index = nullptr;
        return;
    }
    if (r == 1 || c == 1) {
        const int n = r * c;
        double* ramp = idx->matrix().data();
        for (int k = 0; k < n; ++k)
            ramp[k] = k + 1.0;
        sortKeys_ = out->matrix().data();
        sortIndex_ = ramp;
        quickSort(0, NaNKeys::moveLast(sortKeys_, ramp, n, isNaNKey) - 1);
    } else {
        DoubleGenMat& so = out->matrix();
        DoubleGenMat& io = idx->matrix();
        for (int j = 0; j < c; ++j) {
            // The column of the copy is the key buffer and the column of the
            // index the index buffer: both are sorted in place.
            double* keys = so.data() + static_cast<std::int64_t>(r) * j;
            double* ramp = io.data() + static_cast<std::int64_t>(r) * j;
            for (int i = 0; i < r; ++i)
                ramp[i] = i + 1.0;
            sortKeys_ = keys;
            sortIndex_ = ramp;
            quickSort(0, NaNKeys::moveLast(keys, ramp, r, isNaNKey) - 1);
        }
    }
    sortKeys_ = nullptr;
    sortIndex_ = nullptr;
    *sorted = out;
    *index = idx;
}

int DoubleArray::partition(int lo, int hi) const {
    double* key = sortKeys_;
    double* index = sortIndex_;
    const double pivot = key[lo];
    int i = lo - 1, j = hi + 1;
    for (;;) {
        do
            --j;
        while (key[j] > pivot);
        do
            ++i;
        while (key[i] < pivot);
        if (j <= i)
            return j;
        std::swap(key[i], key[j]);
        std::swap(index[i], index[j]);
    }
}

void DoubleArray::quickSort(int lo, int hi) const {
    if (lo >= hi)
        return;
    double* key = sortKeys_;
    double* index = sortIndex_;
    auto swapAt = [&](int a, int b) {
        std::swap(key[a], key[b]);
        std::swap(index[a], index[b]);
    };
    // Heap sort of [l, h], for ranges whose splits keep coming out lopsided.
    auto heapSort = [&](int l, int h) {
        const int n = h - l + 1;
        auto sift = [&](int root, int end) {
            for (;;) {
                int child = 2 * root + 1;
                if (child >= end)
                    return;
                if (child + 1 < end && key[l + child] < key[l + child + 1])
                    ++child;
                if (!(key[l + root] < key[l + child]))
                    return;
                swapAt(l + root, l + child);
                root = child;
            }
        };
        for (int s = n / 2 - 1; s >= 0; --s)
            sift(s, n);
        for (int end = n - 1; end > 0; --end) {
            swapAt(l, l + end);
            sift(0, end);
        }
    };
    struct Range {
        int lo, hi, depth;
    };
    // Partitions around the first key exactly as the sort steps say; a range
    // still being split after 4 log2(n) + 8 levels (ordered or patterned
    // input, where each split peels off a few keys) is finished by heap
    // sort instead, so the work stays O(n log n).
    int depthLimit = 8;
    for (int n = hi - lo + 1; n > 1; n >>= 1)
        depthLimit += 4;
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

int DoubleArray::chol(NumericArray** out, const char*) const {
    if (rows() != cols())
        return 1;
    int status = 1;
    NumericArray* res = guarded([&]() -> NumericArray* {
        DoubleCholesky ch(*matrix_);
        if (ch.rank() != matrix_->rows() || !ch.isPositiveDefinite())
            return nullptr;
        status = 0;
        return adopt(DoubleGenMat(ch.worked()));
    });
    if (status != 0)
        return 1;
    if (!res)
        return -1;
    *out = res;
    return 0;
}

int DoubleArray::qr(NumericArray** factored, NumericArray** q, NumericArray** permutation, const char*,
                    int pivoting) const {
    NumericArray* f = nullptr;
    NumericArray* qa = nullptr;
    NumericArray* pa = nullptr;
    guarded([&]() -> int {
        DoubleQR dec(*matrix_, pivoting != 0);
        const KitIndex m = matrix_->rows();
        // Column j of the permutation output is e_j reordered by the pivots:
        // element k is e_j[pivot[k]] (the pivots name columns, so places
        // beyond them keep their own row).
        DoubleGenMat perm(m, m);
        const IntVec& piv = dec.pivots();
        for (KitIndex k = 0; k < m; ++k) {
            const KitIndex src = (pivoting != 0 && k < piv.length()) ? piv[k] : k;
            if (src >= 0 && src < m)
                perm(k, src) = 1.0;
        }
        f = adopt(DoubleGenMat(dec.worked()));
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

int DoubleArray::lu(NumericArray** factors, NumericArray** pivots) const {
    if (rows() != cols())
        return 1;
    int status = 1;
    NumericArray* f = nullptr;
    NumericArray* p = nullptr;
    guarded([&]() -> int {
        DoubleLU dec(*matrix_);
        if (dec.isSingular())
            return 0;
        status = 0;
        f = adopt(DoubleGenMat(dec.factors()));
        const IntVec& piv = dec.pivots();
        DoubleGenMat pm(piv.length(), 1);
        for (KitIndex k = 0; k < piv.length(); ++k)
            pm(k, 0) = piv[k];
        p = adopt(std::move(pm));
        return 0;
    });
    if (status != 0)
        return 1;
    if (!f || !p) {
        destroy(static_cast<DoubleArray*>(f));
        destroy(static_cast<DoubleArray*>(p));
        return -1;
    }
    *factors = f;
    *pivots = p;
    return 0;
}

int DoubleArray::svd(NumericArray** s, NumericArray** u, NumericArray** v) const {
    const bool wantU = *u != nullptr, wantV = *v != nullptr;
    NumericArray* sa = nullptr;
    NumericArray* ua = nullptr;
    NumericArray* va = nullptr;
    guarded([&]() -> int {
        DoubleSVD dec(*matrix_, wantU, wantV);
        const DoubleVec& sv = dec.singularValues();
        sa = adopt(DoubleGenMat(sv, sv.length(), 1));
        ua = adopt(wantU ? DoubleGenMat(dec.u()) : DoubleGenMat());
        va = adopt(wantV ? DoubleGenMat(dec.v()) : DoubleGenMat());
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

NumericArray* DoubleArray::inverse() const {
    if (rows() != cols())
        return nullptr;
    return guarded([&]() -> NumericArray* {
        DoubleLU dec(*matrix_);
        if (dec.isSingular())
            return nullptr;
        return adopt(dec.inverse());
    });
}

NumericArray* DoubleArray::det() const {
    if (rows() != cols())
        return nullptr;
    return guarded([&]() -> NumericArray* {
        DoubleLU dec(*matrix_);
        const double d = dec.isSingular() ? 0.0 : dec.determinant();
        return fromData(&d, 1, 1);
    });
}

NumericArray* DoubleArray::rcond() const {
    return guarded([&]() -> NumericArray* {
        DoubleLU dec(*matrix_);
        const double r = dec.isSingular() ? 0.0 : dec.rcond();
        return fromData(&r, 1, 1);
    });
}

NumericArray* DoubleArray::trace() const {
    // The diagonal, bounded by the smaller side so a non-square array is
    // never read past its storage.
    const int n = std::min(rows(), cols());
    double t = 0.0;
    for (int k = 0; k < n; ++k)
        t += (*matrix_)(k, k);
    return fromData(&t, 1, 1);
}

NumericArray* DoubleArray::solve(const NumericArray* other) const {
    if (other->isComplex())
        return onComplexCopy(*this, [&](NumericArray* c) { return c->solve(other); });
    return guarded([&]() -> NumericArray* {
        DoubleLeastSquares ls(*matrix_);
        // An exact zero on the triangular factor's diagonal: no solution, so
        // the caller reports the matrix singular.
        if (ls.isSingular())
            return nullptr;
        return adopt(ls.solve(static_cast<const DoubleArray*>(other)->matrix()));
    });
}

NumericArray* DoubleArray::matrixProduct(const NumericArray* other) const {
    if (other->isComplex())
        return onComplexCopy(*this, [&](NumericArray* c) { return c->matrixProduct(other); });
    return guarded([&]() -> NumericArray* {
        return adopt(kitProduct(*matrix_, static_cast<const DoubleArray*>(other)->matrix()));
    });
}

// ---- reductions ----

namespace {
// A reduction by dims code: 0 each column (1 x cols), 1 each row (rows x 1),
// else all elements (1 x 1). group reduces one column or row, whole all.
template <class Group, class Whole>
NumericArray* reduce(const DoubleGenMat& m, double dims, Group group, Whole whole) {
    return guarded([&]() -> NumericArray* {
        switch (dimsCode(dims)) {
        case 0: {
            DoubleGenMat r(1, m.cols());
            for (KitIndex j = 0; j < m.cols(); ++j)
                r(0, j) = group(m.column(j));
            return DoubleArray::adopt(std::move(r));
        }
        case 1: {
            DoubleGenMat r(m.rows(), 1);
            for (KitIndex i = 0; i < m.rows(); ++i)
                r(i, 0) = group(m.row(i));
            return DoubleArray::adopt(std::move(r));
        }
        default: {
            const double s = whole();
            return DoubleArray::fromData(&s, 1, 1);
        }
        }
    });
}

double productOf(KitSlice<const double> s) {
    double p = 1.0;
    for (KitIndex k = 0; k < s.length(); ++k)
        p *= s[k];
    return p;
}
}  // namespace

NumericArray* DoubleArray::sum(double dims) const {
    const DoubleGenMat& m = *matrix_;
    return reduce(
        m, dims, [](KitSlice<const double> s) { return kitSum(s); }, [&] { return kitSum(m.all()); });
}

NumericArray* DoubleArray::mean(double dims) const {
    const DoubleGenMat& m = *matrix_;
    return reduce(
        m, dims, [](KitSlice<const double> s) { return kitMean(s); }, [&] { return kitMean(m.all()); });
}

NumericArray* DoubleArray::prod(double dims) const {
    const DoubleGenMat& m = *matrix_;
    return reduce(m, dims, productOf, [&] {
        double p = 1.0;  // all elements, in row order
        for (KitIndex i = 0; i < m.rows(); ++i)
            for (KitIndex j = 0; j < m.cols(); ++j)
                p *= m(i, j);
        return p;
    });
}

namespace {
// Running sums or products in the traversal order of the dims code: 0 down
// each column, 1 along each row (each restarting), -1 along row 0, then row
// 1, ... without restarting.
template <class F>
NumericArray* cumulate(const DoubleGenMat& m, double dims, double start, F f) {
    return guarded([&]() -> NumericArray* {
        DoubleGenMat r(m.rows(), m.cols());
        const int code = dimsCode(dims);
        if (code == 0) {
            for (KitIndex j = 0; j < m.cols(); ++j) {
                double acc = start;
                for (KitIndex i = 0; i < m.rows(); ++i)
                    r(i, j) = acc = f(acc, m(i, j));
            }
        } else {
            double acc = start;
            for (KitIndex i = 0; i < m.rows(); ++i) {
                if (code == 1)
                    acc = start;
                for (KitIndex j = 0; j < m.cols(); ++j)
                    r(i, j) = acc = f(acc, m(i, j));
            }
        }
        return DoubleArray::adopt(std::move(r));
    });
}
}  // namespace

NumericArray* DoubleArray::cumsum(double dims) const {
    return cumulate(*matrix_, dims, 0.0, [](double a, double x) { return a + x; });
}

NumericArray* DoubleArray::cumprod(double dims) const {
    return cumulate(*matrix_, dims, 1.0, [](double a, double x) { return a * x; });
}

double DoubleArray::minValue() const { return kitMinValue(matrix_->all()); }
double DoubleArray::maxValue() const { return kitMaxValue(matrix_->all()); }

namespace {
// max and min by their own dims code: -1 one value, 0 each row (rows x 1),
// 1 each column (1 x cols).
template <class Pick>
NumericArray* extreme(const DoubleGenMat& m, int dims, Pick pick) {
    return guarded([&]() -> NumericArray* {
        if (dims == 0) {
            DoubleGenMat r(m.rows(), 1);
            for (KitIndex i = 0; i < m.rows(); ++i)
                r(i, 0) = pick(m.row(i));
            return DoubleArray::adopt(std::move(r));
        }
        if (dims == 1) {
            DoubleGenMat r(1, m.cols());
            for (KitIndex j = 0; j < m.cols(); ++j)
                r(0, j) = pick(m.column(j));
            return DoubleArray::adopt(std::move(r));
        }
        const double v = pick(m.all());
        return DoubleArray::fromData(&v, 1, 1);
    });
}
}  // namespace

NumericArray* DoubleArray::max(int dims) const {
    return extreme(*matrix_, dims, [](KitSlice<const double> s) { return kitMaxValue(s); });
}

NumericArray* DoubleArray::min(int dims) const {
    return extreme(*matrix_, dims, [](KitSlice<const double> s) { return kitMinValue(s); });
}

// ---- element functions ----

NumericArray* DoubleArray::round() const { return mapElements(*this, elemRound); }
NumericArray* DoubleArray::fix() const { return mapElements(*this, elemFix); }
NumericArray* DoubleArray::ceil() const { return mapElements(*this, elemCeil); }
NumericArray* DoubleArray::floor() const { return mapElements(*this, elemFloor); }
NumericArray* DoubleArray::sign() const { return mapElements(*this, elemSign); }
NumericArray* DoubleArray::isNan() const { return mapElements(*this, elemIsNan); }
NumericArray* DoubleArray::isInf() const { return mapElements(*this, elemIsInf); }
NumericArray* DoubleArray::isFinite() const { return mapElements(*this, elemFinite); }
NumericArray* DoubleArray::abs() const { return mapElements(*this, [](double x) { return std::fabs(x); }); }
NumericArray* DoubleArray::cos() const { return mapElements(*this, [](double x) { return std::cos(x); }); }
NumericArray* DoubleArray::cosh() const { return mapElements(*this, [](double x) { return std::cosh(x); }); }
NumericArray* DoubleArray::exp() const { return mapElements(*this, [](double x) { return std::exp(x); }); }
NumericArray* DoubleArray::sin() const { return mapElements(*this, [](double x) { return std::sin(x); }); }
NumericArray* DoubleArray::sinh() const { return mapElements(*this, [](double x) { return std::sinh(x); }); }
NumericArray* DoubleArray::tan() const { return mapElements(*this, [](double x) { return std::tan(x); }); }
NumericArray* DoubleArray::tanh() const { return mapElements(*this, [](double x) { return std::tanh(x); }); }

NumericArray* DoubleArray::asin() const {
    if (anyOutsideUnit(*matrix_))
        return onComplexCopy(*this, [](NumericArray* c) { return c->asin(); });
    return mapElements(*this, [](double x) { return std::asin(x); });
}

NumericArray* DoubleArray::acos() const {
    if (anyOutsideUnit(*matrix_))
        return onComplexCopy(*this, [](NumericArray* c) { return c->acos(); });
    return mapElements(*this, [](double x) { return std::acos(x); });
}

// The arc tangent of every real number is real, so real input stays real.
NumericArray* DoubleArray::atan() const {
    return mapElements(*this, [](double x) { return std::atan(x); });
}

NumericArray* DoubleArray::log() const {
    if (anyNegative(*matrix_))
        return onComplexCopy(*this, [](NumericArray* c) { return c->log(); });
    return mapElements(*this, [](double x) { return std::log(x); });
}

NumericArray* DoubleArray::sqrt() const {
    if (!storageOffered_) {
        // A fresh result is written while the elements are checked, sparing a pass of its own;
        // a negative element sends the whole to the complex result below.
        DoubleArray* res = createUnfilled(rows(), cols());
        if (!res)
            return nullptr;
        const double* s = matrix_->data();
        double* d = res->matrix().data();
        const std::int64_t n = matrix_->length();
        std::int64_t k = 0;
        for (; k < n && !(s[k] < 0); ++k)
            d[k] = std::sqrt(s[k]);
        if (k == n)
            return res;
        destroy(res);
    } else if (!anyNegative(*matrix_)) {
        return mapElements(*this, [](double x) { return std::sqrt(x); });
    }
    ComplexArray* res = ComplexArray::create(rows(), cols());
    if (!res)
        return nullptr;
    const double* s = matrix_->data();
    DComplex* d = res->matrix().data();
    for (std::int64_t k = 0, n = matrix_->length(); k < n; ++k)
        d[k] = s[k] < 0 ? DComplex(0.0, std::sqrt(-s[k])) : DComplex(std::sqrt(s[k]), 0.0);
    return res;
}

// ---- arithmetic ----

NumericArray* DoubleArray::add(const NumericArray* other) const {
    if (other->isComplex())
        return other->add(this);
    return arithmetic(*this, *static_cast<const DoubleArray*>(other), [](double a, double b) { return a + b; });
}

NumericArray* DoubleArray::subtract(const NumericArray* other) const {
    if (other->isComplex())
        return onComplexCopy(*this, [&](NumericArray* c) { return c->subtract(other); });
    return arithmetic(*this, *static_cast<const DoubleArray*>(other), [](double a, double b) { return a - b; });
}

NumericArray* DoubleArray::multiplyElements(const NumericArray* other) const {
    if (other->isComplex())
        return other->multiplyElements(this);
    return arithmetic(*this, *static_cast<const DoubleArray*>(other), [](double a, double b) { return a * b; });
}

NumericArray* DoubleArray::divideElements(const NumericArray* other) const {
    if (other->isComplex())
        return onComplexCopy(*this, [&](NumericArray* c) { return c->divideElements(other); });
    return arithmetic(*this, *static_cast<const DoubleArray*>(other), [](double a, double b) { return a / b; });
}

NumericArray* DoubleArray::powerElements(const NumericArray* other) const {
    if (other->isComplex())
        return onComplexCopy(*this, [&](NumericArray* c) { return c->powerElements(other); });
    const DoubleGenMat& a = *matrix_;
    const DoubleGenMat& b = static_cast<const DoubleArray*>(other)->matrix();
    const bool aOne = isOneByOne(this), bOne = isOneByOne(other);
    auto needsComplex = [](double base, double e) { return base < 0 && !isWholeInt32(e); };
    bool complexNeeded = false;
    if (aOne) {
        for (KitIndex k = 0; k < b.length() && !complexNeeded; ++k)
            complexNeeded = needsComplex(a[0], b[k]);
    } else if (bOne) {
        for (KitIndex k = 0; k < a.length() && !complexNeeded; ++k)
            complexNeeded = needsComplex(a[k], b[0]);
    } else {
        const KitIndex r = std::min(a.rows(), b.rows()), c = std::min(a.cols(), b.cols());
        for (KitIndex j = 0; j < c && !complexNeeded; ++j)
            for (KitIndex i = 0; i < r && !complexNeeded; ++i)
                complexNeeded = needsComplex(a(i, j), b(i, j));
    }
    if (complexNeeded)
        return onComplexCopy(*this, [&](NumericArray* c) { return c->powerElements(other); });
    return pairToReal(*this, other, elemPower);
}

// ---- relations and logical operations (real 0/1 results) ----

NumericArray* DoubleArray::greater(const NumericArray* other) const {
    return pairToReal(*this, other, [](double a, double b) { return a > b ? 1.0 : 0.0; });
}
NumericArray* DoubleArray::greaterEqual(const NumericArray* other) const {
    return pairToReal(*this, other, [](double a, double b) { return a >= b ? 1.0 : 0.0; });
}
NumericArray* DoubleArray::less(const NumericArray* other) const {
    return pairToReal(*this, other, [](double a, double b) { return a < b ? 1.0 : 0.0; });
}
NumericArray* DoubleArray::lessEqual(const NumericArray* other) const {
    return pairToReal(*this, other, [](double a, double b) { return a <= b ? 1.0 : 0.0; });
}
// == and != compare both parts whichever operand is complex, so a complex
// other answers them (both are symmetric, the pairing rules included).
NumericArray* DoubleArray::equal(const NumericArray* other) const {
    if (other->isComplex())
        return other->equal(this);
    return pairToReal(*this, other, [](double a, double b) { return a == b ? 1.0 : 0.0; });
}
NumericArray* DoubleArray::notEqual(const NumericArray* other) const {
    if (other->isComplex())
        return other->notEqual(this);
    return pairToReal(*this, other, [](double a, double b) { return a != b ? 1.0 : 0.0; });
}
NumericArray* DoubleArray::logicalAnd(const NumericArray* other) const {
    return pairToReal(*this, other,
                      [](double a, double b) { return (!isBitZero(a) && !isBitZero(b)) ? 1.0 : 0.0; });
}
NumericArray* DoubleArray::logicalOr(const NumericArray* other) const {
    return pairToReal(*this, other,
                      [](double a, double b) { return (!isBitZero(a) || !isBitZero(b)) ? 1.0 : 0.0; });
}
NumericArray* DoubleArray::atan2(const NumericArray* other) const {
    return pairToReal(*this, other, [](double a, double b) { return std::atan2(a, b); });
}
NumericArray* DoubleArray::rem(const NumericArray* other) const {
    return pairToReal(*this, other, [](double a, double b) { return std::fmod(a, b); });
}

namespace {
// maxElements/minElements of two real arrays: max(rows) x max(cols), each
// element choose(first, second) with the tie going to the second.
template <class F>
NumericArray* chooseElements(const DoubleArray& a, const DoubleArray& b, F choose) {
    return guarded([&]() -> NumericArray* {
        const DoubleGenMat& ma = a.matrix();
        const DoubleGenMat& mb = b.matrix();
        if (isOneByOne(&b)) {
            const double y = mb[0];
            return mapElements(a, [&](double x) { return choose(x, y); });
        }
        if (isOneByOne(&a)) {
            const double x = ma[0];
            return mapElements(b, [&](double e) { return choose(e, x); });
        }
        DoubleArray* res = DoubleArray::create(std::max(a.rows(), b.rows()), std::max(a.cols(), b.cols()));
        if (!res)
            return nullptr;
        DoubleGenMat& d = res->matrix();
        // Callers pass equal shapes; places only one operand reaches stay 0.
        const KitIndex r = std::min(ma.rows(), mb.rows()), c = std::min(ma.cols(), mb.cols());
        for (KitIndex j = 0; j < c; ++j)
            for (KitIndex i = 0; i < r; ++i)
                d(i, j) = choose(ma(i, j), mb(i, j));
        return res;
    });
}
}  // namespace

NumericArray* DoubleArray::maxElements(const NumericArray* other) const {
    if (other->isComplex())
        return other->maxElements(this);
    return chooseElements(*this, *static_cast<const DoubleArray*>(other), maxReal);
}

NumericArray* DoubleArray::minElements(const NumericArray* other) const {
    if (other->isComplex())
        return other->minElements(this);
    return chooseElements(*this, *static_cast<const DoubleArray*>(other), minReal);
}

// ---- random fills (the generator is a copy; the caller's does not advance) ----

NumericArray* DoubleArray::fillExponential(ExponentialGenerator generator) const {
    DoubleArray* res = createUnfilled(rows(), cols());
    if (res)
        generator.fill(res->matrix().data(), res->matrix().length());
    return res;
}

NumericArray* DoubleArray::fillNormal(NormalGenerator generator) const {
    DoubleArray* res = createUnfilled(rows(), cols());
    if (res)
        generator.fill(res->matrix().data(), res->matrix().length());
    return res;
}

NumericArray* DoubleArray::fillUniform(UniformGenerator generator) const {
    DoubleArray* res = createUnfilled(rows(), cols());
    if (res)
        generator.fill(res->matrix().data(), res->matrix().length());
    return res;
}

// ---- Fourier transforms: always complex ----

NumericArray* DoubleArray::fft(DComplexVec** twiddles, FftPlanCache* plans) const {
    return onComplexCopy(*this, [&](NumericArray* c) { return c->fft(twiddles, plans); });
}

NumericArray* DoubleArray::ifft(DComplexVec** twiddles, FftPlanCache* plans) const {
    return onComplexCopy(*this, [&](NumericArray* c) { return c->ifft(twiddles, plans); });
}
