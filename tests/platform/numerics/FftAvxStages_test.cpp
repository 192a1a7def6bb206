/*
 * Compares `fftAvxStage`, pass by pass, with a scalar radix-p reference for radices 2 to 5 over
 * many group counts m and strides s. `memcmp` is used, so the results must agree bit for bit, not
 * just within rounding. A radix outside 2 to 5 must make `fftAvxStage` return false and leave its
 * output buffer alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KitTestSupport.h"
#include "platform/numerics/FftAvxStages.h"

namespace {

// One pass as FftPlan's scalar code does it, operation for operation.
void scalarStage(int p, KitIndex m, KitIndex s, const DComplex* tw, const DComplex* x, DComplex* y) {
    // Multiplies by −i: (a + bi)(−i) = b − ai, done by swapping parts rather than by a complex
    // product.
    auto minusI = [](DComplex z) { return DComplex(z.imag(), -z.real()); };
    const KitIndex stride = s * m;
    // The twiddle pointer advances p − 1 per group, so `tw` needs m·(p − 1) entries. For each
    // group j and offset q, p inputs spaced `stride` = s·m apart are gathered. They go out spaced
    // s apart from s·p·j + q. For example, with p = 2, m = 3, s = 2, j = q = 1, inputs 3 and 9 go
    // to outputs 5 and 7.
    for (KitIndex j = 0; j < m; ++j, tw += p - 1)
        for (KitIndex q = 0; q < s; ++q) {
            DComplex a[5];
            for (int r = 0; r < p; ++r) a[r] = x[s * j + q + r * stride];
            if (p == 2) {
                DComplex t = a[0] - a[1];
                a[0] += a[1];
                a[1] = t;
            } else if (p == 3) {
                const double s3 = 0.86602540378443864676;
                DComplex sum = a[1] + a[2], t1 = a[0] - 0.5 * sum, t2 = minusI(s3 * (a[1] - a[2]));
                a[0] += sum;
                a[1] = t1 + t2;
                a[2] = t1 - t2;
            } else if (p == 4) {
                DComplex t0 = a[0] + a[2], t1 = a[0] - a[2], t2 = a[1] + a[3], t3 = minusI(a[1] - a[3]);
                a[0] = t0 + t2;
                a[2] = t0 - t2;
                a[1] = t1 + t3;
                a[3] = t1 - t3;
            } else {
                const double c1 = 0.30901699437494742410, c2 = -0.80901699437494742410;
                const double s1 = 0.95105651629515357212, s2 = 0.58778525229247312917;
                DComplex u1 = a[1] + a[4], u2 = a[2] + a[3], v1 = a[1] - a[4], v2 = a[2] - a[3];
                DComplex r1 = a[0] + c1 * u1 + c2 * u2, r2 = a[0] + c2 * u1 + c1 * u2;
                DComplex i1 = minusI(s1 * v1 + s2 * v2), i2 = minusI(s2 * v1 - s1 * v2);
                a[0] += u1 + u2;
                a[1] = r1 + i1;
                a[4] = r1 - i1;
                a[2] = r2 + i2;
                a[3] = r2 - i2;
            }
            DComplex* out = y + s * p * j + q;
            out[0] = a[0];
            // Output 0 is never multiplied by a twiddle; each later output k uses `tw[k − 1]`.
            for (int k = 1; k < p; ++k) out[s * k] = kitMultiply(a[k], tw[k - 1]);
        }
}

bool processorHasAvx() {
#if defined(__x86_64__) || defined(__i386__)
    // Asks the running processor, not the build flags, so a build with the four-lane code still
    // skips on a machine without it.
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

// The four-lane passes pair neighbouring sequences (or, with one sequence,
// neighbouring rows) and finish an odd one alone: every such case must give
// the scalar pass's bits, signed zeros included.
TEST(FftAvxStages, EveryPassGivesTheScalarPassBitForBit) {
    if (!processorHasAvx()) GTEST_SKIP() << "no four-lane registers on this processor";
    TestRandom g(29);
    for (int p = 2; p <= 5; ++p)
        for (KitIndex m : {1, 2, 3, 4, 7})
            for (KitIndex s : {1, 2, 3, 5, 8}) {
                const std::size_t n = static_cast<std::size_t>(p * m * s);
                std::vector<DComplex> x(n), tw(static_cast<std::size_t>(m * (p - 1))), want(n), got(n);
                for (DComplex& z : x) {
                    const double re = g.next();
                    z = DComplex(re, g.next());
                }
                // A negative zero in the data checks that the four-lane pass keeps the sign of
                // zero exactly as the scalar operations do; `memcmp` sees the sign bit.
                x[0] = DComplex(-0.0, 0.0);
                for (DComplex& z : tw) {
                    const double re = g.next();
                    z = DComplex(re, g.next());
                }
                scalarStage(p, m, s, tw.data(), x.data(), want.data());
                // The buffers are handed over as interleaved real and imaginary doubles. A false
                // return means the pass was not handled, and the test reports that as a build
                // without the four-lane code.
                ASSERT_TRUE(fftAvxStage(p, m, s, reinterpret_cast<const double*>(tw.data()),
                                        reinterpret_cast<const double*>(x.data()),
                                        reinterpret_cast<double*>(got.data())))
                    << "no four-lane code in this build";
                EXPECT_EQ(std::memcmp(want.data(), got.data(), n * sizeof(DComplex)), 0)
                    << "radix " << p << ", m = " << m << ", s = " << s;
            }
}

TEST(FftAvxStages, OtherRadicesAreLeftToTheCaller) {
    std::vector<DComplex> x(7), y(7, DComplex(9, 9)), tw(6);
    EXPECT_FALSE(fftAvxStage(7, 1, 1, reinterpret_cast<const double*>(tw.data()),
                             reinterpret_cast<const double*>(x.data()), reinterpret_cast<double*>(y.data())));
    // The untouched sentinel shows a refused radix writes nothing.
    EXPECT_EQ(y[3], DComplex(9, 9));
}

}  // namespace
