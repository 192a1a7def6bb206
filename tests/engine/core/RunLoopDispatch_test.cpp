// The run loop's own handling of its most frequent words: variable pushes,
// real constants, scalar arithmetic, scalar assignment, the display pop and
// the relation words run without a handler call, and must behave exactly as
// their rows (operand read, current operation, errors, what the operand stack
// holds when a handler or the caller looks at it).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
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
        EngineHost::clearError(e());
        e()->currentOperation = 0;
        e()->runningCode = &code;
        return e()->run(0);
    }
    // The words in an array of exactly their length, so nothing but the padding follows them.
    int runExactly(const std::vector<int32_t>& words) {
        code.clear();
        code.resize(int32_t(words.size()));
        for (size_t k = 0; k < words.size(); ++k) code.put(int32_t(k), words[k]);
        EngineHost::clearError(e());
        e()->runningCode = &code;
        return e()->run(0);
    }
    // Positions of global names, each asserted present, then the given invalid symbol words.
    std::vector<int32_t> symbolsOf(std::initializer_list<const char*> names, std::initializer_list<int32_t> invalid) {
        std::vector<int32_t> symbols;
        for (const char* name : names) {
            symbols.push_back(e()->globalTable->indexOf(name, 0));
            EXPECT_GE(symbols.back(), 0) << name;
        }
        symbols.insert(symbols.end(), invalid);
        return symbols;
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
    EXPECT_EQ(e()->errorCode.load(), errorInvalidOperand);
    EXPECT_EQ(e()->currentOperation, Varpush);
    EXPECT_EQ(e()->currentStack->count(), 0);
    EngineHost::clearError(e());
}

TEST_F(RunLoopDispatchTest, RelationWordsStepOverTheirOperand) {
    // The operands would be refused as opcodes if the loop ran them.
    EXPECT_EQ(runWords({RelationRemove, 500, RelationPropagate, 65536, STOP}), STOP);
    EXPECT_EQ(e()->errorCode.load(), 0);
    EXPECT_EQ(e()->currentOperation, RelationPropagate);
    EXPECT_EQ(runWords({RelationRemove, 500, 500, STOP}), STOP);
    EXPECT_EQ(e()->errorCode.load(), errorMethodNumber);
    EngineHost::clearError(e());
}

TEST_F(RunLoopDispatchTest, WordsOutsideTheTable) {
    struct Case {
        int32_t word;
        int result;
        int error;
    };
    // Control words (the high bits, or negative) end the block; other numbers without a row are error 26.
    for (const Case& c :
         {Case{BREAKWORD, BREAKWORD, 0}, Case{-5, -5, 0}, Case{INT32_MIN, INT32_MIN, 0},
          Case{195, STOP, errorMethodNumber}, Case{0x3FF, STOP, errorMethodNumber}, Case{0x400, 0x400, 0}}) {
        EXPECT_EQ(runWords({c.word, STOP}), c.result) << c.word;
        EXPECT_EQ(e()->errorCode.load(), c.error) << c.word;
    }
    EngineHost::clearError(e());
}

namespace {
// The constants 1, 2, ..., n pushed in order.
std::vector<int32_t> constantsUpTo(int n) {
    std::vector<int32_t> words;
    for (int k = 1; k <= n; ++k) words = cat({words, realConstant(k)});
    return words;
}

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
        {"deep", cat({constantsUpTo(11), {Varpush, pi, STOP}}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, piValue}, 11},
        {"deep sum", cat({constantsUpTo(10), std::vector<int32_t>(9, Add), {STOP}}), {55}, -1},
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
    EXPECT_EQ(e()->errorCode.load(), errorInvalidOperand);
    EXPECT_EQ(e()->currentStack->count(), 0);
    EngineHost::clearError(e());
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
        {"push without its operand",
         {Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi, Varpush},
         0,
         errorInvalidOperand},
        // Half a constant: the missing half reads as STOP, a value is still pushed.
        {"constant cut short", cat({{Varpush, pi, Varpush, pi, Varpush, pi, Varpush, pi}, {DoubleEval, 0}}), 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runExactly(c.words), STOP) << c.what;
        ASSERT_EQ(code.capacity(), int32_t(c.words.size())) << c.what;
        EXPECT_EQ(e()->errorCode.load(), c.error) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(e()->currentStack->count(), c.stack) << c.what;
        }
        e()->currentStack->clear();
    }
    EngineHost::clearError(e());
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

TEST_F(RunLoopDispatchTest, RandomWordsEndCleanly) {
    // Sequences of the words the loop runs itself (and their neighbours), cut off anywhere,
    // operands sometimes wrong, the array exactly as long as the words: every run ends, and
    // the sanitizer build checks that nothing reads past the code or leaks.
    ASSERT_EQ(host.evaluate("a = 2; b = -0.5; c = 'xy'; m = [1 2; 3 4]; z = 1 + 2i;"), 0) << host.errorText();
    // The last two are outside the table, and a local with no call running.
    const std::vector<int32_t> symbols = symbolsOf({"a", "b", "c", "m", "z", "pi"}, {1 << 20, -3});
    const int32_t arithmetic[] = {
        Add, Sub, Mul, Div, LeftDivide, ElementPower, MatrixProduct, MatrixDivision, MatrixSolution, MatrixPower};
    std::mt19937 rng(20261214);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    for (int round = 0; round < 5000; ++round) {
        std::vector<int32_t> words;
        const int length = 1 + pick(40);
        while (int(words.size()) < length) {
            switch (pick(11)) {
            case 0:
            case 1:
                words.insert(words.end(), {Varpush, symbols[size_t(pick(int(symbols.size())))]});
                break;
            case 2:
            case 3: {
                const auto c = realConstant(pick(4) == 0 ? -2.5 : double(pick(5)));
                words.insert(words.end(), c.begin(), c.end());
                break;
            }
            case 4:
            case 5:
                words.push_back(arithmetic[pick(10)]);
                break;
            case 6:
                words.insert(words.end(), {RelationRemove, symbols[size_t(pick(int(symbols.size())))]});
                break;
            case 7:
                words.push_back(pick(2) == 0 ? Assign : Dpop);
                break;
            case 8:
                // A copy of a variable: a temporary where the code expects one or not.
                words.insert(words.end(), {Vareval, symbols[size_t(pick(int(symbols.size())))]});
                break;
            case 9:
                words.insert(words.end(), {RelationPropagate, pick(3) == 0 ? 195 : 0});
                break;
            default:
                words.push_back(pick(3) == 0 ? STOP : pick(2) == 0 ? 195 : -1);
                break;
            }
        }
        words.resize(size_t(length));  // cut off, perhaps inside a word's operands
        EXPECT_TRUE(isControlWord(runExactly(words))) << round;
        e()->currentStack->clear();
        e()->printList->clear();
    }
    EngineHost::clearError(e());
    // The variables the runs assigned to are still whole values.
    for (const char* name : {"a", "b", "c", "m", "z"}) {
        QalixValueRecord rec = host.record(name);
        EXPECT_NE(rec.type, -1) << name;
        EXPECT_EQ(host.elementsOf(rec).size(),
                  size_t(rec.rows) * size_t(rec.cols) * (rec.type == QalixTypeComplex ? 2 : 1))
            << name;
    }
}

TEST_F(RunLoopDispatchTest, AnAssignmentToATemporaryLeavesNoVariableQueued) {
    // Only damaged code assigns to a temporary (here a constant's or a row's value): it takes
    // the value and goes at once; the variables keep their own, nothing is queued for display,
    // and nothing leaks (the sanitizer build checks).
    ASSERT_EQ(host.evaluate("a = 2; b = [1 2];"), 0) << host.errorText();
    const int a = e()->globalTable->indexOf("a", 0);
    const int b = e()->globalTable->indexOf("b", 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        int error;
    };
    const std::vector<Case> cases = {
        {"scalar into a scalar temporary", cat({realConstant(5), realConstant(7), {Assign, STOP}}), 0},
        {"row into a scalar temporary", cat({{Varpush, b}, realConstant(7), {Assign, STOP}}), 0},
        {"scalar into a row temporary",
         cat({realConstant(5), realConstant(1), realConstant(2), {RowConcat, 2, Assign, STOP}}), 0},
        {"value pushed last", cat({realConstant(7), realConstant(5), {AssignValueFirst, STOP}}), 0},
    };
    for (const Case& c : cases) {
        e()->printList->clear();
        EXPECT_EQ(runWords(c.words), STOP) << c.what;
        EXPECT_EQ(e()->errorCode.load(), c.error) << c.what;
        EXPECT_TRUE(e()->printList->empty()) << c.what;
        EXPECT_EQ(e()->currentStack->count(), 0) << c.what;
        e()->currentStack->clear();
    }
    EXPECT_EQ(host.elementsOf(host.record("a")), std::vector<double>{2});
    EXPECT_EQ(host.elementsOf(host.record("b")), (std::vector<double>{1, 2}));
}

TEST_F(RunLoopDispatchTest, RandomArrayWordsEndCleanly) {
    // As above, with the words of array expressions: concatenation, comparison, indexing,
    // element assignment, step vectors, strings and complex constants.
    ASSERT_EQ(host.evaluate("a = 2; b = -0.5; c = 'xy'; m = [1 2; 3 4]; z = 1 + 2i; e = [];"), 0) << host.errorText();
    const std::vector<int32_t> symbols = symbolsOf({"a", "b", "c", "m", "z", "e"}, {1 << 20});
    const int32_t plain[] = {Add,          Sub,           Mul,           Div,
                             ElementPower, MatrixProduct, MatrixPower,   Greater,
                             LessEqual,    Equal,         NotEqual,      And,
                             Or,           Not,           Negate,        Transpose,
                             PushEmpty,    Submatrix,     ElementAssign, ElementAssignList,
                             IndexOne,     IndexRowCol,   IndexRowAll,   IndexAllCol,
                             IndexAllAll,  IndexAll,      Assign,        AssignValueFirst,
                             Dpop,         PushMinusOne,  Inv,           Conj,
                             Shift,        Rotate,        LeftDivide};
    const int nPlain = int(sizeof plain / sizeof plain[0]);
    std::mt19937 rng(77);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    for (int round = 0; round < 2000; ++round) {
        std::vector<int32_t> words;
        const int length = 1 + pick(40);
        while (int(words.size()) < length) {
            switch (pick(9)) {
            case 0:
                words.insert(words.end(),
                             {pick(3) == 0 ? Vareval : Varpush, symbols[size_t(pick(int(symbols.size())))]});
                break;
            case 1: {
                const auto c = realConstant(double(pick(4)) - 1);
                words.insert(words.end(), c.begin(), c.end());
                break;
            }
            case 2:
            case 3:
            case 4:
                words.push_back(plain[pick(nPlain)]);
                break;
            case 5:
                words.insert(words.end(), {pick(2) == 0 ? RowConcat : ColConcat, pick(5) - 1});
                break;
            case 6:
                words.insert(words.end(), {StepVector, pick(5) - 1});
                break;
            case 7: {
                const int n = pick(4);
                words.insert(words.end(), {StrEval, pick(8) == 0 ? 1000 : n});
                for (int k = 0; k < n; ++k) words.push_back('a' + pick(26));
                break;
            }
            default:
                words.insert(words.end(),
                             {pick(2) == 0 ? OperatorInc : OperatorDec, symbols[size_t(pick(int(symbols.size())))]});
                break;
            }
        }
        words.resize(size_t(length));
        EXPECT_TRUE(isControlWord(runExactly(words))) << round;
        e()->currentStack->clear();
        e()->printList->clear();
    }
    EngineHost::clearError(e());
}

TEST_F(RunLoopDispatchTest, RandomCallsEndCleanly) {
    // Calls of function files with whatever the stack holds and any counts, among scalar
    // words: every run ends, frames and stack come back, and nothing leaks.
    ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles'; a = 2; m = [1 2; 3 4]; c = 'xy';"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("addone(1); [p, q] = twoout(1); [n, k] = counts(1); noresult(1); bump(1);"
                            "[r, s, t] = threeout(1);"),
              0)
        << host.errorText();
    const std::vector<int32_t> functions =
        symbolsOf({"addone", "twoout", "counts", "noresult", "bump", "threeout"}, {});
    const std::vector<int32_t> symbols = symbolsOf({"a", "m", "c", "p"}, {});
    const int32_t outputs[] = {0, 1, 2, 3, 1000, 1002};
    std::mt19937 rng(5);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    for (int round = 0; round < 1500; ++round) {
        std::vector<int32_t> words;
        const int length = 1 + pick(30);
        while (int(words.size()) < length) {
            switch (pick(6)) {
            case 0:
                words.insert(words.end(),
                             {pick(4) == 0 ? Vareval : Varpush, symbols[size_t(pick(int(symbols.size())))]});
                break;
            case 1: {
                const auto c = realConstant(double(pick(3)));
                words.insert(words.end(), c.begin(), c.end());
                break;
            }
            case 2:
            case 3:
                words.insert(words.end(),
                             {Call, functions[size_t(pick(int(functions.size())))], outputs[pick(6)], pick(4)});
                break;
            case 4:
                words.push_back(pick(3) == 0 ? Add : pick(2) == 0 ? Assign : Dpop);
                break;
            default:
                words.push_back(pick(2) == 0 ? STOP : RETURNWORD);
                break;
            }
        }
        words.resize(size_t(length));
        EXPECT_TRUE(isControlWord(runExactly(words))) << round;
        EXPECT_EQ(e()->frameStack->count(), 0) << round;
        EXPECT_EQ(e()->currentTable, e()->globalTable.get()) << round;
        e()->currentStack->clear();
        e()->printList->clear();
        EXPECT_EQ(e()->callDepth, 0) << round;
    }
    EngineHost::clearError(e());
}
