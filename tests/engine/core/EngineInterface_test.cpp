// The exported interface: engine life cycle, values, info kinds, options,
// callbacks, error texts and abort, driven as a host drives them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"
#include "engine/support/RunSignal.h"
#include "numeng1.h"

// Pins the packed layout hosts read: cols at 4, a 16-bit type at 8, a name field of 51 bytes from
// 10 up to the data pointer at 61, and 61 plus an 8-byte pointer gives the 69-byte total.
static_assert(sizeof(QalixValueRecord) == 69, "value record is 69 bytes packed");
static_assert(offsetof(QalixValueRecord, cols) == 4);
static_assert(offsetof(QalixValueRecord, type) == 8);
static_assert(offsetof(QalixValueRecord, name) == 10);
static_assert(offsetof(QalixValueRecord, data) == 61);

namespace {

// The record is zeroed, so its name is empty, and data points into the caller's vector, which must
// outlive every use of the record.
QalixValueRecord record(int rows, int cols, int type, std::vector<double>& data) {
    QalixValueRecord rec{};
    rec.rows = rows;
    rec.cols = cols;
    rec.type = int16_t(type);
    rec.data = data.data();
    return rec;
}

}  // namespace

// InitQalix and CloseQalix report success as 1, while QalixSetValue and QalixGetValue report it as
// 0. Each of 40 engines holds x = k, so a read of the wrong engine's x would show up as a wrong
// number.
TEST(EngineLifecycle, ManyEnginesCreatedAndClosedKeepTheirOwnState) {
    std::vector<QalixProgram*> engines;
    for (int k = 0; k < 40; ++k) {
        QalixProgram* e = nullptr;
        ASSERT_EQ(InitQalix(&e), 1);
        ASSERT_NE(e, nullptr);
        std::vector<double> v{double(k)};
        QalixValueRecord rec = record(1, 1, QalixTypeReal, v);
        ASSERT_EQ(QalixSetValue(e, "x", &rec), 0);
        engines.push_back(e);
    }
    // Close every other one; the rest still hold their own x.
    for (size_t k = 0; k < engines.size(); k += 2) EXPECT_EQ(CloseQalix(engines[k]), 1);
    for (size_t k = 1; k < engines.size(); k += 2) {
        QalixValueRecord out{};
        // QalixGetValue takes a non-const char* for the name, hence the cast on the literal.
        ASSERT_EQ(QalixGetValue(engines[k], QalixInfoVariable, const_cast<char*>("x"), &out), 0);
        ASSERT_EQ(out.type, QalixTypeReal);
        EXPECT_EQ(out.data[0], double(k));
        EXPECT_EQ(CloseQalix(engines[k]), 1);
    }
    EXPECT_EQ(CloseQalix(nullptr), 1);
}

// Each engine gets its own graphics state and a single module record, named numeng2, with handle
// -1.
TEST(EngineLifecycle, GraphicsModuleIsRecordZeroAndLeavesWithItsEngine) {
    EngineHost a, b;
    ASSERT_EQ(a.engine()->modules->size(), 1u);
    EXPECT_STREQ((*a.engine()->modules)[0].name, "numeng2");
    EXPECT_EQ((*a.engine()->modules)[0].handle, -1);
    QalixProgram* first = a.engine();
    EXPECT_TRUE(GraphicsModule::hasState(first));
    EXPECT_TRUE(GraphicsModule::hasState(b.engine()));
    // Its command names are module functions; the two empty names use up positions 8 and 17.
    SymbolEntry* plot = a.engine()->globalTable->find("plot", 0);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->kind, SymbolEntry::FUNCTION_MPAR);
    EXPECT_TRUE(plot->hasFlag(SymbolEntry::MODULE_FUNCTION));
    // secondWord is the command's position in the module, with plot at 1, axis at 9 and _rctc at
    // 30; the numbering keeps counting through the two empty names.
    EXPECT_EQ(plot->secondWord, 1);
    EXPECT_EQ(a.engine()->globalTable->find("axis", 0)->secondWord, 9);
    EXPECT_EQ(a.engine()->globalTable->find("_rctc", 0)->secondWord, 30);
}

TEST(EngineLifecycle, GraphicsCommandFailsWithAnEngineError) {
    EngineHost host;
    QalixProgram* e = host.engine();
    int outs = 1;
    const ModuleRecord& g = (*e->modules)[0];
    // mesh: a surface command the module does not draw.
    EXPECT_EQ(g.call(e, 5, &outs, nullptr, 0, nullptr), 0);
    EXPECT_EQ(outs, 0);
    EXPECT_NE(e->errorCode.load(), 0);
}

// Only positive powers of two give 1, with 1 counted as 2^0. Zero and all negatives give 0,
// including -2147483648, which has a single bit set in two's complement and would pass a bare bit
// count.
TEST(IsPowerOf2, EdgeCases) {
    const struct {
        int n;
        int expected;
    } cases[] = {
        {1, 1},          {2, 1},          {3, 0},           {4, 1},
        {6, 0},          {1024, 1},       {1023, 0},        {1073741824, 1},
        {1073741823, 0}, {1073741825, 0}, {2147483647, 0},  {0, 0},
        {-1, 0},         {-2, 0},         {-1073741824, 0}, {-2147483647 - 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(isPowerOf2(c.n), c.expected) << c.n;
}

// Values are handed over in column order through a record; after the store the caller's buffer is
// overwritten, and the engine must still return 1 to 6.
TEST(Values, RealRoundTripIsCopiedOnStore) {
    EngineHost host;
    std::vector<double> data{1, 2, 3, 4, 5, 6};
    QalixValueRecord rec = record(2, 3, QalixTypeReal, data);
    ASSERT_EQ(QalixSetValue(host.engine(), "m", &rec), 0);
    data.assign(6, -1.0);  // the engine keeps its own copy
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("m", &out), 0);
    EXPECT_EQ(out.rows, 2);
    EXPECT_EQ(out.cols, 3);
    EXPECT_EQ(out.type, QalixTypeReal);
    EXPECT_STREQ(out.name, "m");
    EXPECT_EQ(host.elementsOf(out), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The lookup left the operand stack as it found it.
    EXPECT_EQ(host.engine()->currentStack->count(), 0);
}

// The cells are built with the engine's own constructors and stored with storeChecked, so the test
// does not depend on QalixSetValue.
TEST(Values, TypesReadBackByKind) {
    EngineHost host;
    QalixProgram* e = host.engine();
    SymbolTable* g = e->globalTable.get();
    // A complex value, a string value and an empty string, made as the engine makes them.
    SymbolEntry* z = e->newValueCell(SymbolEntry::DARRAY, e->newComplexMatrix(1, 2), false);
    ASSERT_NE(z, nullptr);
    z->value.array->setComplexElement(0, 1, 3.0, -4.0);
    g->storeChecked("z", z, false);
    SymbolEntry* s = e->newStringCell(SymbolEntry::DARRAY, "hi", false);
    g->storeChecked("s", s, false);
    SymbolEntry* es = e->newStringCell(SymbolEntry::DARRAY, "", false);
    g->storeChecked("es", es, false);
    SymbolEntry* em = e->newMatrixCell(SymbolEntry::DARRAY, 0, 0, false, false);
    g->storeChecked("em", em, false);
    g->install("u", SymbolEntry::UNDEF, 0);

    const struct {
        const char* name;
        int type0, rows0, cols0;  // info kind 0
        int type6, rows6, cols6;  // info kind 6
    } cases[] = {
        {"z", QalixTypeComplex, 1, 2, QalixTypeComplex, 1, 2},
        {"s", QalixTypeString, 1, 2, QalixTypeString, 1, 2},
        {"es", QalixTypeString, 0, 0, QalixTypeString, 0, 0},
        {"em", QalixTypeEmpty, 0, 0, QalixTypeReal, 0, 0},
        {"u", QalixTypeUndefined, 0, 0, QalixTypeUndefined, 0, 0},
        {"pi", QalixTypeUndefined, 0, 0, QalixTypeUndefined, 0, 0},
        {"ans", QalixTypeUndefined, 0, 0, QalixTypeUndefined, 0, 0},
    };
    // A 0x0 matrix reads back as Empty under kind 0 but as Real 0x0 under kind 6, while an empty
    // string stays String under both. pi, ans and the UNDEF entry all succeed with Undefined 0x0.
    // Setting type to 99 first proves that kind 6 writes the type field.
    for (const auto& c : cases) {
        QalixValueRecord out{};
        ASSERT_EQ(host.getRecord(c.name, &out, QalixInfoVariable), 0) << c.name;
        EXPECT_EQ(out.type, c.type0) << c.name;
        EXPECT_EQ(out.rows, c.rows0) << c.name;
        EXPECT_EQ(out.cols, c.cols0) << c.name;
        QalixValueRecord info{};
        info.type = 99;
        ASSERT_EQ(host.getRecord(c.name, &info, QalixInfoTypeAndSize), 0) << c.name;
        EXPECT_EQ(info.type, c.type6) << c.name;
        EXPECT_EQ(info.rows, c.rows6) << c.name;
        EXPECT_EQ(info.cols, c.cols6) << c.name;
    }
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("z", &out), 0);
    // The complex elements come back as interleaved (real, imag) pairs: element (0,0) is 0+0i and
    // element (0,1) is 3-4i.
    EXPECT_EQ(host.elementsOf(out), (std::vector<double>{0, 0, 3, -4}));
    ASSERT_EQ(host.getRecord("s", &out), 0);
    // A string comes back as its character codes stored as doubles.
    EXPECT_EQ(host.elementsOf(out), (std::vector<double>{'h', 'i'}));

    // A record with no elements points at none, even right after one that had them and
    // whose block has gone since. The pointer is read out of the packed record first: the
    // assertions take their arguments by reference, and the field may be misaligned.
    for (const char* name : {"u", "pi", "ans", "sin", "es"}) {
        // tmp is created and then cleared so that its element block is freed before each name is
        // read; out still holds the old pointer when the next read starts.
        ASSERT_EQ(host.evaluate("tmp = [1 2 3];"), 0);
        ASSERT_EQ(host.getRecord("tmp", &out), 0);
        const double* had = out.data;
        ASSERT_NE(had, nullptr);
        ASSERT_EQ(host.evaluate("clear tmp"), 0);
        ASSERT_EQ(host.getRecord(name, &out), 0) << name;
        EXPECT_EQ(out.rows * out.cols, 0) << name;
        const double* now = out.data;
        EXPECT_EQ(now, nullptr) << name;
    }
}

// The record type is not stored: a new name becomes real even from a String record, while an
// existing string variable keeps its string flag and takes the new codes.
TEST(Values, SetValueStoresRealDataWhateverTheRecordType) {
    EngineHost host;
    QalixProgram* e = host.engine();
    std::vector<double> codes{'a', 'b', 'c'};
    QalixValueRecord rec = record(1, 3, QalixTypeString, codes);
    // A new name: a real matrix.
    ASSERT_EQ(QalixSetValue(e, "t", &rec), 0);
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("t", &out), 0);
    EXPECT_EQ(out.type, QalixTypeReal);
    // A variable that already held a string keeps the flag.
    e->globalTable->storeChecked("str", e->newStringCell(SymbolEntry::DARRAY, "old", false), false);
    ASSERT_EQ(QalixSetValue(e, "str", &rec), 0);
    ASSERT_EQ(host.getRecord("str", &out), 0);
    EXPECT_EQ(out.type, QalixTypeString);
    EXPECT_EQ(host.elementsOf(out), codes);
}

// Null data makes QalixSetValue return 1, yet the name then exists as Undefined, since getRecord
// succeeds and does not return -1.
TEST(Values, NullDataLeavesAnUndefinedNameAndEmptySizesGiveEmpty) {
    EngineHost host;
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = 1;
    rec.data = nullptr;
    EXPECT_EQ(QalixSetValue(host.engine(), "nov", &rec), 1);
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("nov", &out), 0);
    EXPECT_EQ(out.type, QalixTypeUndefined);

    // The buffer holds a single element, so a zero-row record reads nothing and yields Empty with
    // 0 rows.
    std::vector<double> none{0};
    rec = record(0, 5, QalixTypeReal, none);
    EXPECT_EQ(QalixSetValue(host.engine(), "e", &rec), 0);
    ASSERT_EQ(host.getRecord("e", &out), 0);
    EXPECT_EQ(out.type, QalixTypeEmpty);
    EXPECT_EQ(out.rows, 0);

    // Sizes from outside that cannot be right are refused, nothing is read.
    rec = record(-3, 2, QalixTypeReal, none);
    EXPECT_EQ(QalixSetValue(host.engine(), "bad", &rec), 1);
    rec = record(100000, 100000, QalixTypeReal, none);
    EXPECT_EQ(QalixSetValue(host.engine(), "huge", &rec), 1);
}

// A missing name returns -1; kind 0 leaves the record untouched, while kind 6 still writes
// Undefined into type.
TEST(Values, MissingNameAndLongNames) {
    EngineHost host;
    QalixValueRecord out{};
    out.rows = 77;
    EXPECT_EQ(host.getRecord("nosuch", &out), -1);
    EXPECT_EQ(out.rows, 77);  // untouched
    EXPECT_EQ(host.getRecord("nosuch", &out, QalixInfoTypeAndSize), -1);
    EXPECT_EQ(out.type, QalixTypeUndefined);

    // The 60-character name is stored and found again, but the record's 51-byte name field returns
    // only its first 50 characters plus the terminator.
    std::string longName(60, 'v');
    ASSERT_EQ(host.setReal(longName.c_str(), 1, 1, {7}), 0);
    ASSERT_EQ(host.getRecord(longName.c_str(), &out), 0);
    EXPECT_EQ(std::string(out.name), std::string(50, 'v'));
}

// A host that stores a variable from its print callback replaces the value the run's record
// shows; the record handed back then shows nothing instead of the freed storage.
TEST(Values, StoringFromACallbackLeavesNoStaleRecord) {
    EngineHost host;
    // The print callback stores x = 9 from inside the run that is printing x; its local value can
    // be handed over because the engine copies stored data.
    struct Store {
        static int onPrint(int, QalixValueRecord*, const char*, void* ctx) {
            double nine = 9;
            QalixValueRecord rec{};
            rec.rows = rec.cols = 1;
            rec.type = QalixTypeReal;
            rec.data = &nine;
            return QalixSetValue(static_cast<QalixProgram*>(ctx), "x", &rec);
        }
    };
    // The context passed here comes back as the callback's ctx, so the callback can reach the
    // engine; registerCallbacks later restores the host's own handlers.
    QalixSetCallBack(host.engine(), QalixPrint, host.engine(), reinterpret_cast<void*>(&Store::onPrint));
    ASSERT_EQ(host.evaluate("x = [1 2 3]"), 0) << host.errorText();
    EXPECT_EQ(host.lastRecord.type, QalixTypeUndefined);
    const double* data = host.lastRecord.data;  // a packed field: read, never bound
    EXPECT_EQ(data, nullptr);
    host.registerCallbacks();
    EXPECT_EQ(host.elementsOf(host.record("x")), (std::vector<double>{9}));
    // A record of another variable is left as it is.
    ASSERT_EQ(host.evaluate("y = [4 5]; x = 1;"), 0);
    QalixSetCallBack(host.engine(), QalixPrint, host.engine(), reinterpret_cast<void*>(&Store::onPrint));
    ASSERT_EQ(host.evaluate("y = [6 7]"), 0);
    EXPECT_EQ(host.lastRecord.type, QalixTypeReal);
    EXPECT_EQ(host.elementsOf(host.lastRecord), (std::vector<double>{6, 7}));
}

// Only names a program could write are stored: a keyword made a variable
// would break every later use of it. Refused names leave no entry behind.
TEST(Values, NamesThatAreNotIdentifiersOrAreKeywordsAreRefused) {
    EngineHost host;
    QalixProgram* e = host.engine();
    std::vector<double> one{1};
    QalixValueRecord rec = record(1, 1, QalixTypeReal, one);
    QalixValueRecord noData{};
    noData.rows = 1;
    noData.cols = 1;
    // The names cover empty and blank strings, leading digits, inner spaces and punctuation,
    // non-ASCII bytes, an index expression and the keywords. Each is refused both with data and
    // with null data, and the table's entry count must not change, unlike the Undefined entry that
    // null data leaves for a valid name.
    for (const char* name : {"",     " ",   "\t",    "1x", "a b",    "x-y",  "x.y", " x",    "x ",     "\xe9t\xe9",
                             "a(1)", "for", "while", "if", "elseif", "else", "end", "break", "return", "function"}) {
        SCOPED_TRACE(std::string("name '") + name + "'");
        const int entries = e->currentTable->count();
        EXPECT_EQ(QalixSetValue(e, name, &rec), 1);
        EXPECT_EQ(QalixSetValue(e, name, &noData), 1);
        EXPECT_EQ(e->currentTable->count(), entries);
    }
    // Keywords still work as keywords.
    ASSERT_EQ(host.evaluate("s = 0; for k = 1:3, s = s + k; end"), 0) << host.errorText();
    EXPECT_EQ(host.elementsOf(host.record("s")), std::vector<double>{6.0});
    // Names that only begin or end like a keyword, such as for_ and ends, are ordinary identifiers
    // and are accepted.
    for (const char* name : {"x", "_x", "X9", "for_", "ends", "a_1_b"}) {
        EXPECT_EQ(QalixSetValue(e, name, &rec), 0) << name;
        EXPECT_EQ(host.elementsOf(host.record(name)), one) << name;
    }
}

TEST(InfoKinds, VersionLineNamesListAndOthers) {
    EngineHost host;
    QalixProgram* e = host.engine();
    char buf[64] = {};
    EXPECT_EQ(QalixGetValue(e, QalixInfoVersion, buf, nullptr), 0);
    // The version text is compared in full.
    EXPECT_STREQ(buf, "/ENG1V2.212/V2.20A");

    // The line number comes back as the return value, not through the buffers, and a negative line
    // gives 0.
    e->currentLine = -4;
    EXPECT_EQ(QalixGetValue(e, QalixInfoCurrentLine, nullptr, nullptr), 0);
    e->currentLine = 12;
    EXPECT_EQ(QalixGetValue(e, QalixInfoCurrentLine, nullptr, nullptr), 12);

    host.setReal("beta", 1, 1, {1});
    host.setReal("Alpha", 1, 1, {1});
    host.setReal("alpha", 1, 1, {1});
    // The buffer is filled with 'x' so that STREQ proves the list is terminated. The two
    // underscore names are present without being set here, and alpha comes before Alpha although
    // Alpha was stored first.
    std::vector<char> names(QALIX_NAME_LIST_BYTES, 'x');
    EXPECT_EQ(QalixGetValue(e, QalixInfoVariableNames, nullptr, names.data()), 0);
    EXPECT_STREQ(names.data(), "_NUMOPATH\n_NUMOPWD\nalpha\nAlpha\nbeta\n");

    // The relations text comes back empty, and the junk left in the buffer shows it is
    // overwritten.
    char relations[16] = "junk";
    EXPECT_EQ(QalixGetValue(e, QalixInfoRelations, nullptr, relations), 0);
    EXPECT_STREQ(relations, "");

    char untouched[8] = "same";
    // With these buffers, kinds 8 and -1 return 0 and write nothing.
    EXPECT_EQ(QalixGetValue(e, 8, untouched, untouched), 0);
    EXPECT_EQ(QalixGetValue(e, -1, untouched, untouched), 0);
    EXPECT_STREQ(untouched, "same");
}

TEST(InfoKinds, NameListStopsAtAWholeName) {
    EngineHost host;
    std::string name(50, 'n');
    // The first two characters run through 500 distinct pairs, so there are 500 different
    // 50-character names.
    for (int k = 0; k < 500; ++k) {
        name[0] = char('a' + k % 26);
        name[1] = char('a' + k / 26 % 26);
        host.setReal(name.c_str(), 1, 1, {1});
    }
    // The 16 spare '#' bytes show that nothing is written at or past the limit. The length bound
    // means the list is cut only when the next name, 50 characters plus a newline, would not fit
    // with the terminator (51 + 1 = 52).
    std::vector<char> buf(QALIX_NAME_LIST_BYTES + 16, '#');
    ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoVariableNames, nullptr, buf.data()), 0);
    size_t len = std::strlen(buf.data());
    EXPECT_LT(len, size_t(QALIX_NAME_LIST_BYTES));
    EXPECT_GT(len, size_t(QALIX_NAME_LIST_BYTES - 52));
    EXPECT_EQ(buf[len - 1], '\n');
    EXPECT_EQ(buf[QALIX_NAME_LIST_BYTES], '#');
    // Whole names only: every piece is a name the engine holds.
    size_t at = 0;
    // Splitting at each newline must give only whole 50-character names or underscore-prefixed
    // preset names, never a cut-off piece.
    while (at < len) {
        size_t end = std::string(buf.data()).find('\n', at);
        std::string piece(buf.data() + at, end - at);
        EXPECT_TRUE(piece.size() == 50 || piece[0] == '_') << piece;
        at = end + 1;
    }
}

// With an error pending, the keyboard request sends only the start and end notices, and the
// pending error code is left as it was.
TEST(InfoKinds, KeyboardAfterAnErrorSendsStartAndEndOnly) {
    EngineHost host;
    host.engine()->setErrorCode(errorUndefinedVariable);
    EXPECT_EQ(QalixGetValue(host.engine(), QalixInfoKeyboard, nullptr, nullptr), 0);
    EXPECT_EQ(host.keyboardNotices, (std::vector<std::string>{"\x01", "\x02"}));
    EXPECT_EQ(host.engine()->errorCode.load(), errorUndefinedVariable);
}

// Kind QalixInfoProgramFiles puts a raw index pointer into the bytes where the name field starts
// and the entry count into rows; memcpy is used because offset 10 is unaligned in the packed
// record.
TEST(InfoKinds, ProgramFileIndexPointerAtOffset10) {
    EngineHost host;
    QalixValueRecord rec{};
    ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoProgramFiles, nullptr, &rec), 0);
    SymbolTable::ProgramFileIndex* index = nullptr;
    std::memcpy(&index, reinterpret_cast<char*>(&rec) + 10, sizeof index);
    ASSERT_EQ(index, host.engine()->globalTable->programFileIndex());
    EXPECT_EQ(rec.rows, int(index->size()));
}

// A host reads the index entry by entry: kind 3 scans and counts, kind 8 answers each
// entry's path and folder position, and refuses what it cannot answer whole.
TEST(InfoKinds, ProgramFilesOneByOneAfterTheCount) {
    EngineHost host;
    MFileFolder first("numora-info-first-"), second("numora-info-second-");
    first.write("alpha.m", "% a\n");
    second.write("beta.m", "% b\n");
    second.write("gamma.m", "% c\n");
    // The search path is two folders joined by ';', assigned to _NUMOPATH from a program.
    ASSERT_EQ(host.evaluate("_NUMOPATH = '" + first.dir.string() + ";" + second.dir.string() + "';"), 0);
    QalixValueRecord rec{};
    ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoProgramFiles, nullptr, &rec), 0);
    const SymbolTable::ProgramFileIndex& index = *host.engine()->globalTable->programFileIndex();
    ASSERT_EQ(rec.rows, int(index.size()));
    std::map<std::string, int> folderOf;
    for (int k = 0; k < rec.rows; ++k) {
        QalixProgramFile file{};
        // size must equal the struct's own size for the request to be answered; index picks the
        // entry.
        file.size = sizeof file;
        file.index = k;
        ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoProgramFile, nullptr, &file), 0) << k;
        EXPECT_EQ(file.path, index[size_t(k)].path) << k;
        EXPECT_EQ(file.directory, index[size_t(k)].directory) << k;
        folderOf[file.path] = file.directory;
    }
    // directory is the folder's position in the path, so both files in the second folder sit one
    // above alpha.m's folder.
    const int a = folderOf.at((first.dir / "alpha.m").string());
    EXPECT_EQ(folderOf.at((second.dir / "beta.m").string()), a + 1);
    EXPECT_EQ(folderOf.at((second.dir / "gamma.m").string()), a + 1);

    QalixProgramFile outside{};
    outside.size = sizeof outside;
    // -1 and one past the last entry are refused with -1.
    for (int k : {-1, rec.rows}) {
        outside.index = k;
        EXPECT_EQ(QalixGetValue(host.engine(), QalixInfoProgramFile, nullptr, &outside), -1) << k;
    }
    // A record of another size is no request: nothing is written.
    QalixProgramFile foreign{};
    // A wrong size, or a null record, returns 0 and writes nothing.
    foreign.size = 12;
    EXPECT_EQ(QalixGetValue(host.engine(), QalixInfoProgramFile, nullptr, &foreign), 0);
    EXPECT_EQ(foreign.path[0], '\0');
    EXPECT_EQ(QalixGetValue(host.engine(), QalixInfoProgramFile, nullptr, nullptr), 0);
}

TEST(Options, NumberedOptionsAndStepModeCoupling) {
    EngineHost host;
    QalixProgram* e = host.engine();
    // The defaults are case word 1, index base 1, 6 display digits, step mode on and statement
    // notification off.
    EXPECT_EQ(e->caseWord, 1);
    EXPECT_EQ(e->indexBase, 1);
    EXPECT_EQ(e->displayDigits, 6);
    EXPECT_EQ(e->stepMode, 1);
    EXPECT_EQ(e->statementNotify, 0);
    // Every accepted option returns 0; the unknown options 7 and -1 return 1.
    EXPECT_EQ(QalixSetOption(e, QalixCaseSensitive, 0, nullptr), 0);
    EXPECT_EQ(e->caseWord, 0);
    EXPECT_EQ(e->globalTable->caseSensitive(), 1);  // the option changes no table by itself
    EXPECT_EQ(QalixSetOption(e, QalixIndexBase, 0, nullptr), 0);
    EXPECT_EQ(e->indexBase, 0);
    EXPECT_EQ(QalixSetOption(e, QalixDisplayDigits, 10, nullptr), 0);
    EXPECT_EQ(e->displayDigits, 10);
    // Turning notification on leaves step mode as it was, and turning it off also clears step
    // mode.
    EXPECT_EQ(QalixSetOption(e, QalixDebugNotify, 1, nullptr), 0);
    EXPECT_EQ(e->statementNotify, 1);
    EXPECT_EQ(e->stepMode, 1);
    EXPECT_EQ(QalixSetOption(e, QalixDebugNotify, 0, nullptr), 0);
    EXPECT_EQ(e->stepMode, 0);  // switching notification off also ends step mode
    EXPECT_EQ(QalixSetOption(e, QalixStepMode, 1, nullptr), 0);
    EXPECT_EQ(e->stepMode, 1);
    EXPECT_EQ(e->hostWorkspace, 0);
    EXPECT_EQ(QalixSetOption(e, QalixHostWorkspace, 1, nullptr), 0);
    EXPECT_EQ(e->hostWorkspace, 1);
    EXPECT_EQ(QalixSetOption(e, QalixHostWorkspace, 0, nullptr), 0);
    EXPECT_EQ(e->hostWorkspace, 0);
    EXPECT_EQ(QalixSetOption(e, 7, 1, nullptr), 1);
    EXPECT_EQ(QalixSetOption(e, -1, 1, nullptr), 1);
}

TEST(Options, NamedSwitchesAreProcessWide) {
    EngineHost a, b;
    // The switch name's pointer travels through the intptr_t value argument, and its setting goes
    // as text.
    auto set = [&](QalixProgram* e, const char* name, const char* value) {
        return QalixSetOption(e, QalixNamedFlag, reinterpret_cast<intptr_t>(name), value);
    };
    // Names match without regard to case. The setting is read like a leading integer: "  +7xyz"
    // and "-2" switch on, while "abc" and "  0" switch off. PrintHTML and NoSuchSwitch return 0
    // and set no bit, as flags() being 0 at the end shows.
    const struct {
        const char* name;
        const char* value;
        int rowCol, enginePrint;
    } steps[] = {
        {"RowColMulOK", "1", 1, 0},  {"enginePRINT", "  +7xyz", 1, 1}, {"rowcolmulok", "0", 0, 1},
        {"PrintHTML", "1", 0, 1},    {"NoSuchSwitch", "1", 0, 1},      {"EnginePrint", "abc", 0, 0},
        {"EnginePrint", "-2", 0, 1}, {"EnginePrint", "  0", 0, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(set(a.engine(), s.name, s.value), 0) << s.name;
        // The other engine sees the same switches.
        EXPECT_EQ(EngineSwitches::isSet(EngineSwitches::rowColMulOK), s.rowCol != 0) << s.name << s.value;
        EXPECT_EQ(EngineSwitches::isSet(EngineSwitches::enginePrint), s.enginePrint != 0) << s.name << s.value;
    }
    // The switches are process-wide, so turning one off through engine b clears the bit set
    // through engine a.
    EXPECT_EQ(set(b.engine(), "RowColMulOK", "0"), 0);
    EXPECT_EQ(EngineSwitches::flags(), 0);
}

TEST(Callbacks, KindsThatDoNotExistAreRefused) {
    EngineHost host(false);
    int marker = 0;
    // Kinds 13, 14, 16, -1 and 100 return 1 and leave every slot's function and context null;
    // kinds 0 to 12 and 15 are accepted. Any function address serves, since only registration is
    // checked.
    for (int kind : {13, 14, 16, -1, 100}) {
        EXPECT_EQ(QalixSetCallBack(host.engine(), kind, &marker, reinterpret_cast<void*>(&isPowerOf2)), 1) << kind;
    }
    for (const auto& slot : host.engine()->callbacks) {
        EXPECT_EQ(slot.function, nullptr);
        EXPECT_EQ(slot.context, nullptr);
    }
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15})
        EXPECT_EQ(QalixSetCallBack(host.engine(), kind, &marker, reinterpret_cast<void*>(&isPowerOf2)), 0) << kind;
}

// Registering kind 15 installs the graph window service and registering it with a null function
// removes it; the host's reply is both returned and written to the window argument.
TEST(Callbacks, GraphWindowServiceFollowsKind15) {
    EngineHost host(false);
    QalixProgram* e = host.engine();
    EXPECT_EQ(e->services.graphWindow, nullptr);
    host.registerCallbacks();
    ASSERT_NE(e->services.graphWindow, nullptr);
    host.graphWindowReply = 42;
    int window = 0;
    EXPECT_EQ(e->services.graphWindow(e, 0, 3, &window), 42);
    EXPECT_EQ(window, 42);
    ASSERT_EQ(host.graphRequests.size(), 1u);
    EXPECT_EQ(host.graphRequests[0].b, 3);
    QalixSetCallBack(e, QalixGraphWindow, &host, nullptr);
    EXPECT_EQ(e->services.graphWindow, nullptr);
}

// A null context makes the print callback drop text even though its function is still set.
TEST(Callbacks, PrintWithNullContextDropsText) {
    EngineHost host;
    QalixProgram* e = host.engine();
    e->printText("seen\r\n", 1);
    QalixSetCallBack(e, QalixPrint, nullptr, e->callbacks[QalixPrint].function);
    e->printText("dropped\r\n", 1);
    EXPECT_EQ(host.printedText(), "seen\r\n");
}

// Evaluating empty text runs nothing: it returns 0, sets the result to 0 and leaves the record
// Undefined.
TEST(Evaluate, WithoutTextNothingRunsAndTheRecordIsUndefined) {
    EngineHost host;
    EXPECT_EQ(host.evaluate(""), 0);
    EXPECT_EQ(host.lastResult, 0);
    EXPECT_EQ(host.lastRecord.type, QalixTypeUndefined);
    // No phase unless notification and step mode are both on.
    EXPECT_TRUE(host.phases.empty());

    // The engine has no callbacks registered; result starts at 5 so that the write of 0 is
    // visible, and a null record is refused with a nonzero code.
    EngineHost bare(false);
    QalixValueRecord rec{};
    int result = 5;
    EXPECT_EQ(QalixEvaluate(bare.engine(), &rec, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rec.type, QalixTypeUndefined);
    EXPECT_NE(QalixEvaluate(bare.engine(), nullptr, &result), 0);
}

// While evaluating is set, both QalixEvaluate and QalixScript are refused, and the error code set
// before the calls is left as it was.
TEST(Evaluate, AnEngineThatIsEvaluatingRefusesAnotherRun) {
    EngineHost host;
    QalixProgram* e = host.engine();
    e->evaluating = 1;
    e->errorCode = 14;
    QalixValueRecord rec{};
    int result = 0;
    EXPECT_NE(QalixEvaluate(e, &rec, &result), 0);
    EXPECT_NE(QalixScript(e, "x = 1\n", 1, 1), 0);
    EXPECT_EQ(e->errorCode.load(), errorUndefinedVariable);  // the run in progress keeps its state
    e->evaluating = 0;
}

// Code 0 gives a blank line, and codes with no message of their own give the ***BUG*** text.
TEST(ErrorText, MessagesOfTheTable) {
    EngineHost host;
    QalixProgram* e = host.engine();
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, " \r\n"},
        {errorAbort, "Program Aborted By User !\r\n"},
        {errorUndefinedVariable, "Undefined variable !\r\n"},
        {errorDimensions, "Matrix dimensions must agree !\r\n"},
        {errorDeviceIo, "Dev I/O error\r\n"},
        {45, "***BUG***\r\n"},
        {60, "***BUG***\r\n"},
        {errorReturnToHost, "***BUG***\r\n"},
    };
    for (const auto& c : cases) {
        e->errorCode = c.code;
        EXPECT_EQ(host.errorText(), c.text) << c.code;
    }
    EngineHost::clearError(e);
    EXPECT_EQ(host.evaluate(""), 0);
    EXPECT_EQ(host.errorText(), " \r\n");
    // With a null buffer, QalixGetError returns the code, which for 3 is errorOperationFailed.
    e->errorCode = 3;
    EXPECT_EQ(QalixGetError(e, nullptr), errorOperationFailed);
}

TEST(ErrorText, OperationNameDetailAndSyntaxErrors) {
    EngineHost host;
    QalixProgram* e = host.engine();
    e->currentOperation = 24;  // "add"
    std::strcpy(e->errorName, "y");
    e->setDetail("");
    e->setErrorCode(errorUndefinedVariable);
    // The operation line comes first, then the error name and " : " before the message, which
    // begins with its own space.
    EXPECT_EQ(host.errorText(), "while executing 'add'\r\ny :  Undefined variable !\r\n");

    e->currentOperation = 0;
    e->errorName[0] = '\0';
    e->setDetail(" Expecting ')'");
    // A negative code gives a syntax error with the detail text, and also writes BugBreak to the
    // debug output.
    e->errorCode = -5;
    host.clearRecords();
    EXPECT_EQ(host.errorText(), "Syntax error : Expecting ')'\r\n");
    EXPECT_NE(host.debugText().find("BugBreak\r\n"), std::string::npos);

    // A module function being called is named by its global index.
    int plot = e->globalTable->indexOf("plot", 0);
    ASSERT_GT(plot, 0);
    // A negative operation number is minus the global index of a module function, which the error
    // text names.
    e->currentOperation = -plot;
    e->errorCode = 3;
    e->setDetail("");
    EXPECT_EQ(host.errorText(), "while executing 'plot'\r\nOperation failed !\r\n");
}

TEST(ErrorText, TraceLinesAndBoundedLength) {
    EngineHost host;
    QalixProgram* e = host.engine();
    e->traceText = "Error in f.m  Line 3\ncalled by g.m  Line 9\n";
    e->errorCode = 10;
    std::string text = host.errorText();
    // Only the first trace line goes into the error text, followed by \r\n and the message, while
    // the print callback gets the whole trace.
    EXPECT_EQ(text, "Error in f.m  Line 3\n\r\nMatrix is singular !\r\n");
    // The trace goes to the print callback too, line by line, then the rest of the text.
    EXPECT_EQ(host.printedText(), "Error in f.m  Line 3\ncalled by g.m  Line 9\n\r\nMatrix is singular !\r\n");

    e->traceText.clear();
    // With a 1023-character detail, the text is cut to the buffer size minus one plus the
    // terminator, and the byte at index QALIX_ERROR_TEXT_BYTES keeps its '#'.
    e->setDetail(std::string(1023, 'd').c_str());
    e->errorCode = 2;
    char buf[QALIX_ERROR_TEXT_BYTES + 8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(QalixGetError(e, buf), 1);
    EXPECT_EQ(std::strlen(buf), size_t(QALIX_ERROR_TEXT_BYTES - 1));
    EXPECT_EQ(buf[QALIX_ERROR_TEXT_BYTES], '#');
}

TEST(ErrorState, SetErrorCodeWritesTheDebugLine) {
    EngineHost host;
    host.clearRecords();
    // A nonzero code writes one debug line carrying its number, 7 here; setting 0 writes nothing.
    host.engine()->setErrorCode(errorIndexOutOfRange);
    host.engine()->setErrorCode(0);
    EXPECT_EQ(host.debugText(), "SetErrorCode: 7\r\n");
}

TEST(Abort, FromASecondThreadSetsCode8) {
    EngineHost host;
    QalixProgram* e = host.engine();
    std::atomic<bool> seen{false};
    // QalixAbort returns 0 and sets errorAbort even when it is called from a thread other than the
    // engine's.
    std::thread other([&] { EXPECT_EQ(QalixAbort(e), 0); });
    other.join();
    EXPECT_EQ(e->errorCode.load(), errorAbort);
    EXPECT_EQ(QalixGetError(e, nullptr), errorAbort);

    // While this thread polls the error word as a run loop does, another aborts.
    EngineHost::clearError(e);
    // The error word is atomic, so this busy loop sees the other thread's store; aborting again
    // and again still gives the single abort text.
    std::thread aborter([&] {
        while (!seen.load()) QalixAbort(e);
    });
    while (e->errorCode.load() == 0) {
    }
    seen = true;
    aborter.join();
    EXPECT_EQ(host.errorText(), "Program Aborted By User !\r\n");
}

// current() is kept per thread: it is the engine created last on this thread and is null on any
// other thread. Closing b resets it to null rather than back to a.
TEST(CurrentEngine, IsTheLastCreatedOnThisThread) {
    EngineHost a;
    EXPECT_EQ(QalixProgram::current(), a.engine());
    {
        EngineHost b;
        EXPECT_EQ(QalixProgram::current(), b.engine());
        QalixProgram* seenElsewhere = a.engine();
        std::thread t([&] { seenElsewhere = QalixProgram::current(); });
        t.join();
        EXPECT_EQ(seenElsewhere, nullptr);
    }
    EXPECT_EQ(QalixProgram::current(), nullptr);  // never left pointing at a closed engine
}

TEST(GraphWindow, ExportAnswersNoWindowWithoutTheGraphicsSubsystem) {
    // With no graphics subsystem, creating a graph window returns 0, meaning no window.
    EXPECT_EQ(QalixCreateGraphWin(0, 0, 0, 100, 100), 0);
    EXPECT_EQ(DeleteVar(), 0);
}

// Only with notification and step mode both on are phases 1 and 2 sent, and both come before the
// statement's yield and line notice.
TEST(Evaluate, PhasesOneAndTwoComeBeforeTheRunWhenNotifyingInStepMode) {
    EngineHost host;
    QalixProgram* e = host.engine();
    QalixSetOption(e, QalixDebugNotify, 1, nullptr);
    QalixSetOption(e, QalixStepMode, 1, nullptr);
    ASSERT_EQ(host.evaluate("x = 3;"), 0);
    ASSERT_GE(host.phases.size(), 2u);
    EXPECT_EQ(host.phases[0].phase, QalixPhaseCompiling);
    EXPECT_EQ(host.phases[1].phase, QalixPhaseCompiled);
    EXPECT_FALSE(host.phases[0].hasName);
    // The statement runs after phase 2: its yield and line notice come after it.
    ASSERT_GE(host.events.size(), 4u);
    EXPECT_EQ(host.events[0], "phase 1");
    EXPECT_EQ(host.events[1], "phase 2");
    EXPECT_EQ(host.events[2], "yield");
    EXPECT_EQ(host.events[3].rfind("line ", 0), 0u) << host.events[3];
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("x", &out), 0);
    EXPECT_EQ(out.data[0], 3.0);

    // Without notification no phase is sent for a run without error.
    QalixSetOption(e, QalixDebugNotify, 0, nullptr);
    host.clearRecords();
    ASSERT_EQ(host.evaluate("y = 4;"), 0);
    EXPECT_TRUE(host.phases.empty());
}

TEST(Evaluate, ValuesSetByTheHostAreSeenByPrograms) {
    EngineHost host;
    ASSERT_EQ(host.setReal("h", 1, 2, {2, 5}), 0);
    ASSERT_EQ(host.evaluate("k = h;"), 0);
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("k", &out), 0);
    EXPECT_EQ(host.elementsOf(out), (std::vector<double>{2, 5}));
    // An undefined name makes evaluate return nonzero, and the error text says Undefined.
    EXPECT_NE(host.evaluate("q = nosuchname;"), 0);
    EXPECT_NE(host.errorText().find("Undefined"), std::string::npos);
}

TEST(Abort, StopsARunningLoopFromAnotherThread) {
    EngineHost host;
    QalixProgram* e = host.engine();
    ASSERT_EQ(host.setReal("k", 1, 1, {0}), 0);
    // The engine yields at every statement; by the fifth the body has run at least once.
    int statements = 0;
    // The signal fires on the fifth yield, by which time the loop body has run at least once, so k
    // must be above 0 afterwards.
    RunSignal running(host, [&](QalixProgram*) { return ++statements >= 5; });
    std::thread aborter([&] {
        running.wait();
        QalixAbort(e);
    });
    // One top-level line per evaluation: the loop's block pulls its lines up to "end".
    const int code = host.evaluate("while 1\n k = k + 1;\nend\n");
    aborter.join();
    EXPECT_EQ(code, errorAbort);
    EXPECT_NE(host.errorText().find("Program Aborted By User !"), std::string::npos);
    QalixValueRecord out{};
    ASSERT_EQ(host.getRecord("k", &out), 0);
    EXPECT_GT(out.data[0], 0.0);  // the loop ran until the abort arrived
}
