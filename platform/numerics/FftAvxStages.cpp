#include "platform/numerics/FftAvxStages.h"

#if defined(__AVX__)
#include <immintrin.h>

#include "platform/numerics/FftButterflies.h"

namespace {

// Two complex numbers (re0, im0, re1, im1); each operation is lane by lane
// the one of FftPlan's scalar arithmetic.
struct V {
    __m256d v;
};

inline V load(const double* p) { return {_mm256_loadu_pd(p)}; }
inline void store(double* p, V a) { _mm256_storeu_pd(p, a.v); }
inline V operator+(V a, V b) { return {_mm256_add_pd(a.v, b.v)}; }
inline V operator-(V a, V b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline V operator*(double c, V a) { return {_mm256_mul_pd(_mm256_set1_pd(c), a.v)}; }
// −i·z = (im, −re)
inline V minusI(V a) { return {_mm256_xor_pd(_mm256_shuffle_pd(a.v, a.v, 5), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0))}; }
// (ar·br − ai·bi, ar·bi + ai·br)
inline V mul(V a, V b) {
    const __m256d re = _mm256_mul_pd(_mm256_unpacklo_pd(a.v, a.v), b.v);
    const __m256d im = _mm256_mul_pd(_mm256_unpackhi_pd(a.v, a.v), _mm256_shuffle_pd(b.v, b.v, 5));
    return {_mm256_add_pd(re, _mm256_xor_pd(im, _mm256_set_pd(0.0, -0.0, 0.0, -0.0)))};
}
// One complex number in the low half, zero in the high one.
inline V low(const double* p) { return {_mm256_insertf128_pd(_mm256_setzero_pd(), _mm_loadu_pd(p), 0)}; }
// One twiddle in both halves.
inline V twice(const double* p) { return {_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p))}; }

using Radix2 = fftbutterfly::Radix2<V>;
using Radix3 = fftbutterfly::Radix3<V>;
using Radix4 = fftbutterfly::Radix4<V>;
using Radix5 = fftbutterfly::Radix5<V>;

// Sequences q and q + 1 share their twiddles; with s = 1 the neighbours are
// the rows j and j + 1 instead, whose twiddles and outputs lie apart.
template <class Butterfly>
void stage(std::ptrdiff_t m, std::ptrdiff_t s, const double* tw, const double* x, double* y) {
    constexpr int P = Butterfly::P;
    Butterfly bf;
    const std::ptrdiff_t stride = 2 * s * m;  // in doubles
    if (s == 1) {
        std::ptrdiff_t j = 0;
        for (; j + 1 < m; j += 2, tw += 4 * (P - 1)) {
            V a[P];
            for (int r = 0; r < P; ++r) a[r] = load(x + 2 * j + r * stride);
            bf(a);
            double* out = y + 2 * P * j;
            _mm_storeu_pd(out, _mm256_castpd256_pd128(a[0].v));
            _mm_storeu_pd(out + 2 * P, _mm256_extractf128_pd(a[0].v, 1));
            for (int k = 1; k < P; ++k) {
                const V w = {_mm256_loadu2_m128d(tw + 2 * (P - 1) + 2 * (k - 1), tw + 2 * (k - 1))};
                const V z = mul(a[k], w);
                _mm_storeu_pd(out + 2 * k, _mm256_castpd256_pd128(z.v));
                _mm_storeu_pd(out + 2 * P + 2 * k, _mm256_extractf128_pd(z.v, 1));
            }
        }
        if (j < m) {  // the last row alone, in the low halves
            V a[P];
            for (int r = 0; r < P; ++r) a[r] = low(x + 2 * j + r * stride);
            bf(a);
            double* out = y + 2 * P * j;
            _mm_storeu_pd(out, _mm256_castpd256_pd128(a[0].v));
            for (int k = 1; k < P; ++k)
                _mm_storeu_pd(out + 2 * k, _mm256_castpd256_pd128(mul(a[k], twice(tw + 2 * (k - 1))).v));
        }
        return;
    }
    for (std::ptrdiff_t j = 0; j < m; ++j, tw += 2 * (P - 1)) {
        const double* in = x + 2 * s * j;
        double* out = y + 2 * s * P * j;
        V w[P];
        for (int k = 1; k < P; ++k) w[k] = twice(tw + 2 * (k - 1));
        std::ptrdiff_t q = 0;
        for (; q + 1 < s; q += 2) {
            V a[P];
            for (int r = 0; r < P; ++r) a[r] = load(in + 2 * q + r * stride);
            bf(a);
            store(out + 2 * q, a[0]);
            for (int k = 1; k < P; ++k) store(out + 2 * (q + s * k), mul(a[k], w[k]));
        }
        if (q < s) {  // an odd s leaves one sequence, done in the low halves
            V a[P];
            for (int r = 0; r < P; ++r) a[r] = low(in + 2 * q + r * stride);
            bf(a);
            _mm_storeu_pd(out + 2 * q, _mm256_castpd256_pd128(a[0].v));
            for (int k = 1; k < P; ++k) _mm_storeu_pd(out + 2 * (q + s * k), _mm256_castpd256_pd128(mul(a[k], w[k]).v));
        }
    }
}

}  // namespace

bool fftAvxStage(int radix, std::ptrdiff_t m, std::ptrdiff_t s, const double* tw, const double* x, double* y) {
    switch (radix) {
    case 2:
        stage<Radix2>(m, s, tw, x, y);
        return true;
    case 3:
        stage<Radix3>(m, s, tw, x, y);
        return true;
    case 4:
        stage<Radix4>(m, s, tw, x, y);
        return true;
    case 5:
        stage<Radix5>(m, s, tw, x, y);
        return true;
    default:
        return false;
    }
}

#else

bool fftAvxStage(int, std::ptrdiff_t, std::ptrdiff_t, const double*, const double*, double*) { return false; }

#endif
