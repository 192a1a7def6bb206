// Eigenvalue and singular value timings against LAPACK called directly on the same data:
// eig of a 300 × 300 non-symmetric matrix (the eig path: balancing, elimination to Hessenberg
// form, QR iteration and eigenvectors) against dgeev, and the numerics kit's SVD of a
// 500 × 500 matrix against dgesdd. Each figure is the best of several runs; the ratios
// (ours / LAPACK) are printed, with no target yet. BLAS runs on one thread, as our eigenvalue
// code does, so the ratios compare algorithms rather than core counts.
#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/library/EigenSystem.h"
#include "platform/numerics/DoubleGenMat.h"
#include "platform/numerics/DoubleSVD.h"

namespace {

using bench::bestSeconds;

std::vector<double> randomMatrix(int n, uint64_t seed) {
    std::vector<double> a(static_cast<size_t>(n) * n);
    for (double& v : a) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        v = static_cast<double>(seed >> 11) / 4503599627370496.0 - 1.0;
    }
    return a;
}

void report(const char* what, double ours, double lapack, const char* driver) {
    std::printf("%-34s ours %8.2f ms   %s %8.2f ms   ratio %.2f\n", what, ours * 1e3, driver, lapack * 1e3,
                ours / lapack);
}

}  // namespace

int main() {
    openblas_set_num_threads(1);
    const int runs = 5;
    {
        const int n = 300;
        const std::vector<double> a = randomMatrix(n, 2024);
        const DoubleGenMat m(a.data(), n, n);
        bool ok = true;
        double ours = bestSeconds(runs, [&] {
            auto sys = EigenSystem::RealEigen(nullptr, m, 1);
            ok = ok && sys->ierr == 0;
        });
        double lapack = bestSeconds(runs, [&] {
            std::vector<double> w = a, wr(n), wi(n), vr(static_cast<size_t>(n) * n);
            lapack_int info = LAPACKE_dgeev(LAPACK_COL_MAJOR, 'N', 'V', n, w.data(), n, wr.data(), wi.data(), nullptr,
                                            1, vr.data(), n);
            ok = ok && info == 0;
        });
        report("eig 300x300 non-symmetric", ours, lapack, "dgeev");
        if (!ok) std::printf("  (a computation reported failure)\n");
    }
    {
        const int n = 500;
        const std::vector<double> a = randomMatrix(n, 7);
        const DoubleGenMat m(a.data(), n, n);
        bool ok = true;
        double ours = bestSeconds(runs, [&] {
            DoubleSVD svd(m, true, true);
            ok = ok && svd.converged();
        });
        double lapack = bestSeconds(runs, [&] {
            std::vector<double> w = a, s(n), u(static_cast<size_t>(n) * n), vt(static_cast<size_t>(n) * n);
            lapack_int info =
                LAPACKE_dgesdd(LAPACK_COL_MAJOR, 'A', n, n, w.data(), n, s.data(), u.data(), n, vt.data(), n);
            ok = ok && info == 0;
        });
        report("svd 500x500 with U and V", ours, lapack, "dgesdd");
        if (!ok) std::printf("  (a computation reported failure)\n");
    }
    return 0;
}
