// IntVec: the kit's owning, contiguous vector of ints; the engine's position
// lists (0-based row, column and element positions) and pivot lists.
#pragma once

#include "platform/numerics/KitVector.h"

class IntVec : public KitVector<int, IntVec> {
public:
    using KitVector::KitVector;
    IntVec() = default;
};
