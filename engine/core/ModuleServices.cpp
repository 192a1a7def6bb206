/*
 * Fills the module service table with functions that forward each call from a module to the engine
 * handle it passes first, checking the null pointers, name lengths and text sizes a module may
 * hand over. Names are cut to 50 characters before any lookup, matching how the tables keep them.
 * Evaluate and setVariable return -1 while an evaluation runs, and evaluate sets the evaluating
 * flag around its own run, so a module called from that run cannot start another or store a
 * variable. fill sets every service slot except graphWindow, which it leaves null.
 */
#include "engine/core/ModuleServices.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/ComplexArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ModuleApi.h"
#include "engine/core/NameTables.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

namespace {

SymbolEntry* newValue(QalixProgram* engine) { return engine->newCell(); }

void releaseValue(QalixProgram* engine, SymbolEntry* cell) {
    if (cell != nullptr) engine->releaseCell(cell);
}

NumericArray* newMatrix(QalixProgram* engine, int rows, int cols, int complex) {
    if (complex != 0) return engine->newComplexMatrix(rows, cols);
    return engine->newRealMatrix(rows, cols);
}

void freeMatrix(QalixProgram* engine, NumericArray* matrix) {
    if (matrix != nullptr) engine->freeMatrix(matrix);
}

constexpr int refused = -1;
// The capacity of a text handed to evaluate, its zero included.
constexpr size_t evaluateTextBytes = 65536;
// Names are read up to their 50th character, as the tables keep them.
constexpr size_t nameChars = 50;

std::string nameText(const char* name) { return std::string(name, strnlen(name, nameChars)); }

// The global entry of that name, compared case-blind when caseSensitive is 0.
SymbolEntry* findGlobal(QalixProgram* engine, const char* name, int caseSensitive) {
    SymbolTable* global = engine->globalTable.get();
    if (global == nullptr || name == nullptr) return nullptr;
    const std::string key = nameText(name);
    // The table's case mode is switched only for this one lookup and then restored. For example,
    // caseSensitive 0 on a table set to 1 sets it to 0, finds the entry and sets it back to 1, so
    // the rest of the engine keeps its own setting.
    const int saved = global->caseSensitive();
    if (caseSensitive == 0) global->setCaseSensitive(0);
    SymbolEntry* cell = global->find(key.c_str(), 0);
    global->setCaseSensitive(saved);
    return cell;
}

// A name a program could write as a variable: an identifier that is no keyword.
bool isVariableName(QalixProgram* engine, const std::string& name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (name.empty() || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    // A name not yet in the global table passes. A known name is refused when its entry's kind
    // equals a number listed in NameTables::tables[0].
    const SymbolEntry* known = engine->globalTable->find(name.c_str(), 0);
    if (known == nullptr) return true;
    const NameTables::NameTable& keywords = NameTables::tables[0];
    for (int k = 0; k < keywords.count; ++k)
        if (keywords.entries[k].number == known->kind) return false;
    return true;
}

SymbolEntry* findVariable(QalixProgram* engine, const char* name, int caseSensitive) {
    SymbolEntry* cell = findGlobal(engine, name, caseSensitive);
    // Only array and empty cells count as variables, so a function, constant or other kind of
    // entry with that name reads as not found.
    if (cell == nullptr || (cell->kind != SymbolEntry::DARRAY && cell->kind != SymbolEntry::EMPTY)) return nullptr;
    return cell;
}

void callFunction(QalixProgram* engine, const char* name, int* nargin, SymbolEntry** args, int nargout,
                  SymbolEntry** outs) {
    engine->callByName(name, nargin, args, nargout, outs);
}

int evaluate(QalixProgram* engine, const char* text) {
    if (engine->evaluating != 0) return refused;
    // The run state and stacks are reset before the length check, so even a refused text leaves
    // them reset.
    engine->resetForRun();
    engine->resetStacks();
    // The text is read within its stated capacity; one that does not end inside it is
    // refused rather than run in part.
    const size_t n = text != nullptr ? strnlen(text, evaluateTextBytes) : 0;
    // strnlen stops at the capacity. A text of 70000 characters yields 65536 and is refused with
    // nothing run, while one of 65535 characters fits with its zero and runs.
    if (n == evaluateTextBytes) {
        engine->setErrorCode(errorInvalidOperand);
        return engine->errorCode;
    }
    const std::string source(text != nullptr ? text : "", n);
    // The flag stays 1 for the whole of evalText, so evaluate or setVariable called from a module
    // during that run returns -1.
    engine->evaluating = 1;
    engine->evalText(source.c_str());
    engine->evaluating = 0;
    return engine->errorCode;
}

void matrixInfo(QalixProgram*, NumericArray* matrix, double** data, int* rows, int* cols, int* type) {
    if (matrix == nullptr) {
        if (data != nullptr) *data = nullptr;
        if (rows != nullptr) *rows = 0;
        if (cols != nullptr) *cols = 0;
        // Type is 0 for a real matrix, 1 for a complex one, and 2 when no matrix was passed.
        if (type != nullptr) *type = 2;
        return;
    }
    if (data != nullptr) *data = matrix->data();
    if (rows != nullptr) *rows = matrix->rows();
    if (cols != nullptr) *cols = matrix->cols();
    if (type != nullptr) *type = matrix->isComplex() ? 1 : 0;
}

void print(QalixProgram* engine, const char* text) { engine->printText(text, 1); }

void raiseError(QalixProgram* engine, int code, const char* text) {
    engine->setErrorCode(code);
    // The detail begins with a space and keeps at most 1023 characters of the module's text,
    // within the buffer's size.
    if (text != nullptr) std::snprintf(engine->detailText, sizeof engine->detailText, " %.1023s", text);
}

int yield(QalixProgram* engine) { return engine->yieldToHost(); }

void listNames(QalixProgram* engine, char* buffer) {
    // The variables of the text that called the module (a script's or evaluated text's are
    // the workspace's wherever it runs).
    if (buffer != nullptr) engine->listVariableNames(buffer, engine->namesTable());
}

// Answers 0 for a null argument, a name that is not a plain identifier, or a failed install.
// Otherwise it answers the variable's entry as an integer.
intptr_t setVariable(QalixProgram* engine, const char* name, SymbolEntry* cell, int caseSensitive) {
    if (engine->evaluating != 0) return refused;
    SymbolTable* global = engine->globalTable.get();
    if (global == nullptr || name == nullptr || cell == nullptr) return 0;
    const std::string key = nameText(name);
    if (!isVariableName(engine, key)) return 0;
    SymbolEntry* variable = findVariable(engine, key.c_str(), caseSensitive);
    if (variable == nullptr) variable = global->install(key.c_str(), SymbolEntry::UNDEF, 0);
    if (variable == nullptr) return 0;
    // Only values cross: the cell's array moves from a temporary or is copied from a variable.
    if (cell->holdsArray() || cell->kind == SymbolEntry::EMPTY) {
        engine->keepReadValues(variable);
        variable->moveOrShare(cell, false);
    }
    engine->relationsAfterStore(variable);
    return reinterpret_cast<intptr_t>(variable);
}

}  // namespace

int ModuleServices::graphWindow(QalixProgram* engine, int a, int b, void* out) {
    return engine->requestGraphWindow(a, b, out);
}

// Only the service slots are written here; the loader sets context and instance.
void ModuleServices::fill(ModuleApi& api) {
    api.newValue = newValue;
    api.releaseValue = releaseValue;
    api.newMatrix = newMatrix;
    api.freeMatrix = freeMatrix;
    api.findVariable = findVariable;
    api.callFunction = callFunction;
    api.evaluate = evaluate;
    api.matrixInfo = matrixInfo;
    api.print = print;
    api.raiseError = raiseError;
    api.yield = yield;
    api.listNames = listNames;
    api.setVariable = setVariable;
    api.graphWindow = nullptr;
}
