#include "engine/core/ComplexArray.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/ArrayKernels.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ElementFunctions.h"
#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/FftPlanCache.h"

using namespace arraykernels;

void ComplexArray::putElement(int row, int col, double re, double im) {
    (*matrix_)[position(row, col, rows())] = DComplex(re, im);
}

NumericArray* ComplexArray::sqrt() const {
    return mapElements(*this, [](DComplex z) { return std::sqrt(z); });
}

NumericArray* ComplexArray::powerElements(const NumericArray* other) const {
    return withOperand(
        *this, other,
        [&](const ComplexArray& b) -> NumericArray* {
            const DComplexGenMat& mb = b.matrix();
            if (isOneByOne(this)) {
                const DComplex x = (*matrix_)[0];
                return mapElements(b, [&](DComplex w) { return complexPower(x, w); });
            }
            if (isOneByOne(other)) {
                const DComplex y = mb[0];
                return mapElements(*this, [&](DComplex z) { return complexPower(z, y); });
            }
            const int r = std::min(rows(), other->rows()), c = std::min(cols(), other->cols());
            ComplexArray* res = create(r, c);
            if (!res) return nullptr;
            DComplexGenMat& d = res->matrix();
            for (int j = 0; j < c; ++j)
                for (int i = 0; i < r; ++i) d(i, j) = complexPower((*matrix_)(i, j), mb(i, j));
            return res;
        },
        [] { return nullptr; });
}

namespace {
// The element a group's extreme takes, element k of the group at(k). The choice is a
// template argument and at() reads the data through a plain pointer, so the loop over a
// group holds only the modulus and its comparison.
template <bool largest, class At>
DComplex chosenOf(KitIndex count, At at) {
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
}

template <bool largest>
NumericArray* extremeOf(const DComplexGenMat& m, int dims) {
    return guarded([&]() -> NumericArray* {
        const KitIndex r = m.rows(), c = m.cols();
        const DComplex* d = m.data();
        if (dims == 0) {
            DComplexGenMat res(r, 1);
            for (KitIndex i = 0; i < r; ++i)
                res(i, 0) = chosenOf<largest>(c, [d, r, i](KitIndex k) { return d[k * r + i]; });
            return ComplexArray::adopt(std::move(res));
        }
        if (dims == 1) {
            DComplexGenMat res(1, c);
            for (KitIndex j = 0; j < c; ++j) {
                const DComplex* column = d + j * r;
                res(0, j) = chosenOf<largest>(r, [column](KitIndex k) { return column[k]; });
            }
            return ComplexArray::adopt(std::move(res));
        }
        DComplexGenMat res(1, 1);
        // A vector's row order is its storage order.
        if (r == 1 || c == 1)
            res[0] = chosenOf<largest>(r * c, [d](KitIndex k) { return d[k]; });
        else
            res[0] = chosenOf<largest>(r * c, [d, r, c](KitIndex k) { return d[(k % c) * r + k / c]; });
        return ComplexArray::adopt(std::move(res));
    });
}

// max and min by modulus. -1: one value, elements visited in row order;
// 0: each row from column 0 (rows x 1); 1: each column from row 0 (1 x cols).
// max starts from 0 + 0i and takes a strictly larger modulus; min starts
// from the group's first element and takes a strictly smaller one. Elements
// whose modulus is NaN are passed over (min starts from the first other one),
// so where a NaN stands does not matter; a group of nothing but such elements
// gives its first.
NumericArray* extreme(const DComplexGenMat& m, int dims, bool largest) {
    return largest ? extremeOf<true>(m, dims) : extremeOf<false>(m, dims);
}
}  // namespace

NumericArray* ComplexArray::max(int dims) const { return extreme(*matrix_, dims, true); }
NumericArray* ComplexArray::min(int dims) const { return extreme(*matrix_, dims, false); }

// ---- Fourier transforms ----

namespace {
bool isPowerOfTwo(std::int64_t n) {
    std::int64_t p = 1;
    while (p < n) p *= 2;
    return p == n;
}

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
        const __m128d re = _mm_mul_pd(_mm_set1_pd(w.real()), t);                        // (wr·pr, wr·pi)
        const __m128d im = _mm_mul_pd(_mm_set1_pd(w.imag()), _mm_shuffle_pd(t, t, 1));  // (wi·pi, wi·pr)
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
        for (std::int64_t j = 0; j < H; ++j) butterfly(v, i0 + j, i0 + j + H, W[j * step], j == 0);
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
            if (i < j) std::swap(v[i], v[j]);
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
        for (int i = 0; i < bits; ++i, x >>= 1) r = (r << 1) | (x & 1);
        return r;
    };
    std::int64_t revQ[Q];
    for (int x = 0; x < Q; ++x) revQ[x] = reverse(x, q);
    const int mb = m - 2 * q;
    const int high = m - q;
    DComplex first[Q * Q], second[Q * Q];
    auto gather = [&](std::int64_t b, DComplex* to) {
        for (std::int64_t a = 0; a < Q; ++a) std::copy_n(v + ((a << high) | (b << q)), Q, to + a * Q);
    };
    // New (x, b, y) is old (rev y, rev b, rev x), held in from[rev y][rev x].
    auto scatter = [&](std::int64_t b, const DComplex* from) {
        for (std::int64_t x = 0; x < Q; ++x) {
            DComplex* row = v + ((x << high) | (b << q));
            for (std::int64_t y = 0; y < Q; ++y) row[y] = from[revQ[y] * Q + revQ[x]];
        }
    };
    for (std::int64_t b = 0; b < (std::int64_t(1) << mb); ++b) {
        const std::int64_t rb = reverse(b, mb);
        if (rb < b) continue;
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
    if (n < 1) return 0;
    if (!*cache || (*cache)->length() != n) {
        DComplexVec* w = guarded([&]() -> DComplexVec* { return new DComplexVec(n); });
        if (!w) return -1;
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
        for (int k = 0; k < n; ++k) v[k] = std::conj(v[k]);
    int m = 0;
    for (int t = n; t > 1; t /= 2) ++m;
    bitReverse(v, m);
    // The butterflies of one stage are independent of each other, so they run
    // in the order that suits the memory; stages still run one after another
    // for every element.
    const std::int64_t block = std::min<std::int64_t>(n, radix2Block);
    int g = 1;
    while (g <= m && (std::int64_t(1) << g) <= block) ++g;
    for (std::int64_t base = 0; base < n; base += block)
        for (int e = 1; e < g; ++e) radix2Stage(v, base, base + block, e, W, n);
    for (; g + 1 <= m; g += 2) radix2StagePair(v, g, W, n);
    if (g == m) radix2Stage(v, 0, n, g, W, n);
    if (inverse == 1)
        for (int k = 0; k < n; ++k) v[k] = std::conj(v[k]);
    return 0;
}

namespace {
// The transform of all elements in column order, same shape, complex.
// Power-of-two lengths use the engine's radix-2 transform and its twiddle
// cache; every other length a plan from the engine's plan cache (or, for a
// caller without one, this thread's), so a repeated length makes no plan.
NumericArray* transform(const ComplexArray& a, DComplexVec** twiddles, FftPlanCache* plans, bool inverse) {
    ComplexArray* res = ComplexArray::copyOf(&a);
    if (!res) return nullptr;
    DComplex* v = res->matrix().data();
    const std::int64_t n = res->matrix().length();
    if (n == 0) return res;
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
