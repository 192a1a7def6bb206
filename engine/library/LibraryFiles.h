// LibraryFiles - the _savelib and _loadlib commands and the library listing.
//
// A library file holds the compiled state of an engine's global table so that functions
// and variables reach another session without their source files: four version digits,
// the module records (276 bytes each, only their names mean anything to a reader), then
// the global table entry by entry, compiled functions with their local tables and code.
// Loading merges what the running engine lacks and relinks every global symbol word of
// the loaded code to the entry of the same name in the running engine.
//
// A library is outside input: the whole file is read and checked (sizes, counts, kinds,
// names, argument numbers) and every function's code verified (CodeCheck::verify, against
// the library's own table) before anything is merged, so a damaged file gives error 27 (or
// 33 for a version this reader does not know) and changes nothing. Loading
// never replaces an entry the engine has, never adds built-ins and never touches the
// engine's module records beyond registering the graphics module when it is missing.
#pragma once

#include <string>

class QalixProgram;
class VArchiver;

class LibraryFiles {
public:
    static constexpr int moduleRecordBytes = 276;
    static constexpr int moduleNameBytes = 260;
    // Version digits written; files of 2.00 to 2.04 are read.
    static constexpr const char* version = "0204";

    // Writes the engine's modules and global table to archive (open for creating); false
    // when a write failed.
    static bool write(QalixProgram& engine, VArchiver& archive);
    // Reads a library from archive (open for reading) and merges it: 0, or the error code.
    static int read(QalixProgram& engine, VArchiver& archive);
    // The lines of the listing of a library in archive (sorted, each ending "\r\n"), or the
    // error code of the read.
    static int list(QalixProgram& engine, VArchiver& archive, std::string& lines);

    // The commands on a library name ("numora" when empty; ".mlb" added): each prints its
    // messages and sets the engine's error as the command does.
    static void saveLibrary(QalixProgram& engine, const std::string& name);
    static void loadLibrary(QalixProgram& engine, const std::string& name);
    static void listLibrary(QalixProgram& engine, const std::string& name);
};

// _savelib (argument 0), _loadlib (1) and the listing (2) on the command's parameter text.
void opLibraryFile(QalixProgram& engine, int argument);
