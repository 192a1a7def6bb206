// The run loop's own handling of its most frequent words: variable pushes and
// the relation words of every assignment run without a handler call, and must
// behave exactly as their rows (operand read, current operation, errors).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"

using namespace CodeWords;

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
