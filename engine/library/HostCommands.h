// HostCommands - commands that talk to the file system and the host.
//
// The session diary, the echo of program files, errors a program raises itself, running
// another program, and listing, typing, deleting files and changing directory. Files are
// found along the search list as workspace files are (SearchPathFile); texts go out through
// the engine's print routine. Handlers are rows of the opcode list reached through the
// library's table.
#pragma once

#include <string>
#include <vector>

class QalixProgram;

// diary [on | off | file]: copies the value display into a file; a host that registered
// the diary callback is handed the command instead.
void opDiary(QalixProgram& engine, int argument);
// echo [on | off]: the echo of program files.
void opEcho(QalixProgram& engine, int argument);
// error [text]: raises an error whose message is the text.
void opErrorCommand(QalixProgram& engine, int argument);
// The system call (0: runs the program the text names) and _debug (1).
void opSystemCall(QalixProgram& engine, int argument);
// dir (0), type (1), delete (2) and chdir (3) on each word.
void opFileCommand(QalixProgram& engine, int argument);

// The words of a system call's text: blank-separated, a double-quoted run kept as one word.
std::vector<std::string> splitProgramText(const std::string& text);
