// DComplexSVD: singular value decomposition A = U·S·Vᴴ of a complex m × n
// matrix; real singular values in decreasing order, U and V on request, and
// non-finite input handled as DoubleSVD does.
#pragma once

#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleVec.h"

class DComplexSVD {
public:
    DComplexSVD(const DComplexGenMat& a, bool computeU, bool computeV);

    const DoubleVec& singularValues() const { return s_; }
    const DComplexGenMat& u() const { return u_; }
    const DComplexGenMat& v() const { return v_; }
    bool converged() const { return converged_; }

private:
    DoubleVec s_;
    DComplexGenMat u_;
    DComplexGenMat v_;
    bool converged_ = true;
};
