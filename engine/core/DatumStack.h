// DatumStack - the allocator of value cells.
//
// Every cell the engine makes comes from here in its initial state (kind 269,
// no value, no flags, no links) and goes back here. Temporaries come and go
// several times per statement, so given-back cells are kept on a bounded free
// list and handed out again, reset to the initial state, instead of going
// back to the heap each time. A cell on the free list is reachable from
// nothing else (the sanitizer build poisons it while it waits there).
// Temporaries holding a real 1 x 1 array alone (the constants and results of
// scalar arithmetic) wait on a short shelf of their own with their array, so
// a scalar loop hands the same few cells round without touching either pool.
#pragma once

#include "platform/classlib/VObject.h"

#include <sanitizer/asan_interface.h>

#include <vector>

#include "engine/core/SymbolEntry.h"

class QalixProgram;
class SymbolEntry;

class DatumStack : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    // Cells kept for reuse at most; the rest are destroyed when given back.
    static constexpr int freeLimit = 1024;

    explicit DatumStack(QalixProgram* engine = nullptr);
    ~DatumStack() override;
    DatumStack(const DatumStack&) = delete;
    DatumStack& operator=(const DatumStack&) = delete;

    // A cell in its initial state, or null when memory runs out.
    SymbolEntry* take() {
        if (free_.empty()) return takeNew();
        SymbolEntry* cell = free_.back();
        free_.pop_back();
        ASAN_UNPOISON_MEMORY_REGION(cell, sizeof(SymbolEntry));
        return cell;
    }
    // Takes the cell back; its value must have been released before. Null is ignored.
    void give(SymbolEntry* cell) {
        if (cell == nullptr) return;
        if (free_.size() >= free_.capacity()) {
            delete cell;
            return;
        }
        // What the destructor would let go (an array still held, the source record) goes now,
        // so a kept cell hands nothing on to its next taker.
        if ((cell->kind == SymbolEntry::DARRAY || cell->kind == SymbolEntry::CONSTANT) &&
            (cell->value.word != 0 || cell->previousAlias != nullptr || cell->nextAlias != nullptr))
            cell->unlinkAlias();
        cell->resetToInitial();
        free_.push_back(cell);
        ASAN_POISON_MEMORY_REGION(cell, sizeof(SymbolEntry));
    }

    // give() for a cell taken off the shelf whose array was taken: it is in the initial state
    // but for its kind.
    void giveUnshelved(SymbolEntry* cell) {
        if (free_.size() >= free_.capacity()) {
            give(cell);
            return;
        }
        cell->kind = SymbolEntry::UNDEF;
        free_.push_back(cell);
        ASAN_POISON_MEMORY_REGION(cell, sizeof(SymbolEntry));
    }

    // A shelved temporary (kind 270, a real 1 x 1 array of its own, otherwise as fresh), or null.
    SymbolEntry* takeScalar() { return scalarCount_ > 0 ? scalars_[--scalarCount_] : nullptr; }
    // Shelves a temporary that holds a real 1 x 1 array alone (no chain, no source record,
    // not held); false when the shelf is full.
    bool keepScalar(SymbolEntry* cell) {
        if (scalarCount_ >= scalarLimit) return false;
        cell->index = 0;
        cell->kind = SymbolEntry::DARRAY;
        cell->argumentSlot = 0;
        cell->flags = 0;
        cell->secondWord = 0;
        scalars_[scalarCount_++] = cell;
        return true;
    }

    QalixProgram* engine() const { return engine_; }
    int freeCount() const { return int(free_.size()); }
    int shelvedScalars() const { return scalarCount_; }

    static constexpr int scalarLimit = 8;

private:
    static SymbolEntry* takeNew();

    QalixProgram* engine_;
    std::vector<SymbolEntry*> free_;
    SymbolEntry* scalars_[scalarLimit] = {};
    int scalarCount_ = 0;
};
