// ModuleServices - the engine's side of the module service table.
//
// fill() writes the service entries into an engine's ModuleApi at creation.
// The services are thin forwards to the engine's factories, symbol tables and
// host notices; each takes the engine handle first and never throws.
// Entries whose engine side is not built yet (calling functions by name,
// evaluating text, setting variables) stay null.
#pragma once

struct ModuleApi;
class QalixProgram;

namespace ModuleServices {
void fill(ModuleApi& api);
// The forwarder put into the graph-window entry while a host callback is set.
int graphWindow(QalixProgram* engine, int a, int b, void* out);
}  // namespace ModuleServices
