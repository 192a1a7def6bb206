// Value factories: every cell and array the engine makes comes from here,
// drawn from the engine's pools, and goes back through freeCellValue,
// releaseCell and freeMatrix.
#include <cstring>

#include "engine/core/ComplexArray.h"
#include "engine/core/ComplexArrayStack.h"
#include "engine/core/DatumStack.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/DoubleArrayStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"

namespace {
// Sets or clears only the GLOBAL bit and leaves every other flag of the cell as it was.
void markGlobal(SymbolEntry* cell, bool global) {
    if (global)
        cell->flags |= SymbolEntry::GLOBAL;
    else
        cell->flags &= ~uint32_t(SymbolEntry::GLOBAL);
}
}  // namespace

// Without a cell pool the answer is null, and each factory below passes that null on to its
// caller.
SymbolEntry* QalixProgram::newCell() { return cellPool != nullptr ? cellPool->take() : nullptr; }

// Takes ownership of array: when no cell can be had the array is freed here, so a caller never
// frees it after this call, whatever the result.
SymbolEntry* QalixProgram::newValueCell(int kind, NumericArray* array, bool global) {
    SymbolEntry* cell = newCell();
    if (cell == nullptr) {
        freeMatrix(array);
        return nullptr;
    }
    cell->kind = kind;
    cell->value.array = array;
    markGlobal(cell, global);
    return cell;
}

SymbolEntry* QalixProgram::newMatrixCell(int kind, int rows, int cols, bool complex, bool global) {
    // The product is formed in 64 bits so that large sizes cannot overflow int. A zero or negative
    // count gives a cell with no array; for example, rows 0 and cols 5 give 0 < 1.
    if (int64_t(rows) * cols < 1) {
        SymbolEntry* cell = newCell();
        if (cell == nullptr) return nullptr;
        // The kind argument is not used here: a sizeless matrix is always an EMPTY cell.
        cell->kind = SymbolEntry::EMPTY;
        markGlobal(cell, global);
        return cell;
    }
    NumericArray* array = complex ? static_cast<NumericArray*>(newComplexMatrix(rows, cols))
                                  : static_cast<NumericArray*>(newRealMatrix(rows, cols));
    // When the array fails, no cell is taken, so nothing is left to give back.
    if (array == nullptr) return nullptr;
    return newValueCell(kind, array, global);
}

SymbolEntry* QalixProgram::newScalarCell(int kind, double x, bool global) {
    DoubleArray* a = newRealMatrix(1, 1);
    if (a == nullptr) return nullptr;
    a->matrix().data()[0] = x;
    return newValueCell(kind, a, global);
}

SymbolEntry* QalixProgram::newComplexScalarCell(int kind, double re, double im, bool global) {
    ComplexArray* a = newComplexMatrix(1, 1);
    if (a == nullptr) return nullptr;
    a->setComplexElement(0, 0, re, im);
    return newValueCell(kind, a, global);
}

// The kind argument is unused. A text with characters becomes a DARRAY marked STRING, and a null
// or empty text becomes an EMPTY cell marked STRING.
SymbolEntry* QalixProgram::newStringCell(int, const char* text, bool global) {
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n == 0) {
        SymbolEntry* cell = newCell();
        if (cell == nullptr) return nullptr;
        cell->kind = SymbolEntry::EMPTY;
        cell->flags |= SymbolEntry::STRING;
        markGlobal(cell, global);
        return cell;
    }
    // Texts longer than an array may hold are refused before anything is allocated. For example,
    // "ab" becomes a 1 x 2 row holding 97 and 98.
    if (n > size_t(NumericArray::kMaxElements)) return nullptr;
    DoubleArray* a = newRealMatrix(1, int(n));
    if (a == nullptr) return nullptr;
    double* d = a->data();
    // Character codes are read as signed 8-bit numbers: bytes 128-255 give -128 to -1.
    for (size_t k = 0; k < n; ++k) d[k] = static_cast<signed char>(text[k]);
    SymbolEntry* cell = newValueCell(SymbolEntry::DARRAY, a, global);
    // The STRING mark is added after newValueCell, which touches only GLOBAL, so both marks stand.
    if (cell != nullptr) cell->flags |= SymbolEntry::STRING;
    return cell;
}

void QalixProgram::freeCellValue(SymbolEntry* cell) {
    if (cell == nullptr) return;
    // An array the cell holds alone goes back to this engine's pool for reuse.
    freeMatrix(cell->takeSoleArray());
    // Whatever the cell still holds after takeSoleArray is left to releaseValue.
    cell->releaseValue();
    // The cell goes back to the cell pool, or is deleted when there is none.
    if (cellPool != nullptr)
        cellPool->give(cell);
    else
        delete cell;
}

bool QalixProgram::releaseCell(SymbolEntry* cell) {
    // A HELD cell is left untouched and the answer is false. True means the cell has been freed
    // and the pointer must not be used again.
    if (cell == nullptr || cell->hasFlag(SymbolEntry::HELD)) return false;
    freeCellValue(cell);
    return true;
}

DoubleArray* QalixProgram::newRealMatrix(int rows, int cols) {
    // freeMatrix chooses between pool release and direct destruction by testing the same pool
    // pointer.
    return realPool != nullptr ? realPool->allocate(rows, cols) : DoubleArray::create(rows, cols);
}

// The elements are left unset, so this suits only callers that write every element, as
// newRealMatrixFromData does.
DoubleArray* QalixProgram::newRealMatrixUnfilled(int rows, int cols) {
    return realPool != nullptr ? realPool->allocateUnfilled(rows, cols) : DoubleArray::createUnfilled(rows, cols);
}

DoubleArray* QalixProgram::newRealMatrixFromData(const double* data, int rows, int cols) {
    if (data == nullptr) return nullptr;
    DoubleArray* a = newRealMatrixUnfilled(rows, cols);
    if (a == nullptr) return nullptr;
    // The count is multiplied in size_t, and a zero count copies nothing.
    const size_t n = size_t(rows) * size_t(cols);
    if (n != 0) std::memcpy(a->data(), data, n * sizeof(double));
    return a;
}

ComplexArray* QalixProgram::newComplexMatrix(int rows, int cols) {
    return complexPool != nullptr ? complexPool->allocate(rows, cols) : ComplexArray::create(rows, cols);
}

// A complex array goes back to the complex pool, a real one to the real pool, and any other array
// is released directly.
void QalixProgram::freeMatrix(NumericArray* array) {
    if (array == nullptr) return;
    if (array->isComplex()) {
        if (complexPool != nullptr)
            complexPool->release(static_cast<ComplexArray*>(array));
        else
            ComplexArrayStack::destroy(static_cast<ComplexArray*>(array));
    } else if (array->isReal()) {
        if (realPool != nullptr)
            realPool->release(static_cast<DoubleArray*>(array));
        else
            DoubleArrayStack::destroy(static_cast<DoubleArray*>(array));
    } else {
        // A bare array (the interface's null result) has no pool.
        NumericArray::release(array);
    }
}
