// EigenBuiltins - the eigenvalue built-ins _eig, _hess and _schur: each pops its arguments,
// runs the routine and pushes the outputs by the multi-result protocol.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

void opHess(QalixProgram& engine, int argument);
void opSchur(QalixProgram& engine, int argument);
void opEig(QalixProgram& engine, int argument);
