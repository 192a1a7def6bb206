// SearchPathFile - where a file that a command names is looked for.
//
// Workspace and library files are found the way program files are: a name with a
// directory is taken as it is; a bare name is looked for in the current directory and
// then in the _NUMOPATH directories, matched without regard to case. Files that are
// written are never searched for: they go where the name says.
#pragma once

#include <string>

class QalixProgram;

class SearchPathFile {
public:
    // The path of the first existing file named name on the search list, or the name
    // itself (a `\` read as `/`) when none exists or the name holds a directory.
    static std::string locate(const QalixProgram& engine, const std::string& name);
};
