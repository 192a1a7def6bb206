// Numerics kit benchmark. Each measurement has its baseline timed in the same
// run on the same data, and the program prints the ratios:
//  - the kit's product of two 1000 × 1000 matrices against a direct
//    cblas_dgemm call into a preallocated result (target ≤ 1.1);
//  - the kit FFT of the prime length 999983 (Bluestein) against the kit FFT
//    of the power of two 2^20 (target ≤ 8).
// Times are the median of several runs after a warm-up run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <cblas.h>

#include "platform/numerics/DComplexFFTServer.h"
#include "platform/numerics/KitMath.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

double medianSeconds(int runs, const std::function<void()>& f) {
    f();  // warm-up: plans, caches, allocator
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

DComplexVec randomSignal(KitIndex n, UniformGenerator& g) {
    DComplexVec x(n);
    for (KitIndex k = 0; k < n; ++k) {
        double re = g.draw();
        x[k] = DComplex(re, g.draw());
    }
    return x;
}

}  // namespace

int main() {
    UniformGenerator g(42);
    bool ok = true;

    {
        const KitIndex n = 1000;
        DoubleGenMat a(n, n), b(n, n);
        g.fill(a.data(), a.length());
        g.fill(b.data(), b.length());
        std::vector<double> c(static_cast<std::size_t>(n * n));
        double sink = 0;
        const int N = static_cast<int>(n);
        double direct = medianSeconds(15, [&] {
            cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, N, N, N, 1.0, a.data(), N, b.data(), N, 0.0,
                        c.data(), N);
            sink += c[7];
        });
        double kit = medianSeconds(15, [&] {
            DoubleGenMat p = kitProduct(a, b);
            sink += p[7];
        });
        double ratio = kit / direct;
        std::printf("product 1000x1000: kit %.2f ms, cblas_dgemm %.2f ms, ratio %.3f (target <= 1.1)%s\n", kit * 1e3,
                    direct * 1e3, ratio, ratio <= 1.1 ? "" : "  ** over target");
        ok = ok && ratio <= 1.1;
        if (sink == 0.123) std::printf(" ");
    }

    {
        const KitIndex prime = 999983, pow2 = 1 << 20;
        DComplexVec xp = randomSignal(prime, g), x2 = randomSignal(pow2, g);
        DComplexFFTServer sp, s2;
        auto planStart = std::chrono::steady_clock::now();
        sp.setOrder(prime);
        double planPrime = std::chrono::duration<double>(std::chrono::steady_clock::now() - planStart).count();
        double sink = 0;
        double t2 = medianSeconds(7, [&] { sink += s2.fourier(x2)[1].real(); });
        double tp = medianSeconds(7, [&] { sink += sp.fourier(xp)[1].real(); });
        double ratio = tp / t2;
        std::printf("fft: length %ld %.1f ms, length %ld %.1f ms, ratio %.2f (target <= 8)%s\n",
                    static_cast<long>(prime), tp * 1e3, static_cast<long>(pow2), t2 * 1e3, ratio,
                    ratio <= 8.0 ? "" : "  ** over target");
        std::printf("     (plan for length %ld made once in %.1f ms)\n", static_cast<long>(prime), planPrime * 1e3);
        ok = ok && ratio <= 8.0;
        if (sink == 0.123) std::printf(" ");
    }
    return ok ? 0 : 1;
}
