// ShapeBuiltins - shape built-ins that rearrange elements: sort with its position output,
// and the rotation and shift operators.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

void opSort(QalixProgram& engine, int argument);
// A >> n (0), A <> n (1).
void opShiftRotate(QalixProgram& engine, int argument);
