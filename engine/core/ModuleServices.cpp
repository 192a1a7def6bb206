#include "engine/core/ModuleServices.h"

#include <cstdio>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ModuleApi.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

namespace {

SymbolEntry* newValue(QalixProgram* engine) {
    return engine->newCell();
}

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

SymbolEntry* findVariable(QalixProgram* engine, const char* name, int caseSensitive) {
    SymbolTable* global = engine->globalTable.get();
    if (global == nullptr || name == nullptr) return nullptr;
    const int saved = global->caseSensitive();
    if (caseSensitive == 0) global->setCaseSensitive(0);
    SymbolEntry* cell = global->find(name, 0);
    global->setCaseSensitive(saved);
    if (cell == nullptr || (cell->kind != SymbolEntry::DARRAY && cell->kind != SymbolEntry::EMPTY)) return nullptr;
    return cell;
}

void matrixInfo(QalixProgram*, NumericArray* matrix, double** data, int* rows, int* cols, int* type) {
    if (matrix == nullptr) {
        if (data != nullptr) *data = nullptr;
        if (rows != nullptr) *rows = 0;
        if (cols != nullptr) *cols = 0;
        if (type != nullptr) *type = 2;
        return;
    }
    if (data != nullptr) *data = matrix->data();
    if (rows != nullptr) *rows = matrix->rows();
    if (cols != nullptr) *cols = matrix->cols();
    if (type != nullptr) *type = matrix->isComplex() ? 1 : 0;
}

void print(QalixProgram* engine, const char* text) {
    engine->printText(text, 1);
}

void raiseError(QalixProgram* engine, int code, const char* text) {
    engine->setErrorCode(code);
    if (text != nullptr) std::snprintf(engine->detailText, sizeof engine->detailText, " %.1023s", text);
}

int yield(QalixProgram* engine) {
    return engine->yieldToHost();
}

void listNames(QalixProgram* engine, char* buffer) {
    if (buffer != nullptr) engine->listVariableNames(buffer);
}

}  // namespace

int ModuleServices::graphWindow(QalixProgram* engine, int a, int b, void* out) {
    return engine->requestGraphWindow(a, b, out);
}

void ModuleServices::fill(ModuleApi& api) {
    api.newValue = newValue;
    api.releaseValue = releaseValue;
    api.newMatrix = newMatrix;
    api.freeMatrix = freeMatrix;
    api.findVariable = findVariable;
    api.matrixInfo = matrixInfo;
    api.print = print;
    api.raiseError = raiseError;
    api.yield = yield;
    api.listNames = listNames;
    api.graphWindow = nullptr;
}
