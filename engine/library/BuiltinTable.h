// BuiltinTable - the opcode table (engine/core/OpcodeTable.h) with the
// built-ins' rows filled in: the library's contribution to an engine, handed to
// it when it is made (engine/core/EngineParts.h).
#pragma once

#include "engine/core/OpcodeTable.h"

namespace OpcodeTable {
// The table, opcodes 0 to 194.
const OpcodeEntry* rows();
}  // namespace OpcodeTable
