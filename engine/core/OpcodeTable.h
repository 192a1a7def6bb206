// OpcodeTable - the 195 rows that map opcode numbers to handlers, made from
// the opcode list (Opcodes.def) by the library (engine/library/BuiltinTable.h),
// which sees the built-ins' headers that engine/core never includes; an engine
// is handed the table when it is made (EngineParts.h).
//
// Compiled code (also code stored in library files) holds opcode numbers, so
// the numbering is fixed. Each row names an engine method (a built-in's is the
// one-line QalixProgram::builtin that calls the library function), the
// argument the run loop passes it (one handler serves a family of opcodes told
// apart by the argument), the name shown in "while executing '%s'" error lines
// and the run loop's short way for it.
#pragma once

class QalixProgram;

struct OpcodeEntry {
    using Handler = void (QalixProgram::*)(int argument);
    Handler handler;
    int argument;
    const char* name;
    // The run loop's form of the row (InlineWord in DecodedCode.h).
    int shortWay;
};

namespace OpcodeTable {
constexpr int count = 195;
}  // namespace OpcodeTable
