// What a name means when the statement naming it runs: code is compiled with
// what each name meant then (a variable, a function, a built-in, a constant),
// and the few words that read or call a name ask again here, when the tables
// have changed since, so the statement finds its names as they stand.
//
// Two cases come here. A name compiled as a variable that holds no value when
// its statement runs (stored later in the text, cleared, an unknown name a
// library or file supplies meanwhile) means what the name means beside the
// variable: the constant, the built-in or the function, called on the
// subscripts given. A function, built-in or constant marked as sharing its
// name with a variable (SymbolEntry::NAME_SHARED for the workspace's,
// LOCAL_SHARED for a function's own) means that variable while it holds a
// value, in the table the running code names (its call's table for a function
// body or a keyboard line held in a function, else the workspace). Everything
// else never comes here: the run loop's short ways take a plain variable and
// an unmarked entry as compiled.
//
// A relation's expression that reads a variable this way reads it as an input:
// the relation follows that variable from then on.
#include <string>

#include "engine/core/CallFrame.h"
#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YYParse.h"

using namespace CodeWords;

namespace {
constexpr int requestAllOutputs = 1000;
}  // namespace

SymbolTable* QalixProgram::namesTable() const {
    return runningCode != nullptr && runningCode->namesLocals() && currentTable != nullptr ? currentTable
                                                                                           : globalTable.get();
}

const std::string* QalixProgram::nameOfCell(const SymbolEntry* cell) const {
    if (cell == nullptr) return nullptr;
    if (cell->index >= 0) {
        return globalTable != nullptr && globalTable->entryAt(cell->index) == cell ? globalTable->keyAt(cell->index)
                                                                                   : nullptr;
    }
    const int position = -1 - cell->index;
    return currentTable != nullptr && currentTable->entryAt(position) == cell ? currentTable->keyAt(position) : nullptr;
}

uint32_t QalixProgram::workOutLocalShadow(MachineContainr* code) const {
    // A function body runs only in its own calls, whose table is the current one while it runs.
    if (globalTable == nullptr || currentTable == nullptr || currentTable == globalTable.get())
        return SymbolEntry::LOCAL_SHARED;
    code->localShadow = globalTable->sharesLocalName(*currentTable) ? uint32_t(SymbolEntry::LOCAL_SHARED) : 0u;
    code->localShadowStamp = globalTable->localNamesStamp();
    return code->localShadow;
}

SymbolEntry* QalixProgram::variableInPlaceOf(const SymbolEntry* entry) {
    if (entry == nullptr || (entry->flags & shadowMask()) == 0 || globalTable == nullptr || keepsMeaning(entry->index))
        return nullptr;
    const std::string* key = globalTable->keyAt(entry->index);
    if (key == nullptr || globalTable->entryAt(entry->index) != entry) return nullptr;
    SymbolTable* table = namesTable();
    SymbolEntry* variable =
        table == globalTable.get() ? table->variableNamed(*key) : table->variableNamed(table->makeKey(key->c_str()));
    if (variable != nullptr) noteInputRead(variable);
    return variable;
}

SymbolEntry* QalixProgram::meaningBeside(const std::string& key) {
    if (globalTable == nullptr || key.empty()) return nullptr;
    // Kept while the global table is unchanged: a loop asks for the same name at every pass.
    const uint64_t stamp = globalTable->changeStamp();
    if (meaningCache_.stamp != stamp) {
        meaningCache_.entries.clear();
        meaningCache_.stamp = stamp;
    }
    auto valid = [](const SymbolEntry* e) {
        return e != nullptr && !e->hasFlag(SymbolEntry::REMOVED) && SymbolEntry::isNameOfValueKind(e->kind) &&
               e->kind != SymbolEntry::CMND_FILE && !e->isUncompiledFunction();
    };
    if (const auto it = meaningCache_.entries.find(key); it != meaningCache_.entries.end() && valid(it->second))
        return it->second;
    SymbolEntry* entry = globalTable->functionOrConstant(key);
    if (!valid(entry) && parser != nullptr) {
        // A function whose file is on the search list (or whose source is known) is compiled now.
        SymbolEntry* loaded = nullptr;
        if (parser->loadFunctionFile(key.c_str(), &loaded) == YYParse::Found && valid(loaded)) entry = loaded;
        if (errorCode != 0) return nullptr;
    }
    if (!valid(entry)) return nullptr;
    // Loading may have entered names: the stamp is read again.
    meaningCache_.stamp = globalTable->changeStamp();
    meaningCache_.entries[key] = entry;
    return entry;
}

SymbolEntry* QalixProgram::meaningOfCell(const SymbolEntry* cell) {
    if (cell == nullptr) return nullptr;
    // An entry a library or module filled in place, where the code named a variable.
    if (SymbolEntry::isNameOfValueKind(cell->kind))
        return cell->kind != SymbolEntry::CMND_FILE && !cell->hasFlag(SymbolEntry::REMOVED)
                   ? const_cast<SymbolEntry*>(cell)
                   : nullptr;
    const std::string* key = nameOfCell(cell);
    if (key == nullptr) return nullptr;
    const std::string name = *key;
    return meaningBeside(name);
}

void QalixProgram::readAsVariable(SymbolEntry* variable, int nargin) {
    if (nargin < 0 || nargin > 2 || !argumentsOnStack(nargin)) {
        if (errorCode == 0) {
            noteCellName(variable);
            setErrorCode(errorIndexOutOfRange);
        }
        return;
    }
    if (nargin > 0) dispatchOpcode(nargin == 1 ? IndexOne : IndexRowCol);
    if (errorCode != 0) return;
    pushRead(variable);
    if (nargin > 0) dispatchOpcode(Submatrix);
}

void QalixProgram::readCalledVariable(SymbolEntry* variable, int nargout, int nargin) {
    // A return list asks for several values; a variable gives one.
    const int wanted = nargout >= requestAllOutputs ? nargout - requestAllOutputs : nargout;
    if (wanted > 1) {
        noteCellName(variable);
        setErrorCode(errorTooManyOutputs);
        return;
    }
    readAsVariable(variable, nargin);
}

void QalixProgram::callName(SymbolEntry* cell, int nargout, int nargin) {
    if (cell->holdsVariableValue()) {
        readCalledVariable(cell, nargout, nargin);
        return;
    }
    SymbolEntry* meaning = meaningOfCell(cell);
    if (errorCode != 0) return;
    if (meaning == nullptr) {
        noteCellName(cell);
        setErrorCode(errorUndefinedVariableOrFunction);
        return;
    }
    if (meaning->kind == SymbolEntry::CONSTANT)
        readCalledVariable(meaning, nargout, nargin);
    else if (argumentsOnStack(nargin))
        callMeaning(meaning, nargin, nargout);
}

bool QalixProgram::builtinNamesVariable(SymbolEntry* builtin) {
    SymbolEntry* variable = variableInPlaceOf(builtin);
    if (variable == nullptr) return false;
    const int op = codeWord(programCounter - 2);
    int nargin = 0;
    switch (builtin->kind) {
    case SymbolEntry::FUNCT:
        if (op == Cmnd4) {
            // The one argument is on the stack; no word follows.
            readAsVariable(variable, 1);
            return true;
        }
        if (op != Cmnd101) return false;
        break;
    case SymbolEntry::FNVARG:
        nargin = codeWord(programCounter);
        ++programCounter;
        break;
    case SymbolEntry::MRFUNCT: {
        const std::string* key = globalTable->keyAt(builtin->index);
        // A return list wants several values; feval's call keeps words of its own.
        if (op != Cmnd4 && op != CmndNoArg) return false;
        if (codeWord(programCounter) > 1 || (key != nullptr && *key == "feval")) return false;
        nargin = codeWord(programCounter + 1);
        programCounter += 2;
        break;
    }
    default:
        // Procedures and commands keep their meaning.
        return false;
    }
    if (op == CmndNoArg) nargin = 0;
    readAsVariable(variable, nargin);
    return true;
}

bool QalixProgram::callInsteadOfIndex(SymbolEntry* cell) {
    SymbolEntry* marker = currentStack->peek(1);
    const int nargs = marker != nullptr && marker->kind == SymbolEntry::INDEX_MARKER ? (marker->value.word == 5   ? 1
                                                                                        : marker->value.word == 0 ? 2
                                                                                                                  : -1)
                                                                                     : -1;
    if (nargs < 0) return false;
    SymbolEntry* meaning = meaningOfCell(cell);
    if (meaning == nullptr) return false;
    if (meaning->kind == SymbolEntry::CONSTANT) {
        // A constant's elements, indexed as the variable's would be.
        releaseCell(cell);
        pushRead(meaning);
        dispatchOpcode(Submatrix);
        return true;
    }
    releaseCell(currentStack->pop());
    releaseCell(cell);
    callMeaning(meaning, nargs, 1);
    return true;
}

void QalixProgram::opVareval(int) {
    SymbolEntry* cell = nextCell();
    if (cell == nullptr) return;
    if (SymbolEntry::isVariableKind(cell->kind)) {
        if (!cell->holdsVariableValue()) {
            if (SymbolEntry* meaning = meaningOfCell(cell)) {
                if (meaning->kind == SymbolEntry::CONSTANT) {
                    pushRead(meaning);
                } else {
                    callMeaning(meaning, 0, 1);
                }
                return;
            }
            if (errorCode != 0) return;
        }
        // A value, or nothing the name means: read as it stands (its reader reports it undefined).
        pushRead(cell);
        return;
    }
    // A constant (or a function a library filled in where a variable was named), unless a
    // variable of its name holds a value now.
    if (SymbolEntry* variable = variableInPlaceOf(cell)) {
        pushRead(variable);
        return;
    }
    if (cell->kind == SymbolEntry::CONSTANT || cell->hasFlag(SymbolEntry::REMOVED)) {
        pushRead(cell);
        return;
    }
    if (SymbolEntry* meaning = meaningOfCell(cell))
        callMeaning(meaning, 0, 1);
    else if (errorCode == 0)
        pushRead(cell);
}

void QalixProgram::noteInputRead(const SymbolEntry* variable) {
    if (!relationsLive || relations == nullptr || globalTable == nullptr || variable == nullptr ||
        variable->index < 1 || globalTable->entryAt(variable->index) != variable)
        return;
    relations->noteReadInput(variable->index, runningCode);
}

void QalixProgram::revealVariable(const SymbolEntry* variable) {
    if (globalTable != nullptr) globalTable->noteShown(variable);
}

SymbolEntry* QalixProgram::enterVariable(SymbolTable* table, const char* name) {
    if (table == nullptr || name == nullptr) return nullptr;
    if (!(table->listFlags() & SymbolTable::SHARES_LISTS)) return table->install(name, SymbolEntry::UNDEF, 0);
    if (frameStack == nullptr) return nullptr;
    for (int k = frameStack->count() - 1; k >= 0; --k) {
        ExecFrame* f = frameStack->at(k);
        if (f == nullptr || f->type() != ExecFrame::CALL_FRAME || static_cast<CallFrame*>(f)->locals() != table)
            continue;
        SymbolEntry* cell = static_cast<CallFrame*>(f)->addLocal(name);
        // The function's code read the name as a function, built-in or constant: from now on
        // it asks this call's table.
        if (cell != nullptr && globalTable != nullptr) globalTable->markLocallyShared(globalTable->makeKey(name));
        return cell;
    }
    return nullptr;
}
