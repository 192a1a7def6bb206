// SearchPathFile - where a file that a command names is looked for.
//
// Workspace, library, help and program files are found the way program files are: a name
// with a directory is taken as it is; a bare name is looked for in the current directory
// and then in the _NUMOPATH directories, matched without regard to case. Files that are
// written are never searched for: they go where the name says. The walk reads the
// directories themselves and never touches the program-file index.
#pragma once

#include <string>
#include <vector>

class QalixProgram;
class NumoFile;

class SearchPathFile {
public:
    // The path of the first existing file named name on the search list, or the name
    // itself (a `\` read as `/`) when none exists or the name holds a directory.
    static std::string locate(const QalixProgram& engine, const std::string& name);
    // Every existing file of that name along the search list, earliest directory first;
    // a name holding a directory gives itself when it exists.
    static std::vector<std::string> candidates(const QalixProgram& engine, const std::string& name);
    // Opens name + extension with mode: directly for the writing modes ("w", "wb", "w+")
    // and for a name holding a directory, else the first candidate on the search list that
    // opens as a regular file. When none opens the file is left closed and named name +
    // extension. An empty name opens nothing. True when the file is open.
    static bool open(const QalixProgram& engine, const std::string& name, const std::string& extension, NumoFile& file,
                     const char* mode);
    // The directories of the search list in order: the current directory ("") first, then
    // each non-empty _NUMOPATH entry (a `\` read as `/`).
    static std::vector<std::string> directories(const QalixProgram& engine);
};
