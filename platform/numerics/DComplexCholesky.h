// DComplexCholesky: Cholesky factorisation A = RᴴR of a complex Hermitian
// matrix without pivoting, read from the upper triangle; the worked matrix,
// rank and refusal of non-square input are as for DoubleCholesky.
#pragma once

#include "platform/numerics/DComplexGenMat.h"

class DComplexCholesky {
public:
    explicit DComplexCholesky(const DComplexGenMat& a);

    KitIndex rank() const { return rank_; }
    bool isPositiveDefinite() const { return worked_.isSquare() && rank_ == worked_.rows() && rank_ > 0; }
    const DComplexGenMat& worked() const { return worked_; }

private:
    DComplexGenMat worked_;
    KitIndex rank_ = 0;
};
