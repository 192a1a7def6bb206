// Reductions - reductions: sum, prod, mean, cumsum, cumprod and det, max and min with
// their position output, any and all, and rcond.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// det (0), sum (1), prod (2), mean (3), cumsum (4), cumprod (5).
void opReductions(QalixProgram& engine, int argument);
// max (0), min (1), with the position output.
void opMaxMin(QalixProgram& engine, int argument);
// any (0), all (1).
void opAnyAll(QalixProgram& engine, int argument);
void opRcond(QalixProgram& engine, int argument);
