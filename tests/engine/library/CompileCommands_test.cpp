// _compile and _lcompile: functions compiled from their files before any call, the
// messages for globals and functions already in memory, .l files holding several
// functions, the errors for missing files and unnamed functions, and names in the error
// line cut to the 50 characters of the error-name field.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/CompileCommands.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

// Each test gets its own scratch directory and host. dir is declared before host, so it is built
// first and destroyed last. The files the tests write under dir.path() are the ones the host's
// commands find.
class CompileCommands : public ::testing::Test {
protected:
    ScratchDirectory dir;
    EngineHost host;

    // Program files written after the engine was made are found once the index is read
    // again, as the host asks for it.
    void rescan() { host.engine()->globalTable->scanPath(nullptr); }
    // True only when the global entry's kind lies in the range FUNCTION_MPAR to FUNCTION_0PAR and
    // the entry is not marked uncompiled. A variable, an unknown name or an uncompiled function
    // entry all give false.
    bool compiled(const char* name) {
        const SymbolEntry* e = host.engine()->globalTable->find(name, 0);
        return e != nullptr && e->kind >= SymbolEntry::FUNCTION_MPAR && e->kind <= SymbolEntry::FUNCTION_0PAR &&
               !e->isUncompiledFunction();
    }
    // What a line printed, followed by its error text when it failed.
    std::string printedBy(const std::string& line) {
        // Records are cleared first so printedText holds only this line's output.
        host.clearRecords();
        const int failed = host.evaluate(line);
        const std::string printed = host.printedText();
        // Appending the error text only on failure lets one expected string cover both outputs.
        // For example, "_compile g" gives its printed notice followed by the failure line.
        return failed != 0 ? printed + host.errorText() : printed;
    }
};

TEST_F(CompileCommands, CompileLoadsFunctionFilesAhead) {
    ScratchDirectory::write(dir.path() / "sq.m", "function y = sq(x)\ny = x * x;\n");
    ScratchDirectory::write(dir.path() / "cube.m", "function y = cube(x)\ny = x * x * x;\n");
    // "y = x +;" cannot compile, so bad.m drives the syntax-error check below.
    ScratchDirectory::write(dir.path() / "bad.m", "function y = bad(x)\ny = x +;\n");
    rescan();
    // g is made a global so that "_compile g" reaches the global-variable refusal.
    ASSERT_EQ(run(host, {"g = 1", "global g"}), "");
    // sq is in the index after rescan but is not compiled until _compile asks for it.
    ASSERT_FALSE(compiled("sq"));
    struct Case {
        const char* line;
        std::string printed;
        std::vector<const char*> compiledAfter;
    };
    // The cases run in order on one host. sq and cube, compiled by the first case, are already in
    // memory for the later ones.
    const std::vector<Case> cases = {
        {"_compile sq cube", "", {"sq", "cube"}},
        {"_compile sq", "!_compile sq, already in memory\r\n", {"sq"}},
        // The command ends at a function already in memory.
        {"_compile cube sq", "!_compile cube, already in memory\r\n", {}},
        {"_compile g",
         "!_compile g, can not compile global variables\r\n" + failure("_compile", "Invalid operand !"),
         {}},
        {"_compile nofile", failure("_compile", "nofile :  Using an undefined variable !"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printedBy(c.line), c.printed) << c.line;
        for (const char* name : c.compiledAfter) EXPECT_TRUE(compiled(name)) << c.line << ": " << name;
    }
    // A file that does not compile keeps the compiler's own error.
    EXPECT_NE(printedBy("_compile bad").find("Syntax"), std::string::npos);
    // 3*3 + 2*2*2 = 9 + 8 = 17, so both functions compiled ahead run correctly.
    ASSERT_EQ(run(host, {"y = sq(3) + cube(2)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {17}}));
}

TEST_F(CompileCommands, LcompileCompilesEveryFunctionOfTheFile) {
    // The file has a comment line, a blank line, CRLF endings and an indented function line, and
    // both functions must still be found.
    ScratchDirectory::write(dir.path() / "Tools.L",
                            "% a library of two functions\r\n"
                            "\r\n"
                            "function y = twice(x)\r\n"
                            "y = 2 * x;\r\n"
                            "\r\n"
                            "  function r = plusone(x)\r\n"
                            "r = x + 1;\r\n");
    // The lowercase name tools still loads the file written as Tools.L.
    ASSERT_EQ(run(host, {"_lcompile tools"}), "");
    EXPECT_TRUE(compiled("twice"));
    EXPECT_TRUE(compiled("plusone"));
    // The same pair, 53 first and 54 last, is expected in LcompileErrors even when the load fails.
    EXPECT_EQ(host.hostCommands.front(), 53);
    EXPECT_EQ(host.hostCommands.back(), 54);
    // twice(3) = 6, and plusone(6) = 7.
    ASSERT_EQ(run(host, {"y = plusone(twice(3))"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {7}}));

    // Compiling again replaces the definitions.
    ScratchDirectory::write(dir.path() / "Tools.L", "function y = twice(x)\ny = 3 * x;\n");
    // 3 * 3 = 9 shows that the second load replaced the earlier twice.
    ASSERT_EQ(run(host, {"_lcompile tools", "y = twice(3)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {9}}));
}

TEST_F(CompileCommands, LcompileEndsAtTheFirstLineThatBeginsNoFunction) {
    ScratchDirectory::write(dir.path() / "first.l", "function y = first(x)\ny = x;\n");
    // stray.l begins with "x = 1", so reading ends before never. after.l, named later on the same
    // line, is not compiled either, yet the command reports no error.
    ScratchDirectory::write(dir.path() / "stray.l", "x = 1\nfunction y = never(x)\ny = x;\n");
    ScratchDirectory::write(dir.path() / "after.l", "function y = after(x)\ny = x;\n");
    ASSERT_EQ(run(host, {"_lcompile first stray after"}), "");
    EXPECT_TRUE(compiled("first"));
    EXPECT_FALSE(compiled("never"));
    EXPECT_FALSE(compiled("after"));
}

TEST_F(CompileCommands, LcompileErrors) {
    // 60 characters, ten more than the 50-character error-name field holds.
    const std::string longWord(60, 'w');
    // No identifier follows the keyword, so the function has no name.
    ScratchDirectory::write(dir.path() / "noname.l", "function = 12\n");
    ScratchDirectory::write(dir.path() / (longWord + ".l"), "function 42\n");
    // The file defines a function named g, which is already a global variable.
    ScratchDirectory::write(dir.path() / "glob.l", "function y = g(x)\ny = x;\n");
    ASSERT_EQ(run(host, {"g = 1", "global g"}), "");
    struct Case {
        std::string line;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"_lcompile missing", failure("_lcompile", "missing.l: Failed to Open File !")},
        {"_lcompile noname", failure("_lcompile", "noname :  Internal Stack Error !")},
        // The file's name is cut to the 50 characters of the error-name field.
        {"_lcompile " + longWord, failure("_lcompile", std::string(50, 'w') + " :  Internal Stack Error !")},
        {"_lcompile glob", failure("_lcompile", "Invalid operand !")},
    };
    for (const Case& c : cases) {
        // Cleared per case so that each failing command's own pair of host commands is compared.
        host.hostCommands.clear();
        EXPECT_EQ(run(host, {c.line}), c.error) << c.line;
        EXPECT_EQ(host.hostCommands, (std::vector<int>{53, 54})) << c.line;
    }
    // g is still 1, so the refused glob.l left the global variable as it was.
    EXPECT_TRUE(matches(valueOf(host, "g"), {R, 1, 1, {1}}));
}

// A regular file whose reading fails: a network device attribute the loopback device
// cannot answer. Empty when this machine has none.
std::string unreadableRegularFile() {
    const char* path = "/sys/class/net/lo/speed";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "";
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return "";
    // A read error is told apart from an empty file by requiring the error flag together with EOF
    // on the very first byte.
    const bool fails = std::fgetc(f) == EOF && std::ferror(f) != 0;
    std::fclose(f);
    return fails ? path : "";
}

TEST_F(CompileCommands, LcompileRefusesAFileItCannotReadToTheEnd) {
    const std::string unreadable = unreadableRegularFile();
    if (unreadable.empty()) GTEST_SKIP() << "no regular file that fails to read on this machine";
    // The link gives the unreadable file the .l name the command looks for.
    std::filesystem::create_symlink(unreadable, dir.path() / "broken.l");
    ScratchDirectory::write(dir.path() / "fine.l", "function y = fine(x)\ny = x;\n");
    struct Case {
        const char* line;
        bool fineCompiled;
    };
    const std::vector<Case> cases = {
        {"_lcompile broken", false},
        // The command stops at the file it cannot read.
        {"_lcompile broken fine", false},
        // Files before it stay compiled.
        {"_lcompile fine broken", true},
    };
    for (const Case& c : cases) {
        // A new host per case keeps a fine compiled by one case from showing in the next.
        EngineHost h;
        EXPECT_EQ(run(h, {c.line}), failure("_lcompile", "broken.l: File read/write error !")) << c.line;
        EXPECT_EQ(h.hostCommands, (std::vector<int>{53, 54})) << c.line;
        const SymbolEntry* fine = h.engine()->globalTable->find("fine", 0);
        EXPECT_EQ(fine != nullptr && fine->kind == SymbolEntry::FUNCTION_MPAR, c.fineCompiled) << c.line;
    }
}

TEST_F(CompileCommands, LcompileReadsPastALineThatStartsWithAZeroByte) {
    ScratchDirectory::write(dir.path() / "zero.l",
                            std::string("function y = one(x)\ny = x;\n\0\n", 29) + "function y = two(x)\ny = 2 * x;\n");
    ASSERT_EQ(run(host, {"_lcompile zero", "y = one(1) + two(3)"}), "");
    // one(1) + two(3) = 1 + 6 = 7, so the function after the zero-byte line was compiled.
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {7}}));
}

TEST(FunctionLineName, TakesTheIdentifierAfterTheEqualsOrTheKeyword) {
    struct Case {
        const char* line;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"function y = twice(x)", "twice"},
        {"function [a, b] = pair(x)", "pair"},
        {"function show(x)", "show"},
        {"function   _hidden2", "_hidden2"},
        {"FUNCTION y=up", "up"},
        {"function y = 2abc(x)", "abc"},
        {"function = (x)", "x"},
        {"function = 12", ""},
        {"function", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(functionLineName(c.line), c.name) << c.line;
    // An 80-character name comes back cut to its first 50 characters.
    EXPECT_EQ(functionLineName("function y = " + std::string(80, 'n')), std::string(50, 'n'));
}

}  // namespace
