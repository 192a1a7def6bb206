// The value pools recycle cells and small arrays: a recycled cell must start
// in the initial state whatever it held before, a recycled array must come
// back zero-filled in its new shape, and a steady loop must reuse what it
// gives back instead of growing the pools. The sanitizer build checks that
// nothing kept in a pool is leaked or touched while it waits there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/ComplexArrayStack.h"
#include "engine/core/DatumStack.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/DoubleArrayStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/support/EngineHost.h"

namespace {

TEST(ValuePools, RecycledCellStartsInTheInitialState) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolEntry* cell = e->newScalarCell(SymbolEntry::DARRAY, 5, true);
    cell->index = -7;
    cell->argumentSlot = 3;
    cell->secondWord = 9;
    cell->flags |= SymbolEntry::STRING | SymbolEntry::UNASSIGNED;
    cell->source = std::make_unique<SymbolEntry::SourceRecord>();
    // A cell given back with its array still in it lets the array go (the sanitizer sees a leak otherwise).
    e->cellPool->give(cell);
    SymbolEntry* again = e->newCell();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->index, 0);
    EXPECT_EQ(again->kind, SymbolEntry::UNDEF);
    EXPECT_EQ(again->argumentSlot, 0);
    EXPECT_EQ(again->flags, 0u);
    EXPECT_EQ(again->secondWord, 0);
    EXPECT_EQ(again->value.word, 0);
    EXPECT_EQ(again->previousAlias, nullptr);
    EXPECT_EQ(again->nextAlias, nullptr);
    EXPECT_EQ(again->source, nullptr);
    e->releaseCell(again);
}

TEST(ValuePools, CellInAChainLeavesItWhenGivenBack) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolEntry* a = e->newScalarCell(SymbolEntry::DARRAY, 1, false);
    a->flags |= SymbolEntry::HELD;
    SymbolEntry* b = e->newCell();
    b->moveOrShare(a, true);  // b shares a's array
    ASSERT_EQ(b->value.array, a->value.array);
    e->cellPool->give(b);
    EXPECT_EQ(a->nextAlias, nullptr);
    EXPECT_EQ(a->value.array->realAt(0, 0), 1.0);
    a->flags &= ~uint32_t(SymbolEntry::HELD);
    e->releaseCell(a);
}

TEST(ValuePools, RecycledArraysComeBackZeroFilledInTheirNewShape) {
    EngineHost host;
    QalixProgram* e = host.engine();
    DoubleArray* a = e->newRealMatrix(2, 3);
    for (int k = 0; k < 6; ++k) a->setElement(-1, k, k + 1.5);
    e->freeMatrix(a);
    DoubleArray* b = e->newRealMatrix(3, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rows(), 3);
    EXPECT_EQ(b->cols(), 2);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b->data()[k], 0.0);
    ComplexArray* z = e->newComplexMatrix(1, 1);
    z->setComplexElement(0, 0, 2, 3);
    e->freeMatrix(z);
    ComplexArray* w = e->newComplexMatrix(1, 1);
    EXPECT_EQ(w->realAt(0, 0), 0.0);
    EXPECT_EQ(w->imagAt(0, 0), 0.0);
    // Large arrays are not kept; the pools stay bounded.
    const int before = e->realPool->freeCount();
    e->freeMatrix(e->newRealMatrix(100, 100));
    EXPECT_EQ(e->realPool->freeCount(), before);
    std::vector<DoubleArray*> many;
    for (int k = 0; k < 3 * DoubleArrayStack::freeLimit; ++k) many.push_back(e->newRealMatrix(1, 1));
    for (DoubleArray* m : many) e->freeMatrix(m);
    EXPECT_LE(e->realPool->freeCount(), DoubleArrayStack::freeLimit * DoubleArrayStack::smallLimit);
    e->freeMatrix(b);
    e->freeMatrix(w);
}

TEST(ValuePools, SteadyLoopReusesWhatItGivesBack) {
    EngineHost host;
    QalixProgram* e = host.engine();
    ASSERT_EQ(host.evaluate("s = 0; for k = 1:100, s = s + k*2; end"), 0) << host.errorText();
    const int cells = e->cellPool->freeCount();
    const int arrays = e->realPool->freeCount();
    ASSERT_EQ(host.evaluate("s = 0; for k = 1:5000, s = s + k*2; t = -s / 2; end"), 0) << host.errorText();
    QalixValueRecord rec{};
    ASSERT_EQ(host.getRecord("s", &rec), 0);
    EXPECT_EQ(rec.data[0], 5000.0 * 5001.0);
    // A loop that reused its cells and arrays leaves the free lists about as they were.
    EXPECT_LE(e->cellPool->freeCount(), cells + 8);
    EXPECT_LE(e->realPool->freeCount(), arrays + 8);
}

TEST(OperandStackGrowth, StackResizedBelowTwoEntriesStillGrows) {
    EngineHost host;
    QalixProgram* e = host.engine();
    for (int size : {0, 1}) {
        StackQalix stack(e);
        stack.resize(size);
        std::vector<SymbolEntry*> cells;
        for (int k = 0; k < 5; ++k) {
            cells.push_back(e->newScalarCell(SymbolEntry::DARRAY, k, false));
            stack.push(cells.back());
        }
        EXPECT_EQ(stack.count(), 5);
        EXPECT_GE(stack.capacity(), 5);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(stack.peek(k), cells[size_t(5 - k)]);
        stack.clear();
    }
    // The specified growth is kept from 10 on: 15, 22, 33.
    StackQalix stack(e);
    for (int k = 0; k < 23; ++k) stack.push(nullptr);
    EXPECT_EQ(stack.capacity(), 33);
}

}  // namespace
