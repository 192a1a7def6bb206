// ElementwiseBuiltins - element-wise function built-ins: one handler per family of one-argument
// functions, told apart by the row's argument, and the two-argument rem and atan2.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// abs (0), cos (1), cosh (2), exp (3), sin (4), sinh (5), tan (6), tanh (7), isnan (8),
// isinf (9), finite (10).
void opAbs(QalixProgram& engine, int argument);
// asin (0), acos (1), atan (2).
void opAcos(QalixProgram& engine, int argument);
// log (0), sqrt (2).
void opLog(QalixProgram& engine, int argument);
// real (0), imag (1).
void opReal(QalixProgram& engine, int argument);
// round (0), fix (1), ceil (2), floor (3).
void opRound(QalixProgram& engine, int argument);
void opConj(QalixProgram& engine, int argument);
void opSign(QalixProgram& engine, int argument);
void opRem(QalixProgram& engine, int argument);
void opAtan2(QalixProgram& engine, int argument);
