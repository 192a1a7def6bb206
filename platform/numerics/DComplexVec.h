// DComplexVec: the kit's owning, contiguous vector of complex values, stored
// as (re, im) pairs of doubles one after the other. The engine's FFT twiddle
// cache and the FFT server's input and output are of this type.
#pragma once

#include "platform/numerics/KitVector.h"

class DComplexVec : public KitVector<DComplex, DComplexVec> {
public:
    using KitVector::KitVector;
    DComplexVec() = default;
};
