// Indexing - reading with subscripts: the index-form markers, "Submatrix", the ranges
// a:b and a:s:b, and the size and length built-ins.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// Index-form markers 0-5 (rows 109-114).
void opPushIndexForm(QalixProgram& engine, int argument);
void opSubmatrix(QalixProgram& engine, int argument);
void opStepVector(QalixProgram& engine, int argument);
void opSize(QalixProgram& engine, int argument);
void opLength(QalixProgram& engine, int argument);
