// MatrixInverse.h - the inverse and transpose built-ins; the matrix power and division
// call them too.
//
// Library functions taking the engine; the handlers are rows of the opcode
// list (engine/core/Opcodes.def), reached through the library's table.
#pragma once

class QalixProgram;

void opInv(QalixProgram& engine, int argument);
// A.' : no conjugation; a string becomes a column of characters.
void opTranspose(QalixProgram& engine, int argument);
