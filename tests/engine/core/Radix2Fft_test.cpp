// The radix-2 transform's results are fixed to the bit: the twiddles, the
// order of the butterflies and the bit-reversal are the system's own, and
// stored results must not drift when the transform is made faster. Each
// case hashes the exact output bytes of a fixed input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "platform/numerics/DComplexVec.h"

namespace {

std::uint64_t fnv1a(const void* data, std::size_t bytes) {
    std::uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Values with full mantissas, from integer arithmetic alone.
std::vector<DComplex> input(int n) {
    std::vector<DComplex> x(static_cast<std::size_t>(n));
    std::uint64_t s = 88172645463325252ull;
    for (DComplex& z : x) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        const double re = static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5;
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        z = DComplex(re, static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5);
    }
    return x;
}

TEST(Radix2Fft, ResultsArePinnedToTheBit) {
    struct Case {
        int n;
        std::uint64_t forward, inverse;
    };
    const Case cases[] = {
        {1, 0xc0730c211cf3b96eull, 0xc0730c211cf3b96eull},
        {2, 0x8c1279dca3b71052ull, 0x8c1279dca3b71052ull},
        {4, 0xd712e3162a0952beull, 0xbcb1a68d5dc712deull},
        {64, 0x8ea3736b919aa6b7ull, 0xc9cbb79e37cfd8dcull},
        {1024, 0x7ce6e68e1fed5f09ull, 0xbdcc30655fae50f5ull},
        {2048, 0xc1b4f99acac2be66ull, 0x2322cceb807275deull},
        {1 << 15, 0x1086d9920f009bb3ull, 0xdbc3e6214972e43aull},
        {4096, 0x9d78dd7271e53149ull, 0x41abf184ef0befb2ull},
        {8192, 0x85e1bcecc9979246ull, 0x421cd66ffaa48138ull},
        {1 << 17, 0x98614bea6e38746bull, 0x588465fad5889533ull},
    };
    DComplexVec* cache = nullptr;
    for (const Case& c : cases) {
        for (int inverse : {0, 1}) {
            std::vector<DComplex> x = input(c.n);
            ASSERT_EQ(ComplexArray::radix2Fft(x.data(), c.n, inverse, &cache), 0);
            const std::uint64_t h = fnv1a(x.data(), x.size() * sizeof(DComplex));
            EXPECT_EQ(h, inverse ? c.inverse : c.forward)
                << "n=" << c.n << " inverse=" << inverse << std::hex << " hash=0x" << h;
        }
    }
    delete cache;
}

}  // namespace
