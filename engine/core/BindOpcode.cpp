// Row 173 "bind", the run-time image entry of the return-to-host family: its
// parameter cell is taken and released like the family's others. This engine
// carries no run-time image builder, so the row reports an internal method error.
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"

namespace {
}

void QalixProgram::opBind(int argument) {
    opToApp(argument);
    setErrorCode(errorMethodNumber);
}
