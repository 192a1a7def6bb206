// DatumStack - the allocator of value cells.
//
// Every cell the engine makes comes from here in its initial state (kind 269,
// no value, no flags, no links) and goes back here. Temporaries come and go
// several times per statement, so given-back cells are kept on a bounded free
// list and handed out again, reset to the initial state, instead of going
// back to the heap each time. A cell on the free list is reachable from
// nothing else (the sanitizer build poisons it while it waits there).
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

    QalixProgram* engine() const { return engine_; }
    int freeCount() const { return int(free_.size()); }

private:
    static SymbolEntry* takeNew();

    QalixProgram* engine_;
    std::vector<SymbolEntry*> free_;
};
