// VariableRecords - variables in workspace files: level-4 MAT records and the text form.
//
// save and load move the variables of a table through one record per variable: a 20-byte
// header (type word, rows, columns, imaginary flag, name length), the zero-terminated name,
// then the real parts and, for a complex value, the imaginary parts, all in column order.
// The text form is rows of numbers without names. A workspace file is outside input: every
// header is checked against the bytes left before anything is allocated, and a record can
// only give a value to a variable name; keywords, built-ins, functions and the system
// variables are never replaced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class NumoFile;
class QalixProgram;
class SymbolEntry;
class SymbolTable;

class VariableRecords {
public:
    static constexpr int headerBytes = 20;
    // The name with its zero byte: at least one character, at most 51.
    static constexpr int minNameBytes = 2;
    static constexpr int maxNameBytes = 52;
    // The longest text a number of the text form is read from.
    static constexpr int numberChars = 49;

    struct Header {
        int32_t type = 0;
        int32_t rows = 0;
        int32_t cols = 0;
        int32_t imaginary = 0;
        int32_t nameBytes = 0;
    };

    // Writes one variable: a MAT record under name, or (text) its rows of numbers, wide
    // with 15 digits. True when a write fell short.
    static bool writeRecord(std::FILE* file, const SymbolEntry* entry, const char* name, bool text, bool wide);
    // The entry a named save writes: the variable or constant of that name holding a value
    // (removed entries passed over); null when the name holds none.
    static const SymbolEntry* savedEntry(SymbolTable& table, const char* name);
    // The named variable of table; 1 when it is missing or a write failed, else 0.
    static int saveVariable(SymbolTable& table, std::FILE* file, const char* name, bool text, bool wide);
    // Every variable whose name begins with a letter; 1 at the first failed write.
    static int saveVariables(SymbolTable& table, std::FILE* file);

    // Reads every record of file into table (a text file as one variable named after the
    // file). With names, a MAT file only, and only records of those names are entered.
    // 0, or 1 at the first unreadable or refused record (earlier records stay loaded).
    static int loadFile(QalixProgram& engine, SymbolTable& table, NumoFile& file,
                        const std::vector<std::string>* names);

    // Reads the value of a MAT record whose header has been read into a new temporary cell
    // (null and 1 when the data are short or refused).
    static int readMatValue(QalixProgram& engine, NumoFile& file, const Header& header, SymbolEntry** out);
    // Reads a whole text file into a new temporary cell.
    static int readTextValue(QalixProgram& engine, NumoFile& file, SymbolEntry** out);
    // The number reader of the text form: x and the character that ended the number (a line
    // end reads as LF at the end of the file).
    static void readNumber(NumoFile& file, double* x, int* end);

    // A name a record may give a value to: a letter, then letters, digits and "_".
    static bool isVariableName(const std::string& name);
};
