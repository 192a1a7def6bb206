// RunLoopInline - the reads of the running code that every statement does,
// inline for the run loop and the handlers on its hot path (variables,
// constants, assignment, loops). They behave exactly as codeWord(-1) and
// nextOperandCell(): reading past the code gives STOP, and a symbol word
// outside its table gives no cell and error 2. The release helpers behave as
// releaseCell and freeMatrix, taking the short way for the common cases: a
// released scalar temporary is shelved whole and is the next scalar made.
#pragma once

#include <typeinfo>

#include "engine/core/CodeWords.h"
#include "engine/core/DatumStack.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/DoubleArrayStack.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

inline int32_t QalixProgram::nextCodeWord() {
    const MachineContainr* code = runningCode;
    const int pc = programCounter++;
    // One unsigned comparison covers a negative counter too.
    if (code == nullptr || uint32_t(pc) >= uint32_t(code->capacity())) return CodeWords::STOP;
    return code->words()[pc];
}

inline SymbolEntry* QalixProgram::nextCell() {
    const int32_t w = nextCodeWord();
    SymbolTable* table = w >= 0 ? globalTable : currentTable;
    SymbolEntry* cell = table != nullptr ? table->entryAt(w >= 0 ? w : -1 - w) : nullptr;
    if (cell == nullptr) setErrorCode(2);
    return cell;
}

inline void QalixProgram::recycleArray(NumericArray* array) {
    if (array != nullptr && realPool != nullptr && typeid(*array) == typeid(DoubleArray))
        realPool->release(static_cast<DoubleArray*>(array));
    else
        freeMatrix(array);
}

inline void QalixProgram::releaseTemporary(SymbolEntry* cell) {
    if (cell == nullptr || cell->hasFlag(SymbolEntry::HELD)) return;
    const int32_t kind = cell->kind;
    // Cells that own nothing but perhaps an array of their own; anything else the general way.
    const bool plain = kind == SymbolEntry::DARRAY || kind == SymbolEntry::CONSTANT || kind == SymbolEntry::UNDEF ||
                       kind == SymbolEntry::EMPTY;
    if (!plain || cellPool == nullptr || cell->source != nullptr || cell->previousAlias != nullptr ||
        cell->nextAlias != nullptr) {
        releaseCell(cell);
        return;
    }
    if (kind == SymbolEntry::DARRAY || kind == SymbolEntry::CONSTANT) {
        NumericArray* a = cell->value.array;
        if (a != nullptr && typeid(*a) == typeid(DoubleArray)) {
            const DoubleGenMat& m = static_cast<DoubleArray*>(a)->matrix();
            if (m.rows() == 1 && m.cols() == 1 && cellPool->keepScalar(cell)) return;
        }
        recycleArray(a);
        cell->value.word = 0;
    }
    cellPool->give(cell);
}

inline SymbolEntry* QalixProgram::newScalarTemporary(double x) {
    if (cellPool != nullptr) {
        if (SymbolEntry* shelved = cellPool->takeScalar()) {
            static_cast<DoubleArray*>(shelved->value.array)->matrix().data()[0] = x;
            return shelved;
        }
    }
    DoubleArray* a = realPool != nullptr ? realPool->allocate(1, 1) : nullptr;
    SymbolEntry* cell = a != nullptr && cellPool != nullptr ? cellPool->take() : nullptr;
    if (cell == nullptr) {
        // Out of memory or no pools: the general factory decides.
        if (a != nullptr) recycleArray(a);
        return newScalarCell(SymbolEntry::DARRAY, x, false);
    }
    a->matrix().data()[0] = x;
    cell->kind = SymbolEntry::DARRAY;
    cell->value.array = a;
    return cell;
}
