// Shape built-ins that rearrange elements: sort with its position output, and
// the circular rotation (A <> n) and shift (A >> n) operators. A rotation is a
// selection of A through turned row and column position lists; a shift is the
// rotation with the wrapped rows and columns cleared afterwards.
#include "engine/library/ShapeBuiltins.h"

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

void opSort(QalixProgram& engine, int) {
    int outputs = engine.codeWord(-1);
    engine.checkArgCount(1, 1);
    if (engine.errorCode != 0) return;
    SymbolEntry* operand = engine.currentStack->pop();
    if (engine.rejectUndefined(operand)) return;
    SymbolEntry* sorted = engine.newCell();
    SymbolEntry* index = engine.newCell();
    if (operand == nullptr || sorted == nullptr || index == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        engine.releaseCell(operand);
        if (sorted != nullptr) engine.freeCellValue(sorted);
        if (index != nullptr) engine.freeCellValue(index);
        return;
    }
    if (isValue(operand)) {
        NumericArray* s = nullptr;
        NumericArray* i = nullptr;
        operand->value.array->sort(&s, &i);
        if (s == nullptr || i == nullptr) {
            if (s != nullptr) engine.freeMatrix(s);
            if (i != nullptr) engine.freeMatrix(i);
            engine.setErrorCode(errorOperationFailed);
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
        engine.noteCellName(operand);
        engine.setErrorCode(errorInvalidOperand);
    }
    if (outputs < listOutputs) engine.padWithEmpty(outputs, 2);
    if (outputs >= listOutputs || outputs == 2) {
        engine.currentStack->push(index);
    } else {
        engine.freeCellValue(index);
    }
    engine.currentStack->push(sorted);
    engine.releaseCell(operand);
}

void opShiftRotate(QalixProgram& engine, int argument) {
    SymbolEntry* amount = engine.currentStack->pop();
    if (engine.rejectUndefined(amount)) return;
    SymbolEntry* matrix = engine.currentStack->pop();
    if (engine.rejectUndefined(matrix)) {
        engine.releaseCell(amount);
        return;
    }
    SymbolEntry* result = engine.newCell();
    auto finish = [&]() {
        if (result != nullptr) engine.currentStack->push(result);
        engine.releaseCell(matrix);
        engine.releaseCell(amount);
    };
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        return finish();
    }
    if (!isValue(matrix) || !isValue(amount)) {
        engine.setErrorCode(errorInvalidOperand);
        return finish();
    }
    const NumericArray* a = matrix->value.array;
    const NumericArray* n = amount->value.array;
    // One number moves rows; two or more move rows by the first and columns by the second.
    const double dr = std::trunc(n->realAt(-1, 0));
    const double dc = n->isScalar() ? 0.0 : std::trunc(n->realAt(-1, 1));
    if (!std::isfinite(dr) || !std::isfinite(dc)) {
        engine.setErrorCode(errorInvalidOperand);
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
        engine.setErrorCode(errorOperationFailed);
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
