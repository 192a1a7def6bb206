// DoubleLeastSquares: solver for A·x = b through a QR factorisation built
// once on A and used for one right-hand side after another. With at least as
// many rows as columns x minimises |A·x − b| (the exact solution for a square
// A); with fewer rows it is the solution of least norm, through the QR
// factorisation of Aᵀ. The system is singular when the triangular factor has
// an exactly zero diagonal element; solutions are then not finite and the
// caller reports the matrix singular.
#pragma once

#include <optional>

#include "platform/numerics/DoubleGenMat.h"
#include "platform/numerics/DoubleQR.h"

class DoubleLeastSquares {
public:
    explicit DoubleLeastSquares(const DoubleGenMat& a);

    KitIndex rows() const { return rows_; }
    KitIndex cols() const { return cols_; }
    bool isSingular() const { return singular_; }
    // x of length cols(); b must have rows() elements (another length gives
    // zeros).
    DoubleVec solve(const DoubleVec& b) const;
    // One solve per column of b: a cols() × cols(b) matrix.
    DoubleGenMat solve(const DoubleGenMat& b) const;

private:
    std::optional<DoubleQR> qr_;  // of A, or of Aᵀ when A has fewer rows
    KitIndex rows_ = 0;
    KitIndex cols_ = 0;
    bool singular_ = true;
};
