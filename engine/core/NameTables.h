// NameTables - the language's keywords, commands and built-in function names.
//
// Each table is a list of {name, number} pairs in the order they are entered
// into the global symbol table at engine creation. For keywords the number is
// the parser's token number (the entry's kind); for the others it is the
// opcode the name reaches, and the table fixes the entry's kind.
#pragma once

namespace NameTables {

struct NameEntry {
    const char* name;
    int number;
};

struct NameTable {
    const NameEntry* entries;
    int count;
    int kind;  // 0 for keywords: the number is the kind
};

// In entering order: keywords, commands (271), one-argument functions (273),
// procedures (275), variable-argument functions (279), multiple-result functions (274).
extern const NameTable tables[];
extern const int tableCount;

}  // namespace NameTables
