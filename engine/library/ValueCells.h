// ValueCells - small questions and steps the operator and indexing handlers
// share about operand cells: is it a value, how big is it, and how a result
// array is stored into a result cell. Kept inline because the element-wise
// operators sit on the hot path of every expression.
#pragma once

#include <cstdint>

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"

namespace valuecells {

inline bool isEmptyCell(const SymbolEntry* c) { return c != nullptr && c->kind == SymbolEntry::EMPTY; }
inline bool isOneByOne(const NumericArray* a) { return a->rows() == 1 && a->cols() == 1; }
inline int64_t elementCount(const NumericArray* a) { return a != nullptr ? int64_t(a->rows()) * a->cols() : 0; }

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

// The storage of a large temporary that no other cell shares, offered to the
// one operation about to run on it (see DoubleArray::offerStorage). Small
// arrays come from pools and are not worth it. settle() withdraws an offer
// not taken, or takes the array away from the operand when the result is it,
// so that releasing the operand leaves the result alone.
class StorageOffer {
public:
    explicit StorageOffer(const SymbolEntry* operand) {
        if (operand == nullptr || operand->hasFlag(SymbolEntry::HELD) || operand->kind != SymbolEntry::DARRAY ||
            operand->source != nullptr || operand->previousAlias != nullptr || operand->nextAlias != nullptr ||
            !DoubleArray::isExactly(operand->value.array) || elementCount(operand->value.array) < minimumElements)
            return;
        array_ = static_cast<DoubleArray*>(operand->value.array);
        array_->offerStorage();
    }
    StorageOffer(const StorageOffer&) = delete;
    StorageOffer& operator=(const StorageOffer&) = delete;

    void settle(SymbolEntry* operand, const NumericArray* result) {
        if (array_ == nullptr) return;
        array_->withdrawOffer();
        if (result == array_) {
            operand->value.word = 0;
            operand->kind = SymbolEntry::UNDEF;
        }
        array_ = nullptr;
    }

private:
    static constexpr int64_t minimumElements = 4096;
    DoubleArray* array_ = nullptr;
};

}  // namespace valuecells
