// An eigen-decomposition: EigenResult plus the eigenvectors, one per column in the order of
// `values`. Objects are made only by the four construction routines below, which take the place
// of a constructor and serve the eig, hess and schur built-ins. They work on the numerics kit's
// matrices, so the built-ins hand over the matrices their array values own (the DoubleArray
// and ComplexArray overloads do just that). A routine given a non-square matrix fails and
// computes nothing; any failure sets the engine's error 4 (EigenResult::fail).
#pragma once

#include <memory>

#include "engine/library/EigenResult.h"
#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"

class DoubleArray;
class ComplexArray;

class EigenSystem : public EigenResult {
public:
    ~EigenSystem() override;

    // Eigenvalues and eigenvectors of a real square matrix (a is not changed). balance 1
    // balances first. Without wantVectors no eigenvector is accumulated (vectors stays empty):
    // the iterations that find the values are the same, so values and beta are the same bits.
    static std::unique_ptr<EigenSystem> RealEigen(QalixProgram* engine, const DoubleGenMat& a, int balance,
                                                  bool wantVectors = true);
    static std::unique_ptr<EigenSystem> RealEigen(QalixProgram* engine, const DoubleArray& a, int balance,
                                                  bool wantVectors = true);

    // mode 2: a becomes its upper Hessenberg form and z the orthogonal transformation; mode 3:
    // a becomes its real Schur form and z the Schur vectors. z is made n by n (zero-filled)
    // when it has another shape. Below the first subdiagonal a keeps what the reduction left.
    // A 1-by-1 a stays as it is and z becomes 1. values, beta, vectors stay empty.
    static std::unique_ptr<EigenSystem> HessSchur(QalixProgram* engine, int mode, DoubleGenMat& a, DoubleGenMat& z,
                                                  int balance);
    static std::unique_ptr<EigenSystem> HessSchur(QalixProgram* engine, int mode, DoubleArray& a, DoubleArray& z,
                                                  int balance);

    // A x = lambda B x by QZ; values hold the numerators alpha, beta the denominators.
    // wantVectors as for RealEigen.
    static std::unique_ptr<EigenSystem> GeneralizedEigen(QalixProgram* engine, const DoubleGenMat& a,
                                                         const DoubleGenMat& b, bool wantVectors = true);
    static std::unique_ptr<EigenSystem> GeneralizedEigen(QalixProgram* engine, const DoubleArray& a,
                                                         const DoubleArray& b, bool wantVectors = true);

    // Eigenvalues and eigenvectors of a complex square matrix (a is not changed). wantVectors
    // as for RealEigen.
    static std::unique_ptr<EigenSystem> ComplexEigen(QalixProgram* engine, const DComplexGenMat& a, int balance,
                                                     bool wantVectors = true);
    static std::unique_ptr<EigenSystem> ComplexEigen(QalixProgram* engine, const ComplexArray& a, int balance,
                                                     bool wantVectors = true);

    DComplexGenMat vectors;  // n by n

private:
    explicit EigenSystem(QalixProgram* owner) : EigenResult(owner) {}

    // Columns of `vectors` from EISPACK's packed real form: a complex pair (wi > 0 then wi < 0)
    // is stored as real and imaginary parts in two consecutive columns of z.
    void unpackVectors(const DoubleGenMat& z, const DoubleVec& wi, int n);
};
