#include "platform/numerics/RandomGenerator.h"

#include <cmath>
#include <ctime>
#include <limits>

RandomGenerator::RandomGenerator() : RandomGenerator(static_cast<long>(std::time(nullptr))) {}

RandomGenerator::RandomGenerator(long s) { seed(s); }

void RandomGenerator::seed(long s) {
    // Any integer is a seed; it is taken modulo 2^32.
    engine_.seed(static_cast<std::uint32_t>(static_cast<unsigned long>(s)));
}

double RandomGenerator::nextUnit() {
    // 27 + 26 bits from two words: every multiple of 2^-53 in [0, 1).
    double a = static_cast<double>(engine_() >> 5);
    double b = static_cast<double>(engine_() >> 6);
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

double RandomGenerator::portableLog(double x) {
    if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    // x = m·2^e with m in [√½, √2); ln m = 2·atanh(s), s = (m − 1)/(m + 1),
    // |s| < 0.172, summed as a series in s² to below double precision.
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    double f = m - 1.0;
    double s = f / (2.0 + f);
    double z = s * s;
    double p = 1.0 / 23.0;
    for (int k = 10; k >= 0; --k) p = p * z + 1.0 / (2.0 * k + 1.0);
    double lnm = 2.0 * s * p;
    // ln 2 split so that e·ln2Hi is exact.
    const double ln2Hi = 6.93147180369123816490e-01;
    const double ln2Lo = 1.90821492927058770002e-10;
    double de = static_cast<double>(e);
    return de * ln2Hi + (lnm + de * ln2Lo);
}
