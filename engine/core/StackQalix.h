// StackQalix - the operand stack of value cells.
//
// Handlers pass values to each other on this stack: they pop their operands,
// push their results and release the temporaries they popped. The stack does
// not own its cells (a cell held by a symbol table stays the table's). It
// grows by half its capacity when full and never shrinks, so pushes stay
// cheap; an empty pop is the one failure and sets error 23 on its engine.
#pragma once

#include "platform/classlib/VObject.h"

class QalixProgram;
class SymbolEntry;

class StackQalix : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    explicit StackQalix(QalixProgram* engine = nullptr);
    ~StackQalix() override;
    StackQalix(const StackQalix&) = delete;
    StackQalix& operator=(const StackQalix&) = delete;

    // Inline: every handler pushes and pops; only growth and the empty pop leave the fast path.
    void push(SymbolEntry* cell) {
        if (count_ >= capacity_) grow();
        cells_[count_++] = cell;
    }
    // The top cell, or null (and error 23 on the engine) when empty.
    SymbolEntry* pop() {
        if (count_ == 0) return emptyPop();
        SymbolEntry* top = cells_[--count_];
        cells_[count_] = nullptr;
        return top;
    }
    // The two top cells give way to one (a binary operator's result); at least two must be there.
    void replaceTopTwo(SymbolEntry* cell) {
        cells_[--count_] = nullptr;
        cells_[count_ - 1] = cell;
    }
    // The n top cells, oldest first, in place (0 <= n <= count).
    SymbolEntry* const* topCells(int n) const { return cells_ + (count_ - n); }
    // The cell at depth n (1 is the top), null outside 1..count.
    SymbolEntry* peek(int n) const { return n < 1 || n > count_ ? nullptr : cells_[count_ - n]; }
    // The slot k places above the bottom, 0 <= k < count: a cell there may give way to another.
    SymbolEntry*& slot(int k) { return cells_[k]; }
    // Removes the cell at depth n (0 and 1 both the top) for 0 <= n <= count.
    void removeAt(int n);
    // Pops every cell and releases the temporaries among them.
    void clear();
    void resize(int n);

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    QalixProgram* engine() const { return engine_; }

private:
    // Capacity becomes count + capacity / 2.
    void grow();
    // The failure of a pop on an empty stack: error 23 and "BugBreak"; answers null.
    SymbolEntry* emptyPop();

    QalixProgram* engine_;
    int count_ = 0;
    SymbolEntry** cells_ = nullptr;
    int capacity_ = 0;
};
