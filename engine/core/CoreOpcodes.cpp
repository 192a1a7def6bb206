// Core opcode handlers: the ones that move values between code, variables and
// the operand stack, the statement-start word, the host commands, and the
// display and relation words the statement code always contains.
#include <cstring>
#include <string>
#include <typeinfo>

#include "engine/core/CodeWords.h"

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "platform/system/DebugOutput.h"

using namespace CodeWords;

namespace {
// A temporary (not held by a table, in no alias chain, no source record) holding an array.
[[gnu::always_inline]] inline bool isPlainTemporary(const SymbolEntry* c) {
    return !c->hasFlag(SymbolEntry::HELD) && (c->kind == SymbolEntry::DARRAY || c->kind == SymbolEntry::CONSTANT) &&
           c->value.array != nullptr && c->previousAlias == nullptr && c->nextAlias == nullptr && c->source == nullptr;
}

constexpr int hostClearScreen = 51;
constexpr int hostHome = 52;
}  // namespace

void QalixProgram::opNop(int) {}

void QalixProgram::opStkclr(int) {
    if (currentStack != nullptr) currentStack->clear();
}

// The run loop runs this word inline (RunLoop.cpp); the two stay alike.
void QalixProgram::opVarpush(int) {
    SymbolEntry* cell = nextCell();
    if (cell != nullptr) pushRead(cell);
}

void QalixProgram::opPushMinusOne(int) { currentStack->push(newScalarCell(SymbolEntry::DARRAY, -1.0, false)); }

void QalixProgram::opPushEmpty(int) {
    SymbolEntry* cell = newCell();
    if (cell != nullptr) cell->kind = SymbolEntry::EMPTY;
    currentStack->push(cell);
}

void QalixProgram::opConstant(int argument) {
    auto nextDouble = [this]() {
        const int32_t low = nextCodeWord();
        return realConstant(low, nextCodeWord());
    };
    if (argument == 0 && runningCode != nullptr) {
        int pc = programCounter;
        if (pushRealConstant(runningCode->words(), uint32_t(runningCode->capacity()), pc)) {
            programCounter = pc;
            return;
        }
    }
    SymbolEntry* cell = nullptr;
    if (argument == 0) {
        // Half of the double lies past the code: the missing words read as STOP.
        cell = newScalarTemporary(nextDouble());
    } else if (argument == 1) {
        double re = nextDouble();
        double im = nextDouble();
        cell = newComplexScalarCell(SymbolEntry::DARRAY, re, im, false);
    } else {
        int n = codeWord(-1);
        int available = runningCode != nullptr ? runningCode->capacity() - programCounter : 0;
        // A count that runs past the code is damaged code, not a string.
        if (n < 0 || n > available) {
            setErrorCode(errorMethodNumber);
            return;
        }
        std::string text;
        text.reserve(size_t(n));
        for (int k = 0; k < n; ++k) text += char(codeWord(-1) & 0xFF);
        cell = newStringCell(SymbolEntry::DARRAY, text.c_str(), false);
    }
    if (cell == nullptr) {
        setErrorCode(errorOperationFailed);
        return;
    }
    currentStack->push(cell);
}

void QalixProgram::opAssign(int argument) {
    if (assignRealScalar(argument)) return;
    SymbolEntry* target;
    SymbolEntry* value;
    if (argument == 0) {
        target = currentStack->pop();
        value = currentStack->pop();
    } else {
        value = currentStack->pop();
        target = currentStack->pop();
    }
    if (target == nullptr || value == nullptr) {
        setErrorCode(errorOperationFailed);
        if (value != nullptr) releaseCell(value);
        if (target != nullptr) releaseCell(target);
        return;
    }
    if (value->kind == SymbolEntry::UNDEF) {
        std::string targetName;
        SymbolTable* table = target->index >= 0 ? globalTable.get() : currentTable;
        const std::string* key =
            table != nullptr ? table->keyAt(target->index >= 0 ? target->index : -1 - target->index) : nullptr;
        if (key != nullptr) targetName = *key;
        noteCellName(value);
        if (targetName == "ans") {
            // A call that produced no value leaves ans as it was.
            if (errorName[0] != 0) setErrorCode(errorUndefinedVariableOrFunction);
        } else {
            setErrorCode(errorUndefinedVariable);
        }
        // The failed store leaves its target as it was: a name it would have made stays unmade.
        if (target != value && !target->hasFlag(SymbolEntry::HELD)) releaseCell(target);
        releaseCell(value);
        return;
    }
    keepReadValues(target);
    // The target's old array, when it holds it alone, goes back to the pool for reuse.
    if (target != value) recycleArray(target->takeSoleArray());
    if (target != value && isPlainTemporary(value) && target->source == nullptr &&
        (target->kind == SymbolEntry::DARRAY || target->kind == SymbolEntry::CONSTANT ||
         target->kind == SymbolEntry::UNDEF || target->kind == SymbolEntry::EMPTY) &&
        target->value.word == 0 && target->previousAlias == nullptr && target->nextAlias == nullptr) {
        // moveOrShare of a temporary into a target that holds nothing any more: the array moves over.
        target->kind = SymbolEntry::DARRAY;
        target->value.array = value->value.array;
        target->flags = (target->flags & ~uint32_t(SymbolEntry::STRING)) | (value->flags & SymbolEntry::STRING);
        if (!target->hasFlag(SymbolEntry::HELD)) target->index = value->index;
        value->value.word = 0;
        value->kind = SymbolEntry::UNDEF;
    } else {
        target->moveOrShare(value, false);
    }
    showing(target);
    target->flags &= ~uint32_t(SymbolEntry::UNASSIGNED | SymbolEntry::REMOVED);
    NumericArray* a = target->array();
    if (a != nullptr && !DoubleArray::isExactly(a) && a->isComplex() && hasZeroImaginary(a)) {
        target->detach();
        NumericArray* complex = target->value.array;
        NumericArray* re = complex->real();
        if (re != nullptr) {
            target->value.array = re;
            freeMatrix(complex);
        }
    }
    if (target->hasFlag(SymbolEntry::RESCANS_PATH) && globalTable != nullptr) globalTable->scanPath(nullptr);
    // A temporary target (only damaged code pushes one) is no variable: nothing can show or
    // read it, and the print list owns no cells, so it goes now instead of being queued.
    if (!target->hasFlag(SymbolEntry::HELD)) {
        if (target != value) releaseTemporary(target);
    } else if (printList != nullptr) {
        printList->push_back(target);
    }
    releaseTemporary(value);
}

void QalixProgram::opLineNum(int) {
    int line = codeWord(-1);
    if (statementNotify != 0 && callbacks[QalixYield].function != nullptr) yieldToHost();
    if (statementNotify != 0 && stepMode != 0) {
        for (;;) {
            currentLine = line < 0 ? 0 : line;
            int w = codeWord(-1);
            // Program-file runs and calls report their own lines.
            if (w != ProcedureFile && w != Call && w != Function) notifyDebugLine(nullptr, currentLine);
            if (w == LineNum && errorCode == 0) {
                line = codeWord(-1);
                continue;
            }
            --programCounter;
            break;
        }
        return;
    }
    while (codeWord(programCounter) == LineNum) {
        ++programCounter;
        line = codeWord(-1);
    }
    currentLine = line;
}

void QalixProgram::opToApp(int argument) {
    SymbolEntry* cell = nullptr;
    NumericArray* value = nullptr;
    int elements = 0;
    topOperandSize(cell, value, elements);
    if (cell != nullptr) releaseCell(cell);
    switch (argument) {
    case 0:
        setErrorCode(errorReturnToHost);
        break;
    case 1:
        hostCommand(hostClearScreen);
        break;
    case 2:
        hostCommand(hostHome);
        break;
    default:
        break;
    }
}

void QalixProgram::opDpop(int argument) { fillValueRecord(argument); }

void QalixProgram::opRelations(int argument) {
    int var = nextCodeWord();
    // A function's variable that `global` tied to a global variable is that variable.
    if (var < 0) var = tiedGlobalIndex(var);
    // Indices below 1 are a function's own variables (or nothing): no relations there.
    if (var < 1 || relations == nullptr) return;
    switch (argument) {
    case 3: {
        // A relation statement opens and closes with this word. Its definition, kept beside
        // the code, is refused before the expression runs when it would close a cycle, and
        // enters once the statement has assigned its target; the stores made in between are
        // followed then.
        const int at = programCounter - 2;
        const RelationDefinition* definition = runningCode != nullptr ? runningCode->relationAt(at) : nullptr;
        if (definition == nullptr || definition->target != var) break;
        if (at == definition->closeAt)
            relations->define(*definition, runningCode);
        else if (!relations->inForce(*definition, runningCode) && relations->refuses(*definition))
            // (The relation in force closes no cycle: a statement run again needs no search.)
            setErrorCode(errorCircularCascader);
        else
            relations->openStatement(*definition, runningCode, callDepth);
        break;
    }
    case 0:
        relations->addDependency(var);
        break;
    case 1:
        // The store this word comes before may fail: the relation goes only once the
        // statement's propagation word finds the store made.
        if (relations->exists()) relationRemoval = {var, runningCode};
        break;
    case 2:
        if (relationRemoval.var == var && relationRemoval.code == runningCode) {
            relationRemoval = {};
            if (relations->exists()) relations->removeRelation(var);
        }
        if (relations->exists()) {
            relations->propagate(var, 0);
            announceChange(var);
            if (errorCode.load() != 0) defineAfterFailedStore(var);
        }
        break;
    default:
        break;
    }
}

int QalixProgram::tiedGlobalIndex(int localIndex) const {
    const SymbolEntry* cell = currentTable != nullptr ? currentTable->entryAt(-1 - localIndex) : nullptr;
    if (cell == nullptr || cell->index < 1 || globalTable == nullptr || globalTable->entryAt(cell->index) != cell)
        return 0;
    return cell->index;
}

void QalixProgram::defineAfterFailedStore(int var) {
    // A relation statement has assigned its target and a relation reading the target failed:
    // the run stops before the statement's closing word, but its definition ran and enters,
    // the failure being the statement's error. Otherwise the relation it replaced would stay
    // in force over the new value.
    const int at = programCounter;
    if (runningCode == nullptr || codeWord(at) != RelationBegin || codeWord(at + 1) != var) return;
    const RelationDefinition* definition = runningCode->relationAt(at);
    if (definition != nullptr && definition->closeAt == at && definition->target == var)
        relations->define(*definition, runningCode);
}

void QalixProgram::opDropArguments(int) {
    const int n = checkArgCount(0, -1);
    for (int k = 0; k < n && errorCode == 0; ++k) releaseCell(currentStack->pop());
}

// Sets error 26 ("Internal method number error !"): the row exists but its
// handler does not, so the run stops here instead of doing something wrong.
void QalixProgram::opNotAvailable(int argument) {
    numora::debugPrintf("BUG: %s - %d\r\n", "opcode without handler", currentOperation);
    (void)argument;
    setErrorCode(errorMethodNumber);
}
