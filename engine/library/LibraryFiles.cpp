/*
 * Saves the engine's global symbol table, with its module records, as a library file, and loads or
 * lists such files. Writing puts out four version digits, the module records, then the table entry
 * by entry; each compiled function nests its own local table and code, and each table ends with a
 * length-prefixed end mark. Loading reads everything into owned cells, verifies every compiled
 * function's code against the loaded table, then lets Merge plan each entry's engine position and
 * relink code words without touching the global table. Only commit changes that table. Listing
 * reads the same file and prints sorted, labelled names.
 */
#include "engine/library/LibraryFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/CodeCheck.h"
#include "engine/core/CodeWords.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/OpcodeTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/CommandWords.h"
#include "engine/library/FileError.h"
#include "engine/library/SearchPathFile.h"
#include "engine/library/VariableRecords.h"
#include "platform/classlib/VArchiver.h"
#include "platform/classlib/VContainer.h"
#include "platform/classlib/VObjArray.h"
#include "platform/classlib/VString.h"
#include "platform/system/Collation.h"
#include "platform/system/DebugOutput.h"

namespace {

using Kind = SymbolEntry::Kind;

// A flag of functions and scripts that came from a library.
constexpr uint32_t fromLibrary = 0x1;
// The flags a file may set; the rest (held, system variable, rescans the path, implicit
// result) are the engine's to give.
constexpr uint32_t fileFlags = fromLibrary | SymbolEntry::GLOBAL | SymbolEntry::STRING | SymbolEntry::REMOVED |
                               SymbolEntry::MODULE_FUNCTION | SymbolEntry::DEBUGGABLE | SymbolEntry::UNASSIGNED |
                               SymbolEntry::ARGUMENT_ALIAS;
// Every table position takes at least its key's length and the entry's four integers.
constexpr int64_t positionMinBytes = 4 + 16;
// Counts read from a file are capped before anything is reserved: at most 4,194,304 positions per
// table and 4096 module records.
constexpr int32_t maxPositions = 1 << 22;
constexpr int32_t maxModuleRecords = 4096;
// Every written table ends with the length 5 and these bytes; readTable skips the length and
// compares only the bytes.
const char endMark[] = "12345";
constexpr int endMarkBytes = 5;

// Every kind from FUNCTION_MPAR through FUNCTION_0PAR counts as compiled.
bool isCompiledKind(int32_t k) { return k >= Kind::FUNCTION_MPAR && k <= Kind::FUNCTION_0PAR; }

bool isBuiltinKind(int32_t k) {
    return k == Kind::CMND || k == Kind::FUNCT || k == Kind::MRFUNCT || k == Kind::OPFUNCT || k == Kind::FNVARG;
}

// Kinds whose value is one word, written right after the entry's four integers.
bool holdsWord(int32_t k) {
    return k == Kind::UNDEF || (k >= Kind::CMND && k <= Kind::OPFUNCT) || k == Kind::FNVARG ||
           k == Kind::UNDEF_FUNCTION || k == 287 || k == Kind::ARG_OUT || k == Kind::EMPTY;
}

// Kinds a function's local table holds: names of values and of arguments.
bool isLocalKind(int32_t k) {
    return k == Kind::VAR || k == Kind::CONSTANT || k == Kind::UNDEF || k == Kind::DARRAY || k == Kind::ARG_OUT ||
           k == Kind::CLOCK || k == Kind::EMPTY;
}

// A function entry the writer cannot give compiled code for is written as a fresh cell.
bool ownsFunction(const SymbolEntry* e) {
    return isCompiledKind(e->kind) && !e->hasFlag(SymbolEntry::MODULE_FUNCTION) && e->value.function != nullptr;
}

// --- writing ---

void writeTable(QalixProgram& engine, VArchiver& ar, const SymbolTable& table);

// Writes rows and cols, then the elements row by row, although element (r, c) is stored at c*rows
// + r, with two doubles per element when complex. A 2 x 2 real value is written as d[0], d[2],
// d[1], d[3]. A null array is written as 0 x 0 with no elements.
void writeRows(VArchiver& ar, const NumericArray* array) {
    const int rows = array != nullptr ? array->rows() : 0;
    const int cols = array != nullptr ? array->cols() : 0;
    ar.putInteger(rows);
    ar.putInteger(cols);
    if (array == nullptr) return;
    const bool complex = array->isComplex();
    const double* d = array->data();
    // A failed archive stops the loop at the next row.
    for (int r = 0; r < rows && !ar.failed(); ++r)
        for (int c = 0; c < cols; ++c) {
            const int64_t at = int64_t(c) * rows + r;
            if (complex) {
                ar.putDouble(d[2 * at]);
                ar.putDouble(d[2 * at + 1]);
            } else {
                ar.putDouble(d[at]);
            }
        }
}

// The order is local table, code, declared outputs, declared inputs, then name; readFunction reads
// in the same order. A missing table or code is written as an empty one, so the reader always
// finds both.
void writeFunction(QalixProgram& engine, VArchiver& ar, const FunctionFrame& f) {
    if (f.table != nullptr) {
        writeTable(engine, ar, *f.table);
    } else {
        SymbolTable empty(nullptr, SymbolTable::PROTOTYPE_TABLE);
        writeTable(engine, ar, empty);
    }
    if (f.code != nullptr) {
        f.code->storeOn(ar);
    } else {
        MachineContainr none;
        none.storeOn(ar);
    }
    ar.putInteger(f.declaredOutputs);
    ar.putInteger(f.declaredInputs);
    ar.putString(f.name);
}

// Each entry is kind, index, argument slot and flags, then a value whose form depends on the kind.
void writeEntry(QalixProgram& engine, VArchiver& ar, const SymbolEntry* e) {
    if (e == nullptr) {
        // A null entry goes out as UNDEF with zeros plus a zero word, which reads back through
        // holdsWord's UNDEF case.
        for (int k = 0; k < 4; ++k) ar.putInteger(k == 0 ? Kind::UNDEF : 0);
        ar.putInteger(0);
        return;
    }
    int32_t kind = e->kind;
    // A complex value is written under CARRAY. The reader turns CARRAY back into DARRAY, so a
    // complex CONSTANT loads as a DARRAY.
    if ((kind == Kind::DARRAY || kind == Kind::CONSTANT) && e->array() != nullptr && e->array()->isComplex())
        kind = Kind::CARRAY;
    // A compiled kind that has no function object and is not a module function is written as
    // UNDEF.
    if (isCompiledKind(kind) && !e->hasFlag(SymbolEntry::MODULE_FUNCTION) && !ownsFunction(e)) kind = Kind::UNDEF;
    // For such a converted entry, the index, slot, flags and word are all written as zero, so it
    // loads as a bare name.
    const bool fresh = kind == Kind::UNDEF && e->kind != Kind::UNDEF;
    ar.putInteger(kind);
    ar.putInteger(fresh ? 0 : e->index);
    ar.putInteger(fresh ? 0 : e->argumentSlot);
    // HELD and READ_WAITING are never written; the reader further masks the flags with fileFlags.
    ar.putInteger(fresh ? 0 : int32_t(e->flags & ~uint32_t(SymbolEntry::HELD | SymbolEntry::READ_WAITING)));
    // CLOCK values are written as arrays, but the reader discards them.
    if (kind == Kind::DARRAY || kind == Kind::CONSTANT || kind == Kind::CLOCK || kind == Kind::CARRAY) {
        writeRows(ar, e->array());
    } else if (holdsWord(kind)) {
        ar.putInteger(fresh ? 0 : int32_t(e->value.word));
    } else if (isCompiledKind(kind) && !e->hasFlag(SymbolEntry::MODULE_FUNCTION)) {
        writeFunction(engine, ar, *e->value.function);
    }
}

// Layout: leading globals, count, table kind, list flags; then each key with its entry; then a 0/1
// flag followed, when 1, by the source paths; then the end mark.
void writeTable(QalixProgram& engine, VArchiver& ar, const SymbolTable& table) {
    ar.putInteger(table.leadingGlobals());
    ar.putInteger(table.count());
    ar.putInteger(table.kind());
    ar.putInteger(table.listFlags());
    for (int p = 0; p < table.count() && !ar.failed(); ++p) {
        const std::string* key = table.keyAt(p);
        ar.putString(key != nullptr ? *key : std::string());
        writeEntry(engine, ar, table.entryAt(p));
    }
    // Source paths are written only for the global table, and only while statementNotify is
    // non-zero.
    const bool sources = table.kind() == SymbolTable::GLOBAL_TABLE && engine.statementNotify != 0;
    ar.putInteger(sources ? 1 : 0);
    if (sources) {
        VObjArray list;
        // paths owns the strings and list only points at them; list is emptied before paths goes
        // out of scope.
        std::vector<std::unique_ptr<VString>> paths;
        for (int p = 0; p < table.count(); ++p) {
            const std::string* path = table.sourceFileAt(p);
            // Positions without a path are skipped, so list indices are dense rather than table
            // positions.
            if (path == nullptr || path->empty()) continue;
            paths.push_back(std::make_unique<VString>(path->c_str()));
            list.atPut(int(paths.size()) - 1, paths.back().get());
        }
        list.resize(int(paths.size()));
        list.storeOn(ar);
        list.removeAll();
    }
    ar.putInteger(endMarkBytes);
    ar.putBytes(endMark, endMarkBytes);
}

// --- reading ---

struct CellDeleter {
    QalixProgram* engine;
    // HELD is cleared first. Each cell still held by a Cell when loading ends, whether dropped on
    // failure or never merged, goes through here.
    void operator()(SymbolEntry* c) const {
        c->flags &= ~uint32_t(SymbolEntry::HELD);
        engine->freeCellValue(c);
    }
};
using Cell = std::unique_ptr<SymbolEntry, CellDeleter>;

// keys[p] and entries[p] hold the file's position p; non-negative symbol words in loaded code
// index these positions.
struct LoadedTable {
    int32_t kind = 0;
    std::vector<std::string> keys;
    std::vector<Cell> entries;
};

struct Library {
    std::vector<std::string> modules;
    LoadedTable table;
};

// Reads tables, entries, arrays and functions in the writer's order. Any failure returns false or
// null, and the Cells free whatever was built so far.
class Reader {
public:
    Reader(QalixProgram& engine, VArchiver& ar) : engine_(engine), ar_(ar) {}

    // local is true for a function's own table, which limits the kinds it may hold.
    bool readTable(LoadedTable& t, bool local) {
        const int32_t leading = ar_.getInteger();
        const int32_t count = ar_.getInteger();
        t.kind = ar_.getInteger();
        ar_.getInteger();  // list flags: the reader's table makes its own lists
        // Counts are checked before reserving anything: a table of 1000 positions asks require for
        // 20,000 bytes, so a huge count in a short file fails early.
        if (ar_.failed() || leading < 0 || count < 0 || count > maxPositions ||
            !ar_.require(int64_t(count) * positionMinBytes))
            return false;
        t.keys.reserve(size_t(count));
        t.entries.reserve(size_t(count));
        for (int32_t p = 0; p < count; ++p) {
            std::string key;
            if (!ar_.getString(key)) return false;
            // Keys are cut at an embedded NUL and at maxNameLength.
            key.resize(std::min(std::strlen(key.c_str()), size_t(SymbolTable::maxNameLength)));
            Cell entry = readEntry(local);
            if (!entry) return false;
            t.keys.push_back(std::move(key));
            t.entries.push_back(std::move(entry));
        }
        const int32_t sources = ar_.getInteger();
        // Only 0 or 1 is accepted for the source flag.
        if (sources != 0 && sources != 1) return false;
        if (sources == 1) {
            // The paths of the writer's source files mean nothing here; they are read past.
            VObjArray list;
            // VString is admitted as a class for this one read.
            ar_.allowClass(VString::classInfo);
            const bool ok = list.readFrom(ar_);
            list.removeAndDestroyAll();
            if (!ok) return false;
        }
        // The end mark's written length is read and ignored.
        ar_.getInteger();
        char mark[endMarkBytes];
        if (ar_.getBytes(mark, endMarkBytes) != endMarkBytes || std::memcmp(mark, endMark, endMarkBytes) != 0)
            return false;
        return !ar_.failed();
    }

private:
    // rows x columns doubles, row by row, into a new array (null for a 0 x 0 value).
    bool readArray(bool complex, NumericArray** out) {
        *out = nullptr;
        const int32_t rows = ar_.getInteger();
        const int32_t cols = ar_.getInteger();
        // Size rules and the remaining byte count are checked before allocating.
        if (ar_.failed() || rows < 0 || cols < 0 || !NumericArray::sizeAllowed(rows, cols)) return false;
        const int64_t n = int64_t(rows) * cols;
        if (!ar_.require(n * 8 * (complex ? 2 : 1))) return false;
        // Only 0 x 0 returns with no array; a 0 x n or n x 0 value still gets one.
        if (rows == 0 && cols == 0) return true;
        NumericArray* a = complex ? static_cast<NumericArray*>(engine_.newComplexMatrix(rows, cols))
                                  : static_cast<NumericArray*>(engine_.newRealMatrix(rows, cols));
        if (a == nullptr) return false;
        double* d = a->data();
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                const int64_t at = int64_t(c) * rows + r;
                if (complex) {
                    d[2 * at] = ar_.getDouble();
                    d[2 * at + 1] = ar_.getDouble();
                } else {
                    d[at] = ar_.getDouble();
                }
            }
        *out = a;
        return !ar_.failed();
    }

    // The written index is ignored. A kind outside VAR ... ELSEIF, or one isLocalKind rejects
    // (other than CARRAY) in a local table, fails the load.
    Cell readEntry(bool local) {
        Cell none(nullptr, CellDeleter{&engine_});
        const int32_t kind = ar_.getInteger();
        ar_.getInteger();  // the index: the table the entry goes to gives it
        const int32_t slot = ar_.getInteger();
        const uint32_t flags = uint32_t(ar_.getInteger());
        if (ar_.failed() || kind < Kind::VAR || kind > Kind::ELSEIF) return none;
        if (local && !isLocalKind(kind) && kind != Kind::CARRAY) return none;
        Cell cell(engine_.newCell(), CellDeleter{&engine_});
        if (!cell) return none;
        cell->kind = kind;
        cell->argumentSlot = slot;
        // Flags outside fileFlags are dropped.
        cell->flags = flags & fileFlags;
        if (kind == Kind::DARRAY || kind == Kind::CONSTANT || kind == Kind::CARRAY) {
            NumericArray* a = nullptr;
            const bool ok = readArray(kind == Kind::CARRAY, &a);
            // The array goes into the cell before ok is checked, so a half-read array is freed
            // together with the cell.
            if (a != nullptr) {
                cell->kind = kind == Kind::CARRAY ? Kind::DARRAY : kind;
                cell->value.array = a;
            }
            if (!ok) return none;
            if (kind == Kind::CARRAY) cell->kind = Kind::DARRAY;
        } else if (kind == Kind::CLOCK) {
            // A clock's value is not kept; its numbers are read past.
            NumericArray* a = nullptr;
            const bool ok = readArray(false, &a);
            engine_.freeMatrix(a);
            if (!ok) return none;
        } else if (holdsWord(kind)) {
            // Only an argument name's number means anything in another engine.
            const int32_t word = ar_.getInteger();
            if (ar_.failed()) return none;
            if (kind == Kind::ARG_OUT) cell->value.word = word;
        } else if (isCompiledKind(kind) && !cell->hasFlag(SymbolEntry::MODULE_FUNCTION)) {
            FunctionFrame* f = readFunction();
            if (f == nullptr) return none;
            cell->value.function = f;
        }
        return cell;
    }

    // frame owns the partly built function until release, so any failure deletes it. Whatever
    // table the constructor made is replaced by a prototype table of this engine.
    FunctionFrame* readFunction() {
        auto frame = std::make_unique<FunctionFrame>();
        delete frame->table;
        frame->table = new SymbolTable(&engine_, SymbolTable::PROTOTYPE_TABLE);
        frame->engine = &engine_;
        LoadedTable locals;
        if (!readTable(locals, true)) return nullptr;
        // Locals are stored in file order, and storeChecked takes over each cell released from its
        // Cell.
        for (size_t p = 0; p < locals.entries.size(); ++p)
            frame->table->storeChecked(locals.keys[p], locals.entries[p].release(), false);
        // The code container comes from the frame's constructor; a frame without one fails.
        if (frame->code == nullptr || !frame->code->readFrom(ar_)) return nullptr;
        frame->declaredOutputs = ar_.getInteger();
        frame->declaredInputs = ar_.getInteger();
        std::string name;
        if (!ar_.getString(name) || ar_.failed()) return nullptr;
        name.resize(std::min(std::strlen(name.c_str()), size_t(FunctionFrame::maxNameLength)));
        frame->setName(name.c_str());
        if (!argumentsValid(*frame)) return nullptr;
        return frame.release();
    }

    // Declared counts within the table, every argument name within them, every alias
    // within the table.
    static bool argumentsValid(const FunctionFrame& f) {
        // With 2 outputs and 1 input, the table needs at least 3 entries, and an ARG_OUT word must
        // be 1, 2 or -1.
        const int n = f.table->count();
        if (f.declaredOutputs < 0 || f.declaredInputs < 0 || int64_t(f.declaredOutputs) + f.declaredInputs > n)
            return false;
        for (int p = 0; p < n; ++p) {
            const SymbolEntry* e = f.table->entryAt(p);
            if (e == nullptr) return false;
            if (e->kind == Kind::ARG_OUT) {
                const intptr_t a = e->value.word;
                if (!((a >= 1 && a <= f.declaredOutputs) || (a <= -1 && a >= -intptr_t(f.declaredInputs))))
                    return false;
            }
            // An alias slot of -k names local position k - 1, which must lie below the count; slot
            // -1 is position 0.
            if (e->hasFlag(SymbolEntry::ARGUMENT_ALIAS) && e->argumentSlot < 0 && int64_t(-1) - e->argumentSlot >= n)
                return false;
        }
        return true;
    }

    QalixProgram& engine_;
    VArchiver& ar_;
};

// Reads the version and the module records; 0, or the error code.
int readHead(QalixProgram& engine, VArchiver& ar, Library& lib) {
    // Four ASCII digits give major and minor. Only major 2 with minor 0 to 4 loads, so 0203 is
    // accepted and 0301 is not.
    char digits[4] = {};
    const int got = ar.getBytes(digits, 4);
    if (got != 4) {
        char line[64];
        std::snprintf(line, sizeof line, "Read Error (%d)\n", got);
        engine.printText(line, 1);
        return errorFileReadWrite;
    }
    for (char c : digits)
        if (c < '0' || c > '9') return errorLibraryVersion;
    const int major = (digits[0] - '0') * 10 + (digits[1] - '0');
    const int minor = (digits[2] - '0') * 10 + (digits[3] - '0');
    if (major != 2 || minor > 4) return errorLibraryVersion;
    // Minor 0 files have no module records.
    if (minor > 0) {
        VContainer records(LibraryFiles::moduleRecordBytes);
        if (!ar.getContainer(records) || records.count() > maxModuleRecords ||
            (records.count() > 0 && records.elementSize() != LibraryFiles::moduleRecordBytes))
            return errorFileReadWrite;
        for (int k = 0; k < records.count(); ++k) {
            const char* name = reinterpret_cast<const char*>(records.at(k));
            const size_t length = strnlen(name, LibraryFiles::moduleNameBytes);
            // A name must end with a NUL inside its moduleNameBytes; a record that fills them is
            // rejected.
            if (length == size_t(LibraryFiles::moduleNameBytes)) return errorFileReadWrite;
            lib.modules.emplace_back(name, length);
        }
    }
    return 0;
}

int readLibrary(QalixProgram& engine, VArchiver& ar, Library& lib) {
    if (const int head = readHead(engine, ar, lib)) return head;
    Reader reader(engine, ar);
    if (!reader.readTable(lib.table, false) || ar.failed()) return errorFileReadWrite;
    return 0;
}

// Every compiled function of the library, merged or not, against the library's own table
// (what its code was compiled for); a built-in's word names the engine's built-in of that
// name, as the link will make it.
bool codeVerified(QalixProgram& engine, const Library& lib) {
    const LoadedTable& table = lib.table;
    CodeCheck::Symbols symbols;
    symbols.globalSymbols = int(table.entries.size());
    // Word positions are checked before the key is used, so a word outside the library table maps
    // to -1.
    symbols.builtinOf = [&](int32_t word) -> int {
        if (word < 0 || size_t(word) >= table.entries.size() || !isBuiltinKind(table.entries[size_t(word)]->kind))
            return -1;
        const SymbolEntry* e = engine.globalTable->find(table.keys[size_t(word)].c_str(), 0);
        return e != nullptr && isBuiltinKind(e->kind) ? int(e->value.word) : -1;
    };
    for (const Cell& entry : table.entries) {
        if (!ownsFunction(entry.get())) continue;
        const FunctionFrame& f = *entry->value.function;
        symbols.localSymbols = f.table->count();
        // kindOf resolves non-negative words against the library table and negative ones against
        // the function's locals, with word -1 being local 0.
        symbols.kindOf = [&](int32_t word) -> int32_t {
            const SymbolEntry* e =
                word >= 0 ? (size_t(word) < table.entries.size() ? table.entries[size_t(word)].get() : nullptr)
                          : f.table->entryAt(int(int64_t(-1) - word));
            return e != nullptr ? e->kind : -1;
        };
        if (!CodeCheck::verify(f.code->words(), f.code->count(), symbols).ok()) return false;
    }
    return true;
}

bool moduleRegistered(const QalixProgram& engine, const std::string& name) {
    if (engine.modules == nullptr) return false;
    for (const ModuleRecord& m : *engine.modules)
        if (strncasecmp(m.name, name.c_str(), sizeof m.name) == 0) return true;
    return false;
}

// The built-in (graphics) module is the one module a library brings back: it is the engine's own.
void registerModules(QalixProgram& engine, const std::vector<std::string>& names, size_t count) {
    const char* builtin = engine.builtinModule.name;
    // count caps how many names are looked at; list passes 1.
    for (size_t k = 0; k < names.size() && k < count; ++k)
        if (builtin[0] != '\0' && !moduleRegistered(engine, names[k]) && strcasecmp(names[k].c_str(), builtin) == 0)
            engine.registerBuiltinModule();
}

// --- merging and relinking ---

using Use = CodeCheck::SymbolUse;

// Planning and relinking touch only this object, and commit alone installs. target_ maps each
// library position to an engine position, or -1 while unplanned. New entries take positions from
// base_, the global count at construction, upward in the order they are planned.
class Merge {
public:
    Merge(QalixProgram& engine, Library& lib)
        : engine_(engine),
          global_(*engine.globalTable),
          lib_(lib),
          base_(global_.count()),
          target_(lib.table.entries.size(), -1) {}

    // Plans where every entry goes and relinks the loaded (verified) code into copies; 0, or
    // the error code of a damaged library (nothing changed then).
    int prepare() {
        // Only compiled functions carry code. Their words are copied, so the loaded code stays as
        // it was until finish puts the relinked words in.
        plan();
        for (size_t k = 0; k < pending_.size(); ++k) {
            Pending& p = pending_[k];
            if (p.entry == nullptr || !isCompiledKind(p.entry->kind)) continue;
            const MachineContainr* code = p.entry->value.function->code;
            std::vector<int32_t> words(code->words(), code->words() + code->count());
            if (!relink(words)) return errorFileReadWrite;
            // relink can grow pending_ through link, so the slot is looked up again by index; the
            // reference p may no longer be valid.
            pending_[k].words = std::move(words);
        }
        return 0;
    }

    // Enters the planned entries and the relinked code; answers false when a link was
    // missing or of the wrong kind (its message printed).
    bool commit() {
        // Fills go first, into the engine's existing undefined entries, which keep their
        // positions.
        for (Pending& p : pending_)
            if (p.into != nullptr) fill(p);
        // New entries are stored in the order their positions were handed out: base_, base_ + 1,
        // and so on.
        for (size_t k : newPositions_) {
            Pending& p = pending_[k];
            if (p.entry == nullptr) {
                // A name the code refers to but the library does not define becomes an UNDEF
                // entry.
                global_.install(p.key.c_str(), Kind::UNDEF, 0);
                continue;
            }
            // The cell leaves the library's Cell, so the deleter no longer frees it.
            SymbolEntry* e = lib_.table.entries[size_t(p.from)].release();
            finish(p, e);
            e->flags &= ~uint32_t(SymbolEntry::REMOVED);
            global_.storeChecked(global_.makeKey(p.key.c_str()), e, false);
        }
        // Messages from link are printed only now. The merge has already gone in, and false only
        // reports the bad links.
        for (const std::string& m : messages_) engine_.printText(m.c_str(), 1);
        if (!messages_.empty()) numora::debugPrintf("BugBreak\r\n");
        return messages_.empty();
    }

private:
    struct Pending {
        std::string key;
        SymbolEntry* entry = nullptr;  // null: a new undefined entry of that name
        int from = -1;
        SymbolEntry* into = nullptr;  // an undefined entry of the engine that takes the value
        std::vector<int32_t> words;
    };

    // An entry of the engine that defines nothing: a name met before it had a value.
    static bool definesNothing(const SymbolEntry* e) {
        return (e->kind == Kind::UNDEF || e->kind == Kind::UNDEF_FUNCTION) && e->source == nullptr &&
               !e->hasFlag(SymbolEntry::SYSTEM_VARIABLE | SymbolEntry::RESCANS_PATH | SymbolEntry::MODULE_FUNCTION);
    }

    // REMOVED entries and keyless ones are never placed. merged covers values, scripts and
    // functions with their own code under a variable-style name.
    void plan() {
        auto& entries = lib_.table.entries;
        for (size_t p = 0; p < entries.size(); ++p) {
            SymbolEntry* e = entries[p].get();
            const std::string& key = lib_.table.keys[p];
            if (e->hasFlag(SymbolEntry::REMOVED) || key.empty()) continue;
            const bool merged =
                (e->kind == Kind::DARRAY || e->kind == Kind::EMPTY || e->kind == Kind::CMND_FILE || ownsFunction(e)) &&
                VariableRecords::isVariableName(key);
            SymbolEntry* existing = global_.find(key.c_str(), 0);
            // An engine entry that defines nothing is filled in place, once per key; planned_
            // guards against duplicates.
            if (existing != nullptr && merged && definesNothing(existing) &&
                planned_.find(global_.makeKey(key.c_str())) == planned_.end()) {
                target_[p] = existing->index;
                fills_[existing->index] = pending_.size();
                pending_.push_back(Pending{key, e, int(p), existing, {}});
                planned_[global_.makeKey(key.c_str())] = existing->index;
                continue;
            }
            // Any other key already in the engine or already planned links to that position, and
            // the library's entry is not merged. So if the engine already has f, the library's
            // calls to f reach the engine's f.
            const int known = knownPosition(key);
            if (known >= 0) {
                target_[p] = known;
                continue;
            }
            // Entries that are not merged and have no engine position stay -1, and are added only
            // if code links to them.
            if (merged) target_[p] = addPending(key, e, int(p));
        }
    }

    int knownPosition(const std::string& key) {
        if (const SymbolEntry* existing = global_.find(key.c_str(), 0)) return existing->index;
        auto it = planned_.find(global_.makeKey(key.c_str()));
        return it != planned_.end() ? it->second : -1;
    }

    // With 100 global entries, the first new entry gets position 100 and the next 101.
    int addPending(const std::string& key, SymbolEntry* e, int from) {
        const int position = base_ + int(newPositions_.size());
        newPositions_.push_back(pending_.size());
        pending_.push_back(Pending{key, e, from, nullptr, {}});
        planned_[global_.makeKey(key.c_str())] = position;
        return position;
    }

    // Fills are checked first, then positions from base_ up; an unfilled position below base_ is
    // an untouched engine entry, which gives null.
    const Pending* pendingAt(int position) const {
        auto it = fills_.find(position);
        if (it != fills_.end()) return &pending_[it->second];
        if (position >= base_) return &pending_[newPositions_[size_t(position - base_)]];
        return nullptr;
    }

    // A pending undefined entry counts as UNDEF.
    int32_t plannedKind(int position) const {
        const Pending* p = pendingAt(position);
        if (p == nullptr) return global_.entryAt(position)->kind;
        return p->entry != nullptr ? p->entry->kind : int32_t(Kind::UNDEF);
    }

    // The relinked code goes in and the running engine owns the function.
    void finish(Pending& p, SymbolEntry* e) {
        if (e->kind == Kind::CMND_FILE || isCompiledKind(e->kind)) e->flags |= fromLibrary;
        if (isCompiledKind(e->kind)) {
            FunctionFrame* f = e->value.function;
            for (size_t k = 0; k < p.words.size(); ++k) f->code->put(int32_t(k), p.words[k]);
            f->engine = &engine_;
        }
    }

    // The library's value moves into the engine's undefined entry, which keeps its place.
    void fill(Pending& p) {
        SymbolEntry* e = p.entry;
        finish(p, e);
        SymbolEntry* into = p.into;
        engine_.keepReadValues(into);
        into->releaseValue();
        into->kind = e->kind;
        into->value = e->value;
        into->argumentSlot = e->argumentSlot;
        into->secondWord = 0;
        // These flags are kept from into; every other flag comes from the library entry, minus
        // REMOVED.
        const uint32_t engineFlags =
            SymbolEntry::HELD | SymbolEntry::IMPLICIT_RESULT | SymbolEntry::NAME_SHARED | SymbolEntry::LOCAL_SHARED;
        into->flags = (into->flags & engineFlags) | (e->flags & ~uint32_t(SymbolEntry::REMOVED) & ~engineFlags);
        // The library cell gives up its value to into and is left as UNDEF with a zero word.
        e->value.word = 0;
        e->kind = Kind::UNDEF;
        global_.noteChange();
    }

    // The engine position for a library symbol word; -1 when the word is outside the library.
    int link(int32_t word, Use use) {
        if (word < 0 || size_t(word) >= target_.size()) return -1;
        int t = target_[size_t(word)];
        const std::string& key = lib_.table.keys[size_t(word)];
        // A word with no target gets a new undefined entry, unless its key is empty or it is used
        // as a built-in.
        if (t < 0) {
            if (key.empty() || use == Use::Builtin) return -1;
            t = addPending(key, nullptr, -1);
            target_[size_t(word)] = t;
        }
        const int32_t kind = plannedKind(t);
        const Pending* planned = pendingAt(t);
        const bool undefined = planned != nullptr && planned->entry == nullptr;
        char line[160];
        line[0] = 0;
        // Builtin needs an untouched engine entry of built-in kind. The other uses always keep the
        // position and record a message for an undefined or mismatched kind, so one load reports
        // every bad link; a script call to a DARRAY name records "not a script file".
        switch (use) {
        case Use::Builtin:
            return planned == nullptr && isBuiltinKind(kind) ? t : -1;
        case Use::Script:
            if (undefined)
                std::snprintf(line, sizeof line, "%s - Undefined command\n", key.c_str());
            else if (kind != Kind::CMND_FILE && kind != Kind::CMND)
                std::snprintf(line, sizeof line, "%s, type=%d, not a script file\n", key.c_str(), kind);
            break;
        case Use::Call:
            if (undefined)
                std::snprintf(line, sizeof line, "%s - Undefined function\n", key.c_str());
            else if (!isCompiledKind(kind) && kind != Kind::CMND)
                std::snprintf(line, sizeof line, "%s, type=%d, not a function name\n", key.c_str(), kind);
            break;
        case Use::Variable:
            if (undefined)
                std::snprintf(line, sizeof line, "%s - Undefined variable\n", key.c_str());
            else if (kind != Kind::DARRAY && kind != Kind::EMPTY && kind != Kind::CONSTANT && kind != Kind::CMND &&
                     kind != Kind::UNDEF)
                std::snprintf(line, sizeof line, "%s, type=%d, not a variable\n", key.c_str(), kind);
            break;
        }
        if (line[0] != 0) messages_.emplace_back(line);
        return t;
    }

    // Rewrites every global symbol word of the code to its engine position; false when the
    // code is malformed or names what cannot be linked.
    bool relink(std::vector<int32_t>& w) {
        CodeCheck::Visitor visit;
        visit.symbol = [&](int at, Use use) {
            int32_t& word = w[size_t(at)];
            // Negative words are locals and stay as they are; a negative word in a built-in slot
            // fails.
            if (word < 0) return use != Use::Builtin;  // a local keeps its word
            const int t = link(word, use);
            if (t < 0) return false;
            word = t;
            return true;
        };
        // Only linked built-ins reach this: entries the engine had before the merge.
        auto builtinOf = [this](int32_t symbol) { return int(global_.entryAt(symbol)->value.word); };
        return CodeCheck::walk(w.data(), int(w.size()), builtinOf, visit).ok();
    }

    QalixProgram& engine_;
    SymbolTable& global_;
    Library& lib_;
    const int base_;
    std::vector<int> target_;
    std::vector<Pending> pending_;
    // Pending entries by position: new positions from base_ on, and filled engine entries.
    std::vector<size_t> newPositions_;
    std::unordered_map<int, size_t> fills_;
    // Keys go through makeKey, so names that makeKey treats alike are planned only once.
    std::unordered_map<std::string, int> planned_;
    std::vector<std::string> messages_;
};

// Opens an existing regular file for reading (never waits on a FIFO).
bool openForReading(VArchiver& ar, const std::string& path) {
    struct stat st;
    // stat is called first, so anything other than a regular file is refused before open.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ar.open(path.c_str(), VArchiver::Read);
}

}  // namespace

namespace {

// The module records and the global table after the version digits.
bool writeBody(QalixProgram& engine, VArchiver& ar) {
    // Each record holds the name, cut to moduleNameBytes - 1 so a NUL always follows, then a
    // 4-byte handle with the low byte first: -1 for the built-in module, 0 for any other.
    VContainer records(LibraryFiles::moduleRecordBytes);
    if (engine.modules != nullptr)
        for (const ModuleRecord& m : *engine.modules) {
            unsigned char bytes[LibraryFiles::moduleRecordBytes] = {};
            std::memcpy(bytes, m.name, strnlen(m.name, LibraryFiles::moduleNameBytes - 1));
            const int32_t handle = m.handle == ModuleRecord::builtinHandle ? -1 : 0;
            for (int k = 0; k < 4; ++k)
                bytes[LibraryFiles::moduleNameBytes + k] = (unsigned char)(uint32_t(handle) >> (8 * k));
            records.append(bytes);
        }
    ar.putContainer(records);
    writeTable(engine, ar, *engine.globalTable);
    return !ar.failed();
}

}  // namespace

// The version digits are written first, then the body; the result is false if either write fails.
bool LibraryFiles::write(QalixProgram& engine, VArchiver& ar) {
    return ar.putBytes(version, 4) == 4 && writeBody(engine, ar);
}

// The stages run in order: read, verify code, plan and relink, register modules, commit. A failure
// before commit leaves the global table untouched, and the Library's Cells free whatever was not
// merged.
int LibraryFiles::read(QalixProgram& engine, VArchiver& ar) {
    Library lib;
    if (const int code = readLibrary(engine, ar, lib)) return code;
    if (!codeVerified(engine, lib)) return errorFileReadWrite;
    Merge merge(engine, lib);
    if (const int code = merge.prepare()) return code;
    registerModules(engine, lib.modules, lib.modules.size());
    // A commit with bad links returns errorOperationFailed, even though its entries are already
    // in.
    return merge.commit() ? 0 : errorOperationFailed;
}

// Reads without verifying or merging. Only the first module name is offered for registering, and
// the listing shows names from the second on, marking those already registered.
int LibraryFiles::list(QalixProgram& engine, VArchiver& ar, std::string& lines) {
    Library lib;
    if (const int code = readLibrary(engine, ar, lib)) return code;
    registerModules(engine, lib.modules, 1);
    std::vector<std::string> out;
    for (size_t k = 1; k < lib.modules.size(); ++k)
        out.push_back("dll :\t\t" + lib.modules[k] +
                      (moduleRegistered(engine, lib.modules[k]) ? "\talready exists !" : "") + "\r\n");
    for (size_t p = 0; p < lib.table.entries.size(); ++p) {
        const SymbolEntry* e = lib.table.entries[p].get();
        const std::string& key = lib.table.keys[p];
        if (e->hasFlag(SymbolEntry::REMOVED)) continue;
        const char* label = nullptr;
        // Only values, scripts and functions get a label; other kinds are not listed.
        if ((e->kind == Kind::DARRAY || e->kind == Kind::EMPTY) &&
            !e->hasFlag(SymbolEntry::RESCANS_PATH | SymbolEntry::IMPLICIT_RESULT))
            label = "variable :   \t";
        else if (e->kind == Kind::CMND_FILE)
            label = "procedure :\t";
        else if (isCompiledKind(e->kind))
            label = e->hasFlag(SymbolEntry::MODULE_FUNCTION) ? "dll function :\t" : "function :   \t";
        if (label == nullptr) continue;
        const bool exists = !key.empty() && engine.globalTable->find(key.c_str(), 0) != nullptr;
        out.push_back(label + key + (exists ? "\talready exists !" : "") + "\r\n");
    }
    // Lines are sorted by collation, so the labels group the kinds together.
    std::sort(out.begin(), out.end(), numora::CollateLess{});
    lines.clear();
    for (const std::string& l : out) lines += l;
    return 0;
}

// An empty name gives the default library name, and .mlb is always appended.
void LibraryFiles::saveLibrary(QalixProgram& engine, const std::string& name) {
    const std::string fileName = (name.empty() ? std::string("numora") : name) + ".mlb";
    VArchiver ar;
    char line[QalixProgram::detailBytes + 64];
    if (!ar.open(fileName.c_str(), VArchiver::Create)) {
        std::snprintf(line, sizeof line, "Error opening %s for writing\n", fileName.c_str());
        engine.printText(line, 1);
        fileError(engine, fileName, errorOpenFile);
        return;
    }
    // The version is written here directly, so a short write is reported with its byte count.
    const int written = ar.putBytes(version, 4);
    if (written != 4) {
        std::snprintf(line, sizeof line, "Write Error (%d)\n", written);
        engine.printText(line, 1);
        engine.setErrorCode(errorFileReadWrite);
        return;
    }
    const bool ok = writeBody(engine, ar);
    // A failed close is treated like a failed write.
    if (!ar.close() || !ok) fileError(engine, fileName, errorFileReadWrite);
}

// The file is looked up along the search path. errorFileReadWrite goes through fileError with the
// file name; any other code is set directly.
void LibraryFiles::loadLibrary(QalixProgram& engine, const std::string& name) {
    const std::string fileName = (name.empty() ? std::string("numora") : name) + ".mlb";
    VArchiver ar;
    if (!openForReading(ar, SearchPathFile::locate(engine, fileName))) {
        char line[QalixProgram::detailBytes + 64];
        std::snprintf(line, sizeof line, "Error opening %s for reading\n", fileName.c_str());
        engine.printText(line, 1);
        fileError(engine, fileName, errorOpenFile);
        return;
    }
    const int code = read(engine, ar);
    ar.close();
    if (code == errorFileReadWrite)
        fileError(engine, fileName, code);
    else if (code != 0)
        engine.setErrorCode(code);
}

// Opens and reads like loadLibrary but only prints. A blank line follows whatever the outcome.
void LibraryFiles::listLibrary(QalixProgram& engine, const std::string& name) {
    const std::string fileName = (name.empty() ? std::string("numora") : name) + ".mlb";
    VArchiver ar;
    if (!openForReading(ar, SearchPathFile::locate(engine, fileName))) {
        char line[QalixProgram::detailBytes + 64];
        std::snprintf(line, sizeof line, "Error opening %s for reading\n", fileName.c_str());
        engine.printText(line, 1);
        fileError(engine, fileName, errorOpenFile);
        return;
    }
    std::string lines;
    const int code = list(engine, ar, lines);
    ar.close();
    if (code == 0) {
        const std::string text = "Numora Library " + fileName + " contains :\r\n" + lines;
        engine.printText(text.c_str(), 1);
    } else if (code == errorFileReadWrite) {
        fileError(engine, fileName, code);
    } else {
        engine.setErrorCode(code);
    }
    engine.printText("\r\n", 1);
}

// Argument 0 saves, 1 loads each named file in turn and stops at the first error, and anything
// else lists. Save and list use only the first name, and with no names one empty name stands for
// the default.
void opLibraryFile(QalixProgram& engine, int argument) {
    std::vector<std::string> names = takeFileWords(engine);
    if (names.empty()) names.emplace_back();
    switch (argument) {
    case 0:
        LibraryFiles::saveLibrary(engine, names[0]);
        break;
    case 1:
        for (const std::string& n : names) {
            LibraryFiles::loadLibrary(engine, n);
            if (engine.errorCode != 0) break;
        }
        break;
    default:
        LibraryFiles::listLibrary(engine, names[0]);
        break;
    }
}
