// Concatenation - matrix building with [ ]: the row and column joins of the count word's
// operands, as the opcode list's Row concat. and Col concat. rows run them.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// Row concat. (1) and Col concat. (0).
void opConcat(QalixProgram& engine, int argument);
