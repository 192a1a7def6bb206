// The run loop's own handling of its most frequent words: variable pushes,
// real constants, scalar arithmetic, scalar assignment, the display pop and
// the relation words run without a handler call, and must behave exactly as
// their rows (operand read, current operation, errors, what the operand stack
// holds when a handler or the caller looks at it).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/CodeChecks.h"
#include "engine/support/EngineHost.h"

using namespace CodeWords;
using code_checks::cat;
using code_checks::realConstant;

namespace {

class RunLoopDispatchTest : public ::testing::Test {
protected:
    int runWords(const std::vector<int32_t>& words) {
        code.clear();
        for (size_t k = 0; k < words.size(); ++k) code.put(int32_t(k), words[k]);
        e()->errorCode = 0;
        e()->currentOperation = 0;
        e()->runningCode = &code;
        return e()->run(0);
    }
    QalixProgram* e() { return host.engine(); }
    EngineHost host;
    MachineContainr code;
};

}  // namespace

TEST_F(RunLoopDispatchTest, VariablePushPushesTheCellOrFailsWithError2) {
    const int pi = e()->globalTable->indexOf("pi", 0);
    ASSERT_GE(pi, 0);
    EXPECT_EQ(runWords({Varpush, pi, Varpush, pi, STOP}), STOP);
    EXPECT_EQ(e()->errorCode.load(), 0);
    ASSERT_EQ(e()->currentStack->count(), 2);
    EXPECT_EQ(e()->currentStack->peek(1), e()->globalTable->entryAt(pi));
    EXPECT_EQ(e()->currentOperation, Varpush);
    e()->currentStack->clear();

    // A symbol word outside the table: no push, error 2 named after the push, the rest not run.
    EXPECT_EQ(runWords({Varpush, 1 << 20, Varpush, pi, STOP}), STOP);
    EXPECT_EQ(e()->errorCode.load(), 2);
    EXPECT_EQ(e()->currentOperation, Varpush);
    EXPECT_EQ(e()->currentStack->count(), 0);
    e()->errorCode = 0;
}

TEST_F(RunLoopDispatchTest, RelationWordsStepOverTheirOperand) {
    // The operands would be refused as opcodes if the loop ran them.
    EXPECT_EQ(runWords({RelationRemove, 500, RelationPropagate, 65536, STOP}), STOP);
    EXPECT_EQ(e()->errorCode.load(), 0);
    EXPECT_EQ(e()->currentOperation, RelationPropagate);
    EXPECT_EQ(runWords({RelationRemove, 500, 500, STOP}), STOP);
    EXPECT_EQ(e()->errorCode.load(), 26);
    e()->errorCode = 0;
}

TEST_F(RunLoopDispatchTest, WordsOutsideTheTable) {
    struct Case {
        int32_t word;
        int result;
        int error;
    };
    // Control words (the high bits, or negative) end the block; other numbers without a row are error 26.
    for (const Case& c : {Case{BREAKWORD, BREAKWORD, 0}, Case{-5, -5, 0}, Case{INT32_MIN, INT32_MIN, 0},
                          Case{195, STOP, 26}, Case{0x3FF, STOP, 26}, Case{0x400, 0x400, 0}}) {
        EXPECT_EQ(runWords({c.word, STOP}), c.result) << c.word;
        EXPECT_EQ(e()->errorCode.load(), c.error) << c.word;
    }
    e()->errorCode = 0;
}

namespace {
// The real 1 x 1 value a stack cell holds, or NaN.
double scalarOf(const SymbolEntry* cell) {
    if (cell == nullptr || cell->value.array == nullptr || cell->value.array->rows() != 1 ||
        cell->value.array->cols() != 1)
        return std::nan("");
    return cell->value.array->realAt(0, 0);
}
}  // namespace

TEST_F(RunLoopDispatchTest, ValuesLeftAtTheEndOfABlockAreOnTheStackInOrder) {
    const int pi = e()->globalTable->indexOf("pi", 0);
    ASSERT_GE(pi, 0);
    SymbolEntry* piCell = e()->globalTable->entryAt(pi);
    const double piValue = scalarOf(piCell);
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        std::vector<double> stack;  // values, bottom first
        int piAt;                   // depth position (from the bottom) of the pi cell, -1 for none
    };
    const std::vector<Case> cases = {
        {"variable then constant", cat({{Varpush, pi}, realConstant(2), {STOP}}), {piValue, 2}, 0},
        {"constant arithmetic", cat({realConstant(1), realConstant(2), {Add}, realConstant(4), {Mul, STOP}}), {12}, -1},
        {"variable arithmetic", {Varpush, pi, Varpush, pi, Sub, STOP}, {0}, -1},
        {"left division", cat({realConstant(4), realConstant(2), {LeftDivide, STOP}}), {0.5}, -1},
        {"element power", cat({realConstant(2), realConstant(10), {ElementPower, STOP}}), {1024}, -1},
        // Twelve operands are more than wait off the stack at once.
        {"deep", cat({realConstant(1), realConstant(2), realConstant(3), realConstant(4), realConstant(5),
                      realConstant(6), realConstant(7), realConstant(8), realConstant(9), realConstant(10),
                      realConstant(11), {Varpush, pi, STOP}}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, piValue}, 11},
        {"deep sum", cat({realConstant(1), realConstant(2), realConstant(3), realConstant(4), realConstant(5),
                          realConstant(6), realConstant(7), realConstant(8), realConstant(9), realConstant(10),
                          {Add, Add, Add, Add, Add, Add, Add, Add, Add, STOP}}),
         {55}, -1},
        // A handler in between sees every operand on the stack.
        {"handler", cat({realConstant(3), realConstant(2), {Greater}, realConstant(5), {Add, STOP}}), {6}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runWords(c.words), STOP) << c.what;
        EXPECT_EQ(e()->errorCode.load(), 0) << c.what;
        ASSERT_EQ(e()->currentStack->count(), int(c.stack.size())) << c.what;
        for (size_t k = 0; k < c.stack.size(); ++k) {
            SymbolEntry* cell = e()->currentStack->peek(int(c.stack.size() - k));
            EXPECT_EQ(scalarOf(cell), c.stack[k]) << c.what << " at " << k;
            if (int(k) == c.piAt) {
                EXPECT_EQ(cell, piCell) << c.what;
            } else {
                // Results are fresh temporaries: held by no table, no flags, no index.
                EXPECT_FALSE(cell->hasFlag(SymbolEntry::HELD)) << c.what << " at " << k;
                EXPECT_EQ(cell->flags, 0u) << c.what << " at " << k;
                EXPECT_EQ(cell->index, 0) << c.what << " at " << k;
            }
        }
        e()->currentStack->clear();
    }
}

TEST_F(RunLoopDispatchTest, AnErrorDropsTheOperandsNotYetOnTheStack) {
    // The undefined symbol word stops the run with the operands before it waiting: the stack
    // ends empty and nothing leaks (the sanitizer build checks).
    EXPECT_EQ(runWords(cat({realConstant(1), realConstant(2), {Add, Varpush, 1 << 20, Add, STOP}})), STOP);
    EXPECT_EQ(e()->errorCode.load(), 2);
    EXPECT_EQ(e()->currentStack->count(), 0);
    e()->errorCode = 0;
}

TEST_F(RunLoopDispatchTest, CodeThatFillsItsArrayEndsAtItsEnd) {
    const int pi = e()->globalTable->indexOf("pi", 0);
    ASSERT_GE(pi, 0);
    struct Case {
        const char* what;
        std::vector<int32_t> words;  // exactly the array's first capacity, no STOP of their own
        int stack;
        int error;
    };
    const std::vector<Case> cases = {
        {"pushes to the last word", {Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi}, 5, 0},
        // The operand would lie past the array: it reads as STOP, which names no variable.
        {"push without its operand", {Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi, Varpush}, 0, 2},
        // Half a constant: the missing half reads as STOP, a value is still pushed.
        {"constant cut short", cat({{Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi}, {DoubleEval, 0}}), 5, 0},
    };
    for (const Case& c : cases) {
        code.clear();
        code.resize(int32_t(c.words.size()));
        for (size_t k = 0; k < c.words.size(); ++k) code.put(int32_t(k), c.words[k]);
        ASSERT_EQ(code.capacity(), int32_t(c.words.size())) << c.what;
        e()->errorCode = 0;
        e()->runningCode = &code;
        EXPECT_EQ(e()->run(0), STOP) << c.what;
        EXPECT_EQ(e()->errorCode.load(), c.error) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(e()->currentStack->count(), c.stack) << c.what;
        }
        e()->currentStack->clear();
    }
    e()->errorCode = 0;
}

TEST_F(RunLoopDispatchTest, AChangedWordRunsAsChanged) {
    // The loop reads a decoded form of the words; a word written between runs (as a call
    // patched in at run time is) must run as written, also after its old form ran.
    const int pi = e()->globalTable->indexOf("pi", 0);
    ASSERT_GE(pi, 0);
    const double piValue = scalarOf(e()->globalTable->entryAt(pi));
    EXPECT_EQ(runWords({Varpush, pi, Varpush, pi, Add, STOP}), STOP);
    ASSERT_EQ(e()->currentStack->count(), 1);
    EXPECT_EQ(scalarOf(e()->currentStack->peek(1)), 2 * piValue);
    e()->currentStack->clear();
    struct Case {
        int32_t at, word;
        double value;
    };
    for (const Case& c : {Case{4, Mul, piValue * piValue}, Case{4, Sub, 0.0}, Case{2, STOP, piValue}}) {
        code.put(c.at, c.word);
        e()->runningCode = &code;
        EXPECT_EQ(e()->run(0), STOP);
        EXPECT_EQ(e()->errorCode.load(), 0);
        ASSERT_EQ(e()->currentStack->count(), 1) << c.word;
        EXPECT_EQ(scalarOf(e()->currentStack->peek(1)), c.value) << c.word;
        e()->currentStack->clear();
    }
}
