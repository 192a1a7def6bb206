// SymbolTable - an ordered table of (key, cell) pairs, and the program-file index.
//
// Every name the language knows lives in a table: the engine's global table
// (kind 0: command-level variables, built-in names, functions), parser and
// function-prototype tables (kind 1) and the locals of one call (kind 2, which
// shares keys and side lists with its prototype so that a name has the same
// position in the prototype and in every call). Positions never move: a
// removed entry stays as a tombstone and a re-entered name gets a new
// position. The global table is searched newest first, the others oldest
// first; a key dictionary gives stored names a one-probe path. Functions match
// case-blind, so a dictionary miss alone proves nothing; beside the key list
// goes the set of every key it ever held with A-Z folded (never pruned: a
// superset), and a name whose folded form is not in it can match no entry, so
// a new name is answered without a scan of the table.
//
// The global table also keeps the program-file index: the .m files of the
// current directory and the _NUMOPATH directories, found case-blind but kept
// under their real on-disk names, sorted by the lower-cased name, an earlier
// directory hiding later ones.
#pragma once

#include "platform/classlib/VObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/SymbolEntry.h"

class QalixProgram;

class SymbolTable : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    enum TableKind { GLOBAL_TABLE = 0, PROTOTYPE_TABLE = 1, CALL_TABLE = 2 };
    // Which side lists a table owns.
    enum ListFlag {
        OWNS_KEYS = 1,
        OWNS_DICTIONARY = 2,
        OWNS_DIRECTORIES = 4,
        OWNS_INDEX = 8,
        OWNS_SOURCE_FILES = 16,
        SHARES_LISTS = 128,
    };
    static constexpr int maxNameLength = 50;
    static constexpr int searchPathBytes = 513;

    // One .m file of the index: the path to open (real on-disk spelling), the
    // position of its directory in the scan, and the lower-cased file name as
    // the comparison key.
    struct ProgramFile {
        std::string path;
        int directory = 0;
        std::string name;
        int marker = 0;
    };

    using KeyList = std::vector<std::unique_ptr<std::string>>;
    using Dictionary = std::unordered_map<std::string, int>;
    using FoldedKeySet = std::unordered_set<std::string>;
    using DirectoryList = std::vector<std::string>;
    using ProgramFileIndex = std::vector<ProgramFile>;

    SymbolTable(QalixProgram* engine, int kind);
    // The form the class registry uses: only the index and the dictionary (and a BUG line).
    SymbolTable();
    ~SymbolTable() override;
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    // A call table takes the lists it does not own from its prototype (inline: every call does it).
    bool copyListsFrom(const SymbolTable& prototype) {
        if (!(listFlags_ & SHARES_LISTS)) return false;
        if (!(listFlags_ & OWNS_KEYS)) {
            keys_ = prototype.keys_;
            foldedKeys_ = prototype.foldedKeys_;
        }
        if (!(listFlags_ & OWNS_DICTIONARY)) dictionary_ = prototype.dictionary_;
        if (!(listFlags_ & OWNS_DIRECTORIES)) directories_ = prototype.directories_;
        if (!(listFlags_ & OWNS_SOURCE_FILES)) sourceFiles_ = prototype.sourceFiles_;
        count_ = prototype.count_;
        ensureSlot(count_ - 1);
        return true;
    }
    // copyListsFrom for a call table that shares that prototype's lists already (it served the
    // prototype's last call and nothing changed them since), with a slot for every entry.
    void reopenFor(int prototypeCount) { count_ = prototypeCount; }
    // Copies kind, list flags, the entry slots, keys and counters (a compiled function copied).
    void copyFrom(const SymbolTable& other);
    void rebuildDictionary();
    void noop() {}

    // --- lookups: null or -1 when nothing matches; mode 1 also sees removed entries ---
    SymbolEntry* find(const char* name, int mode = 0);
    SymbolEntry* search(const std::string* key, int mode = 0);
    SymbolEntry* findFunction(const char* name, int mode);
    int indexOf(const char* name, int mode = 0) const;
    // The newest entry of key that is no variable and names a value (a function, script,
    // built-in or constant; functions match case-blind), removed ones passed over; or null.
    SymbolEntry* functionOrConstant(const std::string& key);
    // Inline: the run loop reads a cell per symbol word.
    SymbolEntry* entryAt(int position) const {
        return size_t(unsigned(position)) < slots_.size() ? slots_[size_t(position)] : nullptr;
    }
    const std::string* keyAt(int position) const {
        return keys_ != nullptr && size_t(unsigned(position)) < keys_->size() ? (*keys_)[size_t(position)].get()
                                                                              : nullptr;
    }
    // The key a name is stored under: its first 50 characters, lower-cased when case-blind.
    std::string makeKey(const char* name) const;
    // Changes whenever an entry is stored, an entry changes what it names in place (a
    // library's value merged into it) or names compare otherwise; unique across every table of the process, so a
    // lookup kept with it is known to be current while it stays the same.
    uint64_t changeStamp() const { return changeStamp_; }
    void noteChange();

    // --- install operations: each makes a cell and stores it without replacing ---
    SymbolEntry* installScalar(const char* name, int kind, double x);
    SymbolEntry* installArgument(const char* name, int n);
    SymbolEntry* install(const char* name, int kind, intptr_t word);
    SymbolEntry* installFunction(const char* name, int module, int number);
    SymbolEntry* installFunctionAt(const char* name, std::unique_ptr<SymbolEntry::SourceRecord> record);
    SymbolEntry* installBuiltinScalar(const char* name, int kind, double x);
    SymbolEntry* installBuiltinComplex(const char* name, int kind, double re, double im);
    SymbolEntry* installBuiltin(const char* name, int kind, intptr_t number);
    SymbolEntry* installBuiltinString(const char* name, int kind, const char* text);
    SymbolEntry* installReplacing(const char* name, int kind, intptr_t word);
    // The variable of that name a clear removed, back in the table still undefined; null when
    // there is none. Code compiled before the clear names that entry, so a name entered
    // again after it must be the same variable, or a store by code compiled later (eval,
    // a script) would be lost to the statements after it.
    SymbolEntry* reviveCleared(const char* name);
    int store(const std::string& key, SymbolEntry* entry) { return storeChecked(key, entry, false); }
    // The variable a name would be as an assignment's target, without making it visible: the
    // variable entry of that name found first (its value, if any, untouched), else a new
    // entry that stays removed (lookups pass over it) until a store gives it a value. So code
    // compiled now can name the variable while the name keeps meaning what it means now.
    SymbolEntry* variableOf(const char* name);
    // The variable of that key when it holds a value now (SymbolEntry::holdsVariableValue);
    // null otherwise.
    SymbolEntry* variableNamed(const std::string& key);
    // Global table: the functions, built-ins, scripts and constants of key are marked
    // NAME_SHARED (a variable of their name holds or may hold a value); refreshShared clears
    // the mark where no variable of the name is left, so calls cost what they did;
    // noteShown marks a variable's name when a store shows the variable (it was removed).
    void markShared(const std::string& key);
    void refreshShared();
    void noteShown(const SymbolEntry* variable);
    // Global table: a function's own variable of key exists (or may, in a running call): the
    // entries of key are marked LOCAL_SHARED, and so is any entered later.
    void markLocallyShared(const std::string& key);
    // Global table: whether some name of locals (a function's table) is a key markLocallyShared
    // was given. The answer for a function's table stays the same while localNamesStamp does:
    // it moves whenever markLocallyShared is called (which every variable entering a running
    // call calls), unique across every table of the process.
    bool sharesLocalName(const SymbolTable& locals) const;
    uint64_t localNamesStamp() const { return localNamesStamp_; }

    // Stores entry at the next position under key; answers the position (-1 for a null entry).
    int storeChecked(const std::string& key, SymbolEntry* entry, bool replace);
    // Marks the entry of key removed (globals are kept); answers its position, or -1.
    // In the global table the relations of that position go too.
    int clearEntry(const char* key);
    // The same for the entry at position p, whatever else its name names.
    int clearEntryAt(int p);
    // Frees every entry held by the table.
    void clear();
    // As clear(), and every slot is emptied, the entries not held (handed on elsewhere) too,
    // in one pass; the slots keep their storage for the next fill.
    void clearAllSlots();
    // As clearAllSlots(), except that a held cell stays in its slot with its value let go and
    // its fields as a fresh held cell's: a call table keeps its cells for the next call, which
    // then takes none from the pool. True when a held cell's array had its data at watched
    // (looked at before the array goes; null: no look).
    // Inline for the cells a call most often leaves (an output handed on, no longer held; an
    // argument that only shared its caller's array; a local that never took a value); the first
    // other cell and the rest go the general way.
    // dataIsWatched(cell) answers for a cell of an array kind whether its array (perhaps null)
    // has its data at watched, inline where the array classes are known.
    template <class DataIsWatched>
    bool emptyHeldCells(const double* watched, DataIsWatched dataIsWatched) {
        bool seen = false;
        SymbolEntry** slot = slots_.data();
        SymbolEntry** const end = slot + slots_.size();
        for (; slot != end; ++slot) {
            SymbolEntry* const entry = *slot;
            if (entry == nullptr) continue;
            if (!entry->hasFlag(SymbolEntry::HELD)) {
                *slot = nullptr;
                continue;
            }
            if (entry->source != nullptr) break;
            const int32_t kind = entry->kind;
            SymbolEntry* const previous = entry->previousAlias;
            SymbolEntry* const next = entry->nextAlias;
            const bool linked = previous != nullptr || next != nullptr;
            if (kind == SymbolEntry::DARRAY || kind == SymbolEntry::CONSTANT) {
                if (!linked) break;
                if (watched != nullptr && !seen) seen = dataIsWatched(entry);
                leaveChain(previous, next);
            } else if (!((kind == SymbolEntry::UNDEF || kind == SymbolEntry::EMPTY) && entry->value.word == 0 &&
                         !linked)) {
                break;
            }
            resetHeldCell(entry);
        }
        if (slot != end) seen = emptyHeldCellsFrom(slot, watched, seen);
        count_ = 0;
        lastPosition_ = -1;
        lastEntry_ = nullptr;
        lastKey_ = nullptr;
        return seen;
    }
    // Frees the held cells at positions from `from` on and empties those slots.
    void releaseSlotsFrom(int from);
    size_t slotCount() const { return slots_.size(); }
    // The slots themselves (slotCount() of them), valid until an entry is stored.
    SymbolEntry* const* slotData() const { return slots_.data(); }
    SymbolEntry** mutableSlots() { return slots_.data(); }

    // --- search path and program-file index ---
    // The text of _NUMOPATH (at most 512 characters) when it is a string variable; none
    // when an element before its end is no character code.
    void searchPath(char buf[searchPathBytes]) const;
    std::string searchPathText() const;
    // Rebuilds the directory list and the index (pattern null: "*.m").
    void scanPath(const char* pattern = nullptr);
    // 2 (or 1 for a marked record) when name.m is in the index, else 0.
    int findProgramFile(const char* name) const;
    // The index record of name.m, or null.
    const ProgramFile* programFile(const char* name) const;
    // 1 when the index gives this very file for its name.
    int isIndexedPath(const char* path) const;
    // Enters one file into the index when it is the file the search list finds for its name.
    int addProgramFile(const char* path);
    ProgramFileIndex* programFileIndex() const { return index_; }
    const DirectoryList* directories() const { return directories_; }

    // --- reading a program text that defines functions ---
    // Defines every function of text and hands back the statements before the first.
    void splitScriptFile(const char* text, const char* fileName, int baseLine, std::string* leading);
    void defineFunctionEntry(const char* name, const char* text, const char* fileName, int baseLine, size_t start,
                             size_t end, int lineIndex);

    // Puts a cell at a position of a call table (whose keys are its prototype's); no key is stored.
    void placeEntry(int position, SymbolEntry* entry) {
        if (position < 0) return;
        if (slots_.size() <= size_t(position)) slots_.resize(size_t(position) + 1);
        slots_[size_t(position)] = entry;
    }

    // Path of the .m file entry `position` was compiled from, or null.
    const std::string* sourceFileAt(int position) const;
    void setSourceFile(int position, const std::string& path);

    int kind() const { return kind_; }
    int caseSensitive() const { return caseSensitive_; }
    // Names may find other entries afterwards: a change.
    void setCaseSensitive(int on) {
        caseSensitive_ = on ? 1 : 0;
        noteChange();
    }
    int count() const { return count_; }
    int leadingGlobals() const { return leadingGlobals_; }
    int lastPosition() const { return lastPosition_; }
    int listFlags() const { return listFlags_; }
    int directoryCount() const { return directoryCount_; }
    int autoLoad() const { return autoLoad_; }
    void setAutoLoad(int on) { autoLoad_ = on; }
    QalixProgram* engine() const { return engine_; }
    // Table index of a position: the position itself in the global table, -1 - position elsewhere.
    int indexOfPosition(int position) const { return kind_ == GLOBAL_TABLE ? position : -1 - position; }

private:
    // A held cell without a source record back in a fresh held cell's state (the record is
    // known to be null, so its reset is spared).
    static void resetHeldCell(SymbolEntry* entry) {
        entry->index = 0;
        entry->kind = SymbolEntry::UNDEF;
        entry->argumentSlot = 0;
        entry->flags = SymbolEntry::HELD;
        entry->previousAlias = nullptr;
        entry->nextAlias = nullptr;
        entry->value.word = 0;
        entry->secondWord = 0;
    }
    // A cell between previous and next (not both null) leaves their alias chain; its own links
    // are reset with the cell.
    static void leaveChain(SymbolEntry* previous, SymbolEntry* next) {
        if (previous != nullptr) {
            previous->nextAlias = next;
            if (next != nullptr) next->previousAlias = previous;
        } else {
            next->previousAlias = nullptr;
        }
    }
    // Whether the cell's array (if any) has its data at watched.
    static bool holdsData(const SymbolEntry* entry, const double* watched);
    // emptyHeldCells' general way from slot to the end (seen: what the slots before found).
    bool emptyHeldCellsFrom(SymbolEntry** slot, const double* watched, bool seen);
    void releaseHeld(SymbolEntry* entry);
    bool matches(const SymbolEntry* entry, const std::string& stored, const std::string& key, bool* exact) const;
    SymbolEntry* enterCandidate(SymbolEntry* candidate, int candidatePosition, const std::string& keyText);
    void recordLast(int position);
    // Sets flag on the functions, scripts, built-ins and constants of key.
    void markEntriesOf(const std::string& key, uint32_t flag);
    // The entry the dictionary's hint names for key (null without one).
    SymbolEntry* hinted(const std::string& key) const;
    // A store into the global table: entries of one name that are and are not variables mark
    // each other (NAME_SHARED), and the variable stays the one the name finds first.
    bool keepsVariableFirst(const std::string& key, SymbolEntry* entry);
    // Keeps the folded form of a key entering the key list.
    void noteFoldedKey(const std::string& key) {
        if (foldedKeys_ != nullptr) foldedKeys_->insert(foldedKey(key));
    }
    static std::string foldedKey(const std::string& key);
    // False only when no entry can match key, exactly or case-blind (no set: not known).
    bool mayHold(const std::string& key) const {
        return foldedKeys_ == nullptr || foldedKeys_->count(foldedKey(key)) != 0;
    }
    void bug(int line) const;
    void ensureSlot(int position) {
        if (position >= 0 && slots_.size() <= size_t(position)) slots_.resize(size_t(position) + 1, nullptr);
    }
    // The file of that name in the search directories (case-blind), or "".
    std::string locateOnSearchList(const std::string& fileName) const;

    int kind_;
    int caseSensitive_ = 1;
    int lastPosition_ = -1;
    int autoLoad_ = 1;
    int leadingGlobals_ = 0;
    int count_ = 0;
    uint64_t changeStamp_ = 0;
    int listFlags_ = 0;
    int directoryCount_ = 0;
    SymbolEntry* lastEntry_ = nullptr;
    const std::string* lastKey_ = nullptr;
    QalixProgram* engine_;
    ProgramFileIndex* index_ = nullptr;
    KeyList* keys_ = nullptr;
    // Goes with keys_: owned under OWNS_KEYS, shared with it otherwise.
    FoldedKeySet* foldedKeys_ = nullptr;
    DirectoryList* directories_ = nullptr;
    Dictionary* dictionary_ = nullptr;
    KeyList* sourceFiles_ = nullptr;
    std::vector<SymbolEntry*> slots_;
    // Keys some function's own variable has (markLocallyShared).
    std::unordered_set<std::string> localNames_;
    uint64_t localNamesStamp_ = 0;
};
