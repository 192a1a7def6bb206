#include "platform/numerics/NormalGenerator.h"

#include <cmath>

double NormalGenerator::draw() {
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    // Marsaglia's polar method: a point uniform in the unit disc (origin
    // excluded) gives two independent normal numbers.
    double u, v, s;
    do {
        u = 2.0 * nextUnit() - 1.0;
        v = 2.0 * nextUnit() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    double f = std::sqrt(-2.0 * portableLog(s) / s);
    spare_ = v * f;
    hasSpare_ = true;
    return u * f;
}

void NormalGenerator::fill(double* out, KitIndex n) {
    for (KitIndex i = 0; i < n; ++i) out[i] = draw();
}
