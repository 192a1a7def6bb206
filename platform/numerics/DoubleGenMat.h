// DoubleGenMat: the kit's general real matrix, contiguous and column-major,
// zero-filled when made or grown. The real array value owns one.
#pragma once

#include "platform/numerics/DoubleVec.h"
#include "platform/numerics/KitMatrix.h"

class DoubleGenMat : public KitMatrix<double, DoubleGenMat, DoubleVec> {
public:
    using KitMatrix::KitMatrix;
    DoubleGenMat() = default;
};
