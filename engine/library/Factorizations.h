// Factorizations - the factorisation built-ins _chol, _lu, _qr and _svd, and the output
// protocol every multi-result built-in shares.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

#include <vector>

class QalixProgram;
class SymbolEntry;
class NumericArray;

void opChol(QalixProgram& engine, int argument);
void opLu(QalixProgram& engine, int argument);
void opQr(QalixProgram& engine, int argument);
void opSvd(QalixProgram& engine, int argument);
// Pushes the outputs of a multi-result built-in (output 1 first in the list) for an output
// count n: output 1 ends on top, outputs beyond n are freed, targets beyond the outputs get
// [] (pushed first), and 1000 + m delivers every output.
void pushOutputs(QalixProgram& engine, std::vector<SymbolEntry*>& outputs, int count);
// Makes the output cells of arrays made by a handler (output 1 first; an empty one becomes
// []) and pushes them as pushOutputs does; a null array or a cell that cannot be had frees
// everything and sets error 3 instead.
void pushArrayOutputs(QalixProgram& engine, std::vector<NumericArray*> arrays, int count);
