// The run loop, operand routines and the code container, driven on an engine
// made through the exported interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/OpcodeTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/support/EngineHost.h"
#include "platform/system/MessageBox.h"

using namespace CodeWords;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    int runWords(const std::vector<int32_t>& words) {
        code.clear();
        for (size_t k = 0; k < words.size(); ++k) code.put(int32_t(k), words[k]);
        EngineHost::clearError(e());
        e()->runningCode = &code;
        return e()->run(0);
    }
    QalixProgram* e() { return host.engine(); }
    EngineHost host;
    MachineContainr code;
};

}  // namespace

TEST_F(RunLoopTest, ControlWordsEndTheBlock) {
    EXPECT_EQ(runWords({STOP}), STOP);
    EXPECT_EQ(e()->errorCode.load(), 0);
    EXPECT_EQ(runWords({Nop, BREAKWORD}), BREAKWORD);
    EXPECT_EQ(runWords({RETURNWORD}), RETURNWORD);
}

TEST_F(RunLoopTest, OpcodesWithoutARowAreRefused) {
    for (int32_t op : {195, 500, 65536}) {
        EXPECT_EQ(runWords({op, STOP}), STOP);
        EXPECT_EQ(e()->errorCode.load(), errorMethodNumber) << op;
    }
}

TEST_F(RunLoopTest, CheckArgCountDropsSurplusArguments) {
    for (int k = 0; k < 4; ++k) e()->currentStack->push(e()->newScalarCell(SymbolEntry::DARRAY, k, false));
    code.clear();
    code.put(0, 4);
    e()->runningCode = &code;
    e()->programCounter = 0;
    EngineHost::clearError(e());
    EXPECT_EQ(e()->checkArgCount(1, 2), 2);
    EXPECT_EQ(e()->errorCode.load(), errorTooManyArguments);
    EXPECT_EQ(e()->currentStack->count(), 2);
    e()->currentStack->clear();
}

TEST_F(RunLoopTest, IndexPositions) {
    struct Case {
        std::vector<double> values;
        int expected;
        std::vector<int> positions;
        int isMask;
    } cases[] = {
        {{0, 1, 1}, 3, {1, 2}, 1},
        {{1, 1, 1}, 3, {0, 1, 2}, 1},
        {{2, 3}, 3, {1, 2}, 0},
        {{0, 0, 0}, 3, {}, 1},
    };
    for (const Case& c : cases) {
        SymbolEntry* cell = e()->newValueCell(
            SymbolEntry::DARRAY, e()->newRealMatrixFromData(c.values.data(), 1, int(c.values.size())), false);
        int count = c.expected, maxPos = 0, isMask = -1;
        EXPECT_EQ(e()->indexPositions(cell, count, maxPos, isMask, false), c.positions);
        EXPECT_EQ(isMask, c.isMask);
        if (c.positions.empty()) {
            EXPECT_EQ(count, -1);
            EXPECT_EQ(maxPos, -1);
        }
        e()->releaseCell(cell);
    }
}

TEST(MachineContainrTest, GrowsInStepsAndCounts) {
    MachineContainr c;
    EXPECT_EQ(c.capacity(), 10);
    EXPECT_EQ(c.get(3), -1);
    c.put(200, 7);
    EXPECT_EQ(c.capacity(), 280);
    EXPECT_EQ(c.count(), 201);
    EXPECT_EQ(c.get(199), -1);
    // A patch behind the end sets the count to the patched index + 1.
    c.put(5, 1);
    EXPECT_EQ(c.count(), 6);
    double x = -2.5;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    c.put(10, int32_t(uint32_t(bits)));
    c.put(11, int32_t(uint32_t(bits >> 32)));
    EXPECT_EQ(c.getDouble(10), -2.5);
    MachineContainr copy;
    copy.copyFrom(c);
    EXPECT_EQ(copy.get(200), 7);
    EXPECT_FALSE(c.put(-1, 0));
}

// A long code array is copied on every growth: growth by a fixed step made
// compiling a long function file quadratic, so larger arrays grow by a share
// of their size and the number of copies stays logarithmic.
TEST(MachineContainrTest, LongCodeIsCopiedFewTimes) {
    constexpr int32_t words = 1'000'000;
    MachineContainr c;
    int32_t last = c.capacity();
    int growths = 0;
    for (int32_t k = 0; k < words; ++k) {
        ASSERT_TRUE(c.put(k, k ^ 0x5a5a));
        if (c.capacity() != last) {
            ++growths;
            EXPECT_GE(c.capacity() - last, std::max(MachineContainr::growStep, last / 4)) << last;
            last = c.capacity();
        }
    }
    EXPECT_LE(growths, 60);
    EXPECT_LE(c.capacity(), words + words / 4 + MachineContainr::growStep);
    EXPECT_EQ(c.count(), words);
    bool intact = true;
    for (int32_t k = 0; k < words; ++k) intact = intact && c.get(k) == (k ^ 0x5a5a);
    EXPECT_TRUE(intact);
    EXPECT_EQ(c.get(words), -1);
    // The words past the end still read as the stop word.
    EXPECT_EQ(c.words()[c.capacity()], STOP);
}

// bind takes and releases its parameter like the rest of its family; without the files it
// joins it shows a message box and sets no error (tests/engine/core holds no numora.rtm).
TEST_F(RunLoopTest, BindReleasesItsParameterAndReportsAMissingFileInABox) {
    struct Boxes {
        static int record(void* ctx, const char* text, const char*, unsigned) {
            static_cast<std::vector<std::string>*>(ctx)->push_back(text);
            return numora::mbResultOk;
        }
    };
    std::vector<std::string> boxes;
    const numora::MessageBoxSlot previous = numora::setMessageBoxHook(&Boxes::record, &boxes);
    const OpcodeEntry& row = e()->opcodeTable[173];
    StackQalix* stack = e()->currentStack;
    const int depth = stack->count();
    stack->push(e()->newStringCell(270, "abc", false));
    EngineHost::clearError(e());
    host.debugOutput.clear();
    (e()->*row.handler)(row.argument);
    EXPECT_EQ(e()->errorCode.load(), errorNone);
    EXPECT_EQ(stack->count(), depth);
    EXPECT_EQ(host.debugText().find("BUG"), std::string::npos) << host.debugText();
    // Through the language: the command's text is its parameter.
    EXPECT_EQ(host.evaluate("_bind now"), errorNone);
    numora::setMessageBoxHook(previous);
    EXPECT_EQ(boxes, std::vector<std::string>(2, "Can not open numora.rtm"));
    EXPECT_EQ(e()->currentStack->count(), 0);
}
