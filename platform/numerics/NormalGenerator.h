// NormalGenerator: standard normal random numbers (mean 0, variance 1) by
// Marsaglia's polar method on the kit's uniform source. Each accepted pair
// yields two numbers; the second is kept as part of the state (so a copy
// continues with it, and re-seeding drops it). fill(n) gives exactly the
// numbers of n successive draw() calls.
#pragma once

#include "platform/numerics/DComplex.h"
#include "platform/numerics/RandomGenerator.h"

class NormalGenerator : public RandomGenerator {
public:
    NormalGenerator() = default;
    explicit NormalGenerator(long s) : RandomGenerator(s) {}

    void seed(long s) {
        RandomGenerator::seed(s);
        hasSpare_ = false;
    }
    double draw();
    double operator()() { return draw(); }
    void fill(double* out, KitIndex n);

private:
    double spare_ = 0.0;
    bool hasSpare_ = false;
};
