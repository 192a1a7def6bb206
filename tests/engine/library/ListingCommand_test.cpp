// _list of every kind: relations, loaded modules and a module's functions, library files
// along the search list and one library's contents; what the forms without a kind or with
// a wrong name argument do; and that listing library files leaves the program-file index
// as it was, so functions still load from their files afterwards.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

class ListingCommand : public ::testing::Test {
protected:
    ScratchDirectory dir;
    EngineHost host;

    // Program files written after the engine was made are found once the index is read
    // again, as the host asks for it.
    void rescan() { host.engine()->globalTable->scanPath(nullptr); }
    // What a line printed, followed by its error text when it failed.
    std::string printedBy(const std::string& line) {
        host.clearRecords();
        const int failed = host.evaluate(line);
        const std::string printed = host.printedText();
        return failed != 0 ? printed + host.errorText() : printed;
    }
};

TEST_F(ListingCommand, EachKindPrintsItsListing) {
    const auto sub = dir.subdirectory("libs");
    ScratchDirectory::write(dir.path() / "Tools.MLB", "not read by the listing");
    ScratchDirectory::write(sub / "tools.mlb", "hidden by the one in the current directory");
    ScratchDirectory::write(sub / "extra.mlb", "");
    ScratchDirectory::write(sub / "notalib.txt", "");
    ASSERT_EQ(run(host, {"_NUMOPATH = '" + sub.string() + "'"}), "");
    struct Case {
        const char* line;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {"_list", ""},
        {"_list(7)", ""},
        {"_list(-1)", ""},
        {"_list(1.5)", ""},
        {"_list('abc')", ""},
        {"_list(0)", "No relations defined !\r\n \r\n"},
        {"_list(1)", "No DLLs currently loaded !\r\n"},
        {"_list(2)", "Available Numora libraries :\r\n   extra.mlb\r\n   Tools.MLB\r\n\r\n"},
        {"_list(2, 5)", failure("_list", "Invalid operand !")},
        {"_list(1, 2, 3)", failure("_list", "Too many arguments !")},
    };
    for (const Case& c : cases) EXPECT_EQ(printedBy(c.line), c.printed) << c.line;
}

TEST_F(ListingCommand, RelationsAreListedLevelByLevel) {
    ASSERT_EQ(run(host, {"a = 0; b = 0;", "d := a + b;", "e := d + 1;"}), "");
    EXPECT_EQ(printedBy("_list(0)"), "Your relations are :\r\nLevel 1 : d := a , b \r\nLevel 2 : e := d \r\n \r\n");
}

TEST_F(ListingCommand, NoLibrariesFound) { EXPECT_EQ(printedBy("_list(2)"), "No Numora libraries found !\r\n\r\n"); }

TEST_F(ListingCommand, ModulesAndTheirFunctions) {
    ASSERT_EQ(::setenv("NUMORA_MODULE_PATH", NUMORA_TEST_MODULE_DIR, 1), 0);
    ASSERT_EQ(run(host, {"_loaddll testmod"}), "");
    ::unsetenv("NUMORA_MODULE_PATH");
    EXPECT_EQ(printedBy("_list(1)"), "Currently loaded DLLs :\r\n   testmod\r\n\r\n");
    const std::string functions = printedBy("_list(1, 'TESTMOD')");
    EXPECT_EQ(functions.rfind("Functions in testmod :\r\n   tm_add\r\n   tm_pair\r\n", 0), 0u) << functions;
    EXPECT_EQ(functions.substr(functions.size() - 4), "\r\n\r\n");
    EXPECT_EQ(printedBy("_list(1, 'nomodule')"), "");
}

TEST_F(ListingCommand, LibraryContentsByName) {
    ScratchDirectory::write(dir.path() / "sq.m", "function y = sq(x)\ny = x * x;\n");
    rescan();
    ASSERT_EQ(run(host, {"v = sq(3)", "_savelib mine"}), "");
    const std::string text = printedBy("_list(2, 'mine')");
    EXPECT_EQ(text.rfind("Numora Library mine.mlb contains :\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("function :   \tsq\talready exists !\r\n"), std::string::npos) << text;
}

TEST_F(ListingCommand, ListingLibrariesLeavesTheProgramFileIndex) {
    const auto sub = dir.subdirectory("fns");
    ScratchDirectory::write(sub / "twice.m", "function y = twice(x)\ny = 2 * x;\n");
    ScratchDirectory::write(sub / "lib.mlb", "");
    ASSERT_EQ(run(host, {"_NUMOPATH = '" + sub.string() + "'"}), "");
    SymbolTable& global = *host.engine()->globalTable;
    const size_t indexed = global.programFileIndex()->size();
    ASSERT_EQ(global.findProgramFile("twice"), 2);
    EXPECT_EQ(printedBy("_list(2)"), "Available Numora libraries :\r\n   lib.mlb\r\n\r\n");
    EXPECT_EQ(global.programFileIndex()->size(), indexed);
    EXPECT_EQ(global.findProgramFile("twice"), 2);
    ASSERT_EQ(run(host, {"y = twice(4)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {8}}));
}

}  // namespace
