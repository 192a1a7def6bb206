// DComplexQR: Householder QR factorisation A·P = Q·R of a complex m × n matrix
// with optional column pivoting; worked matrix, pivots and the uses of Q as
// for DoubleQR (Qᴴ in place of Qᵀ).
#pragma once

#include "platform/numerics/DComplexGenMat.h"

class DComplexQR {
public:
    explicit DComplexQR(const DComplexGenMat& a, bool pivoting = false);

    KitIndex rows() const { return worked_.rows(); }
    KitIndex cols() const { return worked_.cols(); }
    const DComplexGenMat& worked() const { return worked_; }
    const DComplexVec& tau() const { return tau_; }
    const IntVec& pivots() const { return pivots_; }

    DComplexVec qTimes(const DComplexVec& x) const;
    DComplexVec qAdjointTimes(const DComplexVec& x) const;
    DComplexGenMat q() const;
    DComplexVec permute(const DComplexVec& x) const;

private:
    DComplexGenMat worked_;
    DComplexVec tau_;
    IntVec pivots_;
};
