// RandomGenerator: the common bit source of the kit's random generators: a
// 32-bit Mersenne Twister (std::mt19937, whose output sequence is fixed by the
// language standard) and our own conversion of its words to uniform doubles.
// Everything above the bit source uses only IEEE arithmetic compiled without
// contraction and our own logarithm, so a seed gives the same numbers on
// every machine. A generator is a plain value: a copy carries the whole state
// and continues independently.
#pragma once

#include <cstdint>
#include <random>

class RandomGenerator {
public:
    RandomGenerator();  // seeded from the current time in seconds
    explicit RandomGenerator(long seed);

    void seed(long s);

protected:
    // 53 random bits as a double in [0, 1).
    double nextUnit();
    // ln x for x > 0, from basic arithmetic only (machine-independent).
    static double portableLog(double x);

private:
    std::mt19937 engine_;
};
