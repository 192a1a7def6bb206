// The engine's side of relations: the forwarders the statement parser calls
// while it compiles t := e, and the stores from outside (hosts and modules)
// that relations must follow.
#include <array>
#include <cstring>
#include <string>

#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

void QalixProgram::beginRelation(int var) {
    if (relations != nullptr) relations->beginRelation(var);
}

void QalixProgram::addRelationInput(int var) {
    if (relations != nullptr) relations->addDependency(var);
}

void QalixProgram::storeRelation(int var, const MachineContainr* code, int first, int end) {
    if (relations != nullptr) relations->endRelation(var, code, first, end);
}

void QalixProgram::abandonRelation() {
    if (relations != nullptr) relations->abandonRelation();
}

void QalixProgram::resetRelations() {
    // Emptied in place rather than replaced: a recomputation running below may be using it.
    if (relations != nullptr) relations->reset();
}

void QalixProgram::announceChange(int var) {
    if (globalTable == nullptr) return;
    SymbolEntry* hook = globalTable->find("ddechanged", 0);
    const std::string* name = globalTable->keyAt(var);
    if (hook == nullptr || name == nullptr || !hook->hasFlag(SymbolEntry::MODULE_FUNCTION) ||
        hook->hasFlag(SymbolEntry::REMOVED))
        return;
    // The hook form of a module call: one argument, no result cell.
    SymbolEntry* text = newStringCell(SymbolEntry::DARRAY, name->c_str(), false);
    if (text != nullptr) callModuleFunction(hook, -1, 1, text);
}

void QalixProgram::relationsAfterStore(const SymbolEntry* cell, bool fromHost) {
    // Relations are between global variables; a function's own variables have none.
    if (relations == nullptr || cell == nullptr || globalTable == nullptr || cell->index < 1) return;
    if (globalTable->entryAt(cell->index) != cell || !relations->exists()) return;
    relations->removeRelation(cell->index);
    // An error standing when the store comes (the last evaluation's failure or abort, kept
    // for QalixGetError, or an abort on its way) is no failure of this recomputation: it is
    // set aside while the relations run and stands again afterwards, text and all, unless
    // the recomputation raised an error of its own.
    const int standing = errorCode.exchange(0);
    if (standing == 0) {
        fromHost ? relations->propagateHostStore(cell->index) : relations->propagate(cell->index, 0);
        return;
    }
    const int operation = currentOperation;
    std::array<char, sizeof detailText> detail;
    std::array<char, sizeof errorName> name;
    std::memcpy(detail.data(), detailText, sizeof detailText);
    std::memcpy(name.data(), errorName, sizeof errorName);
    std::string trace;
    trace.swap(traceText);
    detailText[0] = '\0';
    errorName[0] = '\0';
    fromHost ? relations->propagateHostStore(cell->index) : relations->propagate(cell->index, 0);
    int none = 0;
    if (!errorCode.compare_exchange_strong(none, standing)) return;
    currentOperation = operation;
    std::memcpy(detailText, detail.data(), sizeof detailText);
    std::memcpy(errorName, name.data(), sizeof errorName);
    traceText.swap(trace);
}
