// CompileCommands - _compile and _lcompile: compiling function files on demand.
//
// _compile name ... loads each named function from its .m file along the search list, as a
// first call would. _lcompile file ... reads a .l file that holds several functions one
// after the other and compiles each of them under the name its "function" line gives,
// replacing an earlier definition; a file that cannot be read to its end compiles nothing
// and stops the command with a read error. Names that go into the error line are cut to the
// 50 characters the error-name field holds. Handlers are rows of the opcode list reached
// through the library's table.
#pragma once

#include <string>

class QalixProgram;

// _compile name ...
void opCompile(QalixProgram& engine, int argument);
// _lcompile file ...
void opLcompile(QalixProgram& engine, int argument);

// The name a "function" line defines: the first identifier after its "=", or after the
// keyword when the line has none; "" when there is none.
std::string functionLineName(const std::string& line);
