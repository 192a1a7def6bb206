// The value record and the engine's side of QalixGetValue and QalixSetValue.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/DoubleArray.h"
#include "engine/core/NameTables.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "platform/system/Collation.h"

namespace {

constexpr char engineVersion[] = "/ENG1V2.212/";
constexpr int versionBufferBytes = 64;

// Keyboard mode tells the host where it starts and ends with one-character texts.
constexpr char keyboardStart[] = "\x01";
constexpr char keyboardEnd[] = "\x02";

bool isIdentifier(const char* name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (const char* p = name + 1; *p != 0; ++p)
        if (!letter(*p) && !(*p >= '0' && *p <= '9')) return false;
    return true;
}

// The keywords are entered with their token number as kind.
bool isKeywordKind(int kind) {
    const NameTables::NameTable& keywords = NameTables::tables[0];
    for (int k = 0; k < keywords.count; ++k)
        if (keywords.entries[k].number == kind) return true;
    return false;
}

}  // namespace

SymbolEntry* QalixProgram::fillValueRecord(int which) {
    SymbolEntry* cell = nullptr;
    if (which < 0) {
        if (currentStack == nullptr || currentStack->count() == 0) return nullptr;
        cell = currentStack->pop();
    } else if (printList != nullptr) {
        if (which == 0) {
            cell = printList->empty() ? nullptr : printList->front();
            printList->clear();
        } else if (size_t(which) <= printList->size()) {
            // k-th cell, counted from 1 (0 means "first, and empty the list").
            cell = (*printList)[size_t(which) - 1];
            (*printList)[size_t(which) - 1] = nullptr;
        }
    }
    if (cell == nullptr) return nullptr;

    if (cell->hasFlag(SymbolEntry::HELD)) {
        SymbolTable* table = cell->index >= 0 ? globalTable.get() : currentTable;
        int position = cell->index >= 0 ? cell->index : -1 - cell->index;
        const std::string* key = table != nullptr ? table->keyAt(position) : nullptr;
        if (key != nullptr) {
            // A loop assigns the same name again and again: the name is copied only when it changed.
            const size_t n = std::min(key->size(), size_t(SymbolTable::maxNameLength));
            if (recordNameLength != int(n) || std::memcmp(valueRecord.name, key->data(), n) != 0) {
                std::strncpy(valueRecord.name, key->c_str(), SymbolTable::maxNameLength);
                valueRecord.name[SymbolTable::maxNameLength] = '\0';
                recordNameLength = int(n);
            }
        }
    }
    const bool isString = cell->hasFlag(SymbolEntry::STRING);
    // A record without elements points at none, never at an earlier value's freed block.
    valueRecord.data = nullptr;
    if (cell->kind == SymbolEntry::DARRAY && cell->value.array != nullptr &&
        DoubleArray::isExactly(cell->value.array)) {
        // The real array read directly, as its rows(), cols() and data() answer.
        DoubleGenMat& m = static_cast<DoubleArray*>(cell->value.array)->matrix();
        valueRecord.type = isString ? QalixTypeString : QalixTypeReal;
        valueRecord.rows = int32_t(m.rows());
        valueRecord.cols = int32_t(m.cols());
        valueRecord.data = m.data();
    } else if (cell->kind == SymbolEntry::DARRAY) {
        NumericArray* a = cell->value.array;
        // Complex data is shown as complex even under the string flag ('ab' + 1i):
        // its (real, imaginary) pairs are no character codes.
        valueRecord.type =
            a != nullptr && a->isComplex() ? QalixTypeComplex : (isString ? QalixTypeString : QalixTypeReal);
        valueRecord.rows = a != nullptr ? a->rows() : 0;
        valueRecord.cols = a != nullptr ? a->cols() : 0;
        if (a != nullptr) valueRecord.data = a->data();
    } else if (cell->kind == SymbolEntry::EMPTY) {
        valueRecord.type = isString
                               ? QalixTypeString
                               : (cell->hasFlag(SymbolEntry::UNASSIGNED) ? QalixTypeUnassignedOutput : QalixTypeEmpty);
        valueRecord.rows = 0;
        valueRecord.cols = 0;
    } else {
        valueRecord.type = QalixTypeUndefined;
        valueRecord.rows = 0;
        valueRecord.cols = 0;
    }
    return cell;
}

int QalixProgram::getValue(int kind, char* name, void* out) {
    switch (kind) {
    case QalixInfoVariable: {
        SymbolTable* table = hostTable();
        if (name == nullptr || out == nullptr || table == nullptr || currentStack == nullptr) return -1;
        SymbolEntry* cell = table->find(name, 0);
        if (cell == nullptr) return -1;
        currentStack->push(cell);
        fillValueRecord(-1);
        std::memcpy(out, &valueRecord, sizeof valueRecord);
        return 0;
    }
    case QalixInfoVersion: {
        if (name == nullptr) return 0;
        char version[versionBufferBytes] = {};
        if (modules != nullptr && !modules->empty() && (*modules)[0].call != nullptr)
            (*modules)[0].call(this, -1, nullptr, reinterpret_cast<SymbolEntry**>(version), 0, nullptr);
        version[versionBufferBytes - 1] = '\0';
        std::snprintf(name, sizeof engineVersion + versionBufferBytes, "%s%s", engineVersion, version);
        return 0;
    }
    case QalixInfoKeyboard: {
        // A keyboard session run at once; while an error stands it ends without reading a line.
        // The session runs code, so the engine counts as evaluating meanwhile: an evaluation or
        // a script started from the host's callbacks is refused as during any other run.
        const int wasEvaluating = evaluating;
        evaluating = 1;
        opKeyboard(-1);
        evaluating = wasEvaluating;
        return 0;
    }
    case QalixInfoProgramFiles: {
        if (globalTable == nullptr || out == nullptr) return 0;
        globalTable->scanPath(nullptr);
        SymbolTable::ProgramFileIndex* index = globalTable->programFileIndex();
        QalixValueRecord* rec = static_cast<QalixValueRecord*>(out);
        rec->rows = index != nullptr ? int32_t(index->size()) : 0;
        std::memcpy(rec->name, &index, sizeof index);
        return 0;
    }
    case QalixInfoProgramFile: {
        auto* file = static_cast<QalixProgramFile*>(out);
        // A record of another size is no request of this kind (an older or foreign host).
        if (file == nullptr || file->size != int32_t(sizeof(QalixProgramFile)) || globalTable == nullptr) return 0;
        const SymbolTable::ProgramFileIndex* index = globalTable->programFileIndex();
        if (index == nullptr || file->index < 0 || size_t(file->index) >= index->size()) return -1;
        const SymbolTable::ProgramFile& entry = (*index)[size_t(file->index)];
        // A cut path would name another file: refused whole.
        if (entry.path.size() >= sizeof file->path) return -1;
        file->directory = entry.directory;
        std::memcpy(file->path, entry.path.c_str(), entry.path.size() + 1);
        return 0;
    }
    case QalixInfoCurrentLine:
        if (currentLine < 0) currentLine = 0;
        return currentLine;
    case QalixInfoVariableNames:
        if (out != nullptr) listVariableNames(static_cast<char*>(out), hostTable());
        return 0;
    case QalixInfoTypeAndSize: {
        if (out == nullptr) return -1;
        QalixValueRecord* rec = static_cast<QalixValueRecord*>(out);
        rec->type = QalixTypeUndefined;
        rec->rows = 0;
        rec->cols = 0;
        SymbolTable* table = hostTable();
        SymbolEntry* cell = (name != nullptr && table != nullptr) ? table->find(name, 0) : nullptr;
        if (cell == nullptr) return -1;
        const bool isString = cell->hasFlag(SymbolEntry::STRING);
        if (cell->kind == SymbolEntry::DARRAY) {
            NumericArray* a = cell->value.array;
            rec->type =
                a != nullptr && a->isComplex() ? QalixTypeComplex : (isString ? QalixTypeString : QalixTypeReal);
            rec->rows = a != nullptr ? a->rows() : 0;
            rec->cols = a != nullptr ? a->cols() : 0;
        } else if (cell->kind == SymbolEntry::EMPTY) {
            rec->type = isString ? QalixTypeString : QalixTypeReal;
        }
        return 0;
    }
    case QalixInfoRelations:
        // Names of the variables defined by relations, in level order, within a host's name-list buffer.
        if (out != nullptr) {
            static_cast<char*>(out)[0] = '\0';
            if (relations != nullptr) relations->listToBuffer(static_cast<char*>(out), QALIX_NAME_LIST_BYTES);
        }
        return 0;
    default:
        return 0;
    }
}

void QalixProgram::listVariableNames(char* buf, SymbolTable* table) {
    buf[0] = '\0';
    if (table == nullptr) return;
    std::vector<std::string> names;
    for (int p = 0; p < table->count(); ++p) {
        const SymbolEntry* e = table->entryAt(p);
        const std::string* key = table->keyAt(p);
        if (e == nullptr || key == nullptr || e->hasFlag(SymbolEntry::REMOVED)) continue;
        if (e->kind != SymbolEntry::DARRAY && e->kind != SymbolEntry::EMPTY) continue;
        const char c = key->empty() ? '\0' : (*key)[0];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) continue;
        names.push_back(*key);
    }
    std::sort(names.begin(), names.end(), numora::CollateLess());
    // The host's buffer holds a fixed number of bytes; stop at a whole name.
    size_t used = 0;
    for (const std::string& n : names) {
        if (used + n.size() + 2 > size_t(QALIX_NAME_LIST_BYTES)) break;
        std::memcpy(buf + used, n.c_str(), n.size());
        used += n.size();
        buf[used++] = '\n';
        buf[used] = '\0';
    }
}

int QalixProgram::setValue(const char* name, const QalixValueRecord* rec) {
    SymbolTable* table = hostTable();
    if (name == nullptr || globalTable == nullptr || table == nullptr) return 1;
    if (rec == nullptr) {
        globalTable->addProgramFile(name);
        return 0;
    }
    // A failure of an earlier store's relations is forgotten: this store answers for itself.
    hostStoreFailure = SetAsideError();
    // Only a name a program could write stores a variable: a keyword turned into
    // a variable would break every later use of it.
    if (!isIdentifier(name)) return 1;
    if (const SymbolEntry* known = globalTable->find(name, 0); known != nullptr && isKeywordKind(known->kind)) return 1;
    SymbolEntry* cell = table->find(name, 0);
    // A workspace name bound to a function, built-in, script or constant is bound anew to a
    // variable, as an assignment statement binds it: the run in progress (a call, a loop
    // calling a built-in) goes on with the old entry its code names, while code compiled
    // later, and code run afterwards (a relation's), finds the variable.
    const bool rebind = cell != nullptr && table == globalTable.get() && !SymbolEntry::isVariableKind(cell->kind);
    // (A callback's store while a function runs: a variable of that call's own.)
    if (cell == nullptr) cell = enterVariable(table, name);
    if (cell == nullptr) return 1;
    if (rec->data == nullptr) return 1;
    // A record from outside: sizes are checked before anything is read from it.
    if (rec->rows < 0 || rec->cols < 0 || !NumericArray::sizeAllowed(rec->rows, rec->cols)) return 1;

    NumericArray* array = nullptr;
    if (int64_t(rec->rows) * rec->cols > 0) {
        array = newRealMatrixFromData(rec->data, rec->rows, rec->cols);
        if (array == nullptr) return 1;
    }
    if (rebind) {
        const int replaced = cell->index;
        cell = table->installReplacing(name, SymbolEntry::UNDEF, 0);
        if (cell == nullptr) {
            freeMatrix(array);
            return 1;
        }
        // Code that names what the name meant reads the variable from now on, as after an
        // assignment statement, but for the run in progress, which goes on with it.
        table->markShared(table->makeKey(name));
        if (evaluating != 0) keptMeanings[replaced] = codeRun;
    }
    placeHostValue(cell, array);
    // Stored while its own relation's code runs (the host served where that code yields): the
    // store comes after that run, so its value, not the run's, is what stays.
    if (relations != nullptr && relations->runsNow(cell->index)) {
        if (keptStore.array != nullptr) freeMatrix(keptStore.array);
        keptStore = KeptStore();
        NumericArray* copy = array != nullptr ? newRealMatrixFromData(rec->data, rec->rows, rec->cols) : nullptr;
        if (array == nullptr || copy != nullptr) keptStore = {cell->index, copy};
    }
    const int failed = relationsAfterStore(cell, true);
    if (globalTable != nullptr && globalTable->entryAt(cell->index) == cell) announceChange(cell->index);
    return failed;
}

void QalixProgram::placeHostValue(SymbolEntry* cell, NumericArray* array) {
    keepReadValues(cell);
    // A host storing from a callback during a run may replace the value the engine's record
    // shows: the record the run hands back must not point at freed storage.
    if (cell->kind == SymbolEntry::DARRAY && cell->value.array != nullptr && valueRecord.data != nullptr &&
        cell->value.array->data() == valueRecord.data) {
        valueRecord.type = QalixTypeUndefined;
        valueRecord.rows = 0;
        valueRecord.cols = 0;
        valueRecord.data = nullptr;
    }
    cell->releaseValue();
    cell->flags &= ~uint32_t(SymbolEntry::REMOVED | SymbolEntry::UNASSIGNED);
    if (array != nullptr) {
        cell->kind = SymbolEntry::DARRAY;
        cell->value.array = array;
    } else {
        // No elements: the variable becomes the empty value rather than a 0 x 0 array.
        cell->kind = SymbolEntry::EMPTY;
    }
}

bool QalixProgram::putBackKeptStore(int var) {
    if (keptStore.var == 0 || keptStore.var != var) return false;
    const KeptStore kept = keptStore;
    keptStore = KeptStore();
    SymbolEntry* cell = globalTable != nullptr ? globalTable->entryAt(var) : nullptr;
    if (cell == nullptr || !SymbolEntry::isVariableKind(cell->kind)) {
        if (kept.array != nullptr) freeMatrix(kept.array);
        return false;
    }
    placeHostValue(cell, kept.array);
    return true;
}
