// An eigen-decomposition: EigenResult plus the eigenvectors, one per column in the order of
// `values`. Objects are made only by the four construction routines below, which take the place
// of a constructor and serve the eig, hess and schur built-ins. Inputs are column-major element
// arrays; a routine given a non-square matrix fails and computes nothing. Complex results are
// kept as std::complex so the built-ins can copy them into complex arrays directly.
#pragma once

#include <complex>
#include <memory>
#include <vector>

#include "engine/library/EigenResult.h"

class EigenSystem : public EigenResult {
public:
    ~EigenSystem() override;

    // Eigenvalues and eigenvectors of a real square matrix (a is not changed). balance 1
    // balances first.
    static std::unique_ptr<EigenSystem> RealEigen(QalixProgram* engine, const double* a, int rows,
                                                  int cols, int balance);

    // mode 2: a becomes its upper Hessenberg form and z the orthogonal transformation; mode 3:
    // a becomes its real Schur form and z the Schur vectors (z: n by n, from the caller). Below
    // the first subdiagonal a keeps what the reduction left. values, beta, vectors stay empty.
    static std::unique_ptr<EigenSystem> HessSchur(QalixProgram* engine, int mode, double* a,
                                                  int rows, int cols, double* z, int balance);

    // A x = lambda B x by QZ; values hold the numerators alpha, beta the denominators.
    static std::unique_ptr<EigenSystem> GeneralizedEigen(QalixProgram* engine, const double* a,
                                                         int rowsA, int colsA, const double* b,
                                                         int rowsB, int colsB);

    // Eigenvalues and eigenvectors of a complex square matrix (a is not changed).
    static std::unique_ptr<EigenSystem> ComplexEigen(QalixProgram* engine,
                                                     const std::complex<double>* a, int rows,
                                                     int cols, int balance);

    std::vector<std::complex<double>> vectors;  // n by n, column-major

private:
    explicit EigenSystem(QalixProgram* owner) : EigenResult(owner) {}

    // Columns of `vectors` from EISPACK's packed real form: a complex pair (wi > 0 then wi < 0)
    // is stored as real and imaginary parts in two consecutive columns of z.
    void unpackVectors(const std::vector<double>& z, const std::vector<double>& wi, int n);
};
