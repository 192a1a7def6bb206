/*
 * Stores named cells in parallel slot and key vectors, with a dictionary from key to position plus
 * one that serves as the search hint, and finds them by case rules under which functions match
 * case-blind. Which lists a table owns depends on its kind: the global table owns keys,
 * dictionary, directories, program-file index and source files; a prototype table owns keys and
 * dictionary; other kinds own none until copyFrom gives them some. Every store passes through
 * storeChecked, which marks the cell HELD, moves or keeps the hint, and sets the NAME_SHARED and
 * LOCAL_SHARED flags that let a variable stand in for a function of its name. The table also scans
 * the search path into a sorted index of program files and cuts a script text into function
 * entries kept as source records.
 */
#include "engine/core/SymbolTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/system/DebugOutput.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/LineNumbers.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/RunLoopInline.h"

namespace fs = std::filesystem;

const VClass SymbolTable::classInfo("SymbolTable", vclassFactory<SymbolTable>(), sizeof(SymbolTable),
                                    {&VObject::classInfo});

namespace {

// Only ASCII A-Z fold; every other byte, including those above 127, stays as it is here and in
// each case-blind comparison built on it.
char lowerByte(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string s) {
    for (char& c : s) c = lowerByte(c);
    return s;
}

bool equalCaseBlind(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerByte(a[i]) != lowerByte(b[i])) return false;
    return true;
}

bool isFunctionKind(int32_t kind) { return kind >= SymbolEntry::FUNCTION_MPAR && kind <= SymbolEntry::UNDEF_FUNCTION; }

// The part of a file name before its first ".", the key the index sorts by.
std::string stemOf(const std::string& name) { return name.substr(0, name.find('.')); }

// Case-blind comparison of index stems (only A-Z fold).
int compareStem(const std::string& a, const std::string& b) {
    // Bytes compare unsigned after folding, and a stem that is a prefix of another sorts first:
    // 'abc' before 'abcd', 'Abc' equal to 'abc'.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(lowerByte(a[i]));
        unsigned char y = static_cast<unsigned char>(lowerByte(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads "\" as "/" and makes sure a directory ends in "/".
std::string asDirectory(std::string dir) {
    std::replace(dir.begin(), dir.end(), '\\', '/');
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool matchesPattern(const std::string& lowerName, const std::string& lowerPattern) {
    // Patterns are "*" followed by a suffix ("*.m") or a whole name.
    if (!lowerPattern.empty() && lowerPattern[0] == '*') {
        // With '*.m' the suffix is '.m': 'solve.m' matches by its last two bytes, 'solve.mat' does
        // not; a pattern without '*' must equal the whole lowered name.
        std::string suffix = lowerPattern.substr(1);
        return lowerName.size() >= suffix.size() &&
               lowerName.compare(lowerName.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    return lowerName == lowerPattern;
}

// With an engine the cell comes from its newCell; without one it is allocated directly, and clear
// and releaseHeld then delete it directly too.
SymbolEntry* plainCell(QalixProgram* engine) { return engine != nullptr ? engine->newCell() : new SymbolEntry; }

bool sortsBefore(const SymbolTable::ProgramFile& a, const SymbolTable::ProgramFile& b) {
    // Name first, then directory number, so among files of one name the earliest directory on the
    // list sorts first, which the unique pass in scanPath keeps.
    int c = a.name.compare(b.name);
    if (c != 0) return c < 0;
    return a.directory < b.directory;
}

}  // namespace

SymbolTable::SymbolTable(QalixProgram* engine, int kind) : kind_(kind), engine_(engine) {
    // The kind decides which lists the table owns and must delete: the global table all five, a
    // prototype table keys and dictionary, any other kind none.
    switch (kind) {
    case GLOBAL_TABLE:
        listFlags_ = OWNS_KEYS | OWNS_DICTIONARY | OWNS_DIRECTORIES | OWNS_INDEX | OWNS_SOURCE_FILES;
        break;
    case PROTOTYPE_TABLE:
        listFlags_ = OWNS_KEYS | OWNS_DICTIONARY;
        break;
    default:
        listFlags_ = SHARES_LISTS;
        break;
    }
    if (listFlags_ & OWNS_KEYS) {
        keys_ = new KeyList;
        foldedKeys_ = new FoldedKeySet;
    }
    if (listFlags_ & OWNS_DICTIONARY) dictionary_ = new Dictionary;
    if (listFlags_ & OWNS_DIRECTORIES) directories_ = new DirectoryList;
    if (listFlags_ & OWNS_INDEX) index_ = new ProgramFileIndex;
    if (listFlags_ & OWNS_SOURCE_FILES) sourceFiles_ = new KeyList;
    // Only the global table builds its program-file index at once, from the current directory and
    // the search path.
    if (kind == GLOBAL_TABLE) scanPath(nullptr);
}

// The registry's form: a table is meant to be made with an engine and a kind.
SymbolTable::SymbolTable() : kind_(PROTOTYPE_TABLE), engine_(nullptr) {
    listFlags_ = OWNS_INDEX | OWNS_DICTIONARY;
    index_ = new ProgramFileIndex;
    dictionary_ = new Dictionary;
    // This form has no engine and reports itself through bug; it owns only an index and a
    // dictionary.
    bug(__LINE__);
}

SymbolTable::~SymbolTable() {
    // clear releases the held cells first; lists are deleted only where listFlags_ says this table
    // owns them, as unowned lists belong to another table.
    clear();
    if (listFlags_ & OWNS_KEYS) {
        delete keys_;
        delete foldedKeys_;
    }
    if (listFlags_ & OWNS_DICTIONARY) delete dictionary_;
    if (listFlags_ & OWNS_DIRECTORIES) delete directories_;
    if (listFlags_ & OWNS_INDEX) delete index_;
    if (listFlags_ & OWNS_SOURCE_FILES) delete sourceFiles_;
}

void SymbolTable::bug(int line) const { numora::debugPrintf("BUG: %s - %d\r\n", __FILE__, line); }

void SymbolTable::copyFrom(const SymbolTable& other) {
    // Drop what this table owned, then take the other's layout.
    clear();
    if (listFlags_ & OWNS_KEYS) {
        delete keys_;
        delete foldedKeys_;
    }
    if (listFlags_ & OWNS_DICTIONARY) delete dictionary_;
    if (listFlags_ & OWNS_DIRECTORIES) delete directories_;
    if (listFlags_ & OWNS_INDEX) delete index_;
    if (listFlags_ & OWNS_SOURCE_FILES) delete sourceFiles_;
    // Every pointer is nulled before the other's flags are taken, so nothing owned under the old
    // flags is kept or deleted twice.
    keys_ = nullptr;
    foldedKeys_ = nullptr;
    dictionary_ = nullptr;
    directories_ = nullptr;
    index_ = nullptr;
    sourceFiles_ = nullptr;

    kind_ = other.kind_;
    caseSensitive_ = other.caseSensitive_;
    listFlags_ = other.listFlags_;
    if (listFlags_ & OWNS_KEYS) {
        keys_ = new KeyList;
        foldedKeys_ = new FoldedKeySet;
        if (other.keys_ != nullptr)
            for (const auto& k : *other.keys_) {
                // A null key stays null so positions still line up with the slots copied below.
                keys_->push_back(k ? std::make_unique<std::string>(*k) : nullptr);
                if (k) noteFoldedKey(*k);
            }
    } else {
        // Unowned lists are the other table's own objects, shared rather than copied.
        keys_ = other.keys_;
        foldedKeys_ = other.foldedKeys_;
    }
    // An owned dictionary starts empty and is filled by rebuildDictionary once the cells exist,
    // because the global table's hints depend on entry kinds.
    if (listFlags_ & OWNS_DICTIONARY)
        dictionary_ = new Dictionary;
    else
        dictionary_ = other.dictionary_;
    if (listFlags_ & OWNS_DIRECTORIES) {
        directories_ = new DirectoryList(other.directories_ ? *other.directories_ : DirectoryList{});
    } else {
        directories_ = other.directories_;
    }
    // Without OWNS_INDEX the index pointer stays null here.
    if (listFlags_ & OWNS_INDEX) index_ = new ProgramFileIndex(other.index_ ? *other.index_ : ProgramFileIndex{});
    if (listFlags_ & OWNS_SOURCE_FILES) {
        sourceFiles_ = new KeyList;
        if (other.sourceFiles_ != nullptr)
            for (const auto& k : *other.sourceFiles_)
                sourceFiles_->push_back(k ? std::make_unique<std::string>(*k) : nullptr);
    } else {
        sourceFiles_ = other.sourceFiles_;
    }

    // The entries: each cell becomes a private copy (a compiled function gets its own).
    slots_.assign(other.slots_.size(), nullptr);
    for (size_t p = 0; p < other.slots_.size(); ++p) {
        const SymbolEntry* src = other.slots_[p];
        if (src == nullptr) continue;
        SymbolEntry* cell = engine_ != nullptr ? engine_->newCell() : new SymbolEntry;
        if (cell == nullptr) continue;
        cell->flags = SymbolEntry::HELD;
        cell->assignFrom(src);
        // The kind is set again because assignFrom turns CONSTANT into DARRAY; index, argumentSlot
        // and secondWord are copied by hand so the copy keeps its place and role.
        cell->kind = src->kind;
        cell->index = src->index;
        cell->argumentSlot = src->argumentSlot;
        cell->secondWord = src->secondWord;
        // assignFrom copied the frame pointer as a plain word; a frame of its own is made so each
        // table releases its own.
        if (SymbolEntry::isCompiledFunctionKind(src->kind) && !src->hasFlag(SymbolEntry::MODULE_FUNCTION) &&
            src->value.function != nullptr)
            cell->value.function = new FunctionFrame(*src->value.function);
        if (src->source) cell->source = std::make_unique<SymbolEntry::SourceRecord>(*src->source);
        slots_[p] = cell;
    }
    if (listFlags_ & OWNS_DICTIONARY) rebuildDictionary();
    leadingGlobals_ = other.leadingGlobals_;
    // The counts match because slots were copied position for position; the last-lookup cache is
    // reset, as it named the other table's cells.
    count_ = other.count_;
    lastPosition_ = -1;
    lastEntry_ = nullptr;
    lastKey_ = nullptr;
}

void SymbolTable::rebuildDictionary() {
    if (keys_ == nullptr) return;
    for (const auto& k : *keys_)
        if (k) noteFoldedKey(*k);
    if (dictionary_ == nullptr) return;
    dictionary_->clear();
    for (size_t p = 0; p < keys_->size(); ++p) {
        if (!(*keys_)[p]) continue;
        // Example: a variable at 0 and a function at 1, both 'x', leave the hint at 1 (position
        // 0); a function at 0 and a variable at 1 give hint 2. Other tables use emplace, so the
        // oldest position keeps the hint.
        if (kind_ == GLOBAL_TABLE) {
            // The newest entry of a name, but a variable before anything else of its name.
            int& hint = (*dictionary_)[*(*keys_)[p]];
            const SymbolEntry* first = hint > 0 ? entryAt(hint - 1) : nullptr;
            const SymbolEntry* entry = entryAt(int(p));
            if (first != nullptr && entry != nullptr && SymbolEntry::isVariableKind(first->kind) &&
                !SymbolEntry::isVariableKind(entry->kind))
                continue;
            hint = int(p) + 1;
        } else {
            dictionary_->emplace(*(*keys_)[p], int(p) + 1);
        }
    }
}

std::string SymbolTable::foldedKey(const std::string& key) { return lowered(key); }

std::string SymbolTable::makeKey(const char* name) const {
    std::string key(name != nullptr ? name : "");
    // Names are cut to maxNameLength bytes before folding, so two names differing only beyond that
    // length share one key.
    if (key.size() > size_t(maxNameLength)) key.resize(maxNameLength);
    return caseSensitive_ ? key : lowered(key);
}

void SymbolTable::recordLast(int position) {
    lastPosition_ = position;
    lastEntry_ = entryAt(position);
    lastKey_ = keyAt(position);
}

// Compares a stored key with the search key by the entry's kind; functions
// match case-blind, and *exact tells whether the spelling was the same.
bool SymbolTable::matches(const SymbolEntry* entry, const std::string& stored, const std::string& key,
                          bool* exact) const {
    *exact = stored == key;
    // A function matches case-blind even in a case-sensitive table; exact still tells whether the
    // spelling was the same, which search and findFunction use to prefer the exact entry.
    if (isFunctionKind(entry->kind) || !caseSensitive_) return equalCaseBlind(stored, key);
    return *exact;
}

SymbolEntry* SymbolTable::find(const char* name, int mode) {
    std::string key = makeKey(name);
    return search(&key, mode);
}

SymbolEntry* SymbolTable::search(const std::string* key, int mode) {
    if (key == nullptr) {
        bug(__LINE__);
        return nullptr;
    }
    int hint = -1;
    bool listed = false;
    if (dictionary_ != nullptr) {
        auto it = dictionary_->find(*key);
        if (it != dictionary_->end()) {
            hint = it->second - 1;
            listed = true;
        }
    }
    // A name never stored in any letter case: nothing to find, nothing to enter again.
    if (!listed && !mayHold(*key)) return nullptr;
    const int n = count_;
    // The global table searches newest first, so a later entry of a name hides an earlier one;
    // other tables search oldest first.
    const bool newestFirst = kind_ == GLOBAL_TABLE;
    auto natural = [&](int i) { return newestFirst ? n - 1 - i : i; };
    // A hint at or past count, as after clear resets count_ while the dictionary stays, is
    // ignored.
    const bool hintValid = hint >= 0 && hint < n;

    SymbolEntry* candidate = nullptr;
    int candidatePosition = -1;
    // Example: five entries in the global table with the hint at 2 are visited 2, 3, 4, 1, 0; the
    // hint goes first and the newest position it displaced takes the hint's turn.
    for (int i = 0; i < n; ++i) {
        int p = natural(i);
        if (hintValid) {
            if (i == 0)
                p = hint;
            else if (p == hint)
                p = natural(0);
        }
        SymbolEntry* entry = entryAt(p);
        const std::string* stored = keyAt(p);
        if (entry == nullptr || stored == nullptr) continue;
        // Mode 0 passes over tombstones; any other mode finds removed entries too.
        if (mode == 0 && entry->hasFlag(SymbolEntry::REMOVED)) continue;
        bool exact = false;
        if (!matches(entry, *stored, *key, &exact)) continue;
        // A function spelled differently is held back as a fallback; a later exact match of any
        // kind wins over it, and of several such functions the last one visited is kept.
        if (isFunctionKind(entry->kind) && !exact) {
            candidate = entry;
            candidatePosition = p;
            continue;
        }
        recordLast(p);
        return entry;
    }
    // Reached only with no exact match: the fallback function is copied under the spelling asked
    // for.
    if (candidate != nullptr) return enterCandidate(candidate, candidatePosition, *key);
    return nullptr;
}

// A function found under other letter case is entered again under the spelling used.
SymbolEntry* SymbolTable::enterCandidate(SymbolEntry* candidate, int candidatePosition, const std::string& keyText) {
    SymbolEntry* cell = engine_ != nullptr ? engine_->newCell() : new SymbolEntry;
    if (cell == nullptr) return nullptr;
    cell->assignFrom(candidate);
    cell->secondWord = candidate->secondWord;
    // As in copyFrom, a compiled non-module function gets its own frame instead of the pointer
    // assignFrom copied.
    if (SymbolEntry::isCompiledFunctionKind(cell->kind) && !cell->hasFlag(SymbolEntry::MODULE_FUNCTION) &&
        candidate->value.function != nullptr)
        cell->value.function = new FunctionFrame(*candidate->value.function);

    // An uncompiled function must keep its source, or the new entry could never be compiled.
    if (candidate->source) cell->source = std::make_unique<SymbolEntry::SourceRecord>(*candidate->source);
    // Stored with replace false, so the entry under the first spelling stays where it is.
    int p = storeChecked(keyText, cell, false);
    // The new position takes the source-file path recorded for the candidate's position, if there
    // is one.
    if (const std::string* path = sourceFileAt(candidatePosition)) setSourceFile(p, *path);
    return cell;
}

SymbolEntry* SymbolTable::findFunction(const char* name, int mode) {
    std::string key = makeKey(name);
    // Every answer below needs a key equal to this one at least case-blind.
    if (!mayHold(key)) return nullptr;
    SymbolEntry* candidate = nullptr;
    int candidatePosition = -1;
    // Oldest first and without the hint: the first entry that qualifies answers.
    for (int p = 0; p < count_; ++p) {
        SymbolEntry* entry = entryAt(p);
        const std::string* stored = keyAt(p);
        if (entry == nullptr || stored == nullptr || entry->hasFlag(SymbolEntry::REMOVED)) continue;
        bool exact = false;
        bool same = matches(entry, *stored, key, &exact);
        switch (entry->kind) {
        case SymbolEntry::UNDEF:
        case SymbolEntry::DARRAY:
        case SymbolEntry::EMPTY:
            // A variable answers only when it is GLOBAL; one without that flag does not stop the
            // search for a function of the name.
            if (same && entry->hasFlag(SymbolEntry::GLOBAL)) {
                recordLast(p);
                return entry;
            }
            break;
        default:
            if (isFunctionKind(entry->kind)) {
                // Mode 0 takes only GLOBAL functions; other modes take any.
                if (!same || (mode == 0 && !entry->hasFlag(SymbolEntry::GLOBAL))) break;
                if (!exact) {
                    candidate = entry;
                    candidatePosition = p;
                    break;
                }
            } else if (!same) {
                break;
            }
            recordLast(p);
            return entry;
        }
    }
    if (candidate != nullptr) return enterCandidate(candidate, candidatePosition, key);
    return nullptr;
}

SymbolEntry* SymbolTable::functionOrConstant(const std::string& key) {
    if (!mayHold(key)) return nullptr;
    // Newest first, skipping removed entries and every kind a variable cannot stand in for; the
    // first match answers, with no case-variant copy made.
    for (int p = count_ - 1; p >= 0; --p) {
        SymbolEntry* entry = entryAt(p);
        const std::string* stored = keyAt(p);
        if (entry == nullptr || stored == nullptr || entry->hasFlag(SymbolEntry::REMOVED) ||
            !SymbolEntry::isNameOfValueKind(entry->kind))
            continue;
        bool exact = false;
        if (matches(entry, *stored, key, &exact)) return entry;
    }
    return nullptr;
}

int SymbolTable::indexOf(const char* name, int mode) const {
    std::string key = makeKey(name);
    // Newest first only for the global table in mode 0; every other search is oldest first. The
    // answer is a position, -1 when nothing matches, and a function gets no case-blind match in a
    // case-sensitive table here.
    const bool newestFirst = kind_ == GLOBAL_TABLE && mode == 0;
    for (int i = 0; i < count_; ++i) {
        int p = newestFirst ? count_ - 1 - i : i;
        const SymbolEntry* entry = entryAt(p);
        const std::string* stored = keyAt(p);
        if (entry == nullptr || stored == nullptr || entry->hasFlag(SymbolEntry::REMOVED)) continue;
        if (caseSensitive_ ? *stored == key : equalCaseBlind(*stored, key)) return p;
    }
    return -1;
}

void SymbolTable::noteChange() {
    // One counter for all tables, so stamps from different tables never repeat one another.
    static std::atomic<uint64_t> stamps{0};
    changeStamp_ = ++stamps;
}

SymbolEntry* SymbolTable::hinted(const std::string& key) const {
    if (dictionary_ == nullptr) return nullptr;
    const auto it = dictionary_->find(key);
    return it != dictionary_->end() ? entryAt(it->second - 1) : nullptr;
}

// Answers whether the dictionary must keep pointing at the earlier entry of this key. Both
// variables or both not: no, the newest takes the hint. A non-variable beside a variable: yes, so
// the variable stays what the name means. A variable beside a non-variable: no, the variable takes
// the hint.
bool SymbolTable::keepsVariableFirst(const std::string& key, SymbolEntry* entry) {
    const bool variable = SymbolEntry::isVariableKind(entry->kind);
    // A function's variable of this name was entered before: code of a function body naming
    // this entry asks its call's table too.
    if (!variable && SymbolEntry::isNameOfValueKind(entry->kind) && localNames_.count(key) != 0)
        entry->flags |= SymbolEntry::LOCAL_SHARED;
    SymbolEntry* first = hinted(key);
    if (first == nullptr || first == entry) return false;
    if (variable == SymbolEntry::isVariableKind(first->kind)) return false;
    if (!variable) {
        // A function (a file compiled, a library's) beside a variable of its name: the
        // variable is what the name means while it holds a value.
        if (SymbolEntry::isNameOfValueKind(entry->kind) && !first->hasFlag(SymbolEntry::REMOVED))
            entry->flags |= SymbolEntry::NAME_SHARED;
        return true;
    }
    // A variable beside functions, built-ins or constants of its name; one that stays removed
    // until a store gives it a value marks them then (markShared).
    if (!entry->hasFlag(SymbolEntry::REMOVED)) markShared(key);
    return false;
}

void SymbolTable::markEntriesOf(const std::string& key, uint32_t flag) {
    // Rare (a variable appears beside a function of its name): one pass.
    for (int p = 0; p < count_; ++p) {
        SymbolEntry* e = entryAt(p);
        const std::string* stored = keyAt(p);
        if (e != nullptr && stored != nullptr && *stored == key && SymbolEntry::isNameOfValueKind(e->kind))
            e->flags |= flag;
    }
}

void SymbolTable::markShared(const std::string& key) { markEntriesOf(key, SymbolEntry::NAME_SHARED); }

void SymbolTable::markLocallyShared(const std::string& key) {
    static std::atomic<uint64_t> stamps{0};
    localNamesStamp_ = ++stamps;
    // Only the first noting of a name marks entries; the stamp changes on every call.
    if (localNames_.insert(key).second) markEntriesOf(key, SymbolEntry::LOCAL_SHARED);
}

bool SymbolTable::sharesLocalName(const SymbolTable& locals) const {
    if (localNames_.empty()) return false;
    for (int p = 0; p < locals.count(); ++p) {
        const std::string* key = locals.keyAt(p);
        // Each of the locals' keys goes through this table's makeKey, so both sides are folded and
        // cut the same way.
        if (key != nullptr && localNames_.count(makeKey(key->c_str())) != 0) return true;
    }
    return false;
}

void SymbolTable::refreshShared() {
    // The names a variable not removed still has; the others' functions call as they did.
    std::unordered_set<std::string> shown;
    // The first pass collects names of variables not removed; the second clears NAME_SHARED from
    // entries whose name has none left.
    for (int p = 0; p < count_; ++p) {
        const SymbolEntry* e = entryAt(p);
        const std::string* stored = keyAt(p);
        if (e != nullptr && stored != nullptr && SymbolEntry::isVariableKind(e->kind) &&
            !e->hasFlag(SymbolEntry::REMOVED))
            shown.insert(*stored);
    }
    for (int p = 0; p < count_; ++p) {
        SymbolEntry* e = entryAt(p);
        const std::string* stored = keyAt(p);
        if (e != nullptr && stored != nullptr && e->hasFlag(SymbolEntry::NAME_SHARED) && shown.count(*stored) == 0)
            e->flags &= ~uint32_t(SymbolEntry::NAME_SHARED);
    }
}

void SymbolTable::noteShown(const SymbolEntry* variable) {
    // Only a variable that really sits at its own index in the global table marks anything.
    if (kind_ != GLOBAL_TABLE || variable == nullptr || variable->index < 0 || entryAt(variable->index) != variable)
        return;
    if (const std::string* key = keyAt(variable->index)) markShared(*key);
}

SymbolEntry* SymbolTable::variableOf(const char* name) {
    const std::string key = makeKey(name);
    SymbolEntry* first = hinted(key);
    // A variable the hint already names, with no source record, is reused.
    if (first != nullptr && SymbolEntry::isVariableKind(first->kind) && first->source == nullptr) return first;
    // Entered removed, so that it marks nothing until a store shows it.
    SymbolEntry* fresh = plainCell(engine_);
    if (fresh == nullptr) return nullptr;
    fresh->kind = SymbolEntry::UNDEF;
    // With REMOVED set, keepsVariableFirst still moves the hint to this cell but marks no function
    // as shared.
    fresh->flags |= SymbolEntry::REMOVED;
    storeChecked(key, fresh, false);
    return fresh;
}

SymbolEntry* SymbolTable::variableNamed(const std::string& key) {
    SymbolEntry* first = nullptr;
    if (kind_ == GLOBAL_TABLE) {
        // The variable of a name is the one its hint names (SymbolTable::storeChecked).
        first = hinted(key);
    } else {
        // Elsewhere an ordinary mode-0 search, so removed entries are passed over.
        first = search(&key, 0);
    }
    // Answers only a variable holding a value now; an unassigned, removed or non-variable entry
    // gives null.
    return first != nullptr && SymbolEntry::isVariableKind(first->kind) && first->holdsVariableValue() ? first
                                                                                                       : nullptr;
}

int SymbolTable::storeChecked(const std::string& keyText, SymbolEntry* entry, bool replace) {
    // A table on shared lists reports through bug and stores anyway.
    if (listFlags_ & SHARES_LISTS) bug(__LINE__);
    if (entry == nullptr) return -1;
    noteChange();
    // (A host's store over a name, which replaces, marks the entries it replaced itself, once
    // they are removed.)
    const bool keepHint =
        kind_ == GLOBAL_TABLE && dictionary_ != nullptr && !replace && keepsVariableFirst(keyText, entry);
    // Replacing tombstones the old entry and drops its hint, so the new entry takes the hint
    // below.
    if (replace && search(&keyText, 0) != nullptr) {
        clearEntry(keyText.c_str());
        if (dictionary_ != nullptr) dictionary_->erase(keyText);
    }
    const int p = count_;
    // leadingGlobals_ counts GLOBAL entries from position 0 up to the first that is not: with
    // three GLOBAL built-ins and then a variable it stays 3, whatever is stored later.
    if (p == leadingGlobals_ && entry->hasFlag(SymbolEntry::GLOBAL)) ++leadingGlobals_;
    ensureSlot(p);
    slots_[size_t(p)] = entry;
    // A table without keys starts its own key list and folded-key set and owns them from then on.
    if (keys_ == nullptr) {
        if (listFlags_ & OWNS_KEYS) delete foldedKeys_;
        keys_ = new KeyList;
        foldedKeys_ = new FoldedKeySet;
        listFlags_ |= OWNS_KEYS;
    }
    if (keys_->size() <= size_t(p)) keys_->resize(size_t(p) + 1);
    (*keys_)[size_t(p)] = std::make_unique<std::string>(keyText);
    noteFoldedKey(keyText);
    // The hint names the position the search order meets first among equal keys:
    // the newest in the global table, the oldest elsewhere.
    if (dictionary_ != nullptr && !keepHint) {
        // The global table overwrites the hint with the newest position; others use emplace, so
        // the oldest keeps it. Positions are stored plus one.
        if (kind_ == GLOBAL_TABLE)
            (*dictionary_)[keyText] = p + 1;
        else
            dictionary_->emplace(keyText, p + 1);
    }
    ++count_;
    entry->index = indexOfPosition(p);
    // These two key names get their flags here, and assignFrom keeps those bits on the cell
    // through later assignments.
    if (keyText == "_NUMOPATH") entry->flags |= SymbolEntry::RESCANS_PATH | SymbolEntry::SYSTEM_VARIABLE;
    if (keyText == "ans") entry->flags |= SymbolEntry::IMPLICIT_RESULT;
    recordLast(p);
    // HELD last: whatever the cell came in with, it is now the table's, and a release from the
    // stack passes over it.
    entry->flags |= SymbolEntry::HELD;
    return p;
}

int SymbolTable::clearEntry(const char* key) { return clearEntryAt(indexOf(key, 0)); }

int SymbolTable::clearEntryAt(int p) {
    SymbolEntry* entry = entryAt(p);
    if (entry == nullptr) return -1;
    // A GLOBAL entry is left as it is, and its position is still answered.
    if (entry->hasFlag(SymbolEntry::GLOBAL)) return p;
    // Before the value goes, reads of this cell waiting on an operand stack are given the value
    // they read.
    if (engine_ != nullptr) engine_->keepReadValues(entry);
    if (entry->kind == SymbolEntry::DARRAY || entry->kind == SymbolEntry::EMPTY) {
        if (entry->kind == SymbolEntry::DARRAY) entry->unlinkAlias();
        entry->flags |= SymbolEntry::UNASSIGNED;
        // Code compiled before the clear still names this cell: a read there finds the
        // variable undefined, as a read compiled after the clear does.
        entry->kind = SymbolEntry::UNDEF;
    }
    // The cache may name this entry, which mode-0 lookups now pass over.
    lastPosition_ = -1;
    lastKey_ = nullptr;
    lastEntry_ = nullptr;
    entry->flags |= SymbolEntry::REMOVED;
    // A deleted global takes its relation and the relations that read it along.
    if (engine_ != nullptr && engine_->globalTable.get() == this && engine_->relations != nullptr &&
        engine_->relations->exists())
        engine_->relations->removeWithDependents(p);
    return p;
}

void SymbolTable::clear() {
    // Back to front, releasing only HELD cells; others stay in their slots. Keys and dictionary
    // are kept.
    for (int p = int(slots_.size()) - 1; p >= 0; --p) {
        SymbolEntry* entry = slots_[size_t(p)];
        if (entry == nullptr || !entry->hasFlag(SymbolEntry::HELD)) continue;
        if (engine_ != nullptr) {
            engine_->freeCellValue(entry);
        } else {
            entry->releaseValue();
            delete entry;
        }
        slots_[size_t(p)] = nullptr;
    }
    count_ = 0;
    lastPosition_ = -1;
    lastEntry_ = nullptr;
    lastKey_ = nullptr;
}

// A cell the table holds goes back with its value; others belong elsewhere.
void SymbolTable::releaseHeld(SymbolEntry* entry) {
    if (!entry->hasFlag(SymbolEntry::HELD)) return;
    if (engine_ != nullptr) {
        engine_->freeCellValue(entry);
    } else {
        entry->releaseValue();
        delete entry;
    }
}

void SymbolTable::clearAllSlots() {
    // Unlike clear, every slot is nulled, held or not; only HELD cells are released.
    for (size_t p = slots_.size(); p-- > 0;) {
        SymbolEntry* entry = slots_[p];
        if (entry == nullptr) continue;
        slots_[p] = nullptr;
        releaseHeld(entry);
    }
    count_ = 0;
    lastPosition_ = -1;
    lastEntry_ = nullptr;
    lastKey_ = nullptr;
}

bool SymbolTable::holdsData(const SymbolEntry* entry, const double* watched) {
    NumericArray* array = entry->array();
    return array != nullptr && DoubleArray::dataOf(array) == watched;
}

// Walks from slot to the end and empties each held cell in place, keeping it in the table with
// only HELD set; slots of cells not held are nulled. Answers whether any array cell met had its
// data at watched before release, or seen when already true.
bool SymbolTable::emptyHeldCellsFrom(SymbolEntry** slot, const double* watched, bool seen) {
    SymbolEntry** const end = slots_.data() + slots_.size();
    for (; slot != end; ++slot) {
        SymbolEntry* entry = *slot;
        if (entry == nullptr) continue;
        if (!entry->hasFlag(SymbolEntry::HELD)) {
            *slot = nullptr;
            continue;
        }
        const int32_t kind = entry->kind;
        const bool arrayKind = kind == SymbolEntry::DARRAY || kind == SymbolEntry::CONSTANT;
        SymbolEntry* const previous = entry->previousAlias;
        SymbolEntry* const next = entry->nextAlias;
        const bool linked = previous != nullptr || next != nullptr;
        if (arrayKind) {
            // Checked per cell only while nothing has been seen; a null watched checks nothing.
            if (watched != nullptr && !seen) seen = holdsData(entry, watched);
            if (linked && entry->source == nullptr) {
                // An argument sharing its caller's array only leaves the chain.
                leaveChain(previous, next);
                resetHeldCell(entry);
                continue;
            }
        } else if ((kind == SymbolEntry::UNDEF || kind == SymbolEntry::EMPTY) && entry->value.word == 0 && !linked &&
                   entry->source == nullptr) {
            // A local that never took a value.
            resetHeldCell(entry);
            continue;
        }
        // What freeCellValue and the pool's give would do, the cell itself kept.
        if (engine_ != nullptr) engine_->freeMatrix(entry->takeSoleArray());
        entry->releaseValue();
        if ((entry->kind == SymbolEntry::DARRAY || entry->kind == SymbolEntry::CONSTANT) &&
            (entry->value.word != 0 || entry->previousAlias != nullptr || entry->nextAlias != nullptr))
            entry->unlinkAlias();
        entry->resetToInitial();
        entry->flags = SymbolEntry::HELD;
    }
    return seen;
}

void SymbolTable::releaseSlotsFrom(int from) {
    // A negative start counts as 0; count_ is left as it is.
    for (size_t p = size_t(std::max(from, 0)); p < slots_.size(); ++p) {
        SymbolEntry* entry = slots_[p];
        if (entry == nullptr) continue;
        slots_[p] = nullptr;
        releaseHeld(entry);
    }
}

// --- installing ---

SymbolEntry* SymbolTable::installScalar(const char* name, int kind, double x) {
    // Scalar cells are made by the engine, so without one nothing is installed.
    if (engine_ == nullptr) return nullptr;
    SymbolEntry* cell = engine_->newScalarCell(kind, x, false);
    // storeChecked answers -1 for a null cell, so a failed newScalarCell gives null here.
    return storeChecked(makeKey(name), cell, false) >= 0 ? cell : nullptr;
}

SymbolEntry* SymbolTable::installArgument(const char* name, int n) {
    SymbolEntry* cell = plainCell(engine_);
    if (cell == nullptr) return nullptr;
    cell->kind = SymbolEntry::ARG_OUT;
    cell->value.word = n;
    cell->flags |= SymbolEntry::HELD;
    storeChecked(makeKey(name), cell, false);
    return cell;
}

SymbolEntry* SymbolTable::reviveCleared(const char* name) {
    const std::string key = makeKey(name);
    if (!mayHold(key)) return nullptr;
    // The newest entry of that key, removed or not (the hint names it in the global table).
    int found = -1;
    // The hint is used only when its stored key equals the key exactly; otherwise the scan below
    // looks newest first by exact key.
    if (dictionary_ != nullptr && kind_ == GLOBAL_TABLE) {
        const auto it = dictionary_->find(key);
        const std::string* stored = it != dictionary_->end() ? keyAt(it->second - 1) : nullptr;
        if (stored != nullptr && *stored == key) found = it->second - 1;
    }
    for (int p = count_ - 1; found < 0 && p >= 0; --p) {
        const std::string* stored = keyAt(p);
        if (entryAt(p) != nullptr && stored != nullptr && *stored == key) found = p;
    }
    SymbolEntry* entry = entryAt(found);
    // Only a variable left undefined by clear; a removed function stays as the code that
    // still calls it found it.
    if (entry == nullptr || !entry->hasFlag(SymbolEntry::REMOVED) || entry->kind != SymbolEntry::UNDEF ||
        entry->hasFlag(SymbolEntry::GLOBAL) || entry->source)
        return nullptr;
    // Clearing REMOVED makes the cell visible to mode-0 lookups again; in the global table the
    // functions of its name become NAME_SHARED.
    entry->flags &= ~uint32_t(SymbolEntry::REMOVED);
    recordLast(found);
    if (kind_ == GLOBAL_TABLE) markShared(key);
    return entry;
}

SymbolEntry* SymbolTable::install(const char* name, int kind, intptr_t word) {
    SymbolEntry* cell = plainCell(engine_);
    if (cell == nullptr) return nullptr;
    cell->kind = kind;
    cell->value.word = word;
    storeChecked(makeKey(name), cell, false);
    return cell;
}

SymbolEntry* SymbolTable::installFunction(const char* name, int module, int number) {
    SymbolEntry* cell = plainCell(engine_);
    if (cell == nullptr) return nullptr;
    cell->kind = SymbolEntry::FUNCTION_MPAR;
    cell->flags |= SymbolEntry::MODULE_FUNCTION;
    // A module function has no frame: the value word is its module and secondWord its number, and
    // MODULE_FUNCTION keeps releaseValue and the copies from treating them as a frame.
    cell->value.word = module;
    cell->secondWord = number;
    storeChecked(makeKey(name), cell, false);
    return cell;
}

SymbolEntry* SymbolTable::installFunctionAt(const char* name, std::unique_ptr<SymbolEntry::SourceRecord> record) {
    SymbolEntry* cell = plainCell(engine_);
    if (cell == nullptr) return nullptr;
    // Value word 0 with a source record makes isUncompiledFunction true.
    cell->kind = SymbolEntry::FUNCTION_MPAR;
    cell->source = std::move(record);
    storeChecked(makeKey(name), cell, false);
    return cell;
}

SymbolEntry* SymbolTable::installBuiltinScalar(const char* name, int kind, double x) {
    if (engine_ == nullptr) return nullptr;
    SymbolEntry* cell = engine_->newScalarCell(kind, x, true);
    return storeChecked(makeKey(name), cell, false) >= 0 ? cell : nullptr;
}

SymbolEntry* SymbolTable::installBuiltinComplex(const char* name, int kind, double re, double im) {
    if (engine_ == nullptr) return nullptr;
    SymbolEntry* cell = engine_->newComplexScalarCell(kind, re, im, true);
    return storeChecked(makeKey(name), cell, false) >= 0 ? cell : nullptr;
}

SymbolEntry* SymbolTable::installBuiltin(const char* name, int kind, intptr_t number) {
    SymbolEntry* cell = plainCell(engine_);
    if (cell == nullptr) return nullptr;
    cell->kind = kind;
    cell->value.word = number;
    // Built-ins are GLOBAL: clearEntry leaves them, and splitScriptFile does not clear them for a
    // new definition.
    cell->flags |= SymbolEntry::GLOBAL;
    storeChecked(makeKey(name), cell, false);
    return cell;
}

SymbolEntry* SymbolTable::installBuiltinString(const char* name, int kind, const char* text) {
    if (engine_ == nullptr) return nullptr;
    SymbolEntry* cell = engine_->newStringCell(kind, text, true);
    return storeChecked(makeKey(name), cell, false) >= 0 ? cell : nullptr;
}

SymbolEntry* SymbolTable::installReplacing(const char* name, int kind, intptr_t word) {
    SymbolEntry* cell = plainCell(engine_);
    if (cell == nullptr) return nullptr;
    cell->kind = kind;
    cell->value.word = word;
    // With replace set, an existing entry of the name found by a mode-0 search is cleared and
    // loses its hint first.
    storeChecked(makeKey(name), cell, true);
    return cell;
}

// --- source files ---

const std::string* SymbolTable::sourceFileAt(int position) const {
    // Source-file paths are kept by position, parallel to the slots; a position without one gives
    // null.
    if (sourceFiles_ == nullptr || position < 0 || size_t(position) >= sourceFiles_->size()) return nullptr;
    return (*sourceFiles_)[size_t(position)].get();
}

void SymbolTable::setSourceFile(int position, const std::string& path) {
    if (sourceFiles_ == nullptr || position < 0) return;
    if (sourceFiles_->size() <= size_t(position)) sourceFiles_->resize(size_t(position) + 1);
    (*sourceFiles_)[size_t(position)] = std::make_unique<std::string>(path);
}

// --- search path and the program-file index ---

std::string SymbolTable::searchPathText() const {
    if (engine_ == nullptr || engine_->globalTable == nullptr) return {};
    // Always read from the global table's _NUMOPATH, whichever table asks; it must be a STRING
    // matrix.
    SymbolEntry* var = engine_->globalTable->find("_NUMOPATH", 0);
    if (var == nullptr || var->kind != SymbolEntry::DARRAY || !var->hasFlag(SymbolEntry::STRING)) return {};
    NumericArray* a = var->array();
    if (a == nullptr) return {};
    std::string text;
    const int64_t n = int64_t(a->rows()) * a->cols();
    // Cells are read in order as character codes; the text stops at a 0 code or at searchPathBytes
    // - 1 bytes, leaving room for the terminator searchPath copies.
    for (int64_t k = 0; k < n && text.size() < size_t(searchPathBytes - 1); ++k) {
        // A code that is no character (NaN, an infinity, beyond a byte) leaves no directory
        // that could be meant: the whole list is refused rather than searched in part.
        int64_t code = 0;
        if (!QalixProgram::checkedCount(a->realAt(-1, int(k)), 255, code) || code < -128) return {};
        // Only the low byte is kept, so -1 and 255 give the same byte.
        const char c = static_cast<char>(code & 0xFF);
        if (c == '\0') break;
        text += c;
    }
    return text;
}

void SymbolTable::searchPath(char buf[searchPathBytes]) const {
    std::string text = searchPathText();
    // buf must hold searchPathBytes bytes; the text is at most one less, plus its terminator.
    std::memcpy(buf, text.c_str(), text.size() + 1);
}

void SymbolTable::scanPath(const char* pattern) {
    // A table without an index or directory list makes its own and owns it from then on.
    if (index_ == nullptr) index_ = new ProgramFileIndex, listFlags_ |= OWNS_INDEX;
    if (directories_ == nullptr) directories_ = new DirectoryList, listFlags_ |= OWNS_DIRECTORIES;
    index_->clear();
    directories_->clear();
    directoryCount_ = 0;

    std::error_code ec;
    // The current directory always comes first, as directory 0, ahead of the search path's
    // entries, all separated by ';'.
    std::string list = asDirectory(fs::current_path(ec).string());
    list += ';';
    list += searchPathText();
    // Without a pattern every '*.m' file is indexed; names and pattern compare lowered.
    const std::string lowerPattern = lowered(pattern != nullptr ? pattern : "*.m");

    size_t start = 0;
    // The <= lets the piece after the last ';' be read; empty pieces are skipped without a
    // directory number, so numbers stay equal to positions in directories_.
    while (start <= list.size()) {
        size_t stop = list.find(';', start);
        if (stop == std::string::npos) stop = list.size();
        std::string piece = list.substr(start, stop - start);
        start = stop + 1;
        if (piece.empty()) continue;
        std::string dir = asDirectory(piece);
        directories_->push_back(dir);
        // A directory that cannot be read ends its loop through ec, yet stays listed and numbered.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string real = it->path().filename().string();
            std::string key = lowered(real);
            if (!matchesPattern(key, lowerPattern)) continue;
            if (!it->is_regular_file(ec)) continue;
            // The path keeps the real spelling, the name the lowered one; marker starts at 0.
            index_->push_back(ProgramFile{dir + real, directoryCount_, key, 0});
        }
        ec.clear();
        ++directoryCount_;
    }
    std::stable_sort(index_->begin(), index_->end(), sortsBefore);
    // An earlier directory hides files of the same name in later ones.
    index_->erase(std::unique(index_->begin(), index_->end(),
                              [](const ProgramFile& a, const ProgramFile& b) { return a.name == b.name; }),
                  index_->end());
}

const SymbolTable::ProgramFile* SymbolTable::programFile(const char* name) const {
    if (index_ == nullptr || name == nullptr) return nullptr;
    std::string wanted(name);
    // Binary search on the stem: 'Solve' finds 'solve.m', since stems compare case-blind.
    size_t lo = 0, hi = index_->size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int c = compareStem(stemOf((*index_)[mid].name), wanted);
        if (c == 0) return &(*index_)[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

int SymbolTable::findProgramFile(const char* name) const {
    const ProgramFile* record = programFile(name);
    if (record == nullptr) return 0;
    // 0 when not indexed, 1 when the record carries a marker, 2 otherwise.
    return record->marker != 0 ? 1 : 2;
}

int SymbolTable::isIndexedPath(const char* path) const {
    if (path == nullptr) return 0;
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // The base name after the last '/' has its stem looked up; the path counts only when it equals
    // the indexed record's path case-blind.
    std::string base = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
    const ProgramFile* record = programFile(stemOf(base).c_str());
    return record != nullptr && equalCaseBlind(record->path, p) ? 1 : 0;
}

std::string SymbolTable::locateOnSearchList(const std::string& fileName) const {
    if (directories_ == nullptr) return {};
    const std::string key = lowered(fileName);
    std::error_code ec;
    for (const std::string& dir : *directories_) {
        // Directories are tried in list order, and the first file of that name in any case
        // answers.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string real = it->path().filename().string();
            if (lowered(real) == key && it->is_regular_file(ec)) return dir + real;
        }
        ec.clear();
    }
    return {};
}

int SymbolTable::addProgramFile(const char* path) {
    if (path == nullptr || index_ == nullptr) return 0;
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    size_t slash = p.find_last_of('/');
    std::string real = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    // A directory not on the list gets number 0, the current directory's.
    int dirNumber = 0;
    if (directories_ != nullptr)
        for (size_t d = 0; d < directories_->size(); ++d)
            if (equalCaseBlind((*directories_)[d], dir)) {
                dirNumber = int(d);
                break;
            }
    ProgramFile record{p, dirNumber, lowered(real), 0};
    std::string found = locateOnSearchList(real);
    // Accepted only when the search list would find this very file; a file hidden by an earlier
    // directory gives 0.
    if (found.empty() || !equalCaseBlind(found, p)) return 0;
    // Linear walk to the first record that sorts after the new one or has its name; a record of
    // that name is replaced, otherwise the new one is inserted there, keeping the order.
    auto it = index_->begin();
    while (it != index_->end() && sortsBefore(*it, record) && it->name != record.name) ++it;
    if (it != index_->end() && it->name == record.name)
        *it = record;
    else
        index_->insert(it, record);
    return 1;
}

// --- reading a program text that defines functions ---

namespace {

// One line of a text: [start, end) without its line end, next = start of the following line.
struct Line {
    size_t start, end, next;
};

Line readLine(const std::string& text, size_t at) {
    // A line longer than 512 bytes is cut there, and the rest is read as the next line.
    constexpr size_t maxLine = 512;
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r' && end - at < maxLine) ++end;
    size_t next = end;
    // CRLF, a lone CR or a lone LF each end one line.
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    return {at, end, next};
}

bool isBlank(const std::string& text, const Line& line) {
    size_t k = line.start;
    while (k < line.end && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r' || text[k] == '\n' || text[k] == 26))
        ++k;
    // A line that is empty, holds only whitespace and control bytes, or starts with '%' after them
    // counts as blank.
    return k >= line.end || text[k] == '%';
}

bool startsWithFunction(const std::string& text, const Line& line) {
    static const char word[] = "function";
    // Only the first eight bytes are compared, case-blind.
    if (line.end - line.start < 8) return false;
    for (size_t k = 0; k < 8; ++k)
        if (lowerByte(text[line.start + k]) != word[k]) return false;
    return true;
}

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

std::string functionNameOf(const std::string& text, const Line& line) {
    // Example: 'function y = foo(x)' leaves ' y = foo(x)'; after '=' the space is skipped and
    // 'foo' read. Without '=', reading starts one byte in: 'function bar' gives 'bar'.
    std::string rest = text.substr(line.start + 8, line.end - line.start - 8);
    size_t eq = rest.find('=');
    size_t k = eq != std::string::npos ? eq + 1 : 1;
    while (k < rest.size() && !isNameStart(rest[k])) ++k;
    std::string name;
    // At most 51 bytes of letters, digits and '_' are taken.
    while (k < rest.size() && name.size() < 51 && (isNameStart(rest[k]) || (rest[k] >= '0' && rest[k] <= '9')))
        name += rest[k++];
    return name;
}

}  // namespace

// Two passes: the first finds the first line starting with function; the second cuts the text from
// there into one entry per function.
void SymbolTable::splitScriptFile(const char* textIn, const char* fileName, int baseLine, std::string* leading) {
    const std::string text(textIn != nullptr ? textIn : "");
    size_t at = 0;
    int lineNumber = 0;
    size_t firstFunction = std::string::npos;
    int firstFunctionLine = 0;
    while (at < text.size()) {
        Line line = readLine(text, at);
        if (!isBlank(text, line) && startsWithFunction(text, line)) {
            firstFunction = at;
            firstFunctionLine = lineNumber;
            break;
        }
        at = line.next;
        ++lineNumber;
    }
    // leading gets everything before the first function, or the whole text when there is none,
    // with CRLF appended.
    if (leading != nullptr)
        *leading = text.substr(0, firstFunction == std::string::npos ? text.size() : firstFunction) + "\r\n";
    if (firstFunction == std::string::npos) return;

    std::string name;
    size_t start = 0;
    int startLine = 0;
    bool open = false;
    at = firstFunction;
    lineNumber = firstFunctionLine;
    while (at < text.size()) {
        Line line = readLine(text, at);
        if (!isBlank(text, line) && startsWithFunction(text, line)) {
            // A function runs from its header line to the next header; the last one runs to the
            // end of the text.
            if (open) defineFunctionEntry(name.c_str(), text.c_str(), fileName, baseLine, start, at, startLine);
            name = functionNameOf(text, line);
            SymbolTable* global =
                engine_ != nullptr && engine_->globalTable != nullptr ? engine_->globalTable.get() : this;
            // A name already in the global table: a GLOBAL entry is only reported, any other is
            // cleared before the new definition is entered.
            if (SymbolEntry* existing = global->find(name.c_str(), 0)) {
                if (existing->hasFlag(SymbolEntry::GLOBAL)) {
                    if (engine_ != nullptr) engine_->printText(("Can not redefine " + name + "\r\n").c_str(), 1);
                } else {
                    global->clearEntry(name.c_str());
                }
            }
            start = at;
            startLine = lineNumber;
            open = true;
        }
        at = line.next;
        ++lineNumber;
    }
    if (open) defineFunctionEntry(name.c_str(), text.c_str(), fileName, baseLine, start, text.size(), startLine);
}

void SymbolTable::defineFunctionEntry(const char* name, const char* text, const char* fileName, int baseLine,
                                      size_t start, size_t end, int lineIndex) {
    std::string body(text + start, text + end);
    // Mode 1 finds functions of the name with or without GLOBAL; one that already holds exactly
    // this text is left as it is.
    SymbolEntry* existing = findFunction(name, 1);
    if (existing != nullptr && existing->source && existing->source->text == body) return;
    auto record = std::make_unique<SymbolEntry::SourceRecord>();
    record->hasFileName = fileName != nullptr;
    if (fileName != nullptr) record->fileName = fileName;
    record->firstLine = LineNumbers::advanced(baseLine, lineIndex);
    record->text = std::move(body);
    // Entered with its source record and no compiled value.
    installFunctionAt(name, std::move(record));
}
