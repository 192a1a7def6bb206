// The result of one eigenvalue computation: the eigenvalues (for the generalized problem their
// numerators alpha), the denominators beta (all 1 for standard problems) and the driver's error
// indicator. A built-in builds it through one of EigenSystem's construction routines, reads it
// and destroys it within one call. Failures are reported, not thrown: fail() sets the engine's
// error 4 with the text as detail, construction goes on, and the caller tests the engine's
// error state.
//
// The engine pointer may be null for stand-alone use (benchmarks, the graphics module's own
// tests): failures then reach only the debug output and ierr, and arrays come straight from the
// array classes instead of the engine's pools.
#pragma once

#include <cstdint>

#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/DoubleVec.h"

class QalixProgram;
class ComplexArray;

class EigenResult {
public:
    virtual ~EigenResult();

    EigenResult(const EigenResult&) = delete;
    EigenResult& operator=(const EigenResult&) = delete;

    // A new n-by-1 complex array of values ./ beta, or null: after a failure when the smallest
    // beta is 0 ("Divide by zero. Eigenvalues not computed."), or when it cannot be allocated.
    ComplexArray* generalizedEigenvalues();

    // Engine error 4 with text as its detail, and the debugger line.
    void fail(const char* text);

    DComplexVec values;
    DoubleVec beta;
    int32_t ierr = 0;
    QalixProgram* engine = nullptr;

protected:
    explicit EigenResult(QalixProgram* owner) : engine(owner) {}
};
