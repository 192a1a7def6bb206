// HelpCommands - help and _help: help texts on topics, or the list of built-in names.
//
// With words, each word is looked up in the binary help file found along the search list
// (HelpFile), else in the leading % comment lines of the word's .m file, and the texts go
// to the host's help-text callback as one answer. Without words, the built-in names of the
// global table are listed: those beginning with a letter for help, with "_" for _help.
// Handlers are rows of the opcode list reached through the library's table.
#pragma once

#include <string>
#include <vector>

class QalixProgram;

// help (2) and _help (3).
void opHelp(QalixProgram& engine, int argument);

// Looks every word up and sends the answer to the host; false when there was no word.
bool helpLookup(QalixProgram& engine, const std::vector<std::string>& words);
