// DComplexLU: LU factorisation of a complex square matrix with partial
// pivoting and a reciprocal condition estimate, converted to LINPACK layout
// (U in and above the diagonal, negated multipliers below, 1-based pivots)
// exactly as DoubleLU does for real matrices.
//
// The matrix is singular when its order is 0, when it is not square, when a
// pivot is exactly zero, or when 1 + rcond == 1.
#pragma once

#include "platform/numerics/DComplexGenMat.h"

class DComplexLU {
public:
    explicit DComplexLU(const DComplexGenMat& a);

    KitIndex order() const { return order_; }
    bool isSingular() const { return singular_; }
    double rcond() const { return rcond_; }
    const DComplexGenMat& factors() const { return factors_; }
    const IntVec& pivots() const { return pivots_; }
    DComplex determinant() const;
    DComplexGenMat inverse() const;  // 0 × 0 when singular

private:
    DComplexGenMat lapackFactors_;
    DComplexGenMat factors_;
    IntVec pivots_;
    KitIndex order_ = 0;
    double rcond_ = 0.0;
    bool singular_ = true;
    bool zeroPivot_ = false;
};
