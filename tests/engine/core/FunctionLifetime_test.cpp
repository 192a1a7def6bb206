// A function's code stays alive while a call runs it: a function that clears itself, is
// compiled again or has its entry assigned over by a statement of its own finishes its
// run on its own code (the sanitizer tree reports any read of freed code), and the next
// call finds the new state. And a call or built-in whose argument count the operand
// stack does not hold fails at once, taking nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"

using namespace CodeWords;

namespace {

class FunctionLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("selfclear.m", "function r = selfclear(n)\n  clear selfclear\n  r = n + 1;\n");
        folder.write("selfeval.m", "function r = selfeval()\n  eval('selfeval = 7;');\n  r = 1;\n");
        folder.write("relc.m", "function r = relc()\n  _lcompile relc\n  r = 3;\n");
        folder.write("relc.l", "function r = relc()\n  r = 4;\n");
        folder.write("deep.m",
                     "function r = deep(n)\n  if n > 0\n    r = deep(n - 1) + 1;\n  else\n    clear deep\n"
                     "    r = 0;\n  end\n");
        ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
    }
    double value(const char* text, const char* name) {
        EXPECT_EQ(host.evaluate(text), 0) << text << ": " << host.errorText();
        return firstElement(host, name);
    }

    MFileFolder folder{"numora_lifetime_"};
    EngineHost host;
};

TEST_F(FunctionLifetime, AFunctionThatLosesItsEntryFinishesItsRun) {
    // Cleared by its own statement: it finishes, and the next call compiles it anew.
    EXPECT_EQ(value("v = selfclear(1)", "v"), 2);
    EXPECT_EQ(value("v = selfclear(5)", "v"), 6);
    // Assigned over by a statement of its own: the name is a variable afterwards.
    EXPECT_EQ(value("v = selfeval()", "v"), 1);
    EXPECT_EQ(firstElement(host, "selfeval"), 7);
    // Compiled again while it runs: this run ends on the old code, the next runs the new.
    EXPECT_EQ(value("v = relc()", "v"), 3);
    EXPECT_EQ(value("v = relc()", "v"), 4);
    // Cleared by its innermost call: every call of the recursion finishes on the same code.
    EXPECT_EQ(value("v = deep(4)", "v"), 4);
    EXPECT_EQ(value("v = deep(2)", "v"), 2);
}

TEST_F(FunctionLifetime, ACountTheStackDoesNotHoldFailsAtOnce) {
    ASSERT_EQ(host.evaluate("w = selfclear(1);"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("x = 5;"), 0);
    QalixProgram* e = host.engine();
    ASSERT_EQ(host.evaluate("q = relc();"), 0);
    const int function = e->globalTable->indexOf("relc", 0);
    const int sortWord = e->globalTable->indexOf("sort", 0);
    const int ones = e->globalTable->indexOf("ones", 0);
    const int x = e->globalTable->indexOf("x", 0);
    ASSERT_GE(function, 0);
    const std::vector<std::vector<int32_t>> codes = {
        {Varpush, x, Call, function, 1, 1072693248, STOP},
        {Varpush, x, Cmnd4, sortWord, 1, 1072693248, STOP},
        {Varpush, x, Cmnd4, ones, 2, STOP},
        {Varpush, x, RowConcat, 0x7fffffff, STOP},
    };
    for (const auto& words : codes) {
        MachineContainr code;
        for (size_t k = 0; k < words.size(); ++k) code.put(int32_t(k), words[k]);
        EngineHost::clearError(e);
        e->runningCode = &code;
        e->run(0);
        EXPECT_EQ(e->errorCode.load(), errorInternalStack) << words[2];
        e->runningCode = nullptr;
    }
    EngineHost::clearError(e);
    EXPECT_EQ(value("y = x + 1", "y"), 6);
}

}  // namespace
