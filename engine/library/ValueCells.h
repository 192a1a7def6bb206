// ValueCells - small questions and steps the operator and indexing handlers
// share about operand cells: is it a value, how big is it, and how a result
// array is stored into a result cell. Kept inline because the element-wise
// operators sit on the hot path of every expression.
#pragma once

#include <cstdint>

#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"

namespace valuecells {

inline bool isEmptyCell(const SymbolEntry* c) { return c != nullptr && c->kind == SymbolEntry::EMPTY; }
inline bool isOneByOne(const NumericArray* a) { return a->rows() == 1 && a->cols() == 1; }
inline int64_t elementCount(const NumericArray* a) {
    return a != nullptr ? int64_t(a->rows()) * a->cols() : 0;
}

// Puts a fresh array into a result cell already classified as a value. A
// missing array means memory ran out (error 3, result undefined); an array
// without elements makes the result [].
inline void storeResult(QalixProgram& engine, SymbolEntry* result, NumericArray* array) {
    if (array == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        result->kind = SymbolEntry::UNDEF;
        return;
    }
    if (elementCount(array) == 0) {
        engine.freeMatrix(array);
        result->kind = SymbolEntry::EMPTY;
        return;
    }
    result->kind = SymbolEntry::DARRAY;
    result->value.array = array;
}

// A temporary that is a private copy of source (array copied deeply); only
// the string flag comes along, so releasing it never touches the source.
inline SymbolEntry* copyCell(QalixProgram& engine, const SymbolEntry* source) {
    SymbolEntry* copy = engine.newCell();
    if (copy == nullptr) return nullptr;
    copy->assignFrom(source);
    copy->flags &= uint32_t(SymbolEntry::STRING);
    copy->index = 0;
    return copy;
}

// Gives the cell's current array up (leaving an alias chain, or freeing it)
// and installs array in its place.
inline void replaceArray(SymbolEntry* cell, NumericArray* array) {
    cell->unlinkAlias();
    cell->value.array = array;
}

}  // namespace valuecells
