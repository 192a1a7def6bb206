// The engine's services for modules and its file search along the system path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/SystemPathSearch.h"
#include "engine/support/EngineHost.h"

TEST(ModuleServices, FindVariableFollowsTheCaseArgument) {
    EngineHost host;
    QalixProgram* e = host.engine();
    ModuleApi& api = e->services;
    host.setReal("Abc", 1, 1, {5});
    EXPECT_NE(api.findVariable(e, "ABC", 0), nullptr);
    EXPECT_EQ(api.findVariable(e, "ABC", 1), nullptr);
    EXPECT_NE(api.findVariable(e, "Abc", 1), nullptr);
    EXPECT_EQ(e->globalTable->caseSensitive(), 1);       // switched back after the lookup
    EXPECT_EQ(api.findVariable(e, "plot", 0), nullptr);  // a function
    e->globalTable->install("undef", SymbolEntry::UNDEF, 0);
    EXPECT_EQ(api.findVariable(e, "undef", 1), nullptr);
}

TEST(ModuleServices, MatricesValuesErrorsAndPrinting) {
    EngineHost host;
    QalixProgram* e = host.engine();
    ModuleApi& api = e->services;
    // The pointer and the three ints start as non-zero sentinels, so each assertion shows the call
    // really overwrote them.
    double* data = reinterpret_cast<double*>(1);
    int rows = 9, cols = 9, type = 9;
    // A null matrix reports no data, zero rows and columns, and type 2.
    api.matrixInfo(e, nullptr, &data, &rows, &cols, &type);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 0);
    EXPECT_EQ(type, 2);
    NumericArray* z = api.newMatrix(e, 2, 3, 1);
    // Passing null for an out-pointer skips that field, so each field can be queried on its own.
    api.matrixInfo(e, z, &data, &rows, &cols, nullptr);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);
    api.matrixInfo(e, z, nullptr, nullptr, nullptr, &type);
    EXPECT_EQ(type, 1);
    api.freeMatrix(e, z);
    // Freeing a null matrix must be accepted without effect; releaseValue below is checked the
    // same way.
    api.freeMatrix(e, nullptr);

    SymbolEntry* v = api.newValue(e);
    EXPECT_EQ(v->kind, SymbolEntry::UNDEF);
    api.releaseValue(e, v);
    api.releaseValue(e, nullptr);

    // The 2000-character text is longer than the detail buffer, so it exercises truncation.
    std::string longText(2000, 't');
    // Code 6 is expected to map to errorMathLibrary, and the stored detail is a leading space plus
    // the first 1023 characters.
    api.raiseError(e, 6, longText.c_str());
    EXPECT_EQ(e->errorCode.load(), errorMathLibrary);
    EXPECT_EQ(std::string(e->detailText), " " + std::string(1023, 't'));

    // Earlier output is cleared so only the module's text is compared.
    host.clearRecords();
    api.print(e, "from a module\r\n");
    EXPECT_EQ(host.printedText(), "from a module\r\n");
    // yield passes the host's reply back to the module and counts as one host yield.
    host.yieldReply = 3;
    EXPECT_EQ(api.yield(e), 3);
    EXPECT_EQ(host.yields, 1);

    // The listing shows two names a fresh host already holds, then zz, each ending in a newline.
    std::vector<char> names(QALIX_NAME_LIST_BYTES);
    host.setReal("zz", 1, 1, {1});
    api.listNames(e, names.data());
    EXPECT_STREQ(names.data(), "_NUMOPATH\n_NUMOPWD\nzz\n");
}

TEST(SystemPathSearch, FindsFilesAsGivenAndAlongPath) {
    // The process id in the name keeps concurrent runs from sharing one probe file.
    std::string tmp = testing::TempDir() + "numora_path_probe_" + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(SystemPathSearch::fileExists(tmp.c_str()));
    // A path with a directory is found as given, not searched along PATH.
    EXPECT_TRUE(SystemPathSearch::findFileOnSystemPath(tmp.c_str()));
    std::remove(tmp.c_str());
    EXPECT_FALSE(SystemPathSearch::fileExists(tmp.c_str()));
    EXPECT_FALSE(SystemPathSearch::fileExists(nullptr));
    EXPECT_TRUE(SystemPathSearch::findFileOnSystemPath("sh"));  // /bin or /usr/bin is on PATH
    EXPECT_FALSE(SystemPathSearch::findFileOnSystemPath("no-such-numora-program"));
}
