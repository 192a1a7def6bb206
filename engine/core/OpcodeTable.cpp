#include "engine/core/OpcodeTable.h"

#include "engine/core/ErrorMessages.h"
#include "engine/core/DecodedCode.h"
#include "engine/core/QalixProgram.h"
#include "platform/system/DebugOutput.h"

namespace {

// One row per line of the opcode list, in number order.
const OpcodeEntry rows[OpcodeTable::count] = {
#define OPCODE(number, word, handler, argument, name, shortWay, operands) {&QalixProgram::handler, argument, name, shortWay},
#include "engine/core/Opcodes.def"
};

// The list's numbers are the rows' positions: a line out of order or missing fails here.
constexpr bool numbersInOrder() {
    int next = 0;
#define OPCODE(number, ...) \
    if (number != next++) return false;
#include "engine/core/Opcodes.def"
    return next == OpcodeTable::count;
}
static_assert(numbersInOrder(), "the opcode list runs 0, 1, 2, ... without gaps");

}  // namespace

const OpcodeEntry* OpcodeTable::rows() {
    return ::rows;
}

// Sets error 26 ("Internal method number error !"): the row exists but its
// handler does not, so the run stops here instead of doing something wrong.
void QalixProgram::opNotAvailable(int argument) {
    numora::debugPrintf("BUG: %s - %d\r\n", "opcode without handler", currentOperation);
    (void)argument;
    setErrorCode(errorMethodNumber);
}
