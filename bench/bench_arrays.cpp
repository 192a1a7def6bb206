// Array-level costs against their baselines, measured in the same run:
// - DoubleArray::matrixProduct of two 1000 x 1000 matrices against a direct
//   cblas_dgemm on the same data (target: at most 1.1 times);
// - ComplexArray::fft of a prime length near 10^6 (the kit's Bluestein path)
//   against the power-of-two length 2^20 (the radix-2 transform with its
//   twiddle cache) (target: at most 8 times); each keeps its own cache (the
//   twiddles, the prime's plan), as an engine does, so neither figure
//   includes rebuilding the other's.
// Each figure is the best of several runs, so one slow run does not decide.
#include <cblas.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/FftPlanCache.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

using bench::bestSeconds;

struct Releaser {
    void operator()(NumericArray* a) const { NumericArray::release(a); }
};
using Arr = std::unique_ptr<NumericArray, Releaser>;

void report(const char* what, double seconds, double baseline, double target) {
    const double ratio = seconds / baseline;
    std::printf("%-44s %9.3f ms  baseline %9.3f ms  ratio %.3f  (target <= %.1f) %s\n", what, seconds * 1e3,
                baseline * 1e3, ratio, target, ratio <= target ? "ok" : "OVER");
}

Arr randomComplex(int n, UniformGenerator& g) {
    ComplexArray* a = ComplexArray::create(1, n);
    for (int k = 0; k < n; ++k) a->setComplexElement(0, k, g.draw() - 0.5, g.draw() - 0.5);
    return Arr(a);
}

}  // namespace

int main() {
    UniformGenerator gen(2024);

    const int n = 1000;
    Arr a(DoubleArray::create(n, n)), b(DoubleArray::create(n, n));
    gen.fill(a->data(), static_cast<long>(n) * n);
    gen.fill(b->data(), static_cast<long>(n) * n);
    std::vector<double> c(static_cast<std::size_t>(n) * n);
    auto direct = [&] {
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a->data(), n, b->data(), n, 0.0, c.data(),
                    n);
    };
    auto product = [&] { Arr p(a->matrixProduct(b.get())); };
    direct();  // warm up threads and caches
    product();
    // Interleave the two so drift in machine load hits both alike.
    double tDirect = 1e300, tProduct = 1e300;
    for (int round = 0; round < 5; ++round) {
        tDirect = std::min(tDirect, bestSeconds(1, direct));
        tProduct = std::min(tProduct, bestSeconds(1, product));
    }
    report("matrixProduct 1000x1000 vs cblas_dgemm", tProduct, tDirect, 1.1);

    const int pow2 = 1 << 20;
    const int prime = 999983;
    Arr x2 = randomComplex(pow2, gen), xp = randomComplex(prime, gen);
    // Each length has the caches an engine would keep for it, so alternating
    // the two rebuilds nothing and each figure is its transform alone.
    DComplexVec* cache = new DComplexVec();
    FftPlanCache plans;
    auto fft2 = [&] { Arr f(x2->fft(&cache, &plans)); };
    auto fftp = [&] { Arr f(xp->fft(&cache, &plans)); };
    fft2();
    fftp();
    double t2 = 1e300, tp = 1e300;
    for (int round = 0; round < 5; ++round) {
        t2 = std::min(t2, bestSeconds(1, fft2));
        tp = std::min(tp, bestSeconds(1, fftp));
    }
    report("fft prime 999983 vs power of two 2^20", tp, t2, 8.0);
    if (plans.plansMade() != 1) std::printf("  (the prime's plan was made %ld times)\n", plans.plansMade());
    delete cache;
    return 0;
}
