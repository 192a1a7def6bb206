// DComplexGenMat: the kit's general complex matrix, contiguous and
// column-major, each element an (re, im) pair of doubles; zero-filled when
// made or grown. The complex array value owns one.
#pragma once

#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/KitMatrix.h"

class DComplexGenMat : public KitMatrix<DComplex, DComplexGenMat, DComplexVec> {
public:
    using KitMatrix::KitMatrix;
    DComplexGenMat() = default;
};
