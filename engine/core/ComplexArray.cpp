#include "engine/core/ComplexArray.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/ArrayConcat.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ElementFunctions.h"
#include "engine/core/NaNKeys.h"
#include "platform/numerics/DComplexCholesky.h"
#include "platform/numerics/DComplexLU.h"
#include "platform/numerics/DComplexLeastSquares.h"
#include "platform/numerics/DComplexQR.h"
#include "platform/numerics/DComplexSVD.h"
#include "platform/numerics/ExponentialGenerator.h"
#include "platform/numerics/FftPlanCache.h"
#include "platform/numerics/KitMath.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

// Runs f and turns a failed allocation inside the kit into a null result.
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

int dimsCode(double dims) {
    const double t = std::trunc(dims);
    if (t == 0)
        return 0;
    if (t == 1)
        return 1;
    return -1;
}

// The other operand as a complex array: itself when complex, else a widened
// copy that the holder releases.
struct AsComplex {
    const ComplexArray* array = nullptr;
    Temp widened{nullptr};
    explicit AsComplex(const NumericArray* other) {
        if (other->isComplex()) {
            array = static_cast<const ComplexArray*>(other);
        } else {
            widened.p = ComplexArray::copyOf(other);
            array = static_cast<const ComplexArray*>(widened.p);
        }
    }
};

// A new array of a's shape, of class Result, holding f of each element; null
// when memory runs out.
template <class Result = ComplexArray, class F>
NumericArray* mapElements(const ComplexArray& a, F f) {
    Result* res = Result::create(a.rows(), a.cols());
    if (!res)
        return nullptr;
    const DComplex* s = a.matrix().data();
    auto* d = res->matrix().data();
    for (std::int64_t k = 0, n = a.matrix().length(); k < n; ++k)
        d[k] = f(s[k]);
    return res;
}

template <class F>
NumericArray* mapToReal(const ComplexArray& a, F f) {
    return mapElements<DoubleArray>(a, f);
}

// Arithmetic with another array: 1 x 1 other: this op y; 1 x 1 this: x op
// other; otherwise the elements pair in column order with this array's shape.
template <class F>
NumericArray* arithmetic(const ComplexArray& a, const NumericArray* other, F f) {
    AsComplex b(other);
    if (!b.array)
        return nullptr;
    const DComplexGenMat& mb = b.array->matrix();
    if (isOneByOne(other)) {
        const DComplex y = mb[0];
        return mapElements(a, [&](DComplex x) { return f(x, y); });
    }
    if (isOneByOne(&a)) {
        const DComplex x = a.matrix()[0];
        return mapElements(*b.array, [&](DComplex e) { return f(x, e); });
    }
    ComplexArray* res = ComplexArray::create(a.rows(), a.cols());
    if (!res)
        return nullptr;
    const DComplex* pa = a.matrix().data();
    const DComplex* pb = mb.data();
    DComplex* d = res->matrix().data();
    const std::int64_t n = std::min(a.matrix().length(), mb.length());
    for (std::int64_t k = 0; k < n; ++k)
        d[k] = f(pa[k], pb[k]);
    return res;
}

// A relation or logical operation done by the real class on real parts.
template <class Op>
NumericArray* onRealParts(const ComplexArray& a, const NumericArray* other, Op op) {
    Temp ra(a.real());
    Temp rb(other->real());
    if (!ra.p || !rb.p)
        return nullptr;
    return op(ra.p, rb.p);
}

bool isPowerOfTwo(std::int64_t n) {
    std::int64_t p = 1;
    while (p < n)
        p *= 2;
    return p == n;
}

}  // namespace

// ---- creation and release ----

ComplexArray* ComplexArray::create(int rows, int cols) {
    if (!sizeAllowed(rows, cols))
        return nullptr;
    return guarded([&]() -> ComplexArray* { return adopt(DComplexGenMat(rows, cols)); });
}

ComplexArray* ComplexArray::adopt(DComplexGenMat&& matrix) {
    if (!sizeAllowed(matrix.rows(), matrix.cols()))
        return nullptr;
    ComplexArray* a = new (std::nothrow) ComplexArray();
    if (!a)
        return nullptr;
    a->matrix_ = new (std::nothrow) DComplexGenMat(std::move(matrix));
    if (!a->matrix_) {
        delete a;
        return nullptr;
    }
    return a;
}

ComplexArray* ComplexArray::copyOf(const NumericArray* source) {
    if (!source)
        return nullptr;
    if (source->isComplex())
        return guarded([&]() -> ComplexArray* {
            return adopt(DComplexGenMat(static_cast<const ComplexArray*>(source)->matrix()));
        });
    if (source->isReal())
        return guarded([&]() -> ComplexArray* {
            return adopt(kitToComplex(static_cast<const DoubleArray*>(source)->matrix()));
        });
    return nullptr;
}

void ComplexArray::destroy(ComplexArray* array) {
    if (!array)
        return;
    delete array->matrix_;
    array->matrix_ = nullptr;
    delete array;
}

ComplexArray::~ComplexArray() {
    sortKeys_ = nullptr;
    sortIndex_ = nullptr;
}

void ComplexArray::putElement(int row, int col, double re, double im) {
    (*matrix_)[position(row, col, rows())] = DComplex(re, im);
}

// ---- element access and copies ----

void ComplexArray::assign(const NumericArray* source) {
    if (!source || source == this)
        return;
    ComplexArray* copy = copyOf(source);
    if (!copy)
        return;
    std::swap(matrix_, copy->matrix_);
    destroy(copy);
}

void ComplexArray::clone(NumericArray** out) const { *out = copyOf(this); }
int ComplexArray::rows() const { return static_cast<int>(matrix_->rows()); }
int ComplexArray::cols() const { return static_cast<int>(matrix_->cols()); }

int ComplexArray::anyZero() const {
    const DComplex* p = matrix_->data();
    for (std::int64_t k = 0, n = matrix_->length(); k < n; ++k)
        if (complexEqual(p[k], DComplex(0.0, 0.0)))
            return 1;
    return 0;
}

int ComplexArray::anyZeroReal() const {
    const DComplex* p = matrix_->data();
    for (std::int64_t k = 0, n = matrix_->length(); k < n; ++k)
        if (isBitZero(p[k].real()))
            return 1;
    return 0;
}

void ComplexArray::setElementFrom(int row, int col, const NumericArray* source, int srow, int scol) {
    putElement(row, col, source->realAt(srow, scol), source->imagAt(srow, scol));
}

void ComplexArray::setNotElementFrom(int row, int col, const NumericArray* source, int srow, int scol) {
    const bool zero = source->realAt(srow, scol) == 0 && source->imagAt(srow, scol) == 0;
    putElement(row, col, zero ? 1.0 : 0.0, 0.0);
}

void ComplexArray::setComplexElement(int row, int col, double re, double im) { putElement(row, col, re, im); }
void ComplexArray::setElement(int row, int col, double x) { putElement(row, col, x, 0.0); }

double ComplexArray::realAt(int row, int col) const { return (*matrix_)[position(row, col, rows())].real(); }
double ComplexArray::imagAt(int row, int col) const { return (*matrix_)[position(row, col, rows())].imag(); }

int ComplexArray::isReal() const { return 0; }
int ComplexArray::isComplex() const { return 1; }
int ComplexArray::reservedQuery() const { return 0; }
int ComplexArray::isScalar() const { return isOneByOne(this) ? 1 : 0; }
double* ComplexArray::data() const { return reinterpret_cast<double*>(matrix_->data()); }

NumericArray* ComplexArray::toRealArray() const { return abs(); }

NumericArray* ComplexArray::abs() const {
    return guarded([&]() -> NumericArray* { return DoubleArray::adopt(kitAbs(*matrix_)); });
}

NumericArray* ComplexArray::real() const {
    return guarded([&]() -> NumericArray* { return DoubleArray::adopt(kitReal(*matrix_)); });
}

NumericArray* ComplexArray::imag() const {
    return guarded([&]() -> NumericArray* { return DoubleArray::adopt(kitImag(*matrix_)); });
}

NumericArray* ComplexArray::conj() const {
    return guarded([&]() -> NumericArray* { return adopt(kitConj(*matrix_)); });
}

NumericArray* ComplexArray::zerosLike() const { return create(rows(), cols()); }

void ComplexArray::reshape(int r, int c) { matrix_->reshape(r, c); }

// The matrix never shares its storage, so it is already private.
void ComplexArray::makeUnique() {}

NumericArray* ComplexArray::toRowVector() const {
    return guarded([&]() -> NumericArray* {
        return adopt(DComplexGenMat(matrix_->data(), 1, matrix_->length()));
    });
}

NumericArray* ComplexArray::select(const IntVec& rowIndex, const IntVec& colIndex) const {
    return guarded([&]() -> NumericArray* { return adopt(matrix_->pick(rowIndex, colIndex)); });
}

NumericArray* ComplexArray::selectLinear(const IntVec& index) const {
    return guarded([&]() -> NumericArray* {
        DComplexVec v = matrix_->pick(index);
        return adopt(DComplexGenMat(v, 1, v.length()));
    });
}

NumericArray* ComplexArray::concat(const NumericArray* other, int horizontal) const {
    AsComplex bo(other);
    if (!bo.array)
        return nullptr;
    return arrayconcat::join<ComplexArray>(*matrix_, bo.array->matrix(), horizontal);
}

NumericArray* ComplexArray::transpose() const {
    return guarded([&]() -> NumericArray* { return adopt(matrix_->transpose()); });
}

// ---- sort by modulus ----

void ComplexArray::sort(NumericArray** sorted, NumericArray** index) const {
    const int r = rows(), c = cols();
    ComplexArray* out = copyOf(this);
    DoubleArray* idx = DoubleArray::create(r, c);
    if (!out || !idx) {
        destroy(out);
        NumericArray::release(idx);
        *sorted = nullptr;
        *index = nullptr;
        return;
    }
    const int len = (r == 1 || c == 1) ? r * c : r;
    const int groups = (r == 1 || c == 1) ? 1 : c;
    for (int j = 0; j < groups; ++j) {
        DComplex* keys = out->matrix().data() + static_cast<std::int64_t>(len) * j;
        double* ramp = idx->matrix().data() + static_cast<std::int64_t>(len) * j;
        for (int i = 0; i < len; ++i)
            ramp[i] = i + 1.0;
        sortKeys_ = keys;
        sortIndex_ = ramp;
        // Keys whose modulus is NaN go last, in their order.
        quickSort(0, NaNKeys::moveLast(keys, ramp, len, [](DComplex z) { return std::isnan(complexModulus(z)); }) - 1);
    }
    sortKeys_ = nullptr;
    sortIndex_ = nullptr;
    *sorted = out;
    *index = idx;
}

int ComplexArray::partition(int lo, int hi) const {
    DComplex* key = sortKeys_;
    double* index = sortIndex_;
    const double pivot = complexModulus(key[lo]);
    int i = lo - 1, j = hi + 1;
    for (;;) {
        do
            --j;
        while (complexModulus(key[j]) > pivot);
        do
            ++i;
        while (complexModulus(key[i]) < pivot);
        if (j <= i)
            return j;
        std::swap(key[i], key[j]);
        std::swap(index[i], index[j]);
    }
}

void ComplexArray::quickSort(int lo, int hi) const {
    if (lo >= hi)
        return;
    DComplex* key = sortKeys_;
    double* index = sortIndex_;
    auto mod = [&](int k) { return complexModulus(key[k]); };
    auto swapAt = [&](int a, int b) {
        std::swap(key[a], key[b]);
        std::swap(index[a], index[b]);
    };
    auto heapSort = [&](int l, int h) {
        const int n = h - l + 1;
        auto sift = [&](int root, int end) {
            for (;;) {
                int child = 2 * root + 1;
                if (child >= end)
                    return;
                if (child + 1 < end && mod(l + child) < mod(l + child + 1))
                    ++child;
                if (!(mod(l + root) < mod(l + child)))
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

int ComplexArray::chol(NumericArray** out, const char*) const {
    if (rows() != cols())
        return 1;
    int status = 1;
    NumericArray* res = guarded([&]() -> NumericArray* {
        DComplexCholesky ch(*matrix_);
        if (ch.rank() != matrix_->rows() || !ch.isPositiveDefinite())
            return nullptr;
        status = 0;
        return adopt(DComplexGenMat(ch.worked()));
    });
    if (status != 0)
        return 1;
    if (!res)
        return -1;
    *out = res;
    return 0;
}

int ComplexArray::qr(NumericArray** factored, NumericArray** q, NumericArray** permutation, const char*,
                     int pivoting) const {
    NumericArray* f = nullptr;
    NumericArray* qa = nullptr;
    NumericArray* pa = nullptr;
    guarded([&]() -> int {
        DComplexQR dec(*matrix_, pivoting != 0);
        const KitIndex m = matrix_->rows();
        DComplexGenMat perm(m, m);
        const IntVec& piv = dec.pivots();
        for (KitIndex k = 0; k < m; ++k) {
            const KitIndex src = (pivoting != 0 && k < piv.length()) ? piv[k] : k;
            if (src >= 0 && src < m)
                perm(k, src) = DComplex(1.0, 0.0);
        }
        f = adopt(DComplexGenMat(dec.worked()));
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

int ComplexArray::lu(NumericArray** factors, NumericArray** pivots) const {
    if (rows() != cols())
        return 1;
    int status = 1;
    NumericArray* f = nullptr;
    NumericArray* p = nullptr;
    guarded([&]() -> int {
        DComplexLU dec(*matrix_);
        if (dec.isSingular())
            return 0;
        status = 0;
        f = adopt(DComplexGenMat(dec.factors()));
        // One row of pivots (the real class gives a column).
        const IntVec& piv = dec.pivots();
        DoubleGenMat pm(1, piv.length());
        for (KitIndex k = 0; k < piv.length(); ++k)
            pm(0, k) = piv[k];
        p = DoubleArray::adopt(std::move(pm));
        return 0;
    });
    if (status != 0)
        return 1;
    if (!f || !p) {
        release(f);
        release(p);
        return -1;
    }
    *factors = f;
    *pivots = p;
    return 0;
}

int ComplexArray::svd(NumericArray** s, NumericArray** u, NumericArray** v) const {
    const bool wantU = *u != nullptr, wantV = *v != nullptr;
    NumericArray* sa = nullptr;
    NumericArray* ua = nullptr;
    NumericArray* va = nullptr;
    guarded([&]() -> int {
        DComplexSVD dec(*matrix_, wantU, wantV);
        sa = adopt(DComplexGenMat(kitToComplex(dec.singularValues()), dec.singularValues().length(), 1));
        ua = adopt(wantU ? DComplexGenMat(dec.u()) : DComplexGenMat());
        va = adopt(wantV ? DComplexGenMat(dec.v()) : DComplexGenMat());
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

NumericArray* ComplexArray::inverse() const {
    if (rows() != cols())
        return nullptr;
    return guarded([&]() -> NumericArray* {
        DComplexLU dec(*matrix_);
        if (dec.isSingular())
            return nullptr;
        return adopt(dec.inverse());
    });
}

NumericArray* ComplexArray::det() const {
    if (rows() != cols())
        return nullptr;
    return guarded([&]() -> NumericArray* {
        DComplexLU dec(*matrix_);
        if (dec.isSingular()) {
            const double zero = 0.0;
            return DoubleArray::fromData(&zero, 1, 1);
        }
        ComplexArray* res = create(1, 1);
        if (res)
            res->matrix()[0] = dec.determinant();
        return res;
    });
}

NumericArray* ComplexArray::rcond() const {
    return guarded([&]() -> NumericArray* {
        DComplexLU dec(*matrix_);
        if (dec.isSingular()) {
            const double zero = 0.0;
            return DoubleArray::fromData(&zero, 1, 1);
        }
        ComplexArray* res = create(1, 1);
        if (res)
            res->matrix()[0] = DComplex(dec.rcond(), 0.0);
        return res;
    });
}

NumericArray* ComplexArray::trace() const {
    // The diagonal, bounded by the smaller side so a non-square array is
    // never read past its storage.
    const int n = std::min(rows(), cols());
    DComplex t(0.0, 0.0);
    for (int k = 0; k < n; ++k)
        t += (*matrix_)(k, k);
    ComplexArray* res = create(1, 1);
    if (res)
        res->matrix()[0] = t;
    return res;
}

NumericArray* ComplexArray::solve(const NumericArray* other) const {
    AsComplex b(other);
    if (!b.array)
        return nullptr;
    return guarded([&]() -> NumericArray* {
        DComplexLeastSquares ls(*matrix_);
        // An exact zero on the triangular factor's diagonal: no solution, so
        // the caller reports the matrix singular.
        if (ls.isSingular())
            return nullptr;
        return adopt(ls.solve(b.array->matrix()));
    });
}

NumericArray* ComplexArray::matrixProduct(const NumericArray* other) const {
    AsComplex b(other);
    if (!b.array)
        return nullptr;
    return guarded([&]() -> NumericArray* { return adopt(kitProduct(*matrix_, b.array->matrix())); });
}

// ---- reductions ----

namespace {
// Sums, means and products by the dims code: 0 each column (1 x cols), 1
// each row (rows x 1), -1 everything through whole().
template <class Group, class Whole>
NumericArray* reduce(const DComplexGenMat& m, double dims, Group group, Whole whole) {
    return guarded([&]() -> NumericArray* {
        switch (dimsCode(dims)) {
        case 0: {
            DComplexGenMat r(1, m.cols());
            for (KitIndex j = 0; j < m.cols(); ++j)
                r(0, j) = group(m.column(j));
            return ComplexArray::adopt(std::move(r));
        }
        case 1: {
            DComplexGenMat r(m.rows(), 1);
            for (KitIndex i = 0; i < m.rows(); ++i)
                r(i, 0) = group(m.row(i));
            return ComplexArray::adopt(std::move(r));
        }
        default: {
            DComplexGenMat r(1, 1);
            r[0] = whole();
            return ComplexArray::adopt(std::move(r));
        }
        }
    });
}

DComplex productOf(KitSlice<const DComplex> s) {
    DComplex p(1.0, 0.0);
    for (KitIndex k = 0; k < s.length(); ++k)
        p = kitMultiply(p, s[k]);
    return p;
}
}  // namespace

NumericArray* ComplexArray::sum(double dims) const {
    const DComplexGenMat& m = *matrix_;
    return reduce(
        m, dims, [](KitSlice<const DComplex> s) { return kitSum(s); }, [&] { return kitSum(m.all()); });
}

NumericArray* ComplexArray::mean(double dims) const {
    const DComplexGenMat& m = *matrix_;
    return reduce(
        m, dims, [](KitSlice<const DComplex> s) { return kitMean(s); }, [&] { return kitMean(m.all()); });
}

NumericArray* ComplexArray::prod(double dims) const {
    const DComplexGenMat& m = *matrix_;
    return reduce(m, dims, productOf, [&] {
        DComplex p(1.0, 0.0);  // all elements, in row order
        for (KitIndex i = 0; i < m.rows(); ++i)
            for (KitIndex j = 0; j < m.cols(); ++j)
                p = kitMultiply(p, m(i, j));
        return p;
    });
}

namespace {
template <class F>
NumericArray* cumulate(const DComplexGenMat& m, double dims, DComplex start, F f) {
    return guarded([&]() -> NumericArray* {
        DComplexGenMat r(m.rows(), m.cols());
        const int code = dimsCode(dims);
        if (code == 0) {
            for (KitIndex j = 0; j < m.cols(); ++j) {
                DComplex acc = start;
                for (KitIndex i = 0; i < m.rows(); ++i)
                    r(i, j) = acc = f(acc, m(i, j));
            }
        } else {
            DComplex acc = start;
            for (KitIndex i = 0; i < m.rows(); ++i) {
                if (code == 1)
                    acc = start;
                for (KitIndex j = 0; j < m.cols(); ++j)
                    r(i, j) = acc = f(acc, m(i, j));
            }
        }
        return ComplexArray::adopt(std::move(r));
    });
}
}  // namespace

NumericArray* ComplexArray::cumsum(double dims) const {
    return cumulate(*matrix_, dims, DComplex(0.0, 0.0), [](DComplex a, DComplex x) { return a + x; });
}

NumericArray* ComplexArray::cumprod(double dims) const {
    return cumulate(*matrix_, dims, DComplex(1.0, 0.0), [](DComplex a, DComplex x) { return kitMultiply(a, x); });
}

namespace {
// max and min by modulus. -1: one value, elements visited in row order;
// 0: each row from column 0 (rows x 1); 1: each column from row 0 (1 x cols).
// max starts from 0 + 0i and takes a strictly larger modulus; min starts
// from the group's first element and takes a strictly smaller one. Elements
// whose modulus is NaN are passed over (min starts from the first other one),
// so where a NaN stands does not matter; a group of nothing but such elements
// gives its first.
NumericArray* extreme(const DComplexGenMat& m, int dims, bool largest) {
    return guarded([&]() -> NumericArray* {
        auto group = [&](KitIndex count, auto at) {
            KitIndex first = 0;
            while (first < count && std::isnan(complexModulus(at(first)))) ++first;
            if (count > 0 && first == count) return at(0);
            DComplex best = (largest || count == 0) ? DComplex(0.0, 0.0) : at(first);
            double bestMod = complexModulus(best);
            for (KitIndex k = 0; k < count; ++k) {
                const DComplex z = at(k);
                const double mz = complexModulus(z);
                if (largest ? (mz > bestMod) : (mz < bestMod)) {
                    best = z;
                    bestMod = mz;
                }
            }
            return best;
        };
        const KitIndex r = m.rows(), c = m.cols();
        if (dims == 0) {
            DComplexGenMat res(r, 1);
            for (KitIndex i = 0; i < r; ++i)
                res(i, 0) = group(c, [&](KitIndex k) { return m(i, k); });
            return ComplexArray::adopt(std::move(res));
        }
        if (dims == 1) {
            DComplexGenMat res(1, c);
            for (KitIndex j = 0; j < c; ++j)
                res(0, j) = group(r, [&](KitIndex k) { return m(k, j); });
            return ComplexArray::adopt(std::move(res));
        }
        DComplexGenMat res(1, 1);
        res[0] = group(r * c, [&](KitIndex k) { return m(k / c, k % c); });
        return ComplexArray::adopt(std::move(res));
    });
}
}  // namespace

NumericArray* ComplexArray::max(int dims) const { return extreme(*matrix_, dims, true); }
NumericArray* ComplexArray::min(int dims) const { return extreme(*matrix_, dims, false); }

// ---- element functions ----

NumericArray* ComplexArray::round() const { return mapElements(*this, complexRound); }
NumericArray* ComplexArray::fix() const { return mapElements(*this, complexFix); }
NumericArray* ComplexArray::ceil() const { return mapElements(*this, complexCeil); }
NumericArray* ComplexArray::floor() const { return mapElements(*this, complexFloor); }
NumericArray* ComplexArray::sign() const { return mapElements(*this, complexSign); }

NumericArray* ComplexArray::isNan() const {
    return mapToReal(*this, [](DComplex z) { return (std::isnan(z.real()) || std::isnan(z.imag())) ? 1.0 : 0.0; });
}
NumericArray* ComplexArray::isInf() const {
    return mapToReal(*this, [](DComplex z) { return (std::isinf(z.real()) || std::isinf(z.imag())) ? 1.0 : 0.0; });
}
NumericArray* ComplexArray::isFinite() const {
    return mapToReal(*this,
                     [](DComplex z) { return (std::isfinite(z.real()) && std::isfinite(z.imag())) ? 1.0 : 0.0; });
}

NumericArray* ComplexArray::cos() const { return mapElements(*this, [](DComplex z) { return std::cos(z); }); }
NumericArray* ComplexArray::cosh() const { return mapElements(*this, [](DComplex z) { return std::cosh(z); }); }
NumericArray* ComplexArray::exp() const { return mapElements(*this, [](DComplex z) { return std::exp(z); }); }
NumericArray* ComplexArray::sin() const { return mapElements(*this, [](DComplex z) { return std::sin(z); }); }
NumericArray* ComplexArray::sinh() const { return mapElements(*this, [](DComplex z) { return std::sinh(z); }); }
NumericArray* ComplexArray::log() const { return mapElements(*this, [](DComplex z) { return std::log(z); }); }
NumericArray* ComplexArray::sqrt() const { return mapElements(*this, [](DComplex z) { return std::sqrt(z); }); }

NumericArray* ComplexArray::tan() const {
    return mapElements(*this, [](DComplex z) { return complexQuotient(std::sin(z), std::cos(z)); });
}
NumericArray* ComplexArray::tanh() const {
    return mapElements(*this, [](DComplex z) { return complexQuotient(std::sinh(z), std::cosh(z)); });
}

NumericArray* ComplexArray::atan() const { return mapElements(*this, complexAtan); }
NumericArray* ComplexArray::asin() const { return mapElements(*this, complexAsin); }
NumericArray* ComplexArray::acos() const { return mapElements(*this, complexAcos); }

// ---- arithmetic ----

NumericArray* ComplexArray::add(const NumericArray* other) const {
    return arithmetic(*this, other, [](DComplex a, DComplex b) { return a + b; });
}
NumericArray* ComplexArray::subtract(const NumericArray* other) const {
    return arithmetic(*this, other, [](DComplex a, DComplex b) { return a - b; });
}
NumericArray* ComplexArray::multiplyElements(const NumericArray* other) const {
    return arithmetic(*this, other, [](DComplex a, DComplex b) { return kitMultiply(a, b); });
}
NumericArray* ComplexArray::divideElements(const NumericArray* other) const {
    return arithmetic(*this, other, [](DComplex a, DComplex b) { return complexQuotient(a, b); });
}

NumericArray* ComplexArray::powerElements(const NumericArray* other) const {
    AsComplex b(other);
    if (!b.array)
        return nullptr;
    const DComplexGenMat& mb = b.array->matrix();
    if (isOneByOne(this)) {
        const DComplex x = (*matrix_)[0];
        return mapElements(*b.array, [&](DComplex w) { return complexPower(x, w); });
    }
    if (isOneByOne(other)) {
        const DComplex y = mb[0];
        return mapElements(*this, [&](DComplex z) { return complexPower(z, y); });
    }
    const int r = std::min(rows(), other->rows()), c = std::min(cols(), other->cols());
    ComplexArray* res = create(r, c);
    if (!res)
        return nullptr;
    DComplexGenMat& d = res->matrix();
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < r; ++i)
            d(i, j) = complexPower((*matrix_)(i, j), mb(i, j));
    return res;
}

// ---- relations and logical operations (real 0/1 results) ----

NumericArray* ComplexArray::greater(const NumericArray* other) const {
    return onRealParts(*this, other, [](NumericArray* a, NumericArray* b) { return a->greater(b); });
}
NumericArray* ComplexArray::greaterEqual(const NumericArray* other) const {
    return onRealParts(*this, other, [](NumericArray* a, NumericArray* b) { return a->greaterEqual(b); });
}
NumericArray* ComplexArray::less(const NumericArray* other) const {
    return onRealParts(*this, other, [](NumericArray* a, NumericArray* b) { return a->less(b); });
}
NumericArray* ComplexArray::lessEqual(const NumericArray* other) const {
    return onRealParts(*this, other, [](NumericArray* a, NumericArray* b) { return a->lessEqual(b); });
}
NumericArray* ComplexArray::logicalAnd(const NumericArray* other) const {
    return onRealParts(*this, other, [](NumericArray* a, NumericArray* b) { return a->logicalAnd(b); });
}
NumericArray* ComplexArray::logicalOr(const NumericArray* other) const {
    return onRealParts(*this, other, [](NumericArray* a, NumericArray* b) { return a->logicalOr(b); });
}
NumericArray* ComplexArray::atan2(const NumericArray* other) const {
    return onRealParts(*this, other, [](NumericArray* a, NumericArray* b) { return a->atan2(b); });
}

namespace {
// Both parts compared by the real class, the two 0/1 answers combined.
NumericArray* compareParts(const ComplexArray& a, const NumericArray* other, bool equal) {
    Temp ra(a.real()), rb(other->real()), ia(a.imag()), ib(other->imag());
    if (!ra.p || !rb.p || !ia.p || !ib.p)
        return nullptr;
    Temp re(equal ? ra.p->equal(rb.p) : ra.p->notEqual(rb.p));
    Temp im(equal ? ia.p->equal(ib.p) : ia.p->notEqual(ib.p));
    if (!re.p || !im.p)
        return nullptr;
    return equal ? re.p->logicalAnd(im.p) : re.p->logicalOr(im.p);
}
}  // namespace

NumericArray* ComplexArray::equal(const NumericArray* other) const { return compareParts(*this, other, true); }
NumericArray* ComplexArray::notEqual(const NumericArray* other) const { return compareParts(*this, other, false); }

NumericArray* ComplexArray::rem(const NumericArray* other) const {
    Temp ra(real());
    if (!ra.p)
        return nullptr;
    return ra.p->rem(other);
}

namespace {
// maxElements/minElements: max(rows) x max(cols); a 1 x 1 other y gives
// choose(y, this), a 1 x 1 this x gives choose(x, other), otherwise
// choose(this, other) - the tie always goes to the second value.
template <class F>
NumericArray* chooseElements(const ComplexArray& a, const NumericArray* other, F choose) {
    AsComplex bo(other);
    if (!bo.array)
        return nullptr;
    const ComplexArray& b = *bo.array;
    if (isOneByOne(other)) {
        const DComplex y = b.matrix()[0];
        return mapElements(a, [&](DComplex z) { return choose(y, z); });
    }
    if (isOneByOne(&a)) {
        const DComplex x = a.matrix()[0];
        return mapElements(b, [&](DComplex z) { return choose(x, z); });
    }
    ComplexArray* res = ComplexArray::create(std::max(a.rows(), b.rows()), std::max(a.cols(), b.cols()));
    if (!res)
        return nullptr;
    DComplexGenMat& d = res->matrix();
    // Callers pass equal shapes; places only one operand reaches stay 0.
    const int r = std::min(a.rows(), b.rows()), c = std::min(a.cols(), b.cols());
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < r; ++i)
            d(i, j) = choose(a.matrix()(i, j), b.matrix()(i, j));
    return res;
}
}  // namespace

NumericArray* ComplexArray::maxElements(const NumericArray* other) const {
    return chooseElements(*this, other, maxComplexByMagnitude);
}
NumericArray* ComplexArray::minElements(const NumericArray* other) const {
    return chooseElements(*this, other, minComplexByMagnitude);
}

// ---- random fills: real arrays of this shape ----

NumericArray* ComplexArray::fillExponential(ExponentialGenerator generator) const {
    DoubleArray* res = DoubleArray::create(rows(), cols());
    if (res)
        generator.fill(res->matrix().data(), res->matrix().length());
    return res;
}

NumericArray* ComplexArray::fillNormal(NormalGenerator generator) const {
    DoubleArray* res = DoubleArray::create(rows(), cols());
    if (res)
        generator.fill(res->matrix().data(), res->matrix().length());
    return res;
}

NumericArray* ComplexArray::fillUniform(UniformGenerator generator) const {
    DoubleArray* res = DoubleArray::create(rows(), cols());
    if (res)
        generator.fill(res->matrix().data(), res->matrix().length());
    return res;
}

// ---- Fourier transforms ----

namespace {
// One butterfly of the radix-2 transform; its arithmetic is the system's and
// fixes the results to the bit. The first butterfly of each group takes the
// unit twiddle as no multiplication at all.
// The two lanes of an SSE2 register hold one complex value; every lane
// operation is the scalar one (x + (−y) is x − y exactly), so the results are
// kitMultiply's and the complex sum and difference's, bit for bit.
inline void butterfly(DComplex* v, std::int64_t i, std::int64_t p, DComplex w, bool unit) {
    double* const vp = reinterpret_cast<double*>(v + p);
    double* const vi = reinterpret_cast<double*>(v + i);
    __m128d t = _mm_loadu_pd(vp);  // (pr, pi)
    if (!unit) {
        const __m128d re = _mm_mul_pd(_mm_set1_pd(w.real()), t);                          // (wr·pr, wr·pi)
        const __m128d im = _mm_mul_pd(_mm_set1_pd(w.imag()), _mm_shuffle_pd(t, t, 1));    // (wi·pi, wi·pr)
        t = _mm_add_pd(re, _mm_xor_pd(im, _mm_set_pd(0.0, -0.0)));  // (wr·pr − wi·pi, wr·pi + wi·pr)
    }
    const __m128d a = _mm_loadu_pd(vi);
    _mm_storeu_pd(vp, _mm_sub_pd(a, t));
    _mm_storeu_pd(vi, _mm_add_pd(a, t));
}

// Stage g (groups of L = 2^g) on the elements [begin, end), group by group:
// each group is read and written in sequence.
void radix2Stage(DComplex* v, std::int64_t begin, std::int64_t end, int g, const DComplex* W, std::int64_t n) {
    const std::int64_t L = std::int64_t(1) << g, H = L / 2, step = n / L;
    for (std::int64_t i0 = begin; i0 < end; i0 += L)
        for (std::int64_t j = 0; j < H; ++j)
            butterfly(v, i0 + j, i0 + j + H, W[j * step], j == 0);
}

// Stages g and g + 1 in one pass over the data: each quartet of elements
// takes its two butterflies of stage g and then its two of stage g + 1, which
// need only those four, so every butterfly computes what it does stage by
// stage while large arrays are read and written half as often.
void radix2StagePair(DComplex* v, int g, const DComplex* W, std::int64_t n) {
    const std::int64_t L1 = std::int64_t(1) << g, H1 = L1 / 2, step1 = n / L1, step2 = step1 / 2;
    for (std::int64_t i0 = 0; i0 < n; i0 += 2 * L1)
        for (std::int64_t j = 0; j < H1; ++j) {
            const std::int64_t a = i0 + j, b = a + H1, c = a + L1, d = c + H1;
            const DComplex w1 = W[j * step1];
            butterfly(v, a, b, w1, j == 0);
            butterfly(v, c, d, w1, j == 0);
            butterfly(v, a, c, W[j * step2], j == 0);
            butterfly(v, b, d, W[(j + H1) * step2], false);
        }
}

// Puts the n = 2^m elements in bit-reversed order: element k goes where the
// reverse of k's m bits points. Writing k's bits as (a, b, c), with q bits
// in a and c, k and its reverse (rev c, rev b, rev a) lie in the groups of b
// and rev b; each group is 2^q runs of 2^q adjacent elements, so moving two
// groups at a time through a small buffer reads and writes whole cache lines
// where swapping element by element would miss the cache at nearly every one.
void bitReverse(DComplex* v, int m) {
    constexpr int q = 4, Q = 1 << q;
    const std::int64_t n = std::int64_t(1) << m;
    if (m < 2 * q + 2) {
        for (std::int64_t i = 0, j = 0; i < n - 1; ++i) {
            if (i < j)
                std::swap(v[i], v[j]);
            std::int64_t k = n / 2;
            while (k <= j) {
                j -= k;
                k /= 2;
            }
            j += k;
        }
        return;
    }
    auto reverse = [](std::int64_t x, int bits) {
        std::int64_t r = 0;
        for (int i = 0; i < bits; ++i, x >>= 1)
            r = (r << 1) | (x & 1);
        return r;
    };
    std::int64_t revQ[Q];
    for (int x = 0; x < Q; ++x)
        revQ[x] = reverse(x, q);
    const int mb = m - 2 * q;
    const int high = m - q;
    DComplex first[Q * Q], second[Q * Q];
    auto gather = [&](std::int64_t b, DComplex* to) {
        for (std::int64_t a = 0; a < Q; ++a)
            std::copy_n(v + ((a << high) | (b << q)), Q, to + a * Q);
    };
    // New (x, b, y) is old (rev y, rev b, rev x), held in from[rev y][rev x].
    auto scatter = [&](std::int64_t b, const DComplex* from) {
        for (std::int64_t x = 0; x < Q; ++x) {
            DComplex* row = v + ((x << high) | (b << q));
            for (std::int64_t y = 0; y < Q; ++y)
                row[y] = from[revQ[y] * Q + revQ[x]];
        }
    };
    for (std::int64_t b = 0; b < (std::int64_t(1) << mb); ++b) {
        const std::int64_t rb = reverse(b, mb);
        if (rb < b)
            continue;
        gather(b, first);
        if (rb == b) {
            scatter(b, first);
        } else {
            gather(rb, second);
            scatter(b, second);
            scatter(rb, first);
        }
    }
}

// Elements per block for the early stages: a block that fits in the core's
// cache goes through all stages whose groups fit in it before the next block.
constexpr std::int64_t radix2Block = 2048;
}  // namespace

int ComplexArray::radix2Fft(DComplex* v, int n, int inverse, DComplexVec** cache) {
    if (n < 1)
        return 0;
    if (!*cache || (*cache)->length() != n) {
        DComplexVec* w = guarded([&]() -> DComplexVec* { return new DComplexVec(n); });
        if (!w)
            return -1;
        const double s = 6.283185307179586 / n;
        for (int k = 0; k < n; ++k) {
            const double a = static_cast<double>(k) * s;
            (*w)[k] = DComplex(std::cos(a), -std::sin(a));
        }
        delete *cache;
        *cache = w;
    }
    const DComplex* W = (*cache)->data();
    if (inverse == 1)
        for (int k = 0; k < n; ++k)
            v[k] = std::conj(v[k]);
    int m = 0;
    for (int t = n; t > 1; t /= 2)
        ++m;
    bitReverse(v, m);
    // The butterflies of one stage are independent of each other, so they run
    // in the order that suits the memory; stages still run one after another
    // for every element.
    const std::int64_t block = std::min<std::int64_t>(n, radix2Block);
    int g = 1;
    while (g <= m && (std::int64_t(1) << g) <= block)
        ++g;
    for (std::int64_t base = 0; base < n; base += block)
        for (int e = 1; e < g; ++e)
            radix2Stage(v, base, base + block, e, W, n);
    for (; g + 1 <= m; g += 2)
        radix2StagePair(v, g, W, n);
    if (g == m)
        radix2Stage(v, 0, n, g, W, n);
    if (inverse == 1)
        for (int k = 0; k < n; ++k)
            v[k] = std::conj(v[k]);
    return 0;
}

namespace {
// The transform of all elements in column order, same shape, complex.
// Power-of-two lengths use the engine's radix-2 transform and its twiddle
// cache; every other length a plan from the engine's plan cache (or, for a
// caller without one, this thread's), so a repeated length makes no plan.
NumericArray* transform(const ComplexArray& a, DComplexVec** twiddles, FftPlanCache* plans, bool inverse) {
    ComplexArray* res = ComplexArray::copyOf(&a);
    if (!res)
        return nullptr;
    DComplex* v = res->matrix().data();
    const std::int64_t n = res->matrix().length();
    if (n == 0)
        return res;
    if (isPowerOfTwo(n)) {
        if (ComplexArray::radix2Fft(v, static_cast<int>(n), inverse ? 1 : 0, twiddles) != 0) {
            NumericArray::release(res);
            return nullptr;
        }
        return res;
    }
    const bool ok = guarded([&]() -> bool {
        static thread_local FftPlanCache threadPlans;
        (plans != nullptr ? plans : &threadPlans)->transform(v, n, inverse);
        return true;
    });
    if (!ok) {
        NumericArray::release(res);
        return nullptr;
    }
    return res;
}
}  // namespace

NumericArray* ComplexArray::fft(DComplexVec** twiddles, FftPlanCache* plans) const {
    return transform(*this, twiddles, plans, false);
}
NumericArray* ComplexArray::ifft(DComplexVec** twiddles, FftPlanCache* plans) const {
    return transform(*this, twiddles, plans, true);
}
