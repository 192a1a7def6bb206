// OpcodeTable - the 195 rows that map opcode numbers to handlers.
//
// Compiled code (also code stored in library files) holds opcode numbers, so
// the numbering is fixed. Each row names an engine method, the argument the
// run loop passes it (one handler serves a family of opcodes told apart by
// the argument) and the name shown in "while executing '%s'" error lines.
#pragma once

class QalixProgram;

struct OpcodeEntry {
    using Handler = void (QalixProgram::*)(int argument);
    Handler handler;
    int argument;
    const char* name;
};

namespace OpcodeTable {
constexpr int count = 195;
// The table, opcodes 0 to 194.
const OpcodeEntry* rows();
}  // namespace OpcodeTable
