/*
 * Tests how debug messages are routed. A fixture swaps in a sink that appends each message to a
 * vector and puts the earlier sink back afterwards. The tests cover plain and printf-style
 * messages, cutting long output at 1024 characters, pausing capture by restoring the previous
 * sink, and ignoring a null message. The NUMORA_DEBUG variable decides whether messages reach
 * stderr, which is checked in child processes.
 */
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

using namespace numora;

namespace {

class CapturedDebugOutput : public ::testing::Test {
protected:
    // setDebugSink returns the slot it replaced, which is kept so TearDown can restore it.
    void SetUp() override { previous_ = setDebugSink(&record, &lines_); }
    void TearDown() override { setDebugSink(previous_); }
    static void record(void* ctx, const char* text) { static_cast<std::vector<std::string>*>(ctx)->push_back(text); }
    std::vector<std::string> lines_;
    DebugSinkSlot previous_;
};

}  // namespace

TEST_F(CapturedDebugOutput, SinkReceivesPlainAndFormattedMessages) {
    debugOutput("BugBreak\r\n");
    debugPrintf("SetErrorCode: %d\r\n", 27);
    debugPrintf("BUG: %s - %d\r\n", "SymbolTable", 3);
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_EQ(lines_[0], "BugBreak\r\n");
    EXPECT_EQ(lines_[1], "SetErrorCode: 27\r\n");
    EXPECT_EQ(lines_[2], "BUG: SymbolTable - 3\r\n");
}

TEST_F(CapturedDebugOutput, LongMessageIsCutNotOverrun) {
    std::string big(5000, 'x');
    debugPrintf("%s", big.c_str());
    ASSERT_EQ(lines_.size(), 1u);
    // A 5000-character message arrives as a single message cut to exactly 1024 characters.
    EXPECT_EQ(lines_[0].size(), 1024u);
}

TEST_F(CapturedDebugOutput, RestoringTheSinkStopsCapture) {
    // Swapping the old sink back returns this fixture's own slot, whose context must be the
    // vector.
    DebugSinkSlot mine = setDebugSink(previous_);
    EXPECT_EQ(mine.context, &lines_);
    debugOutput("not captured\r\n");
    EXPECT_TRUE(lines_.empty());
    setDebugSink(mine);
    debugOutput(nullptr);  // ignored
    debugOutput("captured\r\n");
    EXPECT_EQ(lines_.size(), 1u);
}

// The environment is read at the first message, so each case runs in a fresh process.
TEST(DebugOutputEnvironment, SilentUnlessNumoraDebugIsSet) {
    // The threadsafe death-test style starts each child by running the test binary again, so the
    // environment is read afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("NUMORA_DEBUG", "1", 1);
            debugPrintf("SetErrorCode: %d\r\n", 18);
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "SetErrorCode: 18");
    // The pattern ^done$ demands that stderr holds nothing but "done", proving the message was
    // suppressed.
    EXPECT_EXIT(
        {
            unsetenv("NUMORA_DEBUG");
            debugOutput("SHOULD-NOT-APPEAR\r\n");
            std::fputs("done", stderr);
            std::fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^done$");
}
