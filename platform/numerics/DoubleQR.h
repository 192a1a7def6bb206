// DoubleQR: Householder QR factorisation A·P = Q·R of a real m × n matrix, with
// optional column pivoting (largest remaining column norm first). The worked
// matrix holds R in and above the diagonal and the Householder vectors below
// it (each with an implicit leading 1). Q is reached by applying the
// reflectors to a vector, or formed whole as an m × m matrix. Pivots are
// 0-based: column k of A·P is column pivots[k] of A (the identity without
// pivoting).
#pragma once

#include "platform/numerics/DoubleGenMat.h"

class DoubleQR {
public:
    explicit DoubleQR(const DoubleGenMat& a, bool pivoting = false);

    KitIndex rows() const { return worked_.rows(); }
    KitIndex cols() const { return worked_.cols(); }
    const DoubleGenMat& worked() const { return worked_; }
    const DoubleVec& tau() const { return tau_; }  // reflector scales
    const IntVec& pivots() const { return pivots_; }

    // Q·x and Qᵀ·x for x of length rows() (another length gives zeros).
    DoubleVec qTimes(const DoubleVec& x) const;
    DoubleVec qTransposeTimes(const DoubleVec& x) const;
    // The whole m × m Q: column j is Q·eⱼ.
    DoubleGenMat q() const;
    // y[k] = x[pivots[k]] for k < cols(); places beyond keep x's own values.
    DoubleVec permute(const DoubleVec& x) const;

private:
    DoubleGenMat worked_;
    DoubleVec tau_;
    IntVec pivots_;
};
