// DoubleSVD: singular value decomposition A = U·S·Vᵀ of a real m × n matrix.
// The min(m, n) singular values come in decreasing order; U (m × m) and V
// (n × n) are formed only when asked and are 0 × 0 otherwise. Input with a
// NaN or an infinity is not handed to the iteration: every output is NaN and
// converged() is false, as it is when the iteration fails to converge.
#pragma once

#include "platform/numerics/DoubleGenMat.h"

class DoubleSVD {
public:
    DoubleSVD(const DoubleGenMat& a, bool computeU, bool computeV);

    const DoubleVec& singularValues() const { return s_; }
    const DoubleGenMat& u() const { return u_; }
    const DoubleGenMat& v() const { return v_; }
    bool converged() const { return converged_; }

private:
    DoubleVec s_;
    DoubleGenMat u_;
    DoubleGenMat v_;
    bool converged_ = true;
};
