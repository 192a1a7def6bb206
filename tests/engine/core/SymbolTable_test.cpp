// Symbol tables: search order, case rules, function candidates, removal,
// the program-file index over real directories, and script splitting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FunctionFrame.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"

namespace fs = std::filesystem;

namespace {

// Wraps function text in the record that installFunctionAt takes ownership of through the
// unique_ptr.
std::unique_ptr<SymbolEntry::SourceRecord> source(const std::string& text) {
    auto r = std::make_unique<SymbolEntry::SourceRecord>();
    r->text = text;
    return r;
}

// A scratch directory tree; the process's working directory moves into it
// while the fixture lives and is restored afterwards.
class PathScan : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name joins the process id and the test name, so separate processes and
        // tests never share a tree. remove_all clears anything left by an earlier run with the
        // same id.
        saved_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("numora_scan_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "A");
        fs::create_directories(root_ / "B");
        // work becomes the current directory. The tests below expect it to be searched first, as
        // directory 0, ahead of A and B.
        fs::current_path(root_ / "work");
    }
    void TearDown() override {
        // The old working directory is restored before the tree is removed, so later tests do not
        // run inside a deleted directory.
        fs::current_path(saved_);
        fs::remove_all(root_);
    }
    void touch(const fs::path& p) { std::ofstream(p) << "% file\n"; }
    std::string dir(const char* name) const { return (root_ / name).string(); }
    // Sets _NUMOPATH as a string, the way an assignment leaves it.
    void setPath(QalixProgram* e, const std::string& text) {
        // The variable takes the array and STRING bit of a string temporary, and the emptied
        // temporary is then released. Nothing is rescanned here; the tests call scanPath
        // themselves.
        SymbolEntry* var = e->globalTable->find("_NUMOPATH", 0);
        SymbolEntry* s = e->newStringCell(SymbolEntry::DARRAY, text.c_str(), false);
        var->moveOrShare(s, false);
        e->releaseCell(s);
    }

    fs::path saved_;
    fs::path root_;
};

}  // namespace

TEST(SymbolTableSearch, GlobalTableFindsTheNewestLocalTableTheOldest) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    // The global table returns the newest of two entries with the same name, and indexOf agrees
    // with that entry's index.
    SymbolEntry* first = g->install("twice", SymbolEntry::UNDEF, 0);
    SymbolEntry* second = g->install("twice", SymbolEntry::UNDEF, 0);
    EXPECT_EQ(g->find("twice"), second);
    EXPECT_EQ(g->indexOf("twice"), second->index);

    SymbolTable local(e, SymbolTable::PROTOTYPE_TABLE);
    SymbolEntry* older = local.install("twice", SymbolEntry::UNDEF, 0);
    SymbolEntry* newer = local.install("twice", SymbolEntry::UNDEF, 0);
    // A prototype table returns the oldest entry instead. Its indices are negative, −(position +
    // 1): position 0 gives −1 and position 1 gives −2.
    EXPECT_EQ(local.find("twice"), older);
    EXPECT_EQ(older->index, -1);
    EXPECT_EQ(newer->index, -2);
    EXPECT_EQ(local.entryAt(1), newer);
    EXPECT_EQ(*local.keyAt(1), "twice");
    EXPECT_NE(first, second);
}

TEST(SymbolTableSearch, CaseRulesForVariablesAndFunctions) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    SymbolEntry* upper = g->install("A", SymbolEntry::UNDEF, 0);
    SymbolEntry* lower = g->install("a", SymbolEntry::UNDEF, 0);
    EXPECT_EQ(g->find("A"), upper);
    EXPECT_EQ(g->find("a"), lower);

    // A function found under other letter case is entered again under that spelling.
    SymbolEntry* foo = g->installFunctionAt("foo", source("function foo\nx=1\n"));
    // No entry is spelled FOO, so find falls back to the function under another case and enters a
    // new FUNCTION_MPAR entry keyed FOO. That entry holds a copy of the source and is appended at
    // the end, raising the count by one.
    const int before = g->count();
    SymbolEntry* FOO = g->find("FOO");
    ASSERT_NE(FOO, nullptr);
    EXPECT_NE(FOO, foo);
    EXPECT_EQ(g->count(), before + 1);
    EXPECT_EQ(FOO->kind, SymbolEntry::FUNCTION_MPAR);
    ASSERT_NE(FOO->source, nullptr);
    EXPECT_EQ(FOO->source->text, foo->source->text);
    EXPECT_TRUE(FOO->isUncompiledFunction());
    EXPECT_EQ(*g->keyAt(g->count() - 1), "FOO");
    EXPECT_EQ(g->find("FOO"), FOO);  // now an exact match
    EXPECT_EQ(g->find("fOo") != nullptr, true);

    // A case-blind table keeps lower-cased keys, cut to 50 characters.
    SymbolTable blind(e, SymbolTable::PROTOTYPE_TABLE);
    // Keys are lower-cased and cut to 50 characters, and lookups are cut the same way. Fifty K's
    // followed by anything therefore match the fifty-k key.
    blind.setCaseSensitive(0);
    SymbolEntry* v = blind.install("MyVar", SymbolEntry::UNDEF, 0);
    EXPECT_EQ(*blind.keyAt(0), "myvar");
    EXPECT_EQ(blind.find("MYVAR"), v);
    std::string longName = std::string(50, 'k') + "0123456789";
    SymbolEntry* l = blind.install(longName.c_str(), SymbolEntry::UNDEF, 0);
    EXPECT_EQ(*blind.keyAt(1), std::string(50, 'k'));
    EXPECT_EQ(blind.find((std::string(50, 'K') + "other").c_str()), l);  // looked up cut alike
}

TEST(SymbolTableSearch, RemovedEntriesAreTombstonesAndGlobalsStay) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    SymbolEntry* v = e->newScalarCell(SymbolEntry::DARRAY, 2, false);
    const int p = g->storeChecked("gone", v, false);
    // clearEntry returns the position it cleared. Mode 0 of find then skips the entry, while mode
    // 1 still returns the same cell.
    EXPECT_EQ(g->clearEntry("gone"), p);
    EXPECT_EQ(g->find("gone", 0), nullptr);
    EXPECT_EQ(g->find("gone", 1), v);
    // Code compiled before the removal that still names the cell reads an undefined variable.
    EXPECT_EQ(v->kind, SymbolEntry::UNDEF);
    // The cell stays allocated but is reset: UNDEF, zero value word, and both the UNASSIGNED and
    // REMOVED bits.
    EXPECT_TRUE(v->hasFlag(SymbolEntry::UNASSIGNED));
    EXPECT_TRUE(v->hasFlag(SymbolEntry::REMOVED));
    EXPECT_EQ(v->value.word, 0);
    EXPECT_EQ(g->indexOf("gone"), -1);

    SymbolEntry* pi = g->find("pi");
    g->clearEntry("pi");
    // The built-in constant survives clearEntry unflagged. An unknown name gives −1.
    EXPECT_EQ(g->find("pi"), pi);
    EXPECT_FALSE(pi->hasFlag(SymbolEntry::REMOVED));
    EXPECT_EQ(g->clearEntry("nothing"), -1);

    // Re-entering with replace gives a new position; the old one stays a tombstone.
    SymbolEntry* r1 = g->installReplacing("rep", SymbolEntry::UNDEF, 0);
    // The second installReplacing marks the first entry REMOVED and appends a new one, so find
    // reaches only r2.
    SymbolEntry* r2 = g->installReplacing("rep", SymbolEntry::UNDEF, 0);
    EXPECT_TRUE(r1->hasFlag(SymbolEntry::REMOVED));
    EXPECT_EQ(g->find("rep"), r2);
}

TEST(SymbolTableSearch, StoreSetsIndexFlagsAndLeadingGlobals) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable t(e, SymbolTable::PROTOTYPE_TABLE);
    t.installBuiltin("g1", SymbolEntry::CMND, 1);
    t.installBuiltin("g2", SymbolEntry::CMND, 2);
    t.install("plain", SymbolEntry::UNDEF, 0);
    t.installBuiltin("g3", SymbolEntry::CMND, 3);
    // Only the built-ins before the first ordinary entry count, so g3, which comes after plain, is
    // not included.
    EXPECT_EQ(t.leadingGlobals(), 2);
    SymbolEntry* ans = t.install("ans", SymbolEntry::UNDEF, 0);
    SymbolEntry* path = t.install("_NUMOPATH", SymbolEntry::UNDEF, 0);
    // Installing these two names sets extra bits on their own: IMPLICIT_RESULT on ans, and HELD
    // plus the 0x480 bits on _NUMOPATH.
    EXPECT_TRUE(ans->hasFlag(SymbolEntry::IMPLICIT_RESULT));
    EXPECT_EQ(path->flags & 0x480u, 0x480u);
    EXPECT_TRUE(path->hasFlag(SymbolEntry::HELD));
    // Six entries occupy positions 0 to 5, and the last one's index follows the prototype
    // numbering: −(5 + 1) = −6.
    EXPECT_EQ(t.lastPosition(), 5);
    EXPECT_EQ(path->index, -6);
}

TEST(SymbolTableSearch, FunctionFilesSeeGlobalsBuiltinsAndFunctions) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    SymbolEntry* v = e->newScalarCell(SymbolEntry::DARRAY, 1, false);
    g->storeChecked("shared", v, false);
    // A plain variable is invisible to findFunction; the GLOBAL bit makes it visible.
    EXPECT_EQ(g->findFunction("shared", 1), nullptr);
    v->flags |= SymbolEntry::GLOBAL;
    EXPECT_EQ(g->findFunction("shared", 1), v);

    EXPECT_NE(g->findFunction("sin", 1), nullptr);
    EXPECT_NE(g->findFunction("pi", 0), nullptr);
    SymbolEntry* f = g->installFunctionAt("fn", source("function fn\n"));
    EXPECT_EQ(g->findFunction("fn", 1), f);
    // Built-ins and constants are found in either mode, while a function file's entry needs the
    // GLOBAL bit before mode 0 finds it.
    EXPECT_EQ(g->findFunction("fn", 0), nullptr);  // mode 0 (global command): only global functions
    f->flags |= SymbolEntry::GLOBAL;
    EXPECT_EQ(g->findFunction("fn", 0), f);
}

TEST(SymbolTableSearch, CallTableSharesItsPrototypesLists) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable proto(e, SymbolTable::PROTOTYPE_TABLE);
    proto.install("x", SymbolEntry::UNDEF, 0);
    proto.install("y", SymbolEntry::UNDEF, 0);
    SymbolTable call(e, SymbolTable::CALL_TABLE);
    // Lists can be shared only from a prototype into a call table; the reverse call returns false.
    // The call table then sees proto's count and keys.
    EXPECT_TRUE(call.copyListsFrom(proto));
    EXPECT_FALSE(proto.copyListsFrom(call));
    EXPECT_EQ(call.count(), 2);
    EXPECT_EQ(*call.keyAt(1), "y");

    SymbolTable copy(e, SymbolTable::PROTOTYPE_TABLE);
    // copyFrom makes separate entries, so the same name finds different cells in proto and copy.
    copy.copyFrom(proto);
    EXPECT_EQ(copy.count(), 2);
    ASSERT_NE(copy.find("y"), nullptr);
    EXPECT_NE(copy.find("y"), proto.find("y"));
}

TEST(SymbolTableSearch, BuiltinNamesReachTheirOpcodes) {
    EngineHost host;
    SymbolTable* g = host.engine()->globalTable.get();
    // Each built-in name is checked against its kind and value word. Names listed together with
    // the same numbers, such as exit and quit, reach the same entry data.
    const struct {
        const char* name;
        int kind;
        int value;
    } cases[] = {
        {"if", 263, 0},          {"elseif", 292, 0},     {"function", 285, 0},     {"exit", 271, 50},
        {"quit", 271, 50},       {"clc", 271, 162},      {"cla", 271, 162},        {"_bind", 271, 173},
        {"sin", 273, 84},        {"finite", 273, 180},   {"_system", 275, 174},    {"expr_sel", 279, 149},
        {"eval", 274, 133},      {"fprintf", 274, 187},  {"_devprintf", 274, 187}, {"fscanf", 274, 188},
        {"_devscanf", 274, 188}, {"_playsnd", 274, 190}, {"clock", 289, 0},
    };
    for (const auto& c : cases) {
        SymbolEntry* s = g->find(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->kind, c.kind) << c.name;
        EXPECT_EQ(s->value.word, c.value) << c.name;
        EXPECT_TRUE(s->hasFlag(SymbolEntry::BUILTIN)) << c.name;
    }
    EXPECT_EQ(g->find("while")->value.word, 0);
    SymbolEntry* i = g->find("i");
    // The constant i holds the complex scalar 0 + 1i.
    ASSERT_TRUE(i->holdsArray());
    EXPECT_TRUE(i->value.array->isComplex());
    EXPECT_EQ(i->value.array->imagAt(0, 0), 1.0);
    SymbolEntry* nan = g->find("NaN");
    double n = nan->value.array->realAt(0, 0);
    EXPECT_TRUE(std::isnan(n));
    // The NaN constant has its sign bit set, which the isnan test alone would not show.
    EXPECT_TRUE(std::signbit(n));
    EXPECT_EQ(g->find("inf")->value.array->realAt(0, 0), HUGE_VAL);
    // eps is 2^−52, the gap between 1 and the next double.
    EXPECT_EQ(g->find("eps")->value.array->realAt(0, 0), 2.220446049250313e-16);
    SymbolEntry* ans = g->find("ans");
    EXPECT_EQ(ans->kind, SymbolEntry::CONSTANT);
    EXPECT_EQ(ans->flags & 0x270Eu, 0x250Au);
    SymbolEntry* path = g->find("_NUMOPATH");
    EXPECT_EQ(path->kind, SymbolEntry::DARRAY);
    EXPECT_EQ(path->flags & 0x2486u, 0x2486u);
    SymbolEntry* pwd = g->find("_NUMOPWD");
    EXPECT_EQ(pwd->flags & 0x2486u, 0x2486u);
    // The _NUMOPWD string has one column per character of the current directory's path.
    EXPECT_EQ(pwd->value.array->cols(), int(fs::current_path().string().size()));
}

TEST_F(PathScan, EarlierDirectoriesHideLaterOnesAndRealNamesAreKept) {
    touch(root_ / "work" / "f.m");
    touch(root_ / "A" / "f.m");
    touch(root_ / "B" / "f.m");
    touch(root_ / "B" / "Mixed.M");
    touch(root_ / "A" / "notes.txt");
    EngineHost host;
    QalixProgram* e = host.engine();
    // The current directory, A and B (trailing slash included) make three directories. notes.txt
    // is not indexed, which leaves f and Mixed.M as the two names.
    setPath(e, dir("A") + ";" + dir("B") + "/");
    SymbolTable* g = e->globalTable.get();
    g->scanPath();
    EXPECT_EQ(g->directoryCount(), 3);
    ASSERT_EQ(g->programFileIndex()->size(), 2u);
    const SymbolTable::ProgramFile* f = g->programFile("f");
    ASSERT_NE(f, nullptr);
    // f exists in all three directories; the index keeps the copy in the current directory,
    // directory 0.
    EXPECT_EQ(f->directory, 0);
    EXPECT_EQ(fs::path(f->path).parent_path(), fs::current_path());
    const SymbolTable::ProgramFile* mixed = g->programFile("MIXED");
    ASSERT_NE(mixed, nullptr);
    // The key is lower-cased to mixed.m, but the path keeps the name as it appears on disk, so the
    // file opens there under any letter case.
    EXPECT_EQ(mixed->path, dir("B") + "/Mixed.M");  // opened under its real name
    EXPECT_EQ(mixed->name, "mixed.m");
    // findProgramFile answers 2 for an indexed name and 0 for one that is absent.
    EXPECT_EQ(g->findProgramFile("mixed"), 2);
    EXPECT_EQ(g->findProgramFile("notes"), 0);
    EXPECT_EQ(g->isIndexedPath(mixed->path.c_str()), 1);
    // A's f.m is hidden by the one in the current directory, so its path is not the indexed one.
    EXPECT_EQ(g->isIndexedPath((dir("A") + "/f.m").c_str()), 0);

    // A file added after the scan is found only after the next one.
    touch(root_ / "A" / "averyveryverylongname.m");
    // The file is on disk but not in the index until scanPath runs again.
    EXPECT_EQ(g->findProgramFile("averyveryverylongname"), 0);
    g->scanPath();
    EXPECT_EQ(g->findProgramFile("averyveryverylongname"), 2);
    EXPECT_EQ(g->isIndexedPath((dir("A") + "/averyveryverylongname.m").c_str()), 1);
}

TEST_F(PathScan, AddProgramFileAcceptsOnlyTheFileTheSearchFinds) {
    touch(root_ / "A" / "g.m");
    touch(root_ / "B" / "g.m");
    EngineHost host;
    QalixProgram* e = host.engine();
    setPath(e, dir("A") + ";" + dir("B"));
    SymbolTable* g = e->globalTable.get();
    g->scanPath();
    touch(root_ / "B" / "h.m");
    // B's g.m is refused with 0 because a search would find A's g.m first. B's h.m is accepted
    // with 1 and becomes findable without a rescan.
    EXPECT_EQ(g->addProgramFile((dir("B") + "/g.m").c_str()), 0);  // A's g.m comes first
    EXPECT_EQ(g->addProgramFile((dir("B") + "/h.m").c_str()), 1);
    EXPECT_EQ(g->findProgramFile("h"), 2);
    // Through the interface: a null record enters the name as a path.
    touch(root_ / "A" / "k.m");
    // A null record makes QalixSetValue treat the name as a file path to add to the index.
    EXPECT_EQ(QalixSetValue(e, (dir("A") + "/k.m").c_str(), nullptr), 0);
    EXPECT_EQ(g->findProgramFile("k"), 2);
    // Info kind 3 scans again and reports the count.
    QalixValueRecord rec{};
    QalixGetValue(e, QalixInfoProgramFiles, nullptr, &rec);
    // The index now holds g, h and k, so three rows are reported.
    EXPECT_EQ(rec.rows, 3);
}

TEST(ScriptSplit, LeadingStatementsAndFunctionsWithTheirLines) {
    EngineHost host;
    SymbolTable* g = host.engine()->globalTable.get();
    const char* text =
        "x = 1\r\n"
        "function y = f(a)\r\n"
        "y = a;\r\n"
        "function g\r\n"
        "disp(1)\r\n";
    std::string leading;
    // The text before the first function comes back with a CRLF appended. Each function's
    // firstLine is the base plus its zero-based line: f on line index 1 gives 10 + 1 = 11, and g
    // on index 3 gives 13.
    g->splitScriptFile(text, "s.m", 10, &leading);
    EXPECT_EQ(leading, "x = 1\r\n\r\n");
    SymbolEntry* f = g->find("f");
    SymbolEntry* gg = g->find("g");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(gg, nullptr);
    EXPECT_EQ(f->kind, SymbolEntry::FUNCTION_MPAR);
    ASSERT_NE(f->source, nullptr);
    EXPECT_EQ(f->source->firstLine, 11);
    EXPECT_EQ(f->source->text, "function y = f(a)\r\ny = a;\r\n");
    EXPECT_EQ(f->source->fileName, "s.m");
    EXPECT_EQ(gg->source->firstLine, 13);
    EXPECT_EQ(gg->source->text, "function g\r\ndisp(1)\r\n");

    // Defining again removes the older entries and enters new ones.
    const int count = g->count();
    // With base 20, both functions are entered again, two more entries, and the old f entry is
    // marked REMOVED. f's new firstLine is 20 + 1 = 21.
    g->splitScriptFile(text, "s.m", 20, nullptr);
    EXPECT_EQ(g->count(), count + 2);
    EXPECT_TRUE(f->hasFlag(SymbolEntry::REMOVED));
    EXPECT_EQ(g->find("f")->source->firstLine, 21);

    // defineFunctionEntry itself skips a function whose source is unchanged.
    const int now = g->count();
    // The same body for g leaves the count as it was, so no new entry is appended.
    std::string body = "function g\r\ndisp(1)\r\n";
    g->defineFunctionEntry("g", body.c_str(), "s.m", 1, 0, body.size(), 0);
    EXPECT_EQ(g->count(), now);
}

TEST(ScriptSplit, TextWithoutFunctionsAndRedefiningAGlobal) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    std::string leading;
    const int count = g->count();
    // A function keyword inside a comment line starts no function. The whole text comes back as
    // leading text with CRLF appended, and no entry is added.
    g->splitScriptFile("a = 2\n% function in a comment\n  \nb = 3", nullptr, 1, &leading);
    EXPECT_EQ(leading, "a = 2\n% function in a comment\n  \nb = 3\r\n");
    EXPECT_EQ(g->count(), count);

    // The last argument set to true makes gv global, which is what stops the split from replacing
    // it.
    SymbolEntry* v = e->newScalarCell(SymbolEntry::DARRAY, 1, true);
    g->storeChecked("gv", v, false);
    host.clearRecords();
    g->splitScriptFile("functions gv\nz=1\n", nullptr, 1, &leading);
    EXPECT_EQ(host.printedText(), "Can not redefine gv\r\n");
    // The function is defined beside the global variable, which the name still finds first.
    EXPECT_EQ(g->find("gv")->kind, SymbolEntry::DARRAY);
    // The message is printed and the FUNCTION_MPAR entry is appended after gv, but the global
    // variable is not marked REMOVED.
    EXPECT_EQ(*g->keyAt(g->count() - 1), "gv");
    EXPECT_EQ(g->entryAt(g->count() - 1)->kind, SymbolEntry::FUNCTION_MPAR);
    EXPECT_FALSE(v->hasFlag(SymbolEntry::REMOVED));

    SymbolEntry* plain = e->newScalarCell(SymbolEntry::DARRAY, 1, false);
    g->storeChecked("pv", plain, false);
    g->splitScriptFile("function pv\n", nullptr, 1, nullptr);
    // A non-global variable of the same name is replaced, so its cell is marked REMOVED.
    EXPECT_TRUE(plain->hasFlag(SymbolEntry::REMOVED));
}

TEST(SymbolTableSearch, CompiledFunctionFoundUnderOtherCaseGetsItsOwnCopy) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    SymbolEntry* f = g->install("Compiled", SymbolEntry::FUNCTION_0PAR, 0);
    f->value.function = new FunctionFrame();
    // Found under another case, a compiled function gets a FunctionFrame of its own, so the table
    // frees each frame once.
    SymbolEntry* other = g->find("COMPILED");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->kind, SymbolEntry::FUNCTION_0PAR);
    ASSERT_NE(other->value.function, nullptr);
    EXPECT_NE(other->value.function, f->value.function);  // freed once each by the table
    // A module function is never copied or freed by its cell.
    SymbolEntry* m = g->installFunction("ModFn", 0, 4);
    // The module function's other-case entry shares the value word and second word of the original
    // and keeps the MODULE_FUNCTION bit.
    SymbolEntry* mm = g->find("MODFN");
    ASSERT_NE(mm, nullptr);
    EXPECT_TRUE(mm->hasFlag(SymbolEntry::MODULE_FUNCTION));
    EXPECT_EQ(mm->value.word, m->value.word);
    EXPECT_EQ(mm->secondWord, 4);
}

// A name never stored in any letter case is answered without a scan; every way a key enters
// a table must leave it findable, functions under other letter case included.
TEST(SymbolTableSearch, NamesStayFoundAfterEveryKindOfKeyEntry) {
    // 3000 variables make the table large before the misses and other-case hits below are tried.
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    for (int k = 0; k < 3000; ++k) {
        const std::string name = "v" + std::to_string(k);
        g->storeChecked(name, e->newScalarCell(SymbolEntry::DARRAY, k, false), false);
    }
    SymbolEntry* fn = g->installFunctionAt("MixedFn", source("function MixedFn\n"));
    const char* const moduleNames[] = {"ModHook", nullptr};
    e->installModuleNames(0, moduleNames);
    SymbolEntry* hook = g->find("ModHook");
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(hook->hasFlag(SymbolEntry::MODULE_FUNCTION));

    // Misses enter nothing, in either lookup.
    const int before = g->count();
    // The misses include a case variant of a stored variable (V1), a name just past the last one
    // (v3000) and an extension of a function name. None of them may add an entry.
    for (const char* missing : {"w1", "V1", "v3000", "mixedfnx", "ddechanged"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(g->find(missing, 1), nullptr);
        EXPECT_EQ(g->findFunction(missing, 1), nullptr);
    }
    EXPECT_EQ(g->count(), before);

    EXPECT_EQ(g->find("v0")->value.array->realAt(0, 0), 0);
    EXPECT_EQ(g->find("v2999")->value.array->realAt(0, 0), 2999);
    EXPECT_EQ(g->findFunction("MixedFn", 1), fn);
    // Other letter case: entered again under the spelling used, once.
    struct Case {
        // For a function file and a module function alike, the first other-case lookup appends
        // exactly one entry at position n, keyed by the spelling used. The second lookup finds
        // that entry without adding another.
        const char* name;
        int32_t kind;
    };
    for (const Case& c : {Case{"mixedfn", fn->kind}, Case{"MODHOOK", hook->kind}}) {
        SCOPED_TRACE(c.name);
        const int n = g->count();
        SymbolEntry* found = g->find(c.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->kind, c.kind);
        EXPECT_EQ(g->count(), n + 1);
        EXPECT_EQ(*g->keyAt(n), c.name);
        EXPECT_EQ(g->find(c.name), found);
        EXPECT_EQ(g->count(), n + 1);
    }
    EXPECT_NE(g->findFunction("MODHOOK", 1), nullptr);
    // A built-in name is no function: its other spellings stay unknown.
    EXPECT_NE(g->find("sin"), nullptr);
    // Only functions get other-case entries; a built-in under another spelling stays unknown.
    EXPECT_EQ(g->find("SIN"), nullptr);
    // A removed variable is seen only in mode 1.
    SymbolEntry* v7 = g->find("v7");
    // After clearEntry, v7 is hidden from mode 0 but still returned in mode 1.
    g->clearEntry("v7");
    EXPECT_EQ(g->find("v7", 0), nullptr);
    EXPECT_EQ(g->find("v7", 1), v7);

    // A prototype, a copy of it, and a call table sharing its lists as it grows.
    SymbolTable proto(e, SymbolTable::PROTOTYPE_TABLE);
    // The call table shares proto's lists before later is added, and copy is taken after. Both
    // proto and copy must find first, later and an appended HELPER entry, with rebuildDictionary
    // run on proto.
    proto.install("first", SymbolEntry::UNDEF, 0);
    proto.installFunctionAt("Helper", source("function Helper\n"));
    SymbolEntry local;  // outlives the call table that holds it without owning it
    SymbolTable call(e, SymbolTable::CALL_TABLE);
    ASSERT_TRUE(call.copyListsFrom(proto));
    proto.install("later", SymbolEntry::UNDEF, 0);
    SymbolTable copy(e, SymbolTable::PROTOTYPE_TABLE);
    copy.copyFrom(proto);
    proto.rebuildDictionary();
    for (SymbolTable* t : {&proto, &copy}) {
        EXPECT_NE(t->find("first"), nullptr);
        EXPECT_NE(t->find("later"), nullptr);
        EXPECT_EQ(t->find("absent"), nullptr);
        SymbolEntry* helper = t->find("HELPER");
        ASSERT_NE(helper, nullptr);
        EXPECT_EQ(*t->keyAt(t->count() - 1), "HELPER");
    }
    EXPECT_EQ(copy.find("HELPER"), copy.entryAt(copy.count() - 1));
    // later is at position 2 of proto's key list, after first (0) and Helper (1). The call table
    // sees that key through the shared list, so the cell placed at 2 answers for later.
    call.reopenFor(3);
    call.placeEntry(2, &local);
    EXPECT_EQ(call.find("later"), &local);

    // A case-blind table keys by the lower-cased name; a raw key of other case still matches.
    SymbolTable blind(e, SymbolTable::PROTOTYPE_TABLE);
    // The stored key is alpha. search with the raw key ALPHA still reaches it, as find does.
    blind.setCaseSensitive(0);
    SymbolEntry* alpha = blind.install("Alpha", SymbolEntry::UNDEF, 0);
    const std::string upper = "ALPHA";
    EXPECT_EQ(blind.find("ALPHA"), alpha);
    EXPECT_EQ(blind.search(&upper), alpha);
    EXPECT_EQ(blind.find("beta"), nullptr);
}

TEST_F(PathScan, AssigningTheSearchPathInAProgramRescansAtOnce) {
    touch(root_ / "A" / "onpath.m");
    EngineHost host;
    SymbolTable* g = host.engine()->globalTable.get();
    EXPECT_EQ(g->findProgramFile("onpath"), 0);
    // Assigning the path in program text rescans at once, and searchPathText gives back the text
    // as assigned.
    ASSERT_EQ(host.evaluate("_NUMOPATH = '" + dir("A") + "';"), 0) << host.errorText();
    EXPECT_EQ(g->findProgramFile("onpath"), 2);
    EXPECT_EQ(g->searchPathText(), dir("A"));
}

TEST_F(PathScan, ASearchPathHoldingNoCharacterCodeIsRefusedWhole) {
    touch(root_ / "A" / "onpath.m");
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    const std::string a = dir("A");
    struct Case {
        const char* element;  // what the program stores as the path's last character
        bool refused;
    };
    const Case cases[] = {
        {"1/0", true},   {"-1/0", true}, {"0/0", true},   {"256", true}, {"-129", true},
        {"1e300", true}, {"';'", false}, {"59.9", false},  // a fraction is cut toward zero, as every code is
    };
    // Infinities, NaN, 256, −129 and 1e300 make the whole path refused: the text is empty and only
    // the current directory is searched. ';' and 59.9 both leave a + ';'; 59.9 is cut to 59, the
    // same code as ';'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_EQ(host.evaluate("p = '" + a + "x'; p(length(p)) = " + c.element + "; _NUMOPATH = p;"), 0)
            << host.errorText();
        if (c.refused) {
            EXPECT_EQ(g->searchPathText(), "");
            EXPECT_EQ(g->directoryCount(), 1);  // the current directory alone
            EXPECT_EQ(g->findProgramFile("onpath"), 0);
        } else {
            EXPECT_EQ(g->searchPathText(), a + ";");
            EXPECT_EQ(g->findProgramFile("onpath"), 2);
        }
    }
    // A code 0 ends the text, as it ends any text.
    ASSERT_EQ(host.evaluate("p = '" + a + "xyz'; p(length(p) - 2) = 0; _NUMOPATH = p;"), 0) << host.errorText();
    // In a + "xyz", position length − 2 is the x. A 0 there ends the text before x, leaving a.
    EXPECT_EQ(g->searchPathText(), a);

    // Stored through the interface: the variable keeps its string flag, so NaN data reads as codes.
    std::vector<double> data(a.begin(), a.end());
    // A NaN last element is refused just as in program text. The info query rescans, onpath is not
    // found, and replacing the NaN with ';' gives the path and the file back.
    data.push_back(std::nan(""));
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = int(data.size());
    rec.type = QalixTypeString;
    rec.data = data.data();
    ASSERT_EQ(QalixSetValue(e, "_NUMOPATH", &rec), 0);
    EXPECT_EQ(g->searchPathText(), "");
    QalixValueRecord out{};
    EXPECT_EQ(QalixGetValue(e, QalixInfoProgramFiles, nullptr, &out), 0);
    EXPECT_EQ(g->findProgramFile("onpath"), 0);
    data.back() = ';';
    ASSERT_EQ(QalixSetValue(e, "_NUMOPATH", &rec), 0);
    EXPECT_EQ(QalixGetValue(e, QalixInfoProgramFiles, nullptr, &out), 0);
    EXPECT_EQ(g->findProgramFile("onpath"), 2);
}
