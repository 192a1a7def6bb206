// ModuleRecord - one function module known to the engine.
//
// A module serves a set of language functions through three entries: init
// (receives the service table, answers its name table), call (runs one of its
// functions on value cells) and close. Record 0 is always the built-in module
// the engine was made with, the graphics module "numeng2". In library files the record is 276 bytes; in
// memory it is this plain struct and the file layer writes it field by field.
#pragma once

#include <cstdint>

class QalixProgram;
class SymbolEntry;
struct ModuleApi;

struct ModuleRecord {
    using InitFn = int (*)(ModuleApi* services, const char* const** namesOut);
    // command -1 asks for the version text, copied into the buffer passed as outs.
    using CallFn = int (*)(QalixProgram* engine, int command, int* outCount, SymbolEntry** outs, int inCount,
                           SymbolEntry** ins);
    using CloseFn = int (*)(QalixProgram* engine);

    static constexpr int nameBytes = 260;
    static constexpr intptr_t builtinHandle = -1;  // the built-in module: nothing to unload

    char name[nameBytes] = {};
    // 0 none, -1 built in; otherwise the numora::DynamicLibrary* the module was loaded
    // through, which the engine deletes (closing the library) after the close entry.
    intptr_t handle = 0;
    InitFn init = nullptr;
    CallFn call = nullptr;
    CloseFn close = nullptr;
};
