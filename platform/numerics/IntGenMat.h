// IntGenMat: the kit's general integer matrix, contiguous and column-major,
// zero-filled when made or grown (the relation tables keep their links in
// such matrices).
#pragma once

#include "platform/numerics/IntVec.h"
#include "platform/numerics/KitMatrix.h"

class IntGenMat : public KitMatrix<int, IntGenMat, IntVec> {
public:
    using KitMatrix::KitMatrix;
    IntGenMat() = default;
};
