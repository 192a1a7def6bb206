// ExponentialGenerator: exponential random numbers with mean 1, −ln(1 − u)
// for a uniform u in [0, 1), so every number is finite and ≥ 0. fill(n) gives
// exactly the numbers of n successive draw() calls.
#pragma once

#include "platform/numerics/DComplex.h"
#include "platform/numerics/RandomGenerator.h"

class ExponentialGenerator : public RandomGenerator {
public:
    using RandomGenerator::RandomGenerator;
    ExponentialGenerator() = default;

    double draw() { return -portableLog(1.0 - nextUnit()); }
    double operator()() { return draw(); }
    void fill(double* out, KitIndex n);
};
