// The exported C interface: one-line forwards to the engine object, each
// guarded so that no exception ever crosses the library boundary. The two
// exports that need more than the core, InitQalix (an engine with its library
// and graphics module) and QalixCreateGraphWin, are the assembly's
// (engine/assembly/EngineAssembly.cpp).
#include "engine/core/ExportGuard.h"
#include "engine/core/QalixProgram.h"
#include "numeng1.h"

using exportGuard::guarded;
using exportGuard::internalError;

extern "C" {

int CloseQalix(QalixProgram* engine) {
    if (engine == nullptr) return 1;
    guarded(nullptr, 1, [&] {
        delete engine;
        return 1;
    });
    return 1;
}

int QalixEvaluate(QalixProgram* engine, QalixValueRecord* out, int* result) {
    if (engine == nullptr || out == nullptr || result == nullptr) return internalError;
    return guarded(engine, internalError, [&] { return engine->evaluate(out, result); });
}

int QalixAbort(QalixProgram* engine) {
    if (engine != nullptr) engine->abort();
    return 0;
}

int QalixGetValue(QalixProgram* engine, int kind, char* name, void* out) {
    if (engine == nullptr) return -1;
    return guarded(engine, -1, [&] { return engine->getValue(kind, name, out); });
}

int QalixSetValue(QalixProgram* engine, const char* name, const QalixValueRecord* rec) {
    if (engine == nullptr) return 1;
    return guarded(engine, 1, [&] { return engine->setValue(name, rec); });
}

int DeleteVar(void) { return 0; }

int QalixGetError(QalixProgram* engine, char* buf) {
    if (engine == nullptr) return 0;
    return guarded(engine, 0, [&] { return engine->getErrorText(buf); });
}

int QalixSetOption(QalixProgram* engine, int option, intptr_t value, const char* text) {
    if (engine == nullptr) return 1;
    return guarded(engine, 1, [&] { return engine->setOption(option, value, text); });
}

int QalixSetCallBack(QalixProgram* engine, int kind, void* context, void* function) {
    if (engine == nullptr) return 1;
    return guarded(engine, 1, [&] { return engine->setCallBack(kind, context, function); });
}

int isPowerOf2(int n) {
    // Powers are compared as signed 32-bit numbers; 2^31 would wrap negative, so stop at 2^30.
    for (int32_t power = 1, step = 0; step < 31; ++step, power = int32_t(uint32_t(power) << 1)) {
        if (power > n) return 0;
        if (power == n) return 1;
    }
    return 0;
}

int QalixScript(QalixProgram* engine, const char* text, int firstLine, int run) {
    if (engine == nullptr || text == nullptr) return internalError;
    return guarded(engine, internalError, [&] { return engine->script(text, nullptr, firstLine, run); });
}

}  // extern "C"
