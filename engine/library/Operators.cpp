// Arithmetic operators: the element-wise family, negation, the matrix
// product, division, left division and power, and increment/decrement of a
// variable. Each handler pops its operands, lets the operand arrays do the
// arithmetic and pushes one result; popped temporaries are released on every
// path. Division and power reuse the solution, inverse, transpose and product
// handlers, so each rule is written once.
#include <cstdint>
#include <typeinfo>

#include "engine/core/DoubleArray.h"
#include "engine/core/ElementFunctions.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/ValueCells.h"

using namespace valuecells;

namespace {
bool rowColMulOK() { return EngineSwitches::isSet(EngineSwitches::rowColMulOK); }
}  // namespace

// The result of a scalar operation whose operands are both held (kept out of
// line, so the common path stays short).
void QalixProgram::pushFreshScalar(SymbolEntry* left, SymbolEntry* right, double z, uint32_t stringFlag) {
    StackQalix* stack = currentStack;
    stack->pop();
    stack->pop();
    DoubleArray* a = newRealMatrix(1, 1);
    SymbolEntry* result = a != nullptr ? newValueCell(SymbolEntry::DARRAY, a, false) : nullptr;
    if (result == nullptr) {
        setErrorCode(errorOperationFailed);
        stack->push(result);
        releaseCell(left);
        releaseCell(right);
        return;
    }
    runloop::becomeResult(result, static_cast<DoubleArray*>(result->value.array)->matrix().data(), z, stringFlag);
    stack->push(result);
    releaseTemporary(left);
    releaseTemporary(right);
}

void QalixProgram::opElementwise(int argument) {
    if (scalarArithmetic(argument)) return;
    SymbolEntry *left, *right, *result;
    if (takeElementwiseOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        NumericArray* out = nullptr;
        switch (argument) {
        case 0: out = a->add(b); break;
        case 1: out = a->subtract(b); break;
        case 2: out = a->multiplyElements(b); break;
        case 3: out = a->divideElements(b); break;
        case 4: out = b->divideElements(a); break;
        default: out = a->powerElements(b); break;
        }
        storeResult(*this, result, out);
    }
    if (result == nullptr) setErrorCode(errorOperationFailed);
    pushResultReleaseTwo(left, right, result);
}

void QalixProgram::opNegate(int) {
    currentStack->push(newScalarCell(SymbolEntry::DARRAY, -1.0, false));
    opElementwise(2);
}

void QalixProgram::opMatrixProduct(int) {
    // A 1 x 1 product is the element-wise one; it never reaches the BLAS product.
    if (scalarArithmetic(2)) return;
    SymbolEntry *left, *right, *result;
    if (takeBinaryOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        if (isOneByOne(a) || isOneByOne(b)) {
            storeResult(*this, result, a->multiplyElements(b));
        } else if (a->cols() == b->rows()) {
            storeResult(*this, result, a->matrixProduct(b));
        } else if (rowColMulOK() && elementCount(a) == elementCount(b)) {
            storeResult(*this, result, a->multiplyElements(b));
        } else {
            setErrorCode(errorDimensions);
            result->kind = SymbolEntry::UNDEF;
        }
    }
    if (result == nullptr) setErrorCode(errorOperationFailed);
    pushResultReleaseTwo(left, right, result);
}

// a / b: element-wise with a scalar; otherwise (b' \ a')' through the
// solution and transpose handlers.
void QalixProgram::opMatrixDivision(int) {
    if (scalarArithmetic(3)) return;
    SymbolEntry *left, *right, *result;
    if (takeBinaryOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        if (isOneByOne(a) || isOneByOne(b)) {
            storeResult(*this, result, a->divideElements(b));
        } else if (a->cols() == b->cols()) {
            const uint32_t stringFlag = result->flags & SymbolEntry::STRING;
            freeCellValue(result);
            SymbolEntry* bt = newValueCell(SymbolEntry::DARRAY, b->transpose(), false);
            SymbolEntry* at = newValueCell(SymbolEntry::DARRAY, a->transpose(), false);
            releaseCell(left);
            releaseCell(right);
            if (bt == nullptr || at == nullptr || bt->value.array == nullptr || at->value.array == nullptr) {
                releaseCell(bt);
                releaseCell(at);
                setErrorCode(errorOperationFailed);
                currentStack->push(newCell());
                return;
            }
            at->flags |= stringFlag;
            currentStack->push(bt);
            currentStack->push(at);
            opMatrixSolution(0);
            // After a singular solve the undefined result stays as it is.
            if (errorCode == 0) opTranspose(0);
            return;
        } else if (rowColMulOK() && elementCount(a) == elementCount(b)) {
            storeResult(*this, result, a->divideElements(b));
        } else {
            setErrorCode(errorDimensions);
            result->kind = SymbolEntry::UNDEF;
        }
    }
    if (result == nullptr) setErrorCode(errorOperationFailed);
    pushResultReleaseTwo(left, right, result);
}

// a \ b solves a*x = b: exactly for a square a, in the least-squares sense otherwise.
void QalixProgram::opMatrixSolution(int) {
    if (scalarArithmetic(4)) return;
    SymbolEntry *left, *right, *result;
    if (takeBinaryOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        if (isOneByOne(a) || isOneByOne(b)) {
            storeResult(*this, result, b->divideElements(a));
        } else if (a->rows() == b->rows()) {
            NumericArray* x = a->solve(b);
            if (x == nullptr) {
                setErrorCode(errorSingular);
                result->kind = SymbolEntry::UNDEF;
            } else {
                storeResult(*this, result, x);
            }
        } else {
            setErrorCode(errorDimensions);
            result->kind = SymbolEntry::UNDEF;
        }
    }
    if (result == nullptr) setErrorCode(errorOperationFailed);
    pushResultReleaseTwo(left, right, result);
}

// a ^ p: an integer power of a square matrix by repeated products (through
// the product handler, so each step is checked like a written *); anything
// else is the element-wise power.
void QalixProgram::opMatrixPower(int) {
    // Two scalars: the element-wise power, as the general path below decides for a 1 x 1 base.
    if (scalarArithmetic(5)) return;
    SymbolEntry* p = currentStack->pop();
    SymbolEntry* a = currentStack->pop();
    for (SymbolEntry* c : {p, a}) {
        if (c != nullptr && c->kind == SymbolEntry::UNDEF) {
            noteCellName(c);
            releaseCell(p);
            releaseCell(a);
            setErrorCode(errorUndefinedVariable);
            return;
        }
    }
    int64_t n = 0;
    bool integerPath = isValue(p) && !p->value.array->isComplex() && isOneByOne(p->value.array) &&
                       isValue(a) && !isOneByOne(a->value.array) && a->value.array->rows() == a->value.array->cols();
    if (integerPath) {
        const double x = p->value.array->realAt(0, 0);
        // Exponents past the int range are no integer a product loop could reach.
        integerPath = checkedCount(x, INT32_MAX, n) && double(n) == x;
    }
    if (!integerPath) {
        currentStack->push(a);
        currentStack->push(p);
        opElementwise(5);
        return;
    }
    if (n == 0) {
        const int size = a->value.array->rows();
        DoubleArray* identity = newFilledRealMatrix(size, size, 0.0);
        SymbolEntry* result = newCell();
        if (identity != nullptr && result != nullptr) {
            for (int k = 0; k < size; ++k) identity->setElement(k, k, 1.0);
            result->kind = SymbolEntry::DARRAY;
            result->value.array = identity;
        } else {
            freeMatrix(identity);
            setErrorCode(errorOperationFailed);
        }
        currentStack->push(result);
        releaseCell(a);
        releaseCell(p);
        return;
    }
    if (n < 0) {
        currentStack->push(a);
        opInv(0);
        if (errorCode != 0) {
            // The inverse's undefined result stays on the stack as the power's.
            releaseCell(p);
            return;
        }
        a = currentStack->pop();
        n = -n;
    }
    SymbolEntry* result = copyCell(*this, a);
    for (int64_t k = 1; k < n && result != nullptr && errorCode == 0; ++k) {
        currentStack->push(result);
        currentStack->push(copyCell(*this, a));
        opMatrixProduct(0);
        result = currentStack->pop();
    }
    if (result == nullptr) setErrorCode(errorOperationFailed);
    currentStack->push(result);
    releaseCell(a);
    releaseCell(p);
}

void QalixProgram::opIncrement(int argument) {
    SymbolEntry* cell = nextOperandCell();
    if (cell == nullptr) return;
    if (cell->kind == SymbolEntry::UNDEF) {
        noteCellName(cell);
        setErrorCode(errorUndefinedVariable);
        return;
    }
    if (cell->kind != SymbolEntry::DARRAY || cell->value.array == nullptr) {
        noteCellName(cell);
        setErrorCode(errorInvalidOperand);
        return;
    }
    cell->detach();
    if (cell->value.array == nullptr) {
        setErrorCode(errorOperationFailed);
        return;
    }
    if (cell->value.array->isReal()) {
        // The cell's own array (made private above) changes in place: element + step, as add gives.
        DoubleGenMat& m = static_cast<DoubleArray*>(cell->value.array)->matrix();
        double* d = m.data();
        for (int64_t k = 0, n = m.length(); k < n; ++k) d[k] = d[k] + double(argument);
        return;
    }
    NumericArray* step = newRealScalar(double(argument));
    NumericArray* changed = step != nullptr ? cell->value.array->add(step) : nullptr;
    freeMatrix(step);
    if (changed == nullptr) {
        setErrorCode(errorOperationFailed);
        return;
    }
    freeMatrix(cell->value.array);
    cell->value.array = changed;
}
