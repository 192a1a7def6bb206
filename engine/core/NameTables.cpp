/*
 * Builds the tables declared in the header from the keyword list here and from the rows of
 * Opcodes.def. Opcodes.def is expanded twice in the same order: listed tags each name with its
 * table, and names holds the bare pairs. Compile-time scans of listed give each table its start
 * and length, so every NameTable points at a slice of names.
 */
#include "engine/core/NameTables.h"

#include <iterator>

#include "engine/core/CodeWords.h"

namespace NameTables {
namespace {

using namespace CodeWords;

const NameEntry keywords[] = {
    {"if", 263},       {"elseif", 292}, {"else", 264}, {"while", 265}, {"for", 266},
    {"function", 285}, {"return", 284}, {"end", 267},  {"break", 268},
};

// The tables that follow the keywords, in entering order.
enum Table { commands, functions, procedures, variableArgs, multipleResults };

struct ListedName {
    Table table;
    NameEntry entry;
};

constexpr ListedName listed[] = {
#define OPCODE_NAME(table, text, word) {table, {text, word}},
#include "engine/core/Opcodes.def"
};

// The listed names as one array, each table's names together.
constexpr NameEntry names[] = {
#define OPCODE_NAME(table, text, word) {text, word},
#include "engine/core/Opcodes.def"
};

// Gives the index of the first row of table t, or the row count when t has none; with countOf's 0
// that makes an empty slice.
constexpr int firstOf(Table t) {
    int k = 0;
    while (k < int(std::size(listed)) && listed[k].table != t) ++k;
    return k;
}

constexpr int countOf(Table t) {
    int n = 0;
    for (const ListedName& l : listed) n += l.table == t ? 1 : 0;
    return n;
}

// Each table's names follow one another, the tables in entering order.
constexpr bool tablesInOrder() {
    for (size_t k = 1; k < std::size(listed); ++k)
        if (listed[k].table < listed[k - 1].table) return false;
    return true;
}
// Slices need each table's rows kept together. A row out of enum order would put another table's
// names inside a slice, so the build stops instead.
static_assert(tablesInOrder(), "the opcode list's names come table by table, in entering order");

}  // namespace

const NameTable tables[] = {
    {keywords, int(std::size(keywords)), 0},
    {names + firstOf(commands), countOf(commands), 271},
    {names + firstOf(functions), countOf(functions), 273},
    {names + firstOf(procedures), countOf(procedures), 275},
    {names + firstOf(variableArgs), countOf(variableArgs), 279},
    {names + firstOf(multipleResults), countOf(multipleResults), 274},
};
const int tableCount = int(std::size(tables));

}  // namespace NameTables
