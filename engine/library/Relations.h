// Relations - relational and logical operators, logical not, and the comparison
// built-ins strcmp and expr_sel.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// > (0), >= (1), < (2), <= (3), == (4), != (5), and (6), or (7).
void opRelation(QalixProgram& engine, int argument);
void opNot(QalixProgram& engine, int argument);
void opStrcmp(QalixProgram& engine, int argument);
void opExprSel(QalixProgram& engine, int argument);
