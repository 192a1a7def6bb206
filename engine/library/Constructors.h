// Constructors.h - the matrix constructors zeros, ones, eye and rand, with rand's
// distribution, seed and query options.
//
// Library functions taking the engine; the handlers are rows of the opcode
// list (engine/core/Opcodes.def), reached through the library's table.
#pragma once

class QalixProgram;

// zeros (0), ones (1), eye (2), rand (3).
void opConstructors(QalixProgram& engine, int argument);
