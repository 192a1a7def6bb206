// DoubleVec: the kit's owning, contiguous vector of doubles (zero-filled when
// made or grown). Reductions over it and over slices are free functions in
// KitMath.h.
#pragma once

#include "platform/numerics/KitVector.h"

class DoubleVec : public KitVector<double, DoubleVec> {
public:
    using KitVector::KitVector;
    DoubleVec() = default;
};
