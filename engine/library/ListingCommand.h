// ListingCommand - _list: what is loaded or available, by kind.
//
// _list(kind [, name]): 0 lists the relations; 1 the loaded modules, or with a name the
// functions of that module; 2 the library files (*.mlb) along the search list, or with a
// name what that library holds. Library files are found by reading the search directories
// themselves, so the program-file index (which finds .m files for function calls) stays as
// it was. No argument or another kind lists nothing.
#pragma once

#include <string>
#include <vector>

class QalixProgram;

// _list(kind [, name]).
void opList(QalixProgram& engine, int argument);

// The library files along the search list: real on-disk names, an earlier directory hiding
// a file of the same name (without regard to case) in a later one, sorted by lower-cased name.
std::vector<std::string> libraryFilesOnPath(const QalixProgram& engine);
