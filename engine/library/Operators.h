// Operators - arithmetic operators: the element-wise family, negation, the matrix
// product, division, left division and power, and increment/decrement of a
// variable.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// Element-wise add (0), sub (1), .* (2), ./ (3), .\ (4), .^ (5).
void opElementwise(QalixProgram& engine, int argument);
void opNegate(QalixProgram& engine, int argument);
void opMatrixProduct(QalixProgram& engine, int argument);
void opMatrixDivision(QalixProgram& engine, int argument);
void opMatrixSolution(QalixProgram& engine, int argument);
void opMatrixPower(QalixProgram& engine, int argument);
// ++ (+1) and -- (-1) of the variable the next word names.
void opIncrement(QalixProgram& engine, int argument);
