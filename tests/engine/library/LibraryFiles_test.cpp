// Library files: the layout of what _savelib writes, compiled functions and variables
// that run and read the same after _loadlib in a fresh engine (calls between loaded
// functions relinked by name), what loading leaves alone, the version test, relink
// messages, the listing, and seeded random damage to a valid library.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/CodeDamage.h"
#include "engine/library/LibraryFiles.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

const char* const programFiles[][2] = {
    {"sq.m", "function y = sq(x)\n  y = helper(x) + 1;\n"},
    {"helper.m", "function r = helper(a)\n  r = a .* a;\n"},
    {"five.m", "function s = five(a, b, c, d, e)\n  s = a + 2*b + 3*c + 4*d + 5*e;\n"},
    {"caller.m", "function t = caller(x)\n  t = feval('five', x, 1, 2, 3, 4) * nargin;\n"},
    {"loops.m",
     "function [s, t] = loops(n)\n"
     "  s = 0;\n"
     "  for k = 1:n\n"
     "    s = s + k;\n"
     "  end\n"
     "  k = 0;\n"
     "  while k < 3\n"
     "    k = k + 1;\n"
     "    s = s + 0.5;\n"
     "  end\n"
     "  if n > 3\n"
     "    t = 'big';\n"
     "  else\n"
     "    t = 'small';\n"
     "  end\n"
     "  s = s + real(2+3i) + sum(zeros(2, 3)) * 0 + max([1 5 2]);\n"},
};

// What the functions and variables give; run before saving and after loading alike.
const std::vector<std::string> calls = {"q1 = sq(3)", "q2 = caller(10)", "[q3, q4] = loops(4)", "[q5, q6] = loops(2)"};

void expectResults(EngineHost& host, const char* when) {
    EXPECT_TRUE(matches(valueOf(host, "q1"), {R, 1, 1, {10}})) << when;
    EXPECT_TRUE(matches(valueOf(host, "q2"), {R, 1, 1, {50}})) << when;
    EXPECT_TRUE(matches(valueOf(host, "q3"), {R, 1, 3, {18.5, 18.5, 18.5}})) << when;
    EXPECT_TRUE(matches(valueOf(host, "q4"), {S, 1, 3, codesOf("big")})) << when;
    EXPECT_TRUE(matches(valueOf(host, "q5"), {R, 1, 3, {11.5, 11.5, 11.5}})) << when;
    EXPECT_TRUE(matches(valueOf(host, "q6"), {S, 1, 5, codesOf("small")})) << when;
}

class LibraryFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = dir.subdirectory("source");
        elsewhere_ = dir.subdirectory("elsewhere");
        std::filesystem::current_path(source_);
        for (const auto& f : programFiles) ScratchDirectory::write(source_ / f[0], f[1]);
        maker = std::make_unique<EngineHost>();
        ASSERT_EQ(run(*maker, calls), "");
        expectResults(*maker, "before saving");
        ASSERT_EQ(run(*maker, {"R = [1 2; 3 4]", "Z = [1+2i, -3i]", "T = 'text'", "E = []"}), "");
        SymbolEntry* g = maker->engine()->globalTable->find("R", 0);
        ASSERT_NE(g, nullptr);
        g->flags |= SymbolEntry::GLOBAL;
    }
    // Saves the maker's library and moves to a directory without the program files.
    void saveAndLeave(const char* name = "lib") {
        ASSERT_EQ(run(*maker, {std::string("_savelib ") + name}), "");
        library_ = ScratchDirectory::read(source_ / (std::string(name) + ".mlb"));
        ASSERT_FALSE(library_.empty());
        std::filesystem::current_path(elsewhere_);
        ScratchDirectory::write(elsewhere_ / (std::string(name) + ".mlb"), library_);
    }

    ScratchDirectory dir;
    std::filesystem::path source_, elsewhere_;
    std::unique_ptr<EngineHost> maker;
    std::string library_;
};

TEST_F(LibraryFilesTest, LayoutOfTheFile) {
    saveAndLeave();
    const std::string& b = library_;
    ASSERT_GT(b.size(), 4u + 8u + 276u);
    EXPECT_EQ(b.substr(0, 4), "0204");
    EXPECT_EQ(wordAt(b, 4), int32_t(maker->engine()->modules->size()));
    EXPECT_EQ(wordAt(b, 8), 276);
    // Record 0: the graphics module's name, handle -1, entry points written as 0.
    std::string name(260, '\0');
    std::memcpy(name.data(), "numeng2", 7);
    EXPECT_EQ(b.substr(12, 260), name);
    EXPECT_EQ(wordAt(b, 12 + 260), -1);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(wordAt(b, size_t(12 + 260 + 4 * k)), 0);
    const size_t table = 12 + 276 * maker->engine()->modules->size();
    EXPECT_EQ(wordAt(b, table + 4), maker->engine()->globalTable->count());
    EXPECT_EQ(wordAt(b, table + 8), 0);
    // A library holds a real matrix row by row, a MAT record column by column.
    EXPECT_NE(b.find(dbl(1) + dbl(2) + dbl(3) + dbl(4)), std::string::npos);
    EXPECT_EQ(b.substr(b.size() - 9), std::string("\x05\0\0\0", 4) + "12345");
}

TEST_F(LibraryFilesTest, FunctionsAndVariablesComeBackInAFreshEngine) {
    saveAndLeave();
    EngineHost fresh;
    // Without the library nothing is known here; the name the failed call leaves behind
    // names no definition, so the library's function takes its place.
    EXPECT_NE(fresh.evaluate("q1 = sq(3)"), 0);
    EngineHost::clearError(fresh.engine());
    ASSERT_EQ(fresh.evaluate("_loadlib lib"), 0) << fresh.errorText();
    ASSERT_EQ(run(fresh, calls), "");
    expectResults(fresh, "after loading");
    EXPECT_TRUE(matches(valueOf(fresh, "R"), {R, 2, 2, {1, 3, 2, 4}}));
    EXPECT_TRUE(matches(valueOf(fresh, "Z"), {C, 1, 2, {1, 2, 0, -3}}));
    EXPECT_TRUE(matches(valueOf(fresh, "T"), {S, 1, 4, codesOf("text")}));
    EXPECT_EQ(valueOf(fresh, "E").type, QalixTypeEmpty);
    const SymbolEntry* r = fresh.engine()->globalTable->find("R", 0);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->hasFlag(SymbolEntry::GLOBAL));
    const SymbolEntry* sq = fresh.engine()->globalTable->find("sq", 0);
    ASSERT_NE(sq, nullptr);
    EXPECT_TRUE(sq->hasFlag(0x1));
    // The modules the engine has stay as they are.
    ASSERT_EQ(fresh.engine()->modules->size(), 1u);
    EXPECT_EQ((*fresh.engine()->modules)[0].handle, ModuleRecord::builtinHandle);
}

TEST_F(LibraryFilesTest, DefinitionsOfTheEngineStay) {
    saveAndLeave();
    ScratchDirectory::write(elsewhere_ / "helper.m", "function r = helper(a)\n  r = a * 10;\n");
    EngineHost fresh;
    ASSERT_EQ(run(fresh, {"h = helper(2)", "R = 5", "_loadlib lib", "q1 = sq(3)"}), "");
    // sq is the library's; the helper it calls is the engine's own.
    EXPECT_TRUE(matches(valueOf(fresh, "q1"), {R, 1, 1, {31}}));
    EXPECT_TRUE(matches(valueOf(fresh, "R"), {R, 1, 1, {5}}));
}

TEST_F(LibraryFilesTest, VersionsAndDamageChangeNothing) {
    saveAndLeave();
    const size_t modules = maker->engine()->modules->size();
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    };
    const std::string body = library_.substr(4);
    const Case cases[] = {
        {"version 2.05", "0205" + body, errorLibraryVersion},
        {"version 1.99", "0199" + body, errorLibraryVersion},
        {"version not digits", "02x4" + body, errorLibraryVersion},
        {"cut in the table", library_.substr(0, library_.size() / 2), errorFileReadWrite},
        {"wrong end mark", library_.substr(0, library_.size() - 1) + "6", errorFileReadWrite},
        {"module records of another size", library_.substr(0, 8) + std::string("\x13\x01\0\0", 4) + library_.substr(12),
         errorFileReadWrite},
        {"only a version", "0204", errorFileReadWrite},
        {"empty file", "", errorFileReadWrite},
    };
    for (const Case& c : cases) {
        EngineHost fresh;
        ScratchDirectory::write("bad.mlb", c.bytes);
        const int before = fresh.engine()->globalTable->count();
        EXPECT_EQ(fresh.evaluate("_loadlib bad"), c.code) << c.what;
        EXPECT_EQ(fresh.engine()->globalTable->count(), before) << c.what;
    }
    // 2.00 has no module records.
    EngineHost old;
    ScratchDirectory::write("old.mlb", "0200" + library_.substr(12 + 276 * modules));
    ASSERT_EQ(old.evaluate("_loadlib old"), 0) << old.errorText();
    ASSERT_EQ(run(old, calls), "");
    expectResults(old, "after loading 2.00");
}

TEST_F(LibraryFilesTest, MissingLinksAreReported) {
    SymbolEntry* helper = maker->engine()->globalTable->find("helper", 0);
    ASSERT_NE(helper, nullptr);
    helper->flags |= SymbolEntry::REMOVED;
    saveAndLeave();
    EngineHost fresh;
    EXPECT_EQ(fresh.evaluate("_loadlib lib"), errorOperationFailed);
    EXPECT_NE(fresh.printedText().find("helper - Undefined function\n"), std::string::npos) << fresh.printedText();
    EXPECT_NE(fresh.debugText().find("BugBreak\r\n"), std::string::npos);
    // The rest is merged; the call of the missing function fails cleanly when it runs.
    EngineHost::clearError(fresh.engine());
    ASSERT_EQ(run(fresh, {"q2 = caller(10)"}), "");
    EXPECT_TRUE(matches(valueOf(fresh, "q2"), {R, 1, 1, {50}}));
    EXPECT_NE(fresh.evaluate("q1 = sq(3)"), 0);
}

TEST_F(LibraryFilesTest, ListingNamesWhatTheLibraryHolds) {
    saveAndLeave();
    EngineHost fresh;
    ASSERT_EQ(run(fresh, {"T = 1"}), "");
    fresh.clearRecords();
    LibraryFiles::listLibrary(*fresh.engine(), "lib");
    const std::string text = fresh.printedText();
    EXPECT_EQ(text.find("Numora Library lib.mlb contains :\r\n"), 0u) << text;
    for (const char* line : {"function :   \tsq\r\n", "function :   \tloops\r\n", "variable :   \tR\r\n",
                             "variable :   \tT\talready exists !\r\n", "variable :   \tE\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    EXPECT_LT(text.find("function :   \tcaller"), text.find("function :   \tfive"));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Nothing is merged by a listing.
    EXPECT_EQ(fresh.engine()->globalTable->find("sq", 0), nullptr);
}

// Modules come from their own files, never from a library: a library keeps the modules the
// engine loaded (with their real handles) and brings none of its own.
TEST_F(LibraryFilesTest, ModulesLoadedFromTheirFilesStay) {
    ASSERT_EQ(::setenv("NUMORA_MODULE_PATH", NUMORA_TEST_MODULE_DIR, 1), 0);
    ASSERT_EQ(run(*maker, {"_loaddll testmod", "y = tm_add(1, 2)"}), "");
    saveAndLeave();
    EXPECT_EQ(wordAt(library_, 4), 2);
    // The test module serves one engine at a time.
    maker.reset();
    {
        EngineHost withModule;
        ASSERT_EQ(run(withModule, {"_loaddll testmod", "_loadlib lib", "z = tm_add(2, 3)", "q1 = sq(3)"}), "");
        ASSERT_EQ(withModule.engine()->modules->size(), 2u);
        EXPECT_NE((*withModule.engine()->modules)[1].handle, 0);
        EXPECT_TRUE(matches(valueOf(withModule, "z"), {R, 1, 1, {5}}));
        EXPECT_TRUE(matches(valueOf(withModule, "q1"), {R, 1, 1, {10}}));
    }
    EngineHost without;
    ASSERT_EQ(without.evaluate("_loadlib lib"), 0) << without.errorText();
    EXPECT_EQ(without.engine()->modules->size(), 1u);
    EXPECT_EQ(without.engine()->globalTable->find("tm_add", 0), nullptr);
    EXPECT_TRUE(matches(valueOf(without, "y"), {R, 1, 1, {3}}));
    ::unsetenv("NUMORA_MODULE_PATH");
}

// Damaged code or argument numbers in a library: refused with error 27, nothing merged.
TEST_F(LibraryFilesTest, LoadedCodeIsCheckedBeforeAnythingIsMerged) {
    QalixProgram* engine = maker->engine();
    auto function = [&engine](const char* name) { return engine->globalTable->find(name, 0)->value.function; };
    auto word = [&engine, &function](const char* name, int32_t opcode, int offset, int32_t value) {
        FunctionFrame* f = function(name);
        const int at = code_damage::instructionAt(engine, *f->code, opcode);
        ASSERT_GE(at, 0) << name << " has no opcode " << opcode;
        f->code->put(at + offset, value);
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"opcode without a row", [&] { function("helper")->code->put(0, 200); }},
        {"global symbol past the library", [&] { word("sq", CodeWords::Call, 1, 1 << 20); }},
        {"local symbol past the table", [&] { word("sq", CodeWords::Varpush, 1, -1000); }},
        {"block outside the code", [&] { word("loops", CodeWords::While, 2, 1 << 20); }},
        {"text past the code", [&] { word("loops", CodeWords::StrEval, 1, 1 << 20); }},
        {"more declared inputs than names", [&] { function("five")->declaredInputs = 1000; }},
        {"negative declared outputs", [&] { function("five")->declaredOutputs = -1; }},
        {"argument number past the declared ones",
         [&] {
             SymbolTable* t = function("five")->table;
             for (int p = 0; p < t->count(); ++p)
                 if (t->entryAt(p)->kind == SymbolEntry::ARG_OUT) t->entryAt(p)->value.word = -9;
         }},
    };
    for (const Case& c : cases) {
        std::filesystem::current_path(source_);
        maker.reset();  // hosts capture the debug output in turn: the old one lets go first
        maker = std::make_unique<EngineHost>();
        engine = maker->engine();
        ASSERT_EQ(run(*maker, calls), "") << c.what;
        c.damage();
        ASSERT_EQ(run(*maker, {"_savelib damaged"}), "") << c.what;
        std::filesystem::current_path(elsewhere_);
        std::filesystem::copy_file(source_ / "damaged.mlb", elsewhere_ / "damaged.mlb",
                                   std::filesystem::copy_options::overwrite_existing);
        EngineHost fresh;
        const int before = fresh.engine()->globalTable->count();
        EXPECT_EQ(fresh.evaluate("_loadlib damaged"), errorFileReadWrite) << c.what;
        EXPECT_EQ(fresh.engine()->globalTable->count(), before) << c.what;
        EXPECT_EQ(fresh.engine()->globalTable->find("sq", 0), nullptr) << c.what;
    }
}

// Seeded damage to a valid library: every load is a clean error or a clean load, and an
// error of a damaged file leaves the engine's table as it was.
TEST_F(LibraryFilesTest, DamagedLibrariesGiveCleanResults) {
    std::filesystem::current_path(elsewhere_);
    // A small library: a fresh engine with two functions.
    {
        for (const auto& f : programFiles) ScratchDirectory::write(elsewhere_ / f[0], f[1]);
        EngineHost small;
        ASSERT_EQ(run(small, {"q1 = sq(3)", "v = [1 2 3]", "_savelib small"}), "");
        for (const auto& f : programFiles) std::filesystem::remove(elsewhere_ / f[0]);
    }
    const std::string valid = ScratchDirectory::read("small.mlb");
    std::mt19937 random(7);
    const int32_t huge[] = {-1, 0x7fffffff, 0x40000000, 276, 1 << 22, 195};
    std::unique_ptr<EngineHost> host;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = valid;
        switch (round % 4) {
        case 0:
            bytes.resize(random() % bytes.size());
            break;
        case 1:
            for (int k = 0, n = 1 + int(random() % 4); k < n; ++k)
                bytes[random() % bytes.size()] ^= char(1 + random() % 255);
            break;
        case 2: {
            const size_t at = random() % (bytes.size() - 4);
            uint32_t w = uint32_t(huge[random() % 6]);
            for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char(w >> (8 * k));
            break;
        }
        default: {
            // Another class of object where the source list or a name is expected.
            const size_t at = random() % bytes.size();
            bytes.insert(at, std::string("\x07\0\0\0VObject\0", 12));
        }
        }
        ScratchDirectory::write("fuzz.mlb", bytes);
        // Loads into one engine merge only names it lacks; every 50th round starts anew.
        if (round % 50 == 0) {
            host.reset();  // hosts capture the debug output in turn: the old one lets go first
            host = std::make_unique<EngineHost>();
        }
        EngineHost::clearError(host->engine());
        const int before = host->engine()->globalTable->count();
        const int code = host->evaluate("_loadlib fuzz");
        ASSERT_TRUE(code == 0 || code == errorFileReadWrite || code == errorLibraryVersion ||
                    code == errorOperationFailed)
            << "round " << round << " code " << code;
        if (code == errorFileReadWrite || code == errorLibraryVersion) {
            ASSERT_EQ(host->engine()->globalTable->count(), before) << "round " << round;
        }
    }
    EngineHost::clearError(host->engine());
    ASSERT_EQ(run(*host, {"x = 2 + 3"}), "");
    EXPECT_TRUE(matches(valueOf(*host, "x"), {R, 1, 1, {5}}));
}

// Relations meet code from a library as they meet the same text compiled from its files: a
// function stores a variable it declares global with the relation words an assignment has,
// and a definition in its eval text is made when it runs, also after the library is loaded
// a second time. Relation words a damaged library changed are refused or harmless: a
// relation-begin word with no definition behind it defines nothing and removes nothing.
TEST(LibraryRelations, LoadedCodeFollowsAndDefinesRelationsAsItsTextDoes) {
    ScratchDirectory dir;
    const std::filesystem::path source = dir.subdirectory("source"), elsewhere = dir.subdirectory("elsewhere");
    std::filesystem::current_path(source);
    ScratchDirectory::write(source / "setglob.m", "function setglob(v)\nglobal g\ng = v;\n");
    ScratchDirectory::write(source / "defrel.m", "function r = defrel(x)\neval('b := g * 2;');\nr = x;\n");
    EngineHost maker;
    // g is declared global before setglob compiles, so its store names the global.
    ASSERT_EQ(run(maker, {"global g", "_compile setglob defrel", "_savelib rel"}), "");
    const std::string library = ScratchDirectory::read(source / "rel.mlb");
    std::filesystem::current_path(elsewhere);
    ScratchDirectory::write(elsewhere / "rel.mlb", library);

    const std::vector<std::string> use = {"global g; g = 1; q = defrel(0);", "setglob(5);", "c := b + 1;",
                                          "setglob(7);"};
    auto expectFollowed = [](EngineHost& host, const char* how) {
        EXPECT_TRUE(matches(valueOf(host, "b"), {R, 1, 1, {14}})) << how;
        EXPECT_TRUE(matches(valueOf(host, "c"), {R, 1, 1, {15}})) << how;
        std::vector<char> names(QALIX_NAME_LIST_BYTES, 'x');
        ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoRelations, nullptr, names.data()), 0);
        EXPECT_EQ(std::string(names.data()), "b,c") << how;
    };
    {
        std::filesystem::current_path(source);
        EngineHost typed;
        ASSERT_EQ(run(typed, use), "");
        expectFollowed(typed, "compiled from the files");
        std::filesystem::current_path(elsewhere);
    }
    for (int loads : {1, 2}) {
        EngineHost loaded;
        for (int k = 0; k < loads; ++k) ASSERT_EQ(run(loaded, {"_loadlib rel"}), "");
        ASSERT_EQ(run(loaded, use), "");
        expectFollowed(loaded, loads == 1 ? "loaded once" : "loaded twice");
        ASSERT_EQ(run(loaded, {"_loadlib rel", "setglob(1);"}), "");
        EXPECT_TRUE(matches(valueOf(loaded, "c"), {R, 1, 1, {3}}));
    }

    // The first relation word of setglob's store made another relation word or given
    // another operand: the damaged library is refused, or it loads and its store runs to an
    // end with the workspace's relation kept.
    FunctionFrame* f = maker.engine()->globalTable->find("setglob", 0)->value.function;
    const int at = code_damage::instructionAt(maker.engine(), *f->code, CodeWords::RelationRemove);
    ASSERT_GE(at, 0);
    const int32_t original[2] = {f->code->words()[at], f->code->words()[at + 1]};
    const int32_t maxSymbol = maker.engine()->globalTable->count();
    const struct Damage {
        int32_t opcode, operand;
    } damages[] = {
        {CodeWords::RelationBegin, original[1]}, {CodeWords::RelationInput, original[1]},
        {CodeWords::RelationBegin, 0},           {CodeWords::RelationBegin, maxSymbol + 5},
        {CodeWords::RelationBegin, -1},          {CodeWords::RelationPropagate, maxSymbol + 5},
    };
    int ran = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE("opcode " + std::to_string(d.opcode) + ", operand " + std::to_string(d.operand));
        f->code->words()[at] = d.opcode;
        f->code->words()[at + 1] = d.operand;
        f->code->setDecoded(nullptr);
        std::filesystem::current_path(source);
        ASSERT_EQ(run(maker, {"_savelib damaged"}), "");
        f->code->words()[at] = original[0];
        f->code->words()[at + 1] = original[1];
        f->code->setDecoded(nullptr);
        std::filesystem::copy_file(source / "damaged.mlb", elsewhere / "damaged.mlb",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(elsewhere);
        EngineHost loaded;
        ASSERT_EQ(run(loaded, {"global g; g = 1; b := g * 2;"}), "");
        const int rc = loaded.evaluate("_loadlib damaged");
        if (rc != 0) {
            EXPECT_EQ(rc, errorFileReadWrite);
            EXPECT_EQ(loaded.engine()->globalTable->find("setglob", 0), nullptr);
            continue;
        }
        ++ran;
        loaded.evaluate("setglob(5);");
        EXPECT_EQ(run(loaded, {"g = 3;"}), "");
        EXPECT_TRUE(matches(valueOf(loaded, "b"), {R, 1, 1, {6}}));
        std::vector<char> names(QALIX_NAME_LIST_BYTES, 'x');
        ASSERT_EQ(QalixGetValue(loaded.engine(), QalixInfoRelations, nullptr, names.data()), 0);
        EXPECT_EQ(std::string(names.data()), "b");
    }
    // Relation words on a variable verify: the harmless ones load and run.
    EXPECT_GE(ran, 2);
}

}  // namespace
