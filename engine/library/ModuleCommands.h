// ModuleCommands - the language commands whose work lives in the built-in
// graphics module rather than in the engine: the command takes the rest of
// its line as one text and hands it to a numbered command of the engine's
// built-in module ("numeng2", the graphics module).
#pragma once

class QalixProgram;

// hold and meta: argument is the module's command number. An empty line calls the
// command without arguments; error 42 when no module of that name is registered.
void opModuleCommand(QalixProgram& engine, int argument);
