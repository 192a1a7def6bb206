// Row 173 "bind", the run-time image entry of the return-to-host family: its
// parameter cell is taken and released like the family's others, then the image
// is built (engine/library/RuntimeImage.cpp). A failure shows a message box and
// sets no error code: the engine goes on.
#include "engine/core/QalixProgram.h"
#include "engine/library/RuntimeImage.h"

void QalixProgram::opBind(int argument) {
    opToApp(argument);
    bindRuntimeImage(*this);
}
