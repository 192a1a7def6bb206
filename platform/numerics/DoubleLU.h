// DoubleLU: LU factorisation of a real square matrix with partial pivoting and
// a reciprocal condition estimate, in the form the engine shows its users:
// LINPACK layout (U in and above the diagonal, the negated multipliers of L
// below it, each column's multipliers as they stood when that column was
// eliminated) and 1-based pivots (at step k row k was exchanged with row
// pivots[k]). The work is done by LAPACK and converted here, so callers never
// see LAPACK's conventions.
//
// The matrix is singular when its order is 0, when it is not square, when a
// pivot is exactly zero, or when 1 + rcond == 1.
#pragma once

#include "platform/numerics/DoubleGenMat.h"

class DoubleLU {
public:
    explicit DoubleLU(const DoubleGenMat& a);

    KitIndex order() const { return order_; }  // n for an n × n matrix, 0 otherwise
    bool isSingular() const { return singular_; }
    double rcond() const { return rcond_; }  // 1-norm estimate; 0 for an exact zero pivot
    const DoubleGenMat& factors() const { return factors_; }
    const IntVec& pivots() const { return pivots_; }
    // Determinant (0 for a non-square matrix), accumulated with scaling so that
    // no intermediate product overflows or underflows needlessly.
    double determinant() const;
    // Inverse, or a 0 × 0 matrix when the matrix is singular.
    DoubleGenMat inverse() const;

private:
    DoubleGenMat lapackFactors_;  // as LAPACK leaves them, for the inverse
    DoubleGenMat factors_;
    IntVec pivots_;
    KitIndex order_ = 0;
    double rcond_ = 0.0;
    bool singular_ = true;
    bool zeroPivot_ = false;
};
