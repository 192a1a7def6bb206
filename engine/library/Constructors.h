// Constructors - the matrix constructors zeros, ones, eye and rand, with rand's
// distribution, seed and query options.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// zeros (0), ones (1), eye (2), rand (3).
void opConstructors(QalixProgram& engine, int argument);
