// Operand routines: how handlers take their operands from the operand stack,
// check their classes and sizes, and give back their results. The routines
// leave failed operands popped and made; each handler releases them.
#include <cmath>
#include <cstring>

#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/NumericArray.h"

#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

namespace {

// A value whose array is not complex; modes 1 and 2 of takeBinaryOperands require this of both
// operands.
bool isRealValue(const SymbolEntry* c) { return isValue(c) && !c->value.array->isComplex(); }
// Reads the array without a null check, so call it only on a cell that passed isValue.
bool isScalar(const SymbolEntry* c) { return c->value.array->rows() == 1 && c->value.array->cols() == 1; }
// One digit per operand class, combined by resultKindOf into a two-digit code: 1 for a constant or
// array, 3 for kind 258, 4 for undefined, 7 for empty, 9 for null or anything else.
int codeOf(const SymbolEntry* c) {
    if (c == nullptr) return 9;
    switch (c->kind) {
    case SymbolEntry::CONSTANT:
    case SymbolEntry::DARRAY:
        return 1;
    case 258:
        return 3;
    case SymbolEntry::UNDEF:
        return 4;
    case SymbolEntry::EMPTY:
        return 7;
    default:
        return 9;
    }
}
}  // namespace

// Positive indexes name a slot of the global table, and negative ones name slot -1 - index of the
// current table (index -3 gives position 2). Index 0 or a missing key leaves errorName empty,
// because it is cleared first.
void QalixProgram::noteCellName(const SymbolEntry* cell) {
    errorName[0] = 0;
    if (cell == nullptr || cell->index == 0) return;
    SymbolTable* table = cell->index > 0 ? globalTable.get() : currentTable;
    int position = cell->index > 0 ? cell->index : -1 - cell->index;
    const std::string* key = table != nullptr ? table->keyAt(position) : nullptr;
    if (key != nullptr) std::snprintf(errorName, sizeof errorName, "%s", key->c_str());
}

// Each stack slot that holds the variable's own cell gets a new cell filled by moveOrShare, so no
// pending read still points at the variable. If a new cell cannot be made, the error is set and
// only the scan of that stack stops.
void QalixProgram::detachReads(SymbolEntry* variable, int ownOperands) {
    variable->flags &= ~uint32_t(SymbolEntry::READ_WAITING);
    auto detachOn = [this, variable](StackQalix* stack, int below) {
        for (int k = 0; stack != nullptr && k < below; ++k) {
            SymbolEntry*& slot = stack->slot(k);
            if (slot != variable) continue;
            SymbolEntry* read = newCell();
            if (read == nullptr) {
                setErrorCode(errorOperationFailed);
                return;
            }
            read->moveOrShare(variable, true);
            slot = read;
        }
    };
    // The top ownOperands slots belong to the running handler and are skipped: with count 5 and
    // ownOperands 2, k covers 0 to 2.
    if (currentStack != nullptr) detachOn(currentStack, currentStack->count() - ownOperands);
    // A keyboard session runs on a stack of its own; the code it holds waits on the one below.
    if (keyboardSessions == 0 || frameStack == nullptr) return;
    // Only keyboard frames have a saved stack to scan. The current stack is skipped because it was
    // already scanned above.
    for (int k = 0; k < frameStack->count(); ++k) {
        ExecFrame* frame = frameStack->at(k);
        StackQalix* below =
            frame != nullptr && frame->type() == ExecFrame::KEYBOARD_FRAME ? frame->savedStack() : nullptr;
        if (below != nullptr && below != currentStack) detachOn(below, below->count());
    }
}

bool QalixProgram::hasZeroImaginary(const NumericArray* array) const {
    if (array == nullptr || !array->isComplex()) return true;
    const double* d = array->data();
    int64_t n = int64_t(array->rows()) * array->cols();
    for (int64_t k = 0; k < n; ++k)
        if (!(d[2 * k + 1] == 0.0)) return false;
    return true;
}

// Two values (code 11) give an array that is a string if either operand is one. Value with empty
// or empty with empty (codes 17, 71, 77) give EMPTY; for example, constant with empty is 1*10+7 =
// 17. Any other code returns 0 and leaves the result's kind alone.
int QalixProgram::resultKindOf(const SymbolEntry* left, const SymbolEntry* right, SymbolEntry* result) {
    int code = codeOf(left) * 10 + codeOf(right);
    int kind = 0;
    if (code == 11) {
        kind = SymbolEntry::DARRAY;
        if (left->hasFlag(SymbolEntry::STRING) || right->hasFlag(SymbolEntry::STRING))
            result->flags |= SymbolEntry::STRING;
    } else if (code == 17 || code == 71 || code == 77) {
        kind = SymbolEntry::EMPTY;
    }
    if (result != nullptr && kind != 0) result->kind = kind;
    return kind;
}

// Pops the right operand first because it is on top. If newCell fails, it returns 0 without
// setting an error code.
int QalixProgram::takeBinaryOperands(SymbolEntry*& left, SymbolEntry*& right, SymbolEntry*& result, int mode) {
    right = currentStack->pop();
    left = currentStack->pop();
    result = newCell();
    if (result == nullptr) return 0;
    bool ok = false;
    auto valueOrEmpty = [](const SymbolEntry* c) {
        return isValue(c) || (c != nullptr && c->kind == SymbolEntry::EMPTY);
    };
    switch (mode) {
    case 0:
    case 4:
        ok = valueOrEmpty(left) && valueOrEmpty(right);
        break;
    case 1:
    case 2:
        ok = isRealValue(left) && isRealValue(right);
        break;
    // Mode 3 accepts only two non-scalar values. Otherwise it puts the operands back in their
    // original order, frees the result and returns 0 with no error, leaving the stack as it found
    // it.
    case 3:
        if (isValue(left) && isValue(right) && !isScalar(left) && !isScalar(right)) {
            ok = true;
        } else {
            if (left != nullptr) currentStack->push(left);
            if (right != nullptr) currentStack->push(right);
            freeCellValue(result);
            result = nullptr;
            return 0;
        }
        break;
    default:
        break;
    }
    // An undefined left operand is reported before an undefined right one, and the error names
    // that variable.
    if (!ok) {
        if (left != nullptr && left->kind == SymbolEntry::UNDEF) {
            noteCellName(left);
            setErrorCode(errorUndefinedVariable);
        } else if (right != nullptr && right->kind == SymbolEntry::UNDEF) {
            noteCellName(right);
            setErrorCode(errorUndefinedVariable);
        } else {
            setErrorCode(errorInvalidOperand);
        }
        return 0;
    }
    return resultKindOf(left, right, result);
}

// An empty operand skips the size check and its kind comes back. Otherwise the shapes must match
// or one side must be 1 x 1: 2x3 with 1x1 passes, but 2x3 with 3x2 sets errorDimensions, marks the
// result undefined and returns 0.
int QalixProgram::takeElementwiseOperands(SymbolEntry*& left, SymbolEntry*& right, SymbolEntry*& result, int mode) {
    int kind = takeBinaryOperands(left, right, result, mode);
    if (kind == 0 || !isValue(left) || !isValue(right)) return kind;
    const NumericArray* a = left->value.array;
    const NumericArray* b = right->value.array;
    if ((a->rows() == b->rows() && a->cols() == b->cols()) || isScalar(left) || isScalar(right)) return kind;
    setErrorCode(errorDimensions);
    result->kind = SymbolEntry::UNDEF;
    return 0;
}

int QalixProgram::takeSameSizeOperands(SymbolEntry*& left, SymbolEntry*& right, SymbolEntry*& result, int mode) {
    return takeElementwiseOperands(left, right, result, mode);
}

// An undefined operand and a non-value, non-empty operand (null included) each set their own
// error. A constant gives an array result, any other operand keeps its kind, and the string flag
// carries over.
int QalixProgram::takeUnaryOperand(SymbolEntry*& operand, SymbolEntry*& result) {
    operand = currentStack->pop();
    result = newCell();
    if (result == nullptr) return 0;
    if (operand != nullptr && operand->kind == SymbolEntry::UNDEF) {
        noteCellName(operand);
        setErrorCode(errorUndefinedVariable);
        return 0;
    }
    if (!isValue(operand) && (operand == nullptr || operand->kind != SymbolEntry::EMPTY)) {
        noteCellName(operand);
        setErrorCode(errorInvalidOperand);
        result->kind = SymbolEntry::UNDEF;
        return 0;
    }
    result->kind = operand->kind == SymbolEntry::CONSTANT ? int32_t(SymbolEntry::DARRAY) : operand->kind;
    if (operand->hasFlag(SymbolEntry::STRING)) result->flags |= SymbolEntry::STRING;
    return result->kind;
}

// Same checks as takeUnaryOperand, but the result keeps the operand's own kind, so a constant
// stays a constant.
int QalixProgram::takeUnaryOperandFresh(SymbolEntry*& operand, SymbolEntry*& result) {
    int kind = takeUnaryOperand(operand, result);
    if (kind != 0 && operand != nullptr) result->kind = operand->kind;
    return kind != 0 ? result->kind : 0;
}

void QalixProgram::pushResultReleaseTwo(SymbolEntry* left, SymbolEntry* right, SymbolEntry* result) {
    currentStack->push(result);
    releaseCell(left);
    releaseCell(right);
}

void QalixProgram::pushResultReleaseOne(SymbolEntry* operand, SymbolEntry*& result) {
    currentStack->push(result);
    releaseCell(operand);
}

// The count comes from the code word before the current one, and a negative max means no upper
// bound. Too few arguments returns n with the error set, so callers must test the error. Above
// max, each extra is popped from the top and released: n 5 with max 3 drops two and returns 3.
int QalixProgram::checkArgCount(int min, int max) {
    int n = codeWord(-1);
    if (n < min) {
        setErrorCode(errorTooFewArguments);
        return n;
    }
    // A count the operand stack does not hold is damaged code: it fails before anything is
    // taken, rather than taking arguments one by one until the count runs out.
    if (n > (currentStack != nullptr ? currentStack->count() : 0)) {
        setErrorCode(errorInternalStack);
        return 0;
    }
    if (max >= 0) {
        while (n > max) {
            setErrorCode(errorTooManyArguments);
            releaseCell(currentStack->pop());
            --n;
        }
    }
    return n;
}

// Pushes one empty cell for each step count is above bound and lowers count to bound; count 4 with
// bound 2 pushes two.
void QalixProgram::padWithEmpty(int& count, int bound) {
    while (count > bound) {
        opPushEmpty(0);
        --count;
    }
}

// The cell is popped, so the caller owns it. Elements is 0 for a null cell or a cell without an
// array.
void QalixProgram::topOperandSize(SymbolEntry*& cell, NumericArray*& value, int& elements) {
    cell = currentStack->pop();
    value = cell != nullptr ? cell->array() : nullptr;
    elements = value != nullptr ? value->rows() * value->cols() : 0;
}

// On true the cell has already been released, so the caller must not touch it again.
bool QalixProgram::rejectUndefined(SymbolEntry* cell) {
    if (cell == nullptr || cell->kind != SymbolEntry::UNDEF) return false;
    noteCellName(cell);
    releaseCell(cell);
    setErrorCode(errorUndefinedVariable);
    return true;
}

// Truncates toward zero (3.7 gives 3, -2.9 gives -2). NaN, infinities and values beyond ±limit
// fail and leave out at 0.
bool QalixProgram::checkedCount(double x, int64_t limit, int64_t& out) {
    out = 0;
    if (!std::isfinite(x)) return false;
    const double t = std::trunc(x);
    if (t > double(limit) || t < -double(limit)) return false;
    out = int64_t(t);
    return true;
}

// On entry count is the element count a 0/1 mask must have. On return count holds the smallest
// position and maxPos the largest, both -1 when there are none. An empty cell is a mask with no
// positions, and a null cell, a missing array or a non-vector under vectorOnly return nothing with
// isMask 0.
std::vector<int> QalixProgram::indexPositions(const SymbolEntry* cell, int& count, int& maxPos, int& isMask,
                                              bool vectorOnly) {
    const int expected = count;
    std::vector<int> out;
    isMask = 0;
    count = -1;
    maxPos = -1;
    if (cell == nullptr) return out;
    if (cell->kind == SymbolEntry::EMPTY) {
        isMask = 1;
        return out;
    }
    const NumericArray* a = cell->array();
    if (a == nullptr) return out;
    const int m = a->rows(), n = a->cols();
    if (vectorOnly && m != 1 && n != 1) return out;
    const int64_t total = int64_t(m) * n;
    // Truncated toward zero; NaN, infinities and values no position can reach become INT32_MIN,
    // so they fail every bound check instead of growing a matrix to an absurd size.
    auto element = [a](int64_t k) {
        int64_t v = 0;
        if (!checkedCount(a->realAt(-1, int(k)), INT32_MAX - 1, v)) return INT32_MIN;
        return int(v);
    };
    // A mask needs exactly expected elements, all 0 or 1. With indexBase 1 and expected 3, [1 1 1]
    // is read as a mask giving {0,1,2}, not as {0,0,0}, and [3 1] gives {2,0}.
    bool zeroOne = total == expected;
    for (int64_t k = 0; zeroOne && k < total; ++k) {
        int v = element(k);
        zeroOne = v == 0 || v == 1;
    }
    if (zeroOne) {
        isMask = 1;
        for (int64_t k = 0; k < total; ++k)
            if (element(k) == 1) out.push_back(int(k));
    } else {
        out.reserve(size_t(total));
        for (int64_t k = 0; k < total; ++k) {
            // A failed element stays INT32_MIN after the base is subtracted, because the result is
            // clamped to the int range.
            int64_t p = int64_t(element(k)) - indexBase;
            out.push_back(p < INT32_MIN ? INT32_MIN : (p > INT32_MAX ? INT32_MAX : int(p)));
        }
    }
    bool first = true;
    for (int p : out) {
        if (first || p < count) count = p;
        if (first || p > maxPos) maxPos = p;
        first = false;
    }
    return out;
}
