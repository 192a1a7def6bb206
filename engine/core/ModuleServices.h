// ModuleServices - the engine's side of the module service table.
//
// fill() writes the service entries into an engine's ModuleApi at creation.
// The services are thin forwards to the engine's factories, symbol tables and
// host notices; each takes the engine handle first and never throws. Texts
// and buffers a module hands in are read within the capacities its header
// (include/numora_module.h) states.
#pragma once

struct ModuleApi;
class QalixProgram;

namespace ModuleServices {
void fill(ModuleApi& api);
// The forwarder put into the graph-window entry while a host callback is set.
int graphWindow(QalixProgram* engine, int a, int b, void* out);
}  // namespace ModuleServices
