// Shape built-ins that rearrange elements: sort with its position output, and
// the circular rotation (A <> n) and shift (A >> n) operators. A rotation is a
// selection of A through turned row and column position lists; a shift is the
// rotation with the wrapped rows and columns cleared afterwards.
#include <cmath>
#include <new>

#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"

#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "platform/numerics/IntVec.h"

namespace {
constexpr int listOutputs = 1000;

// The positions 0 ... length - 1, each moved from place p to place (p + amount) mod length.
IntVec rotateIntVec(int length, double amount) {
    IntVec turned(length);
    double m = length > 0 ? std::fmod(amount, double(length)) : 0.0;
    if (m < 0) m += length;
    const int by = int(m);
    for (int p = 0; p < length; ++p) {
        int to = p + by;
        if (to >= length) to -= length;
        turned[to] = p;
    }
    return turned;
}
}  // namespace

void QalixProgram::opSort(int) {
    int outputs = codeWord(-1);
    checkArgCount(1, 1);
    if (errorCode != 0) return;
    SymbolEntry* operand = currentStack->pop();
    if (rejectUndefined(operand)) return;
    SymbolEntry* sorted = newCell();
    SymbolEntry* index = newCell();
    if (operand == nullptr || sorted == nullptr || index == nullptr) {
        setErrorCode(errorOperationFailed);
        releaseCell(operand);
        if (sorted != nullptr) freeCellValue(sorted);
        if (index != nullptr) freeCellValue(index);
        return;
    }
    if (isValue(operand)) {
        NumericArray* s = nullptr;
        NumericArray* i = nullptr;
        operand->value.array->sort(&s, &i);
        if (s == nullptr || i == nullptr) {
            if (s != nullptr) freeMatrix(s);
            if (i != nullptr) freeMatrix(i);
            setErrorCode(errorOperationFailed);
        } else {
            sorted->kind = SymbolEntry::DARRAY;
            sorted->value.array = s;
            index->kind = SymbolEntry::DARRAY;
            index->value.array = i;
        }
    } else if (operand->kind == SymbolEntry::EMPTY) {
        sorted->kind = SymbolEntry::EMPTY;
        index->kind = SymbolEntry::EMPTY;
    } else {
        noteCellName(operand);
        setErrorCode(errorInvalidOperand);
    }
    if (outputs < listOutputs) padWithEmpty(outputs, 2);
    if (outputs >= listOutputs || outputs == 2) {
        currentStack->push(index);
    } else {
        freeCellValue(index);
    }
    currentStack->push(sorted);
    releaseCell(operand);
}

void QalixProgram::opShiftRotate(int argument) {
    SymbolEntry* amount = currentStack->pop();
    if (rejectUndefined(amount)) return;
    SymbolEntry* matrix = currentStack->pop();
    if (rejectUndefined(matrix)) {
        releaseCell(amount);
        return;
    }
    SymbolEntry* result = newCell();
    auto finish = [&]() {
        if (result != nullptr) currentStack->push(result);
        releaseCell(matrix);
        releaseCell(amount);
    };
    if (result == nullptr) {
        setErrorCode(errorOperationFailed);
        return finish();
    }
    if (!isValue(matrix) || !isValue(amount)) {
        setErrorCode(errorInvalidOperand);
        return finish();
    }
    const NumericArray* a = matrix->value.array;
    const NumericArray* n = amount->value.array;
    // One number moves rows; two or more move rows by the first and columns by the second.
    const double dr = std::trunc(n->realAt(-1, 0));
    const double dc = n->isScalar() ? 0.0 : std::trunc(n->realAt(-1, 1));
    if (!std::isfinite(dr) || !std::isfinite(dc)) {
        setErrorCode(errorInvalidOperand);
        return finish();
    }
    const int r = a->rows();
    const int c = a->cols();
    NumericArray* moved = nullptr;
    try {
        moved = a->select(rotateIntVec(r, dr), rotateIntVec(c, dc));
    } catch (const std::bad_alloc&) {
        moved = nullptr;
    }
    if (moved == nullptr) {
        setErrorCode(errorOperationFailed);
        return finish();
    }
    if (argument == 0) {
        // The shift: what wrapped around is cleared; an amount past the size clears everything.
        const int rowsCleared = std::fabs(dr) >= r ? r : int(std::fabs(dr));
        const int colsCleared = std::fabs(dc) >= c ? c : int(std::fabs(dc));
        const int firstRow = dr > 0 ? 0 : r - rowsCleared;
        const int firstCol = dc > 0 ? 0 : c - colsCleared;
        for (int i = firstRow; i < firstRow + rowsCleared; ++i)
            for (int j = 0; j < c; ++j) moved->setElement(i, j, 0.0);
        for (int j = firstCol; j < firstCol + colsCleared; ++j)
            for (int i = 0; i < r; ++i) moved->setElement(i, j, 0.0);
    }
    result->kind = SymbolEntry::DARRAY;
    result->value.array = moved;
    finish();
}
