// Function modules loaded from the module path: the test modules built beside
// the tests (tests/engine/modules) are loaded, listed, called with every
// output count, and cleared; their functions use every service of the table;
// libraries that are no module, or no library at all, are refused.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace {

const std::string moduleDir = NUMORA_TEST_MODULE_DIR;

class FunctionModules : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::setenv("NUMORA_MODULE_PATH", ("/nonexistent-numora-dir::" + moduleDir).c_str(), 1), 0);
        ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText();
    }
    void TearDown() override { ::unsetenv("NUMORA_MODULE_PATH"); }

    QalixProgram* e() { return host.engine(); }
    std::vector<double> values(const char* name) { return host.elementsOf(host.record(name)); }
    void load() { ASSERT_EQ(host.evaluate("_loaddll testmod"), 0) << host.errorText(); }
    // The library is mapped in this process.
    static bool mapped(const char* file) {
        void* h = ::dlopen((moduleDir + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h == nullptr) return false;
        ::dlclose(h);
        return true;
    }
    void expectSound(const std::string& context) {
        SCOPED_TRACE(context);
        EXPECT_EQ(e()->currentStack->count(), 0);
        EXPECT_EQ(e()->frameStack->count(), 0);
        EXPECT_EQ(e()->callDepth, 0);
        EXPECT_EQ(e()->moduleCalls, 0);
        ASSERT_EQ(host.evaluate("sound = 6 * 7;"), 0) << host.errorText();
        EXPECT_EQ(values("sound"), std::vector<double>{42});
    }

    EngineHost host;
};

TEST_F(FunctionModules, LoadListReloadAndClear) {
    ASSERT_EQ(e()->modules->size(), 1u);
    load();
    ASSERT_EQ(e()->modules->size(), 2u);
    EXPECT_STREQ((*e()->modules)[1].name, "testmod");
    EXPECT_TRUE(mapped("testmod.so"));
    SymbolEntry* add = e()->globalTable->find("tm_add", 0);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->hasFlag(SymbolEntry::MODULE_FUNCTION));
    EXPECT_EQ(add->value.word, 1);
    // The unnamed entry uses up its command number.
    EXPECT_EQ(e()->globalTable->find("tm_setvar", 0)->secondWord, 9);

    // Loading again, under any case, adds nothing.
    host.clearRecords();
    ASSERT_EQ(host.evaluate("_loaddll TestMod"), 0) << host.errorText();
    EXPECT_EQ(host.printedText(), "TestMod.so already loaded !\r\n");
    EXPECT_EQ(e()->modules->size(), 2u);

    host.clearRecords();
    e()->currentStack->push(e()->newStringCell(SymbolEntry::DARRAY, "testmod", false));
    e()->opModules(2);
    EXPECT_EQ(host.printedText(),
              "Functions in testmod :\r\n   tm_add\r\n   tm_pair\r\n   tm_echo\r\n   tm_error\r\n   tm_eval\r\n"
              "   tm_callback\r\n   tm_services\r\n   tm_nothing\r\n   tm_setvar\r\n   tm_callmany\r\n\r\n");

    ASSERT_EQ(host.evaluate("y = tm_add(1, 2)"), 0) << host.errorText();
    EXPECT_EQ(values("y"), std::vector<double>{3});

    // The graphics module cannot be cleared; a module can, its close entry runs and it is unloaded.
    ASSERT_EQ(host.evaluate("_cleardll numeng2"), 0) << host.errorText();
    EXPECT_EQ(e()->modules->size(), 2u);
    host.clearRecords();
    ASSERT_EQ(host.evaluate("_cleardll testmod"), 0) << host.errorText();
    EXPECT_EQ(host.printedText(), "testmod closed\r\n");
    EXPECT_EQ(e()->modules->size(), 1u);
    EXPECT_FALSE(mapped("testmod.so"));
    EXPECT_TRUE(add->hasFlag(SymbolEntry::REMOVED));

    // Its functions are gone: by name, and from code compiled while they were there.
    EXPECT_EQ(host.evaluate("y = tm_add(1, 2)"), errorUndefinedVariableOrFunction) << host.errorText();
    expectSound("after the clear");

    // Loaded again, it serves as before.
    load();
    ASSERT_EQ(host.evaluate("y = tm_add(2, 2)"), 0) << host.errorText();
    EXPECT_EQ(values("y"), std::vector<double>{4});
}

TEST_F(FunctionModules, ACallAfterTheClearFromCompiledCodeIsAnError) {
    load();
    // The function's code names the module function's entry; the entry dies with the module.
    ASSERT_EQ(host.evaluate("for k = 1:2, if k == 2, _cleardll testmod\nend\ny = tm_add(k, 1); end"),
              errorUndefinedVariableOrFunction)
        << host.errorText();
    EXPECT_EQ(values("y"), std::vector<double>{2});
    EXPECT_NE(host.errorText().find("tm_add"), std::string::npos) << host.errorText();
    expectSound("after the call");
}

TEST_F(FunctionModules, CallsWithEveryOutputCount) {
    load();
    struct Case {
        const char* text;
        const char* name;
        std::vector<double> x;
    } cases[] = {
        {"y = tm_add([1 2], [3 4])", "y", {4, 6}},
        {"tm_add(1, 1)", "ans", {2}},
        {"[a, b] = tm_pair()", "b", {2}},
        {"[a, b, c] = tm_pair()", "c", {3}},
        {"tm_pair()", "ans", {1}},
        {"y = tm_echo('text')", "y", {116, 101, 120, 116}},
        {"y = feval('tm_add', 2, 3)", "y", {5}},
        {"[a, b] = feval('tm_pair')", "b", {2}},
        {"y = tm_callback('addone', 4)", "y", {5}},
        {"y = tm_callback('real', 3 + 4i)", "y", {3}},
        {"y = tm_callback('imag', 3 + 4i)", "y", {4}},
        {"y = tm_callback('tm_add', 4, 5)", "y", {9}},
        {"y = tm_callmany('twoout', 2, 3)", "y", {3, 6}},
        {"y = tm_callmany('max', 2, [1 5 2])", "y", {5, 2}},
        {"y = tm_callmany('-', 1, 7, 2)", "y", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(host.evaluate(c.text), 0) << host.errorText();
        EXPECT_EQ(values(c.name), c.x);
        EXPECT_EQ(e()->currentStack->count(), 0);
    }
    EXPECT_EQ(host.record("y").type, QalixTypeReal);
    ASSERT_EQ(host.evaluate("y = tm_callback('.''', [1 2 3])"), 0) << host.errorText();
    EXPECT_EQ(host.record("y").rows, 3);
    // A function that fills nothing leaves an undefined value for the statement.
    ASSERT_EQ(host.evaluate("tm_nothing()"), 0) << host.errorText();
    expectSound("after the calls");
}

TEST_F(FunctionModules, ServicesFromInsideARun) {
    load();
    // Every plain service checked by the module itself.
    host.yieldReply = 7;
    host.graphWindowReply = 11;
    host.clearRecords();
    ASSERT_EQ(host.evaluate("tm_Known = 1; r = tm_services()"), 0) << host.errorText();
    EXPECT_EQ(values("r"), std::vector<double>(8, 1));
    EXPECT_NE(host.printedText().find("tm_services printed\r\n"), std::string::npos);

    // evaluate and setVariable refuse during a run and run nothing.
    ASSERT_EQ(host.evaluate("r = tm_eval()"), 0) << host.errorText();
    EXPECT_EQ(values("r"), std::vector<double>{-1});
    EXPECT_EQ(e()->globalTable->find("tm_evaluated", 0), nullptr);
    ASSERT_EQ(host.evaluate("r = tm_setvar(5)"), 0) << host.errorText();
    EXPECT_EQ(values("r"), std::vector<double>{-1});
    EXPECT_EQ(e()->globalTable->find("tm_stored", 0), nullptr);

    // An error raised with a 2000-character text keeps 1023 characters after a blank.
    EXPECT_EQ(host.evaluate("r = tm_error()"), errorMathLibrary);
    EXPECT_EQ(std::string(e()->detailText), " " + std::string(1023, 'm'));
    expectSound("after the error");

    // A callback into the language that fails is the module function's error.
    EXPECT_EQ(host.evaluate("r = tm_callback('nosuchname', 1)"), errorOperationFailed);
    EXPECT_EQ(host.evaluate("r = tm_callback('sin', 1, 2)"), errorArgumentCount);
    expectSound("after the failed callbacks");
}

TEST_F(FunctionModules, RecursionThroughAModuleStopsAtTheFrameLimit) {
    load();
    // modrec calls the module, which calls modrec again.
    EXPECT_EQ(host.evaluate("y = modrec(1)"), errorStackTooDeep);
    expectSound("after the recursion");
    // Nothing is unloaded under a module's running code: clearer clears testmod when called.
    EXPECT_EQ(host.evaluate("y = tm_callback('clearer', 1)"), errorOperationFailed);
    EXPECT_EQ(e()->modules->size(), 2u);
    EXPECT_TRUE(mapped("testmod.so"));
    expectSound("after the refused clear");
    ASSERT_EQ(host.evaluate("y = clearer(2)"), 0) << host.errorText();
    EXPECT_EQ(e()->modules->size(), 1u);
}

TEST_F(FunctionModules, EvaluateAndSetVariableOutsideARun) {
    QalixProgram* engine = e();
    ModuleApi& api = engine->services;
    EXPECT_EQ(api.evaluate(engine, "ev = 6 * 7\nev = 0"), 0);
    EXPECT_EQ(values("ev"), std::vector<double>{42});
    // A first line longer than a line is refused whole, not cut.
    const std::string longLine = "ev = 1" + std::string(600, ' ') + "+ 1";
    EXPECT_EQ(api.evaluate(engine, longLine.c_str()), errorSyntax);
    EXPECT_EQ(values("ev"), std::vector<double>{42});
    EXPECT_EQ(api.evaluate(engine, "ev = [1 2] * [3 4]"), errorDimensions);
    EXPECT_EQ(api.evaluate(engine, "if 1\nev = 43;\nend"), 0);
    EXPECT_EQ(values("ev"), std::vector<double>{43});
    // A text that does not end within the stated capacity is refused, nothing of it run.
    const std::string huge = "ev = 1;" + std::string(70000, ' ');
    EXPECT_EQ(api.evaluate(engine, huge.c_str()), errorInvalidOperand);
    EXPECT_EQ(values("ev"), std::vector<double>{43});

    SymbolEntry* cell = api.newValue(engine);
    cell->kind = SymbolEntry::DARRAY;
    cell->value.array = engine->newRealScalar(5);
    const intptr_t stored = api.setVariable(engine, "sv", cell, 1);
    ASSERT_NE(stored, 0);
    ASSERT_NE(stored, -1);
    EXPECT_EQ(reinterpret_cast<SymbolEntry*>(stored), engine->globalTable->find("sv", 0));
    EXPECT_EQ(values("sv"), std::vector<double>{5});
    // Case-blind, the existing variable takes the next value.
    cell->kind = SymbolEntry::DARRAY;
    cell->value.array = engine->newRealScalar(6);
    EXPECT_EQ(api.setVariable(engine, "SV", cell, 0), stored);
    EXPECT_EQ(values("sv"), std::vector<double>{6});
    EXPECT_EQ(api.setVariable(engine, "if", cell, 1), 0);
    EXPECT_EQ(api.setVariable(engine, "2x", cell, 1), 0);
    api.releaseValue(engine, cell);
}

TEST_F(FunctionModules, LimitsOfAModuleCall) {
    load();
    std::string args = "1";
    for (int k = 1; k < 51; ++k) args += ", 1";
    EXPECT_EQ(host.evaluate("y = tm_add(" + args + ")"), errorTooManyArguments);
    expectSound("after 51 inputs");
    // More than fifty outputs, also when all are asked for, is an error before the module runs.
    SymbolEntry* pair = e()->globalTable->find("tm_pair", 0);
    for (int request : {51, 1051}) {
        SCOPED_TRACE(request);
        host.clearRecords();
        e()->callModuleFunction(pair, request, 0, nullptr);
        EXPECT_EQ(e()->errorCode.load(), errorTooManyOutputs);
        EXPECT_EQ(e()->currentStack->count(), 0);
        host.clearError();
    }
    expectSound("after 51 outputs");
    // Fifty outputs are served.
    std::string targets = "a1";
    for (int k = 2; k <= 50; ++k) targets += ", a" + std::to_string(k);
    ASSERT_EQ(host.evaluate("[" + targets + "] = tm_pair()"), 0) << host.errorText();
    EXPECT_EQ(values("a50"), std::vector<double>{50});
}

TEST_F(FunctionModules, LibrariesThatAreNoModuleAreRefused) {
    struct Case {
        const char* text;
        int error;
    } cases[] = {
        {"_loaddll tm_noclose", errorLoadLibrary},  // lacks its close entry
        {"_loaddll notalib", errorLoadLibrary},     // a text file
        {"_loaddll nosuchmodule", errorLoadLibrary}, {"_loaddll ../modules/testmod", errorInvalidOperand},
        {"_loaddll .hidden", errorInvalidOperand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.evaluate(c.text), c.error) << host.errorText();
        EXPECT_EQ(e()->modules->size(), 1u);
        expectSound(c.text);
    }
    EXPECT_FALSE(mapped("tm_noclose.so"));
    EXPECT_NE(host.evaluate("_loaddll notalib"), 0);
    EXPECT_NE(host.errorText().find("notalib"), std::string::npos) << host.errorText();
    load();
}

TEST_F(FunctionModules, TheCurrentDirectoryIsNotSearched) {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(moduleDir.c_str()), 0);
    // An empty path entry does not stand for the current directory.
    ::setenv("NUMORA_MODULE_PATH", ":", 1);
    const int withEmptyEntry = host.evaluate("_loaddll testmod");
    ::unsetenv("NUMORA_MODULE_PATH");
    const int withoutPath = host.evaluate("_loaddll testmod");
    ASSERT_EQ(::chdir(here), 0);
    EXPECT_EQ(withEmptyEntry, errorLoadLibrary);
    EXPECT_EQ(withoutPath, errorLoadLibrary);
    EXPECT_EQ(e()->modules->size(), 1u);
}

}  // namespace
