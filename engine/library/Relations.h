// Relations.h - relational and logical operators, logical not, and the comparison
// built-ins strcmp and expr_sel.
//
// Library functions taking the engine; the handlers are rows of the opcode
// list (engine/core/Opcodes.def), reached through the library's table.
#pragma once

class QalixProgram;

// > (0), >= (1), < (2), <= (3), == (4), != (5), and (6), or (7).
void opRelation(QalixProgram& engine, int argument);
void opNot(QalixProgram& engine, int argument);
void opStrcmp(QalixProgram& engine, int argument);
void opExprSel(QalixProgram& engine, int argument);
