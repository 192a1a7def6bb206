// GraphicsModule - the built-in graphics module "numeng2" as the engine sees it.
//
// Every engine is made with this module as its record 0 (the assembly,
// engine/assembly, hands it over), reached through the same init, call and
// close entries a loaded module offers. The module keeps one state object per engine (its service table, its drawing
// driver with the current window, and its graph slots), so closing one engine leaves the others intact. The module
// answers its version text and the command names of its list (GraphicsCommands.def).
#pragma once

#include "engine/core/ErrorMessages.h"

class GraphCommands;
class GraphDriver;
namespace plot {
struct PlotState;
}
class QalixProgram;
class SymbolEntry;
struct ModuleApi;

namespace GraphicsModule {

constexpr const char* moduleName = "numeng2";
constexpr const char* versionText = "V2.20A";
// init: keeps the service table, makes the module's state for this engine and
// answers the zero-terminated table of command names; returns 1.
int init(ModuleApi* services, const char* const** namesOut);
// call: command -1 copies the version text into the buffer passed as outs.
int call(QalixProgram* engine, int command, int* outCount, SymbolEntry** outs, int inCount, SymbolEntry** ins);
// close: drops the module's state for this engine; returns 1.
int close(QalixProgram* engine);
// True while the module holds state for the engine (between init and close).
bool hasState(const QalixProgram* engine);

// The engine's drawing driver, null between close and init. Used on the engine's thread.
GraphDriver* driverOf(const QalixProgram* engine);
// The engine's plotting state, drawing through its driver; null when none.
plot::PlotState* plotOf(const QalixProgram* engine);
// The engine's graph slots and commands; null when none.
const GraphCommands* commandsOf(const QalixProgram* engine);

// The graph window behind QalixCreateGraphWin: a window id, 0 when none can be made.
int createGraphWindow(int parent, int x, int y, int width, int height);

}  // namespace GraphicsModule
