// MatrixInverse - the inverse and transpose built-ins; the matrix power and division
// call them too.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

void opInv(QalixProgram& engine, int argument);
// A.' : no conjugation; a string becomes a column of characters.
void opTranspose(QalixProgram& engine, int argument);
