#include "platform/numerics/FftPlan.h"

#include "platform/numerics/FftAvxStages.h"
#include "platform/numerics/FftButterflies.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <numbers>

namespace {

// Prime factors above this go through Bluestein's convolution; up to it the
// generic butterfly's O(p) work per element is cheaper.
constexpr KitIndex kDirectLimit = 64;

// exp(−2πi·t/N), from an angle reduced to [0, π/4] so every twiddle is
// accurate to about an ulp whatever its place on the circle.
DComplex unitRoot(std::uint64_t t, std::uint64_t n) {
    t %= n;
    bool conjugate = false;
    if (2 * t > n) {  // θ in (π, 2π): use 2π − θ
        t = n - t;
        conjugate = true;
    }
    std::uint64_t u = 2 * t;  // θ = π·u/n, u in [0, n]
    bool reflect = false;
    if (2 * u > n) {  // θ in (π/2, π]: use π − θ
        u = n - u;
        reflect = true;
    }
    double c, s;
    if (4 * u > n) {  // θ in (π/4, π/2]: use π/2 − θ = π·(n − 2u)/(2n)
        double a = std::numbers::pi * static_cast<double>(n - 2 * u) / (2.0 * static_cast<double>(n));
        c = std::sin(a);
        s = std::cos(a);
    } else {
        double a = std::numbers::pi * static_cast<double>(u) / static_cast<double>(n);
        c = std::cos(a);
        s = std::sin(a);
    }
    if (reflect) c = -c;
    return DComplex(c, conjugate ? s : -s);
}

inline DComplex mul(DComplex a, DComplex b) { return kitMultiply(a, b); }

// Whether the processor has the four-lane registers of fftAvxStage.
bool hasAvx() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx");
    return has;
#else
    return false;
#endif
}

// A complex value in one register where the platform has two-lane doubles.
// Every operation is the same IEEE operation, in the same order, as the
// scalar DComplex arithmetic (x − y is x + (−y) exactly), so the results are
// identical bit for bit; the compiler does not pair the lanes by itself.
struct Z {
#if defined(__SSE2__)
    __m128d v;
    static Z load(const DComplex* p) { return {_mm_loadu_pd(reinterpret_cast<const double*>(p))}; }
    void store(DComplex* p) const { _mm_storeu_pd(reinterpret_cast<double*>(p), v); }
    friend Z operator+(Z a, Z b) { return {_mm_add_pd(a.v, b.v)}; }
    friend Z operator-(Z a, Z b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend Z operator*(double c, Z a) { return {_mm_mul_pd(_mm_set1_pd(c), a.v)}; }
    // −i·z = (im, −re)
    friend Z minusI(Z a) { return {_mm_xor_pd(_mm_shuffle_pd(a.v, a.v, 1), _mm_set_pd(-0.0, 0.0))}; }
    // as kitMultiply: (ar·br − ai·bi, ar·bi + ai·br)
    friend Z mul(Z a, Z b) {
        const __m128d re = _mm_mul_pd(_mm_unpacklo_pd(a.v, a.v), b.v);
        const __m128d im = _mm_mul_pd(_mm_unpackhi_pd(a.v, a.v), _mm_shuffle_pd(b.v, b.v, 1));
        return {_mm_add_pd(re, _mm_xor_pd(im, _mm_set_pd(0.0, -0.0)))};
    }
#else
    DComplex v;
    static Z load(const DComplex* p) { return {*p}; }
    void store(DComplex* p) const { *p = v; }
    friend Z operator+(Z a, Z b) { return {a.v + b.v}; }
    friend Z operator-(Z a, Z b) { return {a.v - b.v}; }
    friend Z operator*(double c, Z a) { return {c * a.v}; }
    friend Z minusI(Z a) { return {DComplex(a.v.imag(), -a.v.real())}; }
    friend Z mul(Z a, Z b) { return {kitMultiply(a.v, b.v)}; }
#endif
};

using Radix2 = fftbutterfly::Radix2<Z>;
using Radix3 = fftbutterfly::Radix3<Z>;
using Radix4 = fftbutterfly::Radix4<Z>;
using Radix5 = fftbutterfly::Radix5<Z>;

}  // namespace

// One pass of the self-sorting transform: the data is s interleaved sequences
// of length p·m; each is split into p-point transforms of the elements
// j, j + m, …, j + (p − 1)·m, whose outputs, times the twiddles ω^(jk), go to
// place p·j + k of s·p interleaved sequences of length m.
struct FftPlan::Stage {
    int radix = 0;
    KitIndex m = 0;
    KitIndex s = 0;
    Buffer twiddles;              // m rows of p − 1: ω_(pm)^(jk), k = 1 … p − 1 (Bluestein: rows 1 … m − 1)
    std::vector<DComplex> roots;  // generic radix: ω_p^i, i = 0 … p − 1
    std::shared_ptr<const Bluestein> bluestein;
};

// A p-point transform as a chirp convolution of length M (a power of two
// ≥ 2p − 1): X = w · ((a·w) ⊛ conj(w)).
struct FftPlan::Bluestein {
    KitIndex p = 0;
    KitIndex m = 0;
    std::unique_ptr<FftPlan> sub;
    Buffer chirp;     // w_k = exp(−iπ·k²/p), k < p
    Buffer spectrum;  // transform of the conjugate chirp, scaled by 1/M
};

namespace {

template <class Butterfly>
void runStage(KitIndex m, KitIndex s, const DComplex* tw, const DComplex* x, DComplex* y) {
    constexpr int P = Butterfly::P;
    Butterfly bf;
    const KitIndex stride = s * m;
    for (KitIndex j = 0; j < m; ++j, tw += P - 1) {
        const DComplex* in = x + s * j;
        DComplex* out = y + s * P * j;
        Z w[P];
        for (int k = 1; k < P; ++k) w[k] = Z::load(tw + k - 1);
        for (KitIndex q = 0; q < s; ++q) {
            Z a[P];
            for (int r = 0; r < P; ++r) a[r] = Z::load(in + q + r * stride);
            bf(a);
            a[0].store(out + q);
            for (int k = 1; k < P; ++k) mul(a[k], w[k]).store(out + q + s * k);
        }
    }
}

// One radix-2, 3, 4 or 5 pass, on four-lane registers where there are some.
template <class Butterfly>
void runFixedStage(KitIndex m, KitIndex s, const DComplex* tw, const DComplex* x, DComplex* y) {
    if (hasAvx() && fftAvxStage(Butterfly::P, m, s, reinterpret_cast<const double*>(tw),
                                reinterpret_cast<const double*>(x), reinterpret_cast<double*>(y)))
        return;
    runStage<Butterfly>(m, s, tw, x, y);
}

// Generic odd radix: pairs r and p − r share cosines and sines, halving the
// multiplications of the direct p-point sum.
void runGenericStage(int p, KitIndex m, KitIndex s, const DComplex* tw, const DComplex* roots, const DComplex* x,
                     DComplex* y) {
    const int h = (p - 1) / 2;
    const KitIndex stride = s * m;
    DComplex u[kDirectLimit], v[kDirectLimit], b[kDirectLimit + 1];
    for (KitIndex j = 0; j < m; ++j, tw += p - 1) {
        const DComplex* in = x + s * j;
        DComplex* out = y + s * p * j;
        for (KitIndex q = 0; q < s; ++q) {
            DComplex a0 = in[q];
            DComplex sum = a0;
            for (int r = 1; r <= h; ++r) {
                DComplex ar = in[q + r * stride], br = in[q + (p - r) * stride];
                u[r] = ar + br;
                v[r] = ar - br;
                sum += u[r];
            }
            b[0] = sum;
            for (int k = 1; k <= h; ++k) {
                double re = a0.real(), im = a0.imag(), sre = 0.0, sim = 0.0;
                int idx = 0;
                for (int r = 1; r <= h; ++r) {
                    idx += k;
                    if (idx >= p) idx -= p;
                    double c = roots[idx].real(), sn = -roots[idx].imag();
                    re += c * u[r].real();
                    im += c * u[r].imag();
                    sre += sn * v[r].real();
                    sim += sn * v[r].imag();
                }
                // b_k = R − i·S, b_(p−k) = R + i·S
                b[k] = DComplex(re + sim, im - sre);
                b[p - k] = DComplex(re - sim, im + sre);
            }
            out[q] = b[0];
            for (int k = 1; k < p; ++k) out[q + s * k] = mul(b[k], tw[k - 1]);
        }
    }
}

// Prime factors of n, smallest first, with pairs of 2 merged into 4.
std::vector<KitIndex> factorise(KitIndex n) {
    std::vector<KitIndex> f;
    while (n % 4 == 0) {
        f.push_back(4);
        n /= 4;
    }
    if (n % 2 == 0) {
        f.push_back(2);
        n /= 2;
    }
    for (KitIndex p = 3; p * p <= n; p += 2)
        while (n % p == 0) {
            f.push_back(p);
            n /= p;
        }
    if (n > 1) f.push_back(n);
    return f;
}

}  // namespace

FftPlan::FftPlan(KitIndex n) : n_(n < 1 ? 1 : n) {
    KitIndex ncur = n_, s = 1;
    for (KitIndex p : factorise(n_)) {
        Stage st;
        st.radix = static_cast<int>(p);
        st.m = ncur / p;
        st.s = s;
        // A Bluestein stage keeps no row for j = 0: its twiddles are all
        // exp(0), and the rows of a large prime would cost as much memory as
        // the data (the prime is the last factor, so m is usually 1).
        const KitIndex firstRow = p > kDirectLimit ? 1 : 0;
        st.twiddles.resize(static_cast<std::size_t>((st.m - firstRow) * (p - 1)));
        for (KitIndex j = firstRow; j < st.m; ++j)
            for (KitIndex k = 1; k < p; ++k)
                st.twiddles[static_cast<std::size_t>((j - firstRow) * (p - 1) + k - 1)] = unitRoot(
                    static_cast<std::uint64_t>(j) * static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(ncur));
        if (p > 5 && p <= kDirectLimit) {
            st.roots.resize(static_cast<std::size_t>(p));
            for (KitIndex i = 0; i < p; ++i) st.roots[static_cast<std::size_t>(i)] = unitRoot(i, p);
        } else if (p > kDirectLimit) {
            auto b = std::make_shared<Bluestein>();
            b->p = p;
            b->m = 1;
            while (b->m < 2 * p - 1) b->m *= 2;
            b->sub = std::make_unique<FftPlan>(b->m);
            b->chirp.resize(static_cast<std::size_t>(p));
            const std::uint64_t twoP = 2 * static_cast<std::uint64_t>(p);
            // p is odd, so (p − k)² ≡ k² + p (mod 2p): the second half is
            // the first negated, the half turn that unitRoot's reduction
            // folds onto the same angle.
            for (KitIndex k = 0; k <= p / 2; ++k) {
                std::uint64_t kk = static_cast<std::uint64_t>(k);
                b->chirp[static_cast<std::size_t>(k)] = unitRoot((kk * kk) % twoP, twoP);
            }
            for (KitIndex k = p / 2 + 1; k < p; ++k)
                b->chirp[static_cast<std::size_t>(k)] = -b->chirp[static_cast<std::size_t>(p - k)];
            Buffer filt(static_cast<std::size_t>(b->m));
            const double scale = 1.0 / static_cast<double>(b->m);
            filt[0] = std::conj(b->chirp[0]);
            for (KitIndex k = 1; k < p; ++k) {
                DComplex c = std::conj(b->chirp[static_cast<std::size_t>(k)]);
                filt[static_cast<std::size_t>(k)] = c;
                filt[static_cast<std::size_t>(b->m - k)] = c;
            }
            b->sub->execute(filt.data(), filt.data(), false);
            for (DComplex& z : filt) z *= scale;
            b->spectrum = std::move(filt);
            bytes_ += b->sub->bytes() + (b->chirp.size() + b->spectrum.size()) * sizeof(DComplex);
            st.bluestein = std::move(b);
        }
        bytes_ += (st.twiddles.size() + st.roots.size()) * sizeof(DComplex);
        stages_.push_back(std::move(st));
        ncur /= p;
        s *= p;
    }
}

FftPlan::~FftPlan() = default;

void FftPlan::runBluestein(const Stage& st, const DComplex* x, DComplex* y, Workspace& ws) const {
    const Bluestein& b = *st.bluestein;
    const KitIndex p = b.p, mm = b.m, m = st.m, s = st.s, stride = s * m;
    ws.chirpA.resize(static_cast<std::size_t>(mm));
    ws.chirpB.resize(static_cast<std::size_t>(mm));
    // Start the data where the sub-plan's ping-pong will end it.
    const bool even = b.sub->stages_.size() % 2 == 0;
    const DComplex* w = b.chirp.data();
    const DComplex* spec = b.spectrum.data();
    // exp(0) as unitRoot gives it, for the row j = 0 the stage does not keep.
    const DComplex one = unitRoot(0, 1);
    for (KitIndex j = 0; j < m; ++j) {
        const DComplex* tw = j == 0 ? nullptr : st.twiddles.data() + (j - 1) * (p - 1);
        for (KitIndex q = 0; q < s; ++q) {
            DComplex* a = even ? ws.chirpA.data() : ws.chirpB.data();
            DComplex* other = even ? ws.chirpB.data() : ws.chirpA.data();
            const DComplex* in = x + s * j + q;
            for (KitIndex r = 0; r < p; ++r) a[r] = mul(in[r * stride], w[r]);
            std::fill(a + p, a + mm, DComplex(0.0, 0.0));
            DComplex* f = b.sub->forward(a, other, ws);
            // Inverse transform of the product through conjugation.
            for (KitIndex k = 0; k < mm; ++k) f[k] = std::conj(mul(f[k], spec[k]));
            DComplex* g = b.sub->forward(f, f == a ? other : a, ws);
            DComplex* out = y + s * p * j + q;
            out[0] = mul(w[0], std::conj(g[0]));
            if (tw == nullptr)
                for (KitIndex k = 1; k < p; ++k) out[s * k] = mul(mul(w[k], std::conj(g[k])), one);
            else
                for (KitIndex k = 1; k < p; ++k) out[s * k] = mul(mul(w[k], std::conj(g[k])), tw[k - 1]);
        }
    }
}

DComplex* FftPlan::forward(const DComplex* src, DComplex* a, DComplex* b, Workspace& ws) const {
    const DComplex* x = src;
    DComplex* y = a;
    DComplex* other = b;
    for (const Stage& st : stages_) {
        const DComplex* tw = st.twiddles.data();
        switch (st.radix) {
        case 2:
            runFixedStage<Radix2>(st.m, st.s, tw, x, y);
            break;
        case 3:
            runFixedStage<Radix3>(st.m, st.s, tw, x, y);
            break;
        case 4:
            runFixedStage<Radix4>(st.m, st.s, tw, x, y);
            break;
        case 5:
            runFixedStage<Radix5>(st.m, st.s, tw, x, y);
            break;
        default:
            if (st.bluestein)
                runBluestein(st, x, y, ws);
            else
                runGenericStage(st.radix, st.m, st.s, tw, st.roots.data(), x, y);
            break;
        }
        x = y;
        std::swap(y, other);
    }
    return other;  // the buffer the last stage wrote
}

void FftPlan::execute(const DComplex* in, DComplex* out, bool inverse, Workspace& ws) const {
    const std::size_t n = static_cast<std::size_t>(n_);
    ws.work.resize(n);
    const std::size_t passes = stages_.size();
    // The forward transform's first stage reads in itself, sparing a copy,
    // unless the stages would then have to write in while reading it.
    if (!inverse && passes > 0 && (passes % 2 == 0 || in != out)) {
        DComplex* first = passes % 2 == 1 ? out : ws.work.data();
        forward(in, first, first == out ? ws.work.data() : out, ws);
        return;
    }
    // Put the data where the ping-pong of the stages ends in out.
    DComplex* start = stages_.size() % 2 == 0 ? out : ws.work.data();
    DComplex* other = start == out ? ws.work.data() : out;
    // The inverse is the conjugate of the forward transform of the conjugate.
    if (inverse)
        for (std::size_t k = 0; k < n; ++k) start[k] = std::conj(in[k]);
    else if (start != in)
        std::copy_n(in, n, start);
    DComplex* result = forward(start, other, ws);
    if (inverse)
        for (std::size_t k = 0; k < n; ++k) result[k] = std::conj(result[k]);
    (void)result;  // == out by the choice of start
}

void FftPlan::execute(const DComplex* in, DComplex* out, bool inverse) const {
    Workspace ws;
    execute(in, out, inverse, ws);
}
