// Value cells: moving, sharing and copying arrays, alias chains, and the
// operand stack and pools the cells travel through.
#include <gtest/gtest.h>

#include "engine/core/ComplexArray.h"
#include "engine/core/DatumStack.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"

namespace {

// A small engine with helpers to make table-held variables and temporaries.
class Cells : public ::testing::Test {
protected:
    // Every helper below allocates through this host's engine, so the cells share one pool and the
    // global table that holds the built-in names.
    QalixProgram* e() { return host.engine(); }
    // Storing the cell in the global table makes it a variable rather than a temporary. The tests
    // below rely on that difference: moveOrShare copies from such a cell but takes the array of an
    // unstored one.
    SymbolEntry* variable(const char* name, double x) {
        SymbolEntry* c = e()->newScalarCell(SymbolEntry::DARRAY, x, false);
        e()->globalTable->storeChecked(name, c, false);
        return c;
    }
    // Not stored in any table, so moveOrShare treats this cell as a temporary and takes its array
    // outright.
    SymbolEntry* temporary(double x) { return e()->newScalarCell(SymbolEntry::DARRAY, x, false); }
    // Precondition: the cell holds an array. Element (0,0) is read as a real value.
    static double valueOf(const SymbolEntry* c) { return c->value.array->realAt(0, 0); }
    // Checks both directions of the alias chain's double links, so a chain updated on one side
    // only fails the test.
    static bool linked(const SymbolEntry* a, const SymbolEntry* b) {
        return a->nextAlias == b && b->previousAlias == a;
    }

    EngineHost host;
};

}  // namespace

// A new cell comes with every field zeroed and no chain links, and releaseCell reports true for
// it.
TEST_F(Cells, FreshCellIsInItsInitialState) {
    SymbolEntry* c = e()->newCell();
    EXPECT_EQ(c->index, 0);
    EXPECT_EQ(c->kind, SymbolEntry::UNDEF);
    EXPECT_EQ(c->flags, 0u);
    EXPECT_EQ(c->value.word, 0);
    EXPECT_EQ(c->previousAlias, nullptr);
    EXPECT_EQ(c->nextAlias, nullptr);
    EXPECT_EQ(c->source, nullptr);
    EXPECT_TRUE(e()->releaseCell(c));
}

// Moving from a temporary passes the same array pointer along; the temporary is left UNDEF with a
// zero value word.
TEST_F(Cells, MoveFromATemporaryTakesTheArrayWithoutCopying) {
    SymbolEntry* a = variable("a", 0);
    SymbolEntry* t = temporary(5);
    NumericArray* array = t->value.array;
    a->moveOrShare(t, false);
    EXPECT_EQ(a->value.array, array);
    EXPECT_EQ(t->kind, SymbolEntry::UNDEF);
    EXPECT_EQ(t->value.word, 0);
    // The cell is released after the move. Reading a afterwards shows that the release did not
    // free the array a now holds.
    EXPECT_TRUE(e()->releaseCell(t));
    EXPECT_EQ(valueOf(a), 5);
}

TEST_F(Cells, AssignmentFromAVariableCopiesSoWritesStayApart) {
    // a = 1; b = a; b(1) = 0 leaves a unchanged.
    SymbolEntry* a = variable("a", 1);
    SymbolEntry* b = variable("b", 9);
    // The source is a variable held by the table, so b gets an array of its own instead of joining
    // a chain with a.
    b->moveOrShare(a, false);
    EXPECT_NE(b->value.array, a->value.array);
    // detach comes before the element write, as it does before any in-place write. The write then
    // changes only b.
    b->detach();
    b->value.array->setElement(0, 0, 0);
    EXPECT_EQ(valueOf(a), 1);
    EXPECT_EQ(valueOf(b), 0);
}

TEST_F(Cells, SharedArrayIsFreedOnceByTheLastHolder) {
    // Argument passing: x shares y's array; writing x detaches it first.
    SymbolEntry* y = variable("y", 3);
    // The HELD bit marks x as a call's local, so the move with share set links x to y instead of
    // taking y's array.
    SymbolEntry* x = e()->newCell();
    x->flags |= SymbolEntry::HELD;  // a call's local
    x->moveOrShare(y, true);
    EXPECT_EQ(x->value.array, y->value.array);
    EXPECT_TRUE(linked(y, x));
    // detach gives x its own copy and takes it out of y's chain. The write at the next line leaves
    // y at 3, and y's chain ends again.
    x->detach();
    x->value.array->setElement(0, 0, 0);
    EXPECT_EQ(valueOf(y), 3);
    EXPECT_EQ(y->nextAlias, nullptr);

    // Shared again; y lets go first, x keeps the array alive, then frees it.
    SymbolEntry* z = e()->newCell();
    z->flags |= SymbolEntry::HELD;
    // z now shares y's array. unlinkAlias removes y from the chain and clears y's value word,
    // while z keeps the array and reads 3.
    z->moveOrShare(y, true);
    y->unlinkAlias();
    EXPECT_EQ(y->value.word, 0);
    EXPECT_EQ(valueOf(z), 3);
    z->flags &= ~uint32_t(SymbolEntry::HELD);
    // z holds the last reference to the shared array, so this release is where that array is
    // freed. x has had its own copy since the detach above.
    e()->releaseCell(z);
    x->flags &= ~uint32_t(SymbolEntry::HELD);
    e()->releaseCell(x);
}

TEST_F(Cells, DetachingTheMiddleOfThreeKeepsTheOthersLinked) {
    SymbolEntry* a = variable("a", 2);
    SymbolEntry* b = variable("b", 0);
    SymbolEntry* c = variable("c", 0);
    // Linking order: c joins after a first. b then joins directly after a, in front of c, so the
    // chain reads a, b, c.
    c->moveOrShare(a, true);  // a, c
    b->moveOrShare(a, true);  // a, b, c
    ASSERT_TRUE(linked(a, b));
    ASSERT_TRUE(linked(b, c));
    NumericArray* shared = a->value.array;
    // Detaching the middle cell joins a to c directly. b gets a copy holding 2 and loses both
    // links.
    b->detach();
    EXPECT_TRUE(linked(a, c));
    EXPECT_EQ(c->value.array, shared);
    EXPECT_NE(b->value.array, shared);
    EXPECT_EQ(b->previousAlias, nullptr);
    EXPECT_EQ(b->nextAlias, nullptr);
    EXPECT_EQ(valueOf(b), 2);
}

TEST_F(Cells, MovingATemporaryThatSitsInAChainTakesItsPlace) {
    SymbolEntry* a = variable("a", 4);
    SymbolEntry* t = e()->newCell();
    t->flags |= SymbolEntry::HELD;
    // With HELD set, t shares a's array. Clearing HELD afterwards leaves a temporary that still
    // sits in a's chain.
    t->moveOrShare(a, true);
    t->flags &= ~uint32_t(SymbolEntry::HELD);  // now a temporary in a's chain
    SymbolEntry* r = variable("r", 0);
    // Moving from a chained temporary puts r in t's place, right after a and sharing its array.
    // Releasing t afterwards frees nothing that r uses.
    r->moveOrShare(t, false);
    EXPECT_TRUE(linked(a, r));
    EXPECT_EQ(r->value.array, a->value.array);
    e()->releaseCell(t);
}

TEST_F(Cells, ConstantsBecomeVariablesAndStringFlagFollows) {
    SymbolEntry* pi = e()->globalTable->find("pi", 0);
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(pi->kind, SymbolEntry::CONSTANT);
    SymbolEntry* copy = e()->newCell();
    // Copying a CONSTANT gives a DARRAY cell with an array of its own, so later writes cannot
    // reach pi.
    copy->assignFrom(pi);
    EXPECT_EQ(copy->kind, SymbolEntry::DARRAY);
    EXPECT_NE(copy->value.array, pi->value.array);
    EXPECT_DOUBLE_EQ(valueOf(copy), 3.141592653589793);
    copy->flags &= ~uint32_t(SymbolEntry::HELD);
    e()->releaseCell(copy);

    SymbolEntry* s = e()->newStringCell(SymbolEntry::DARRAY, "ab", false);
    SymbolEntry* v = variable("v", 0);
    // Each move takes the STRING bit from its source: it is set by the string temporary and
    // cleared by the numeric one at the next move.
    v->moveOrShare(s, false);
    EXPECT_TRUE(v->hasFlag(SymbolEntry::STRING));
    SymbolEntry* n = temporary(1);
    v->moveOrShare(n, false);
    EXPECT_FALSE(v->hasFlag(SymbolEntry::STRING));
    e()->releaseCell(s);
    e()->releaseCell(n);
}

TEST_F(Cells, AssignFromTakesSourceFlagsButKeepsOwnPathAndResultBits) {
    SymbolEntry* s = e()->newStringCell(SymbolEntry::DARRAY, "/tmp", false);
    s->index = 17;
    s->flags |= SymbolEntry::GLOBAL;
    SymbolEntry* c = e()->newCell();
    c->flags = SymbolEntry::RESCANS_PATH | SymbolEntry::DEBUGGABLE;
    // Source STRING and GLOBAL bits are taken, c's own RESCANS_PATH bit stays, and DEBUGGABLE is
    // dropped, as the expected mask shows.
    c->assignFrom(s);
    EXPECT_EQ(c->flags, uint32_t(SymbolEntry::STRING | SymbolEntry::GLOBAL | SymbolEntry::RESCANS_PATH));
    EXPECT_EQ(c->index, 17);  // not held by a table: takes the source's index
    EXPECT_NE(c->value.array, s->value.array);
    e()->releaseCell(c);
    e()->releaseCell(s);
}

TEST_F(Cells, StringCellsReadBytesAsSigned) {
    // char(233) is read as a signed byte, so 233 − 256 gives −23 in the cell. An empty string
    // gives an EMPTY cell that is still flagged STRING.
    const char text[] = {'A', char(233), '\0'};
    SymbolEntry* s = e()->newStringCell(SymbolEntry::DARRAY, text, false);
    ASSERT_EQ(s->kind, SymbolEntry::DARRAY);
    EXPECT_EQ(s->value.array->realAt(0, 0), 65);
    EXPECT_EQ(s->value.array->realAt(0, 1), -23);
    e()->releaseCell(s);
    SymbolEntry* empty = e()->newStringCell(SymbolEntry::DARRAY, "", false);
    EXPECT_EQ(empty->kind, SymbolEntry::EMPTY);
    EXPECT_TRUE(empty->hasFlag(SymbolEntry::STRING));
    e()->releaseCell(empty);
}

// Capacity starts at 10 and grows by half, truncated: the 11th push takes it to 15, and the 16th
// to 22 (15 × 1.5 = 22.5). peek(1) is the top and peek(count) the bottom; 0 and anything past the
// count give null.
TEST(OperandStack, GrowthPeekAndRemove) {
    StackQalix stack;
    SymbolEntry cells[12];
    EXPECT_EQ(stack.capacity(), 10);
    for (int k = 0; k < 11; ++k) stack.push(&cells[k]);
    EXPECT_EQ(stack.capacity(), 15);
    EXPECT_EQ(stack.peek(12), nullptr);
    EXPECT_EQ(stack.peek(11), &cells[0]);
    EXPECT_EQ(stack.peek(1), &cells[10]);
    EXPECT_EQ(stack.peek(0), nullptr);
    // Pushes cells[11] and then cells[0] to cells[3], which makes 16 entries with cells[3] on top.
    for (int k = 11; k < 16; ++k) stack.push(&cells[k % 12]);
    EXPECT_EQ(stack.capacity(), 22);

    // Counting is from the top: position 2 is cells[2], so after the removal cells[1] moves up to
    // position 2.
    stack.removeAt(2);
    EXPECT_EQ(stack.count(), 15);
    EXPECT_EQ(stack.peek(2), &cells[1]);
    stack.removeAt(0);  // 0 and 1 both remove the top
    EXPECT_EQ(stack.count(), 14);
    stack.removeAt(15);  // beyond the count: nothing
    stack.removeAt(-1);
    EXPECT_EQ(stack.count(), 14);
    // After the top (cells[3]) was removed, 14 remain. Position 14 is the bottom, cells[0], so
    // cells[1] becomes the new bottom at 13.
    stack.removeAt(14);  // the bottom
    EXPECT_EQ(stack.peek(13), &cells[1]);
    // Never shrunk below what it holds.
    stack.resize(3);
    // resize(3) asks for less room than 13 entries need, so every entry stays where it was.
    EXPECT_EQ(stack.count(), 13);
    EXPECT_GE(stack.capacity(), 13);
    EXPECT_EQ(stack.peek(13), &cells[1]);
    while (stack.count() > 0) stack.pop();
    EXPECT_EQ(stack.pop(), nullptr);  // without an engine: no error to set
    stack.removeAt(0);                // nothing to remove on an empty stack
    EXPECT_EQ(stack.count(), 0);
}

// The first pop on the empty stack logs the error code once. Each pop logs a BugBreak line, and
// the second pop adds no second SetErrorCode because the code is already set.
TEST(OperandStack, EmptyPopSetsError23Once) {
    EngineHost host;
    QalixProgram* e = host.engine();
    host.clearRecords();
    EXPECT_EQ(e->operandStack->pop(), nullptr);
    EXPECT_EQ(e->errorCode.load(), errorInternalStack);
    EXPECT_EQ(e->operandStack->pop(), nullptr);
    EXPECT_EQ(e->errorCode.load(), errorInternalStack);
    EXPECT_EQ(host.debugText(), "SetErrorCode: 23\r\nBugBreak\r\nBugBreak\r\n");

    // The error is cleared first so that setErrorCode can store a different code. The pop that
    // follows must then leave that code alone.
    EngineHost::clearError(e);
    e->setErrorCode(errorOperationFailed);
    e->operandStack->pop();
    EXPECT_EQ(e->errorCode.load(), errorOperationFailed);  // an error already set is kept
}

TEST(OperandStack, ClearReleasesTemporariesAndKeepsVariables) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolEntry* v = e->newScalarCell(SymbolEntry::DARRAY, 8, false);
    e->globalTable->storeChecked("v", v, false);
    // A temporary, a table variable and a matrix temporary are pushed. clear must release only the
    // two temporaries; v is still read back as 8 through the table.
    e->operandStack->push(e->newScalarCell(SymbolEntry::DARRAY, 1, false));
    e->operandStack->push(v);
    e->operandStack->push(e->newMatrixCell(SymbolEntry::DARRAY, 3, 3, true, false));
    e->operandStack->clear();  // the sanitizer build checks the temporaries are freed
    EXPECT_EQ(e->operandStack->count(), 0);
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("v", &out), 0);
    EXPECT_EQ(out.data[0], 8);
}

TEST(Pools, ArraysComeZeroFilledAndGoBackWithTheirStorage) {
    EngineHost host;
    QalixProgram* e = host.engine();
    // A 4 × 5 matrix has 20 elements, and every one must come back zero even if the storage is
    // reused from the pool.
    DoubleArray* a = e->newRealMatrix(4, 5);
    ASSERT_NE(a, nullptr);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(a->data()[k], 0.0);
    e->freeMatrix(a);
    NumericArray* z = e->newComplexMatrix(2, 2);
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(z->isComplex());
    e->freeMatrix(z);
    e->freeMatrix(nullptr);
    // With zero rows the cell is EMPTY, and the last argument still sets GLOBAL on it.
    SymbolEntry* none = e->newMatrixCell(SymbolEntry::DARRAY, 0, 7, false, true);
    EXPECT_EQ(none->kind, SymbolEntry::EMPTY);
    EXPECT_TRUE(none->hasFlag(SymbolEntry::GLOBAL));
    e->releaseCell(none);
    // A DatumStack built directly on the engine hands out UNDEF cells, and its give accepts a null
    // pointer.
    DatumStack pool(e);
    SymbolEntry* c = pool.take();
    EXPECT_EQ(c->kind, SymbolEntry::UNDEF);
    pool.give(c);
    pool.give(nullptr);
}
