// The engine's side of relations: clear, the stores from outside (hosts and
// modules) that relations must follow, and the display of a relation statement
// held until its target's value is final.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

void QalixProgram::resetRelations() {
    // Emptied in place rather than replaced: a recomputation running below may be using it.
    if (relations != nullptr) relations->reset();
}

int QalixProgram::changeHookPosition() {
    // Every store recomputing relations asks: a lookup by name each time would cost more than
    // the store. Whether the entry found is a module function is checked at each use.
    const uint64_t stamp = globalTable->changeStamp();
    if (stamp != changeHookStamp_) {
        changeHookStamp_ = stamp;
        const SymbolEntry* hook = globalTable->find("ddechanged", 0);
        changeHookPosition_ = hook != nullptr && globalTable->entryAt(hook->index) == hook ? hook->index : -1;
    }
    return changeHookPosition_;
}

void QalixProgram::announceChange(int var) {
    if (globalTable == nullptr) return;
    const int position = changeHookPosition();
    SymbolEntry* hook = position >= 0 ? globalTable->entryAt(position) : nullptr;
    const std::string* name = globalTable->keyAt(var);
    if (hook == nullptr || name == nullptr || !hook->hasFlag(SymbolEntry::MODULE_FUNCTION) ||
        hook->hasFlag(SymbolEntry::REMOVED))
        return;
    // The hook form of a module call: one argument, no result cell.
    SymbolEntry* text = newStringCell(SymbolEntry::DARRAY, name->c_str(), false);
    if (text != nullptr) callModuleFunction(hook, -1, 1, text);
}

bool QalixProgram::holdsRelationDisplay(const SymbolEntry* cell) {
    if (relations == nullptr || globalTable == nullptr || cell == nullptr || cell->index < 1 ||
        globalTable->entryAt(cell->index) != cell)
        return false;
    if (relations->holdsDisplay(cell->index, runningCode, programCounter, callDepth)) return true;
    relations->displayed(cell->index);
    return false;
}

void QalixProgram::showVariable(int var) {
    SymbolEntry* cell = globalTable != nullptr ? globalTable->entryAt(var) : nullptr;
    if (cell == nullptr || printList == nullptr) return;
    // Shown alone: what other statements queued (nothing, between statements) waits.
    std::vector<SymbolEntry*> queued;
    queued.swap(*printList);
    printList->push_back(cell);
    const int operation = currentOperation;
    dispatchOpcode(CodeWords::PrintQueued);
    currentOperation = operation;
    printList->swap(queued);
}

QalixProgram::SetAsideError QalixProgram::takeError() {
    SetAsideError error;
    error.code = errorCode.exchange(0);
    if (error.code == 0) return error;
    error.operation = currentOperation;
    error.detail.assign(detailText, strnlen(detailText, sizeof detailText));
    error.name.assign(errorName, strnlen(errorName, sizeof errorName));
    error.trace.swap(traceText);
    traceText.clear();
    detailText[0] = '\0';
    errorName[0] = '\0';
    return error;
}

void QalixProgram::restoreError(SetAsideError& error) {
    int none = 0;
    if (error.code == 0 || !errorCode.compare_exchange_strong(none, error.code)) return;
    currentOperation = error.operation;
    std::snprintf(detailText, sizeof detailText, "%s", error.detail.c_str());
    std::snprintf(errorName, sizeof errorName, "%s", error.name.c_str());
    traceText.swap(error.trace);
}

void QalixProgram::variableStored(const SymbolEntry* variable) {
    if (!relationsLive || variable == nullptr || relations == nullptr || globalTable == nullptr) return;
    const int var = variable->index;
    if (var < 1 || globalTable->entryAt(var) != variable) return;
    // As an assignment's relation words: the variable's own relation goes, then the relations
    // reading it follow.
    if (relations->exists()) relations->removeRelation(var);
    if (relations->exists()) {
        relations->propagate(var, 0);
        announceChange(var);
    }
}

int QalixProgram::relationsAfterStore(const SymbolEntry* cell, bool fromHost) {
    // Relations are between global variables; a function's own variables have none.
    if (relations == nullptr || cell == nullptr || globalTable == nullptr || cell->index < 1) return 0;
    if (globalTable->entryAt(cell->index) != cell || !relations->exists()) return 0;
    relations->removeRelation(cell->index);
    // An error standing when the store comes (the last evaluation's failure or abort, kept
    // for QalixGetError, or an abort on its way) is no failure of this recomputation: it is
    // set aside while the relations run and stands again afterwards, text and all, unless
    // the recomputation raised an error of its own.
    SetAsideError standing = takeError();
    fromHost ? relations->propagateHostStore(cell->index) : relations->propagate(cell->index, 0);
    const int own = errorCode.load();
    // A host's store served while a run is in progress acts between two of its statements;
    // its relations' failure is its own answer, kept for QalixGetError, and the run goes on.
    // An abort (the host's, or one from another thread meanwhile) stops the run too.
    if (fromHost && evaluating != 0 && own != 0) {
        SetAsideError failure = takeError();
        if (failure.code == errorAbort || failure.code == errorReturnToHost)
            restoreError(failure);
        else
            hostStoreFailure = std::move(failure);
    }
    restoreError(standing);
    return own;
}
