// The result of one eigenvalue computation: the eigenvalues (for the generalized problem their
// numerators alpha), the denominators beta (all 1 for standard problems) and the driver's error
// indicator. A built-in builds it through one of EigenSystem's construction routines, reads it
// and destroys it within one call. Failures are reported, not thrown: construction goes on after
// a failure and the caller tests the reported state.
//
// Until the engine object takes these reports, fail() keeps the text in `failure`; the engine
// pointer is carried for that hand-over.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QalixProgram;

class EigenResult {
public:
    virtual ~EigenResult();

    EigenResult(const EigenResult&) = delete;
    EigenResult& operator=(const EigenResult&) = delete;

    // values ./ beta as an n-by-1 column; empty optional (after a failure) when the smallest
    // beta is 0.
    std::optional<std::vector<std::complex<double>>> generalizedEigenvalues();

    // Records an error-4 failure with its detail text.
    void fail(const char* text);

    std::vector<std::complex<double>> values;
    std::vector<double> beta;
    int32_t ierr = 0;
    QalixProgram* engine = nullptr;
    std::string failure;  // detail text of the last failure, empty when none

protected:
    explicit EigenResult(QalixProgram* owner) : engine(owner) {}
};
