// DoubleCholesky: Cholesky factorisation A = RᵀR of a real symmetric matrix
// without pivoting, read from the upper triangle. The worked matrix holds R in
// and above the diagonal and A's own elements below it. The rank is the number
// of positive pivots met before the first that is not positive (NaN included),
// so the matrix is positive definite exactly when the rank equals the row
// count. A non-square matrix is refused: rank 0, nothing read beyond it.
#pragma once

#include "platform/numerics/DoubleGenMat.h"

class DoubleCholesky {
public:
    explicit DoubleCholesky(const DoubleGenMat& a);

    KitIndex rank() const { return rank_; }
    bool isPositiveDefinite() const { return worked_.isSquare() && rank_ == worked_.rows() && rank_ > 0; }
    const DoubleGenMat& worked() const { return worked_; }

private:
    DoubleGenMat worked_;
    KitIndex rank_ = 0;
};
