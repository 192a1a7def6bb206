// DComplexLeastSquares: the complex counterpart of DoubleLeastSquares
// (least squares or least-norm solutions through QR, one right-hand side at a
// time, singular when the triangular factor has an exact zero on its
// diagonal).
#pragma once

#include <optional>

#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DComplexQR.h"

class DComplexLeastSquares {
public:
    explicit DComplexLeastSquares(const DComplexGenMat& a);

    KitIndex rows() const { return rows_; }
    KitIndex cols() const { return cols_; }
    bool isSingular() const { return singular_; }
    DComplexVec solve(const DComplexVec& b) const;
    DComplexGenMat solve(const DComplexGenMat& b) const;

private:
    std::optional<DComplexQR> qr_;
    KitIndex rows_ = 0;
    KitIndex cols_ = 0;
    bool singular_ = true;
};
