// The Fourier transform built-ins _fft (argument 0) and _ifft (argument 1). The transform
// covers all elements of the value in column order and keeps its shape, so a row vector and a
// matrix need no reshaping here; the engine's twiddle cache is handed to the array. The
// result is always a complex number array, also for a string operand.
#include "engine/library/FourierBuiltins.h"

#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"

namespace {}

void opFourier(QalixProgram& engine, int argument) {
    SymbolEntry* x = nullptr;
    SymbolEntry* result = nullptr;
    if (engine.takeUnaryOperand(x, result) != 0) {
        // The transform of character codes is a number, not a string.
        result->flags &= ~uint32_t(SymbolEntry::STRING);
        const NumericArray* a = x->array();
        if (a != nullptr) {
            NumericArray* t = argument == 0 ? a->fft(&engine.transformCache, engine.planCache.get())
                                            : a->ifft(&engine.transformCache, engine.planCache.get());
            if (t == nullptr) {
                engine.setErrorCode(errorOperationFailed);
                result->kind = SymbolEntry::UNDEF;
            } else {
                result->value.array = t;
            }
        }
    }
    if (result == nullptr) {
        engine.releaseCell(x);
        engine.setErrorCode(errorOperationFailed);
        return;
    }
    engine.pushResultReleaseOne(x, result);
}
