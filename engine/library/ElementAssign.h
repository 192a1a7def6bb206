// ElementAssign - subscripted assignment, "Element Assign", and the two steps it is made of:
// storing into a target through position lists and removing parts of it.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

#include <vector>

class NumericArray;
class QalixProgram;
class SymbolEntry;

// Rows 16 (argument 0: the value below the target) and 169 (1: the value below the subscripts).
void opElementAssign(QalixProgram& engine, int argument);
// Stores x into target through position lists (linear: rowList holds element positions),
// growing the target; sets errors 7, 16, 22 (or 3 when memory runs out).
void assignElements(QalixProgram& engine, SymbolEntry* target, const NumericArray* x, const std::vector<int>& rowList,
                    const std::vector<int>& colList, bool linear);
// Removes whole rows, whole columns or (colList empty) elements; error 7 past the end.
void deleteElements(QalixProgram& engine, SymbolEntry* target, const std::vector<int>& rowList,
                    const std::vector<int>& colList);
