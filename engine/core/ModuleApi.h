// ModuleApi - the service table the engine hands to function modules.
//
// Modules (the built-in graphics module and modules loaded by name) are built
// apart from the engine and reach it only through this table: an engine
// handle, the library's instance, then fourteen services in a fixed order.
// Every service takes the engine handle first. The table lives inside the
// engine object from creation to close.
#pragma once

#include <cstdint>

class QalixProgram;
class SymbolEntry;
class NumericArray;

struct ModuleApi {
    using NewValueFn = SymbolEntry* (*)(QalixProgram* engine);
    using ReleaseValueFn = void (*)(QalixProgram* engine, SymbolEntry* cell);
    using NewMatrixFn = NumericArray* (*)(QalixProgram* engine, int rows, int cols, int complex);
    using FreeMatrixFn = void (*)(QalixProgram* engine, NumericArray* matrix);
    using FindVariableFn = SymbolEntry* (*)(QalixProgram* engine, const char* name, int caseSensitive);
    using CallFunctionFn = void (*)(QalixProgram* engine, const char* name, int* nargin, SymbolEntry** args,
                                    int nargout, SymbolEntry** outs);
    using EvaluateFn = int (*)(QalixProgram* engine, const char* text);
    using MatrixInfoFn = void (*)(QalixProgram* engine, NumericArray* matrix, double** data, int* rows, int* cols,
                                  int* type);
    using PrintFn = void (*)(QalixProgram* engine, const char* text);
    using RaiseErrorFn = void (*)(QalixProgram* engine, int code, const char* text);
    using YieldFn = int (*)(QalixProgram* engine);
    using ListNamesFn = void (*)(QalixProgram* engine, char* buffer);
    // Answers the variable's cell, or -1 (as a pointer-sized integer) while an evaluation runs.
    using SetVariableFn = intptr_t (*)(QalixProgram* engine, const char* name, SymbolEntry* cell, int caseSensitive);
    using GraphWindowFn = int (*)(QalixProgram* engine, int a, int b, void* out);

    QalixProgram* context = nullptr;
    void* instance = nullptr;
    NewValueFn newValue = nullptr;
    ReleaseValueFn releaseValue = nullptr;
    NewMatrixFn newMatrix = nullptr;
    FreeMatrixFn freeMatrix = nullptr;
    FindVariableFn findVariable = nullptr;
    CallFunctionFn callFunction = nullptr;
    EvaluateFn evaluate = nullptr;
    MatrixInfoFn matrixInfo = nullptr;
    PrintFn print = nullptr;
    RaiseErrorFn raiseError = nullptr;
    YieldFn yield = nullptr;
    ListNamesFn listNames = nullptr;
    SetVariableFn setVariable = nullptr;
    GraphWindowFn graphWindow = nullptr;
};

// Modules read the table by position (include/numora_module.h describes the same sixteen words).
static_assert(sizeof(ModuleApi) == 16 * sizeof(void*), "the service table is sixteen words");
