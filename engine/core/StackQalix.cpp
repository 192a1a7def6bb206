/*
 * Keeps the operand stack as a heap array of cell pointers, replaced whole on each resize with the
 * live cells copied across; growth adds half the capacity, and a resize never drops below the
 * cells in use. An empty pop reports through the engine, and clear hands popped temporaries to the
 * engine's releaseCell, or deletes them when there is no engine.
 */
#include "engine/core/StackQalix.h"

#include <algorithm>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"

const VClass StackQalix::classInfo("StackQalix", vclassFactory<StackQalix>(), sizeof(StackQalix),
                                   {&VObject::classInfo});

namespace {
constexpr int initialCapacity = 10;
}  // namespace

StackQalix::StackQalix(QalixProgram* engine) : engine_(engine) { resize(initialCapacity); }

StackQalix::~StackQalix() { delete[] cells_; }

// Full at 10 cells the stack becomes 10 + 5 = 15; full at 1 it becomes 1 + 1 = 2.
void StackQalix::grow() {
    // A stack resized to 0 or 1 entries would not grow by half its capacity; it grows by one at least.
    resize(count_ + std::max(capacity_ / 2, 1));
}

SymbolEntry* StackQalix::emptyPop() {
    if (engine_ != nullptr) {
        // An error already set is kept, so the first failure is the one reported.
        if (engine_->errorCode == 0) engine_->setErrorCode(errorInternalStack);
        engine_->debugBreak();
    }
    return nullptr;
}

void StackQalix::removeAt(int n) {
    if (n < 0 || n > count_ || count_ == 0) return;
    if (n == 0) n = 1;
    // Depth n sits at position count - n: with 5 cells and n 2, position 3 takes cell 4 and slot 4
    // is emptied.
    int position = count_ - n;
    std::copy(cells_ + position + 1, cells_ + count_, cells_ + position);
    cells_[--count_] = nullptr;
}

void StackQalix::clear() {
    while (count_ > 0) {
        SymbolEntry* cell = cells_[--count_];
        cells_[count_] = nullptr;
        if (cell == nullptr || cell->hasFlag(SymbolEntry::HELD)) continue;
        if (engine_ != nullptr)
            engine_->releaseCell(cell);
        else
            delete cell;
    }
}

void StackQalix::resize(int n) {
    if (n == capacity_ && cells_ != nullptr) return;
    if (n < count_) n = count_;  // never drop cells that are on the stack
    SymbolEntry** grown = new SymbolEntry*[n]();
    if (cells_ != nullptr) std::copy(cells_, cells_ + std::min(n, capacity_), grown);
    delete[] cells_;
    cells_ = grown;
    capacity_ = n;
}
