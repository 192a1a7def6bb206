// RunLoopInline - the reads of the running code that every statement does,
// inline for the run loop and the handlers on its hot path (variables,
// constants, assignment, loops). They behave exactly as codeWord(-1) and
// nextOperandCell(): reading past the code gives STOP, and a symbol word
// outside its table gives no cell and error 2. The release helpers behave as
// releaseCell and freeMatrix, taking the short way for the common cases: a
// released scalar temporary is shelved whole and is the next scalar made.
//
// The common cases of the words a scalar statement is made of (a real
// constant, arithmetic on two real 1 x 1 values, a real scalar assigned to a
// variable holding one, the value record of such a variable, a for loop's
// next pass) are here too, answering false, with nothing touched, outside
// their case: the run loop takes them without calling the row's handler, and
// the handlers begin with them, so the two never differ.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/DatumStack.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/DoubleArrayStack.h"
#include "engine/core/ElementFunctions.h"
#include "engine/core/ForLoop.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolTable.h"

inline int32_t QalixProgram::nextCodeWord() {
    const MachineContainr* code = runningCode;
    const int pc = programCounter++;
    // One unsigned comparison covers a negative counter too.
    if (code == nullptr || uint32_t(pc) >= uint32_t(code->capacity())) return CodeWords::STOP;
    return code->words()[pc];
}

inline SymbolEntry* QalixProgram::symbolCell(int32_t word) const {
    SymbolTable* table = word >= 0 ? globalTable.get() : currentTable;
    return table != nullptr ? table->entryAt(word >= 0 ? word : -1 - word) : nullptr;
}

inline uint32_t QalixProgram::shadowMask() const { return shadowOf(runningCode); }

inline uint32_t QalixProgram::shadowOf(MachineContainr* code) const {
    if (code == nullptr || !code->namesLocals()) return SymbolEntry::NAME_SHARED;
    if (!code->isFunctionBody()) return SymbolEntry::LOCAL_SHARED;
    if (globalTable != nullptr && code->localShadowStamp == globalTable->localNamesStamp()) [[likely]]
        return code->localShadow;
    return workOutLocalShadow(code);
}

inline void QalixProgram::showing(const SymbolEntry* variable) {
    if (variable->hasFlag(SymbolEntry::REMOVED)) revealVariable(variable);
}

inline void QalixProgram::pushRead(SymbolEntry* variable) {
    variable->flags |= SymbolEntry::READ_WAITING;
    currentStack->push(variable);
}

inline bool QalixProgram::readsMayWait(int ownOperands) const {
    return keyboardSessions != 0 || (currentStack != nullptr && currentStack->count() > ownOperands);
}

inline void QalixProgram::keepReadValues(SymbolEntry* variable, int ownOperands) {
    if ((variable->flags & SymbolEntry::READ_WAITING) != 0 && readsMayWait(ownOperands)) [[unlikely]]
        detachReads(variable, ownOperands);
}

inline SymbolEntry* QalixProgram::nextCell() {
    SymbolEntry* cell = symbolCell(nextCodeWord());
    if (cell == nullptr) setErrorCode(2);
    return cell;
}

inline void QalixProgram::recycleArray(NumericArray* array) {
    if (array != nullptr && realPool != nullptr && DoubleArray::isExactly(array))
        realPool->release(static_cast<DoubleArray*>(array));
    else
        freeMatrix(array);
}

inline void QalixProgram::releaseTemporary(SymbolEntry* cell) {
    if (cell == nullptr || cell->hasFlag(SymbolEntry::HELD)) return;
    const int32_t kind = cell->kind;
    // Cells that own nothing but perhaps an array of their own; anything else the general way.
    const bool plain = kind == SymbolEntry::DARRAY || kind == SymbolEntry::CONSTANT || kind == SymbolEntry::UNDEF ||
                       kind == SymbolEntry::EMPTY;
    if (!plain || cellPool == nullptr || cell->source != nullptr || cell->previousAlias != nullptr ||
        cell->nextAlias != nullptr) {
        releaseCell(cell);
        return;
    }
    if (kind == SymbolEntry::DARRAY || kind == SymbolEntry::CONSTANT) {
        NumericArray* a = cell->value.array;
        if (a != nullptr && DoubleArray::isExactly(a)) {
            const DoubleGenMat& m = static_cast<DoubleArray*>(a)->matrix();
            if (m.rows() == 1 && m.cols() == 1 && cellPool->keepScalar(cell)) return;
        }
        recycleArray(a);
        cell->value.word = 0;
    }
    cellPool->give(cell);
}

inline SymbolEntry* QalixProgram::newScalarTemporary(double x) {
    if (cellPool != nullptr) {
        if (SymbolEntry* shelved = cellPool->takeScalar()) {
            static_cast<DoubleArray*>(shelved->value.array)->matrix().data()[0] = x;
            return shelved;
        }
    }
    DoubleArray* a = realPool != nullptr ? realPool->allocate(1, 1) : nullptr;
    SymbolEntry* cell = a != nullptr && cellPool != nullptr ? cellPool->take() : nullptr;
    if (cell == nullptr) {
        // Out of memory or no pools: the general factory decides.
        if (a != nullptr) recycleArray(a);
        return newScalarCell(SymbolEntry::DARRAY, x, false);
    }
    a->matrix().data()[0] = x;
    cell->kind = SymbolEntry::DARRAY;
    cell->value.array = a;
    return cell;
}

inline DoubleArray* QalixProgram::newScalarArray() {
    // A shelved temporary gives up its array: the shelf then has room for the temporary a
    // caller lets go next, typically the very value this array is about to carry out of a call.
    if (cellPool != nullptr) {
        if (SymbolEntry* shelved = cellPool->takeScalar()) {
            auto* a = static_cast<DoubleArray*>(shelved->value.array);
            shelved->value.word = 0;
            cellPool->giveUnshelved(shelved);
            return a;
        }
    }
    return realPool != nullptr ? realPool->allocate(1, 1) : nullptr;
}

namespace runloop {

// The element of a real 1 x 1 value, read without making anything: null
// when the cell is not one (its kind, its array's class and its shape are
// each checked once).
[[gnu::always_inline]] inline double* realScalarOf(const SymbolEntry* c) {
    // The scalar case is laid out straight through: in a loop it is the only one taken.
    if ((c->kind != SymbolEntry::DARRAY && c->kind != SymbolEntry::CONSTANT) || c->value.array == nullptr) [[unlikely]]
        return nullptr;
    const NumericArray* a = c->value.array;
    if (!DoubleArray::isExactly(a)) [[unlikely]]
        return nullptr;
    DoubleGenMat& m = static_cast<DoubleArray*>(const_cast<NumericArray*>(a))->matrix();
    if (m.rows() != 1 || m.cols() != 1) [[unlikely]]
        return nullptr;
    return m.data();
}

// The element of a cell holding a real 1 x 1 array alone (no alias chain, no
// source record), or null.
[[gnu::always_inline]] inline double* soleRealScalar(SymbolEntry* c) {
    if (c->previousAlias != nullptr || c->nextAlias != nullptr || c->source != nullptr) [[unlikely]]
        return nullptr;
    return realScalarOf(c);
}

// The scalar of an element-wise operation, computed as the arrays would; false
// for a power whose result would be complex (the general path makes that one).
[[gnu::always_inline]] inline bool scalarElementwise(int argument, double x, double y, double& z) {
    // The two commonest first, by plain tests: an indirect jump costs more in a tight loop.
    if (argument == 0) {
        z = x + y;
        return true;
    }
    if (argument == 2) {
        z = x * y;
        return true;
    }
    switch (argument) {
    case 0:
        z = x + y;
        return true;
    case 1:
        z = x - y;
        return true;
    case 2:
        z = x * y;
        return true;
    case 3:
        z = x / y;
        return true;
    case 4:
        z = y / x;
        return true;
    default:
        if (x < 0 && !isWholeInt32(y)) return false;
        z = elemPower(x, y);
        return true;
    }
}

// A real scalar stored into a variable's own 1 x 1 element (to): the target
// becomes a real value, keeps its other flags and takes the value's string
// flag; a temporary target takes index as its index. Both short ways of the
// assignment store through here.
[[gnu::always_inline]] inline void storeRealScalar(SymbolEntry* target, double* to, double x, uint32_t stringFlag,
                                                   int32_t index) {
    *to = x;
    target->kind = SymbolEntry::DARRAY;
    target->flags =
        (target->flags & ~uint32_t(SymbolEntry::STRING | SymbolEntry::UNASSIGNED | SymbolEntry::REMOVED)) | stringFlag;
    if (!target->hasFlag(SymbolEntry::HELD)) target->index = index;
}

// A temporary cell whose 1 x 1 array can take the result in place.
[[gnu::always_inline]] inline bool reusable(const SymbolEntry* c) {
    return !c->hasFlag(SymbolEntry::HELD) && c->previousAlias == nullptr && c->nextAlias == nullptr &&
           c->source == nullptr;
}

// The result written into a reusable operand, which becomes a fresh-looking value cell.
[[gnu::always_inline]] inline void becomeResult(SymbolEntry* result, double* element, double z, uint32_t stringFlag) {
    *element = z;
    result->kind = SymbolEntry::DARRAY;
    result->index = 0;
    result->argumentSlot = 0;
    result->flags = stringFlag;
    result->secondWord = 0;
}

}  // namespace runloop

// Two real 1 x 1 operands on top of the stack (the common case in loops): the
// result is pushed without the general operand checks and, when an operand is
// a temporary holding its 1 x 1 array alone, in that very cell and array, so
// nothing is made or freed. The result is what the general path gives: a
// fresh-looking value cell (no index, only the string flag of either operand).
[[gnu::always_inline]] inline bool QalixProgram::scalarArithmetic(int argument) {
    using namespace runloop;
    StackQalix* stack = currentStack;
    SymbolEntry* right = stack->peek(1);
    SymbolEntry* left = stack->peek(2);
    if (left == nullptr || right == nullptr) return false;
    double* xp = realScalarOf(left);
    double* yp = xp != nullptr ? realScalarOf(right) : nullptr;
    double z;
    if (yp == nullptr || !scalarElementwise(argument, *xp, *yp, z)) return false;
    const uint32_t stringFlag = (left->flags | right->flags) & SymbolEntry::STRING;
    if (reusable(right)) {
        // The common case (variable op temporary): the right cell is the result in place.
        becomeResult(right, yp, z, stringFlag);
        stack->replaceTopTwo(right);
        if (!left->hasFlag(SymbolEntry::HELD)) releaseTemporary(left);
    } else if (reusable(left)) {
        becomeResult(left, xp, z, stringFlag);
        stack->replaceTopTwo(left);
        if (!right->hasFlag(SymbolEntry::HELD)) releaseTemporary(right);
    } else {
        pushFreshScalar(left, right, z, stringFlag);
    }
    return true;
}

// A real constant whose two halves lie inside the code (words from pc on),
// pushed as a shelved scalar temporary, pc stepping over it; false (nothing
// read) otherwise.
[[gnu::always_inline]] inline bool QalixProgram::pushRealConstant(const int32_t* words, uint32_t size, int& pc) {
    if (words == nullptr || pc < 0 || int64_t(pc) + 2 > int64_t(size)) return false;
    SymbolEntry* cell = newScalarTemporary(CodeWords::realConstant(words[pc], words[pc + 1]));
    if (cell == nullptr) return false;
    pc += 2;
    currentStack->push(cell);
    return true;
}

// A real scalar into a variable holding a real scalar of its own (operands in
// the order of the assign row's argument: 0 target on top, otherwise value on
// top): the element is copied into the target's array, the target is queued
// for display and the temporary goes back to the shelf. False, with nothing
// touched, outside that case.
[[gnu::always_inline]] inline bool QalixProgram::assignRealScalar(int argument, SymbolEntry** unqueued) {
    StackQalix* stack = currentStack;
    return assignRealScalarCells(stack->peek(argument == 0 ? 1 : 2), stack->peek(argument == 0 ? 2 : 1), 2, unqueued);
}

// assignRealScalar's work for its two cells, the operands (the top `operands` cells of the
// stack) popped once it is sure to succeed.
[[gnu::always_inline]] inline bool QalixProgram::assignRealScalarCells(SymbolEntry* target, SymbolEntry* value,
                                                                       int operands, SymbolEntry** unqueued) {
    using namespace runloop;
    StackQalix* stack = currentStack;
    if (target == nullptr || value == nullptr || target == value || value->hasFlag(SymbolEntry::HELD)) return false;
    if ((target->flags & SymbolEntry::READ_WAITING) != 0 && readsMayWait(operands)) [[unlikely]]
        return assignAfterReads(target, value, operands, unqueued);
    double* to = soleRealScalar(target);
    const double* from = to != nullptr ? soleRealScalar(value) : nullptr;
    if (from == nullptr) return false;
    stack->pop();
    if (operands == 2) stack->pop();
    storeRealScalar(target, to, *from, value->flags & SymbolEntry::STRING, value->index);
    if (target->hasFlag(SymbolEntry::RESCANS_PATH) && globalTable != nullptr) globalTable->scanPath(nullptr);
    // A temporary target goes at once, as in opAssign.
    if (!target->hasFlag(SymbolEntry::HELD))
        releaseTemporary(target);
    else if (unqueued != nullptr && printList != nullptr && printList->empty())
        *unqueued = target;
    else if (printList != nullptr)
        printList->push_back(target);
    // The temporary is known to hold a real 1 x 1 array alone: it goes to the shelf directly.
    if (cellPool == nullptr || !cellPool->keepScalar(value)) releaseTemporary(value);
    return true;
}

// fillValueRecord(0) for the usual end of a statement: one variable of a table,
// holding a real array, queued alone, and the record already holding its name.
// The record takes its type, shape and data and the queue is emptied. False,
// with nothing touched, otherwise.
[[gnu::always_inline]] inline bool QalixProgram::recordQueuedVariable() {
    std::vector<SymbolEntry*>* list = printList.get();
    if (list == nullptr || list->size() != 1 || !recordVariable(list->front())) return false;
    list->clear();
    return true;
}

// What fillValueRecord does for a variable of a table holding a real array when
// the record already holds its name; false, with nothing touched, otherwise.
[[gnu::always_inline]] inline bool QalixProgram::recordVariable(const SymbolEntry* cell) {
    return recordVariable(cell, currentTable);
}

// recordVariable for a variable of locals (or of the global table).
[[gnu::always_inline]] inline bool QalixProgram::recordVariable(const SymbolEntry* cell, const SymbolTable* locals) {
    if (cell == nullptr || !cell->hasFlag(SymbolEntry::HELD) || cell->kind != SymbolEntry::DARRAY ||
        cell->value.array == nullptr || !DoubleArray::isExactly(cell->value.array))
        return false;
    const SymbolTable* table = cell->index >= 0 ? globalTable.get() : locals;
    const std::string* key =
        table != nullptr ? table->keyAt(cell->index >= 0 ? cell->index : -1 - cell->index) : nullptr;
    if (key == nullptr) return false;
    const size_t n = std::min(key->size(), size_t(SymbolTable::maxNameLength));
    if (recordNameLength != int(n)) return false;
    // Names are short: a plain loop beats the library call.
    const char* k = key->data();
    for (size_t i = 0; i < n; ++i)
        if (valueRecord.name[i] != k[i]) return false;
    const DoubleGenMat& m = static_cast<DoubleArray*>(cell->value.array)->matrix();
    valueRecord.type = cell->hasFlag(SymbolEntry::STRING) ? QalixTypeString : QalixTypeReal;
    valueRecord.rows = int32_t(m.rows());
    valueRecord.cols = int32_t(m.cols());
    valueRecord.data = const_cast<double*>(m.data());
    return true;
}

// The common pass of a for loop: a real loop variable of its own, shaped as a
// column of the range, takes the next column in place. False, with nothing
// touched, when the columns are done or the pass needs the general way.
[[gnu::always_inline]] inline bool QalixProgram::startPassInPlace(ForLoop& loop) {
    if (loop.next >= loop.cols || loop.complex) return false;
    SymbolEntry* variable = loop.variable;
    if (variable->kind != SymbolEntry::DARRAY || variable->previousAlias != nullptr || variable->nextAlias != nullptr ||
        !DoubleArray::isExactly(variable->value.array))
        return false;
    DoubleGenMat& m = static_cast<DoubleArray*>(variable->value.array)->matrix();
    if (m.rows() != loop.rows || m.cols() != 1) return false;
    variable->flags &= ~uint32_t(SymbolEntry::UNASSIGNED | SymbolEntry::REMOVED);
    const int k = loop.next++;
    double* to = m.data();
    if (loop.stepped) {
        // A stepped range: its element k, as the made row would hold it.
        to[0] = double(k) * loop.step + loop.start;
        return true;
    }
    const double* from = loop.columns + loop.columnDoubles * size_t(k);
    for (int i = 0; i < loop.rows; ++i) to[i] = from[i];
    return true;
}

inline bool QalixProgram::runsCompiledBody(const SymbolEntry* callee, uint32_t shadow) const {
    // A removed callee goes the general way, to the definition its name has now.
    // So does one whose name a variable shares: the call asks what the name means now.
    return callee != nullptr && !callee->hasFlag(SymbolEntry::MODULE_FUNCTION | SymbolEntry::REMOVED | shadow) &&
           callee->kind >= SymbolEntry::FUNCTION_MPAR && callee->kind <= SymbolEntry::FUNCTION_0PAR &&
           callee->value.function != nullptr;
}

inline bool QalixProgram::tellsCallOf(const SymbolEntry* callee) const {
    return statementNotify != 0 && stepMode != 0 && callee->hasFlag(SymbolEntry::DEBUGGABLE);
}

// A copy of an error-trace name (QalixProgram::traceName, FunctionFrame::traceName): two
// overlapping 32-byte moves, where a copy of the odd length would go byte by byte.
[[gnu::always_inline]] inline void copyTraceName(char* to, const char* from) {
    static_assert(sizeof QalixProgram::traceName >= 32 && sizeof QalixProgram::traceName <= 64, "two moves cover it");
    constexpr size_t tail = sizeof QalixProgram::traceName - 32;
    char head[32], rest[32];
    std::memcpy(head, from, 32);
    std::memcpy(rest, from + tail, 32);
    std::memcpy(to, head, 32);
    std::memcpy(to + tail, rest, 32);
}
