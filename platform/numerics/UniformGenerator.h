// UniformGenerator: uniform random numbers on [0, 1) (53 random bits each).
// fill(n) gives exactly the numbers of n successive draw() calls.
#pragma once

#include "platform/numerics/DComplex.h"
#include "platform/numerics/RandomGenerator.h"

class UniformGenerator : public RandomGenerator {
public:
    using RandomGenerator::RandomGenerator;
    UniformGenerator() = default;

    double draw() { return nextUnit(); }
    double operator()() { return draw(); }
    void fill(double* out, KitIndex n);
};
