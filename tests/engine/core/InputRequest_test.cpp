// input and uiEvent: what the host is asked (prompt, option letter, flag),
// how each reply mode turns the host's reply into a value, replies that fail,
// and the arguments that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace {

// Each test drives one EngineHost: a reply queued before a run answers that run's input request,
// and inputRequests records the prompt, option letter and flag the host was asked with.
class InputRequest : public ::testing::Test {
protected:
    QalixProgram* e() { return host.engine(); }
    // Called after a failed run, this checks that the failure left no operands, no frames and no
    // call depth behind. It then runs one more input whose reply "40 + 2" must evaluate to 42,
    // which shows the engine still answers requests.
    void expectSound(const std::string& context) {
        SCOPED_TRACE(context);
        EXPECT_EQ(e()->currentStack->count(), 0);
        EXPECT_EQ(e()->frameStack->count(), 0);
        EXPECT_EQ(e()->callDepth, 0);
        host.queueInput("40 + 2");
        ASSERT_EQ(host.evaluate("sound = input('again');"), 0) << host.errorText();
        EXPECT_EQ(host.elementsOf(host.record("sound")), std::vector<double>{42});
    }
    // A string reply reads back as its character codes held as doubles, one element per character,
    // so this builds the expected elements straight from the text.
    static std::vector<double> codes(const std::string& text) { return std::vector<double>(text.begin(), text.end()); }

    EngineHost host;
};

TEST_F(InputRequest, EachModeAsksTheHostAndTakesItsReply) {
    struct Case {
        const char* text;
        const char* reply;
        const char* prompt;
        // The letter is '_' when no option is given. Otherwise it is the option's first letter in
        // lower case, so 'S' arrives as 's', 'Ya' as 'y' and 'mb' as 'm'.
        char letter;
        // The flag is 1 for input, and 0 in the cases shown for uiEvent and for the 'Ya' option.
        int flag;
        std::vector<double> x;  // {} for []
        bool isString;
    } cases[] = {
        {"x = input('Value? ')", "2*3", "Value? ", '_', 1, {6}, false},
        {"x = input('Value? ')", "", "Value? ", '_', 1, {}, false},
        {"x = input('Value? ')", "[1 2; 3 4]", "Value? ", '_', 1, {1, 3, 2, 4}, false},
        {"x = input('Name? ', 's')", "abc", "Name? ", 's', 1, codes("abc"), true},
        {"x = input('Name? ', 'S')", "1+1", "Name? ", 's', 1, codes("1+1"), true},
        {"x = input('Q', 's')", "it's", "Q", 's', 1, codes("it's"), true},
        {"x = input('Q', 'f')", "''", "Q", 'f', 1, codes("''"), true},
        {"x = uiEvent('x', 'FA')", "ab", "x", 'f', 0, codes("ab"), true},
        {"x = uiEvent('x')", "3", "x", '_', 0, {3}, false},
        {"x = input('x', 'q')", "4", "x", 'q', 1, {4}, false},
        {"x = input('x', 'Ya')", "[1 2]", "x", 'y', 0, {1, 2}, false},
        {"x = input('x', 'N')", "5", "x", 'n', 1, {5}, false},
        {"x = input('x', 'mb')", "6", "x", 'm', 1, {6}, false},
        {"x = input(65)", "7", "A", '_', 1, {7}, false},
        // input as a statement: the value goes to ans
        {"input('x'); x = ans", "8", "x", '_', 1, {8}, false},
    };
    ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing the records leaves only this case's request, so the check below can expect
        // exactly one.
        host.clearRecords();
        host.queueInput(c.reply);
        // An expression reply comes back in column order, so the reply [1 2; 3 4] reads as 1, 3,
        // 2, 4. An empty reply gives an empty matrix.
        ASSERT_EQ(host.evaluate(c.text), 0) << host.errorText();
        ASSERT_EQ(host.inputRequests.size(), 1u);
        EXPECT_EQ(host.inputRequests[0].prompt, c.prompt);
        EXPECT_EQ(host.inputRequests[0].letter, c.letter);
        EXPECT_EQ(host.inputRequests[0].flag, c.flag);
        const QalixValueRecord rec = host.record("x");
        EXPECT_EQ(host.elementsOf(rec), c.x);
        EXPECT_EQ(rec.type == QalixTypeString, c.isString);
        EXPECT_EQ(e()->currentStack->count(), 0);
    }
}

// The reply is evaluated as an expression inside the run. Its error becomes the run's return code,
// and the run must then leave the engine fit for the next input.
TEST_F(InputRequest, AReplyThatFailsStopsTheRunAndLeavesTheEngineSound) {
    struct Case {
        const char* text;
        const char* reply;
        int error;
    } cases[] = {
        {"x = input('x')", "2 +", errorSyntax},
        {"x = input('x')", "y = 3", errorSyntax},  // an expression, never a statement
        {"x = input('x')", "nosuchname + 1", errorUndefinedVariable},
        {"x = 1 + input('x')", "[1 2] * [3 4]", errorDimensions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.queueInput(c.reply);
        EXPECT_EQ(host.evaluate(c.text), c.error) << host.errorText();
        expectSound(c.text);
    }
}

// Replies as long as the host may write (515 characters and the zero): a
// string reply is taken whole, whatever its quotes (written as a constant it
// would be longer than a line); an expression reply is a line of at most 512
// characters, and a longer one is refused.
TEST_F(InputRequest, LongRepliesAreTakenWhole) {
    std::string reply;
    // The lambda has no captures, so it converts to the plain function pointer that
    // QalixSetCallBack takes. ctx is &reply, and the copy includes the terminating zero.
    auto answer = [](char* buf, void* ctx) {
        const auto* r = static_cast<const std::string*>(ctx);
        std::memcpy(buf, r->c_str(), r->size() + 1);
    };
    ASSERT_EQ(QalixSetCallBack(e(), QalixInputRequest, &reply,
                               reinterpret_cast<void*>(static_cast<QalixInputRequestFn>(answer))),
              0);
    // These lengths lie on both sides of the 512-character line limit that expression replies must
    // keep to.
    for (size_t n : {510u, 511u, 512u, 515u}) {
        SCOPED_TRACE(n);
        // A reply of n quote characters must come back unchanged, just as n letters do.
        for (const std::string& text : {std::string(n, 'a'), std::string(n, '\'')}) {
            reply = text;
            ASSERT_EQ(host.evaluate("x = input('x', 's');"), 0) << host.errorText();
            EXPECT_EQ(host.elementsOf(host.record("x")), codes(text));
        }
        // n - 2 spaces followed by "42" makes a reply exactly n characters long. At 515 characters
        // it is past the line limit, so the run fails with errorSyntax.
        reply = std::string(n - 2, ' ') + "42";
        if (n <= 512) {
            ASSERT_EQ(host.evaluate("v = input('v');"), 0) << host.errorText();
            EXPECT_EQ(host.elementsOf(host.record("v")), std::vector<double>{42});
        } else {
            EXPECT_EQ(host.evaluate("v = input('v');"), errorSyntax);
        }
        // After a refused reply as well as an accepted one, the run must unwind fully.
        EXPECT_EQ(e()->currentStack->count(), 0);
        EXPECT_EQ(e()->callDepth, 0);
    }
}

// Each of these arguments is refused before the host is asked anything, so no request is recorded.
TEST_F(InputRequest, WrongArgumentsAreRefused) {
    struct Case {
        const char* text;
        int error;
    } cases[] = {
        {"[a, b] = input('x')", errorTooManyArguments},
        {"x = input('a', 's', 'c')", errorTooManyArguments},
        {"x = input('a', 3)", errorInvalidOperand},
        {"x = input('a', ['s'; 's'])", errorInvalidOperand},
        {"x = input('a', '')", errorInvalidOperand},
        {"x = input([], 's')", errorInvalidOperand},
        {"x = input('a', undefinedname)", errorUndefinedVariable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.clearRecords();
        EXPECT_EQ(host.evaluate(c.text), c.error) << host.errorText();
        EXPECT_TRUE(host.inputRequests.empty());
        expectSound(c.text);
    }
}

// With the callback removed, input still returns: its reply counts as empty and yields an empty
// value, as an empty reply does in the first test.
TEST_F(InputRequest, WithoutAnInputCallbackTheReplyIsEmpty) {
    ASSERT_EQ(QalixSetCallBack(e(), QalixInputRequest, nullptr, nullptr), 0);
    ASSERT_EQ(host.evaluate("x = input('x')"), 0) << host.errorText();
    const QalixValueRecord rec = host.record("x");
    EXPECT_EQ(rec.rows * rec.cols, 0);
}

}  // namespace
