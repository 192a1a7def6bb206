/*
 * Reports failures of an eigenvalue computation, and divides alpha by beta into an n-by-1 complex
 * array taken from the engine's pools when an engine is attached, or made directly by the array
 * classes when it is not.
 */
#include "engine/library/EigenResult.h"

#include <algorithm>

#include "engine/core/ComplexArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "platform/system/DebugOutput.h"

namespace {}

EigenResult::~EigenResult() = default;

void EigenResult::fail(const char* text) {
    if (engine == nullptr) {
        numora::debugPrintf("Eigen: %s\r\n", text);
        return;
    }
    engine->setErrorCode(errorWithDetail);
    engine->setDetail(text);
    engine->debugBreak();
}

ComplexArray* EigenResult::generalizedEigenvalues() {
    // One zero denominator stops the division for every eigenvalue, not just its own.
    if (!beta.empty() && *std::min_element(beta.begin(), beta.end()) == 0.0) {
        fail("Divide by zero. Eigenvalues not computed.");
        return nullptr;
    }
    const int n = static_cast<int>(values.length());
    DComplexVec quotients(n);
    for (int k = 0; k < n; ++k) quotients[k] = values[k] / beta[k];
    if (engine != nullptr) return engine->newComplexMatrixFromArray(quotients, n, 1);
    return ComplexArray::adopt(DComplexGenMat(quotients, n, 1));
}
