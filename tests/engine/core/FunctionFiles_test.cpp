// Function files, calls, scripts, traceback and keyboard mode, driven through
// the exported interface over the .m files in mfiles/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/KeyboardFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"
#include "engine/support/RunSignal.h"
#include "numeng1.h"

namespace {

class FunctionFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText(); }

    QalixProgram* e() { return host.engine(); }
    int eval(const std::string& text) { return host.evaluate(text); }
    double value(const char* name) {
        QalixValueRecord rec{};
        if (host.getRecord(name, &rec) != 0) return -999.0;
        std::vector<double> d = host.elementsOf(rec);
        return d.empty() ? -998.0 : d[0];
    }
    std::vector<std::string> traceLines() const { return host.traceLines(); }
    void expectUnwound() {
        EXPECT_EQ(e()->frameStack->count(), 0);
        EXPECT_EQ(e()->callDepth, 0);
        EXPECT_EQ(e()->currentTable, e()->globalTable.get());
    }
    const FunctionFrame* compiled(const char* name) {
        SymbolEntry* entry = e()->globalTable->find(name, 0);
        if (entry == nullptr || entry->kind < SymbolEntry::FUNCTION_MPAR || entry->kind > SymbolEntry::FUNCTION_0PAR)
            return nullptr;
        return entry->value.function;
    }

    EngineHost host;
};

TEST_F(FunctionFiles, HeadersGiveKindsAndCounts) {
    ASSERT_EQ(eval("y = addone(41);"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 42.0);
    ASSERT_EQ(eval("twoout(1);"), 0) << host.errorText();
    ASSERT_EQ(eval("noresult(1)"), 0) << host.errorText();
    ASSERT_EQ(eval("q = mixedcase();"), 0) << host.errorText();  // file MixedCase.m, found case-blind
    EXPECT_EQ(value("q"), 7.0);
    struct Case {
        const char* name;
        int kind, outputs, inputs;
    } cases[] = {{"addone", SymbolEntry::FUNCTION_MPAR, 1, 1},
                 {"twoout", SymbolEntry::FUNCTION_MPAR, 2, 1},
                 {"noresult", SymbolEntry::FUNCTION_0PAR, 0, 1},
                 {"mixedcase", SymbolEntry::FUNCTION_MPAR, 1, 0}};
    for (const Case& c : cases) {
        const FunctionFrame* f = compiled(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(e()->globalTable->find(c.name, 0)->kind, c.kind) << c.name;
        EXPECT_EQ(f->declaredOutputs, c.outputs) << c.name;
        EXPECT_EQ(f->declaredInputs, c.inputs) << c.name;
        EXPECT_EQ(f->table->kind(), SymbolTable::PROTOTYPE_TABLE);
    }
    // The compiled code ends in STOP and names its locals with negative indices.
    const FunctionFrame* f = compiled("addone");
    EXPECT_GT(f->code->count(), 3);
}

TEST_F(FunctionFiles, OutputInputAliasSharesOneCell) {
    ASSERT_EQ(eval("a = 5;"), 0);
    ASSERT_EQ(eval("b = bump(a);"), 0) << host.errorText();
    EXPECT_EQ(value("a"), 5.0);  // the caller's array is shared, never written
    EXPECT_EQ(value("b"), 6.0);
    const FunctionFrame* f = compiled("bump");
    ASSERT_NE(f, nullptr);
    const SymbolEntry* input = f->table->entryAt(1);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->hasFlag(SymbolEntry::ARGUMENT_ALIAS));
    EXPECT_EQ(input->argumentSlot, -1);
    // Repeated calls keep sharing right: a stays, b follows.
    ASSERT_EQ(eval("b = bump(bump(a));"), 0) << host.errorText();
    EXPECT_EQ(value("a"), 5.0);
    EXPECT_EQ(value("b"), 7.0);
}

TEST_F(FunctionFiles, ArgumentAndOutputCountChecks) {
    struct Case {
        const char* text;
        int error;
        const char* printed;
    } cases[] = {
        {"[p, q] = addone(1)", errorTooManyOutputs, "addone: arg_out=2 > MaxArgOut=1\n"},
        {"p = addone(1, 2)", errorTooManyArguments, "addone: arg_in=2 > MaxArgIn=1\n"},
        {"p = noresult(1)", errorSyntax, ""},          // a function without outputs is no value
        {"p = addone()", errorUndefinedVariable, ""},  // the input is never given a value
        {"p = counts(1, 2, 3, 4)", errorTooManyArguments, "counts: arg_in=4 > MaxArgIn=3\n"},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        EXPECT_EQ(eval(c.text), c.error) << c.text;
        EXPECT_EQ(host.printedText(), c.printed) << c.text;
        expectUnwound();
    }
    ASSERT_EQ(eval("[n, m] = counts(1, 2)"), 0) << host.errorText();
    EXPECT_EQ(value("n"), 2.0);
    EXPECT_EQ(value("m"), 2.0);
    ASSERT_EQ(eval("n = counts(7)"), 0) << host.errorText();
    EXPECT_EQ(value("n"), 1.0);
    ASSERT_EQ(eval("[a, b] = twoout(3)"), 0) << host.errorText();
    EXPECT_EQ(value("a"), 3.0);
    EXPECT_EQ(value("b"), 6.0);
    // A statement call of a two-output function delivers output 1 only.
    ASSERT_EQ(eval("twoout(4)"), 0) << host.errorText();
    EXPECT_EQ(value("ans"), 4.0);
    EXPECT_EQ(e()->currentStack->count(), 0);
}

// Calls made from a loop body's statements: the operands before the call (cells and
// folded scalars alike) reach the callee, its result goes on into the statement, and an
// error inside stops the loop with the callee's trace and the frames unwound.
TEST_F(FunctionFiles, CallsInsideLoopStatements) {
    struct Case {
        const char* text;
        const char* name;
        double value;
    } cases[] = {
        {"s = 0; for k = 1:5, s = s + addone(k); end", "s", 20.0},
        {"s = 0; for k = 1:4, s = addone(s) * 2; end", "s", 30.0},
        {"y = 0; for k = 1:3, y = addone(k*2 + 1); end", "y", 8.0},
        {"t = 0; for k = 1:3, for j = 1:2, t = t + addone(addone(j)); end, end", "t", 21.0},
        {"n = 0; for k = 1:3, n = n + counts(k, k); end", "n", 6.0},
        {"w = 0; for k = 1:3, w = 10 * k + addone(k) - addone(0); end", "w", 33.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(eval(c.text), 0) << c.text << ": " << host.errorText();
        EXPECT_EQ(value(c.name), c.value) << c.text;
        EXPECT_EQ(e()->currentStack->count(), 0) << c.text;
        expectUnwound();
    }
    // Lines are counted while a debugging host listens.
    ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);
    ASSERT_EQ(QalixSetOption(e(), QalixStepMode, 0, nullptr), 0);
    EXPECT_EQ(eval("q = 0; for k = 1:3, q = k + outer(k); end"), errorUndefinedVariable);
    EXPECT_EQ(e()->traceText, "Error in inner.m  Line 4\r\ncalled by outer.m  Line 3\r\n");
    EXPECT_EQ(value("q"), 0.0);
    expectUnwound();
}

TEST_F(FunctionFiles, DuplicateOutputNameIsACompileError) {
    EXPECT_EQ(eval("p = dupout()"), errorSyntax);
    EXPECT_NE(host.errorText().find("Invalid return arguments!"), std::string::npos) << host.errorText();
    EXPECT_EQ(compiled("dupout"), nullptr);
    expectUnwound();
}

TEST_F(FunctionFiles, MalformedHeaderListsAreCompileErrors) {
    struct Case {
        const char* call;
        const char* name;
        const char* message;
    } cases[] = {
        {"p = badouts(1)", "badouts", "Syntax error :Expecting ']'"},                           // [a b]
        {"p = badins(1)", "badins", "Syntax error :Expecting ')'"},                             // (x z)
        {"p = badcomma(1)", "badcomma", "Syntax error :Expecting function name or arguments"},  // (x,)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.call), errorSyntax) << c.call;
        EXPECT_NE(host.errorText().find(c.message), std::string::npos) << host.errorText();
        EXPECT_EQ(compiled(c.name), nullptr) << c.call;
        expectUnwound();
    }
}

TEST_F(FunctionFiles, RecursionStopsAtTheFrameLimit) {
    ASSERT_EQ(eval("r = recurse(99)"), 0) << host.errorText();
    EXPECT_EQ(value("r"), 99.0);
    EXPECT_EQ(eval("r = recurse(100)"), errorStackTooDeep);
    expectUnwound();
    std::vector<std::string> lines = traceLines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front().rfind("Error in recurse.m  Line ", 0), 0u) << lines.front();
    for (size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k].rfind("called by recurse.m  Line ", 0), 0u);
    EXPECT_NE(host.errorText().find("Function stack is too deep !"), std::string::npos);
}

// A long function file compiles to one code array of all its lines and runs.
TEST_F(FunctionFiles, LongFunctionFileCompilesWhole) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("numora_long_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    constexpr int lines = 80'000;
    {
        std::ofstream out(dir / "longbody.m", std::ios::binary);
        out << "function y = longbody(x)\ny = x;\n";
        for (int k = 0; k < lines; ++k) out << "y = y + 1;\n";
    }
    ASSERT_EQ(eval("_NUMOPATH = 'mfiles;" + dir.string() + "';"), 0) << host.errorText();
    EXPECT_EQ(eval("z = longbody(1);"), 0) << host.errorText();
    EXPECT_EQ(value("z"), lines + 1.0);
    const FunctionFrame* f = compiled("longbody");
    ASSERT_NE(f, nullptr);
    EXPECT_GT(f->code->count(), 3 * lines);
    EXPECT_GE(f->code->capacity(), f->code->count());
    expectUnwound();
    fs::remove_all(dir);
}

TEST_F(FunctionFiles, TracebackNamesEveryLevelWithItsLine) {
    ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);
    ASSERT_EQ(QalixSetOption(e(), QalixStepMode, 0, nullptr), 0);
    EXPECT_EQ(eval("y = outer(1)"), errorUndefinedVariable);
    EXPECT_EQ(e()->traceText, "Error in inner.m  Line 4\r\ncalled by outer.m  Line 3\r\n");
    const std::string text = host.errorText();
    EXPECT_EQ(text.rfind("Error in inner.m  Line 4\r\n\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("missingName :  "), std::string::npos) << text;
    expectUnwound();
    // Called from a script, the script's line starts with a capital C.
    EXPECT_EQ(eval("callsinner"), errorUndefinedVariable);
    EXPECT_EQ(e()->traceText, "Error in inner.m  Line 4\r\nCalled by callsinner.m  Line 3\r\n");
    expectUnwound();
}

TEST_F(FunctionFiles, ScriptsRunOnTheCommandLevel) {
    ASSERT_EQ(eval("setvar"), 0) << host.errorText();
    EXPECT_EQ(value("scriptvar"), 42.0);
    ASSERT_EQ(eval("scriptvar = 0;"), 0);
    ASSERT_EQ(eval("y = scriptinside()"), 0) << host.errorText();
    EXPECT_EQ(value("scriptvar"), 42.0);  // the script's names are global ones
    EXPECT_EQ(value("y"), 1.0);
    EXPECT_EQ(e()->globalTable->find("setvar", 0)->kind, SymbolEntry::CMND_FILE);
    expectUnwound();
}

TEST_F(FunctionFiles, ScriptCallingItselfStopsWithError30) {
    EXPECT_EQ(eval("selfcall"), errorStackTooDeep);
    expectUnwound();
    std::vector<std::string> lines = traceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("Error in selfcall.m", 0), 0u);
    EXPECT_EQ(lines.back().rfind("Called by selfcall.m", 0), 0u);
}

TEST_F(FunctionFiles, MissingScriptReportsTheFile) {
    // A name that has no file is a variable; Procedure File reached by code with a known name.
    ASSERT_EQ(eval("setvar"), 0);
    SymbolEntry* entry = e()->globalTable->find("setvar", 0);
    ASSERT_NE(entry, nullptr);
    // The file is gone from the search list: the run reports it by its whole name.
    ASSERT_EQ(eval("_NUMOPATH = 'nowhere';"), 0);
    e()->globalTable->setSourceFile(entry->index, "");
    host.clearRecords();
    EXPECT_EQ(eval("setvar"), errorOpenFile);
    EXPECT_EQ(host.printedText(), "Failed to open setvar.m\n");
}

TEST_F(FunctionFiles, BodyRulesOfFunctionFiles) {
    ASSERT_EQ(eval("y = shadow()"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 3.0);
    ASSERT_EQ(eval("p = pi"), 0);
    EXPECT_NEAR(value("p"), 3.14159265, 1e-8);  // the global pi is untouched
    ASSERT_EQ(eval("y = first(2)"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 2.0);
    EXPECT_EQ(e()->globalTable->find("second", 0), nullptr);  // only the first function compiles
    ASSERT_EQ(eval("r = loopret(10)"), 0) << host.errorText();
    EXPECT_EQ(value("r"), 3.0);  // return inside for inside if ends the function
    ASSERT_EQ(eval("r = countdown(4)"), 0) << host.errorText();
    EXPECT_EQ(value("r"), 4.0);
}

TEST_F(FunctionFiles, BrokenFileReportsAndCanBeRebound) {
    EXPECT_EQ(eval("y = brokenf(1)"), errorSyntax);
    EXPECT_EQ(e()->traceText.rfind("Error in brokenf.m  Line ", 0), 0u) << e()->traceText;
    // As an assignment target the name works; its load error is withdrawn.
    EXPECT_EQ(eval("brokenf = 3"), 0) << host.errorText();
    EXPECT_EQ(value("brokenf"), 3.0);
}

TEST_F(FunctionFiles, KeyboardModeInAFunction) {
    host.queueKeyboardLine("x = 5");
    host.queueKeyboardLine("\x1a");
    ASSERT_EQ(eval("y = kb(1)"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 5.0);  // the typed line changed the function's local
    ASSERT_GE(host.keyboardNotices.size(), 2u);
    EXPECT_EQ(host.keyboardNotices.front(), "\x01");
    EXPECT_EQ(host.keyboardNotices.back(), "\x02");
    EXPECT_EQ(KeyboardFrame::activeCount(), 0);
    expectUnwound();
}

TEST_F(FunctionFiles, KeyboardErrorLeavesTheCallersOperandsAlone) {
    // 10 waits on the operand stack while kb runs; a failing typed line must not take it.
    host.queueKeyboardLine("x = undefinedName + 1");
    host.queueKeyboardLine("x = 7\x1a");
    host.clearRecords();
    ASSERT_EQ(eval("y = 10 + kb(1)"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 17.0) << host.printedText();
    EXPECT_NE(host.printedText().find("Undefined variable !"), std::string::npos) << host.printedText();
    expectUnwound();
}

TEST_F(FunctionFiles, KeyboardExitAndTopLevelSession) {
    host.queueKeyboardLine("q = 3");
    host.queueKeyboardLine("\x1a");
    EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
    EXPECT_EQ(value("q"), 3.0);
    // exit ends the mode and the code 4096 survives leaving it.
    host.queueKeyboardLine("exit");
    EXPECT_EQ(eval("y = kb(2)"), errorReturnToHost);
    expectUnwound();
    // After an error the session ends at once without asking for a line.
    EXPECT_EQ(eval("y = undefinedName"), errorUndefinedVariable);
    host.clearRecords();
    EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
    EXPECT_EQ(host.keyboardNotices, (std::vector<std::string>{"\x01", "\x02"}));
    EXPECT_EQ(e()->errorCode.load(), errorUndefinedVariable);
}

TEST_F(FunctionFiles, PhasesAndDebugLinesOfACall) {
    ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 1, nullptr), 0);
    host.clearRecords();
    ASSERT_EQ(eval("y = addone(1)"), 0) << host.errorText();
    std::vector<int> own;
    for (const EngineHost::Phase& p : host.phases)
        if (p.phase >= 4) {
            own.push_back(p.phase);
            EXPECT_EQ(p.name, "addone");
        }
    EXPECT_EQ(own, (std::vector<int>{4, 5, 7, 6}));
    bool fileLine = false;
    for (const EngineHost::DebugLine& d : host.debugLines)
        if (d.hasFile && d.file.find("addone.m") != std::string::npos && d.line == 1) fileLine = true;
    EXPECT_TRUE(fileLine);
    // Without notification nothing of the call is reported.
    ASSERT_EQ(QalixSetOption(e(), QalixDebugNotify, 0, nullptr), 0);
    host.clearRecords();
    ASSERT_EQ(eval("y = addone(2)"), 0);
    for (const EngineHost::Phase& p : host.phases) EXPECT_LT(p.phase, 4);
    EXPECT_TRUE(host.debugLines.empty());
}

TEST_F(FunctionFiles, AbortStopsALongLoopInAFunction) {
    std::atomic<int> result{-1};
    {
        // The abort goes out once the loop inside countdown.m is running.
        RunSignal inLoop(host,
                         [](QalixProgram* engine) { return std::strncmp(engine->traceName, "countdown", 9) == 0; });
        std::thread runner([&] { result = eval("y = countdown(1e12)"); });
        inLoop.wait();
        QalixAbort(e());
        runner.join();
    }
    EXPECT_EQ(result.load(), 8);
    EXPECT_EQ(e()->traceText.rfind("Aborted in countdown.m", 0), 0u) << e()->traceText;
    expectUnwound();
}

// A file that fails to compile reports its own error whether its call is
// assigned or stands alone: the bare name is no assignment target.
TEST_F(FunctionFiles, CompileErrorOfACalledFileStandsInEveryForm) {
    struct Case {
        const char* text;
        const char* trace;
        const char* message;
        const char* marked;
    } cases[] = {
        {"brokenf(1)", "Error in brokenf.m  Line 2\r\n", "Syntax error :Expecting ')' ", "y = (x_;_"},
        {"y = brokenf(1)", "Error in brokenf.m  Line 2\r\n", "Syntax error :Expecting ')' ", "y = (x_;_"},
        {"brokenf", "Error in brokenf.m  Line 2\r\n", "Syntax error :Expecting ')' ", "y = (x_;_"},
        {"dupout(1)", "Error in dupout.m  Line 1\r\n", "Syntax error :Invalid return arguments!", "[a, _a_]"},
        {"p = dupout()", "Error in dupout.m  Line 1\r\n", "Syntax error :Invalid return arguments!", "[a, _a_]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.text), errorSyntax) << c.text;
        EXPECT_EQ(e()->traceText, c.trace) << c.text;
        const std::string text = host.errorText();
        EXPECT_NE(text.find(c.message), std::string::npos) << c.text << ": " << text;
        EXPECT_NE(text.find(c.marked), std::string::npos) << c.text << ": " << text;
        EXPECT_EQ(text.find("Expecting '='"), std::string::npos) << c.text << ": " << text;
        expectUnwound();
    }
    // As a target (also of a for loop) the name still rebinds.
    EXPECT_EQ(eval("for dupout = 1:2, end"), 0) << host.errorText();
    EXPECT_EQ(value("dupout"), 2.0);
}

TEST_F(FunctionFiles, HeaderErrorsNameTheHeaderLine) {
    EXPECT_EQ(eval("p = badouts(1)"), errorSyntax);
    EXPECT_EQ(e()->traceText, "Error in badouts.m  Line 1\r\n");
    // Comment and blank lines before the header count.
    EXPECT_EQ(eval("p = latehead(1)"), errorSyntax);
    EXPECT_EQ(e()->traceText, "Error in latehead.m  Line 3\r\n");
    EXPECT_NE(host.errorText().find("function [a _b_] = latehead(x)"), std::string::npos) << host.errorText();
}

// A program file's trace line names its file as found, with the real line.
TEST_F(FunctionFiles, ScriptSyntaxErrorNamesItsFileAndLine) {
    EXPECT_EQ(eval("badscript"), errorSyntax);
    const std::vector<std::string> lines = traceLines();
    ASSERT_FALSE(lines.empty());
    const std::string first = lines.front();
    EXPECT_EQ(first.rfind("Error in ", 0), 0u) << first;
    const std::string tail = "badscript.m  Line 3\r\n";
    ASSERT_GE(first.size(), tail.size());
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail) << first;
    EXPECT_EQ(first.find(".m.m"), std::string::npos) << first;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Called by badscript.m  Line 3\r\n");
    EXPECT_EQ(value("a"), 1.0);
}

// Lines longer than the line buffer are refused, never compiled as two lines;
// an over-long comment line is skipped whole.
TEST_F(FunctionFiles, OverlongFunctionLines) {
    EXPECT_EQ(eval("y = longline(1)"), errorSyntax);
    EXPECT_NE(host.errorText().find("Line too long !"), std::string::npos) << host.errorText();
    EXPECT_EQ(e()->traceText, "Error in longline.m  Line 2\r\n");
    EXPECT_EQ(compiled("longline"), nullptr);
    expectUnwound();
    ASSERT_EQ(eval("y = longnote(1)"), 0) << host.errorText();
    EXPECT_EQ(value("y"), 2.0);
}

}  // namespace
