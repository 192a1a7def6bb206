// EngineAssembly - the one unit that knows every layer of the engine, as a
// language's library initialisation is the one file that names every library.
// The core makes an engine from the parts it is handed (EngineParts.h); here
// they are chosen: the built-in library's opcode table and the graphics module
// "numeng2" as record 0. The two exports that need them live here too:
// InitQalix makes such an engine and QalixCreateGraphWin a graph window. No
// layer below includes anything of this folder; a new layer is wired in here.
#include "engine/core/EngineParts.h"
#include "engine/core/ExportGuard.h"
#include "engine/core/QalixProgram.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/library/BuiltinTable.h"
#include "numeng1.h"

#include <cstdio>

namespace {

EngineParts engineParts() {
    EngineParts parts;
    parts.opcodes = OpcodeTable::rows();
    std::snprintf(parts.builtinModule.name, sizeof parts.builtinModule.name, "%s", GraphicsModule::moduleName);
    parts.builtinModule.init = GraphicsModule::init;
    parts.builtinModule.call = GraphicsModule::call;
    parts.builtinModule.close = GraphicsModule::close;
    return parts;
}

}  // namespace

extern "C" {

int InitQalix(QalixProgram** out) {
    if (out == nullptr) return 1;
    *out = nullptr;
    try {
        *out = new QalixProgram(engineParts());
    } catch (...) {
        *out = nullptr;
    }
    return 1;
}

int QalixCreateGraphWin(int parent, int x, int y, int width, int height) {
    return exportGuard::guarded(nullptr, 0,
                                [&] { return GraphicsModule::createGraphWindow(parent, x, y, width, height); });
}

}  // extern "C"
