// EngineParts - what an engine is made with beyond its core: the opcode table,
// whose built-in rows the library supplies, and the built-in module the engine
// registers as record 0 (the graphics module). The assembly unit above the
// layers (engine/assembly) fills it; the core keeps what it is given and never
// names the layers that give it, so none of their headers reaches a core file.
#pragma once

#include "engine/core/ModuleRecord.h"

struct OpcodeEntry;

struct EngineParts {
    // OpcodeTable::count rows in number order; null leaves every opcode without a handler.
    const OpcodeEntry* opcodes = nullptr;
    // Name and entries of record 0 (its handle is the engine's to set); no init entry: none.
    ModuleRecord builtinModule;
};
