// ExportGuard - the wrapper every export of the C interface runs its body in,
// so that no exception ever crosses the library boundary: one that escapes
// becomes error 1 on the engine (when there is one) and the export's failure
// result.
#pragma once

#include "engine/core/QalixProgram.h"
#include "platform/system/DebugOutput.h"

namespace exportGuard {

constexpr int internalError = 1;

// Runs body; an exception becomes error 1 on the engine and the given result.
template <typename Body>
int guarded(QalixProgram* engine, int failResult, Body body) {
    try {
        return body();
    } catch (...) {
        numora::debugOutput("BUG: exception at the engine interface\r\n");
        if (engine != nullptr) engine->errorCode = internalError;
        return failResult;
    }
}

}  // namespace exportGuard
