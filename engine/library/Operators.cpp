// Arithmetic operators: the element-wise family, negation, the matrix
// product, division, left division and power, and increment/decrement of a
// variable. Each handler pops its operands, lets the operand arrays do the
// arithmetic and pushes one result; popped temporaries are released on every
// path. Division and power reuse the solution, inverse, transpose and product
// handlers, so each rule is written once.
#include "engine/library/Operators.h"

#include <cstdint>
#include <typeinfo>

#include "engine/core/DoubleArray.h"
#include "engine/core/ElementFunctions.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/MatrixInverse.h"
#include "engine/library/ValueCells.h"

using namespace valuecells;

namespace {
bool rowColMulOK() { return EngineSwitches::isSet(EngineSwitches::rowColMulOK); }
}  // namespace

void opElementwise(QalixProgram& engine, int argument) {
    if (engine.scalarArithmetic(argument)) return;
    SymbolEntry *left, *right, *result;
    if (engine.takeElementwiseOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        StorageOffer leftOffer(left), rightOffer(right);
        NumericArray* out = nullptr;
        switch (argument) {
        case 0:
            out = a->add(b);
            break;
        case 1:
            out = a->subtract(b);
            break;
        case 2:
            out = a->multiplyElements(b);
            break;
        case 3:
            out = a->divideElements(b);
            break;
        case 4:
            out = b->divideElements(a);
            break;
        default:
            out = a->powerElements(b);
            break;
        }
        leftOffer.settle(left, out);
        rightOffer.settle(right, out);
        storeResult(engine, result, out);
    }
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.pushResultReleaseTwo(left, right, result);
}

void opNegate(QalixProgram& engine, int) {
    engine.currentStack->push(engine.newScalarCell(SymbolEntry::DARRAY, -1.0, false));
    opElementwise(engine, 2);
}

void opMatrixProduct(QalixProgram& engine, int) {
    // A 1 x 1 product is the element-wise one; it never reaches the BLAS product.
    if (engine.scalarArithmetic(2)) return;
    SymbolEntry *left, *right, *result;
    if (engine.takeBinaryOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        if (isOneByOne(a) || isOneByOne(b)) {
            storeResult(engine, result, a->multiplyElements(b));
        } else if (a->cols() == b->rows()) {
            storeResult(engine, result, a->matrixProduct(b));
        } else if (rowColMulOK() && elementCount(a) == elementCount(b)) {
            storeResult(engine, result, a->multiplyElements(b));
        } else {
            engine.setErrorCode(errorDimensions);
            result->kind = SymbolEntry::UNDEF;
        }
    }
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.pushResultReleaseTwo(left, right, result);
}

// a / b: element-wise with a scalar; otherwise (b' \ a')' through the
// solution and transpose handlers.
void opMatrixDivision(QalixProgram& engine, int) {
    if (engine.scalarArithmetic(3)) return;
    SymbolEntry *left, *right, *result;
    if (engine.takeBinaryOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        if (isOneByOne(a) || isOneByOne(b)) {
            storeResult(engine, result, a->divideElements(b));
        } else if (a->cols() == b->cols()) {
            const uint32_t stringFlag = result->flags & SymbolEntry::STRING;
            engine.freeCellValue(result);
            SymbolEntry* bt = engine.newValueCell(SymbolEntry::DARRAY, b->transpose(), false);
            SymbolEntry* at = engine.newValueCell(SymbolEntry::DARRAY, a->transpose(), false);
            engine.releaseCell(left);
            engine.releaseCell(right);
            if (bt == nullptr || at == nullptr || bt->value.array == nullptr || at->value.array == nullptr) {
                engine.releaseCell(bt);
                engine.releaseCell(at);
                engine.setErrorCode(errorOperationFailed);
                engine.currentStack->push(engine.newCell());
                return;
            }
            at->flags |= stringFlag;
            engine.currentStack->push(bt);
            engine.currentStack->push(at);
            opMatrixSolution(engine, 0);
            // After a singular solve the undefined result stays as it is.
            if (engine.errorCode == 0) opTranspose(engine, 0);
            return;
        } else if (rowColMulOK() && elementCount(a) == elementCount(b)) {
            storeResult(engine, result, a->divideElements(b));
        } else {
            engine.setErrorCode(errorDimensions);
            result->kind = SymbolEntry::UNDEF;
        }
    }
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.pushResultReleaseTwo(left, right, result);
}

// a \ b solves a*x = b: exactly for a square a, in the least-squares sense otherwise.
void opMatrixSolution(QalixProgram& engine, int) {
    if (engine.scalarArithmetic(4)) return;
    SymbolEntry *left, *right, *result;
    if (engine.takeBinaryOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        if (isOneByOne(a) || isOneByOne(b)) {
            storeResult(engine, result, b->divideElements(a));
        } else if (a->rows() == b->rows()) {
            NumericArray* x = a->solve(b);
            if (x == nullptr) {
                engine.setErrorCode(errorSingular);
                result->kind = SymbolEntry::UNDEF;
            } else {
                storeResult(engine, result, x);
            }
        } else {
            engine.setErrorCode(errorDimensions);
            result->kind = SymbolEntry::UNDEF;
        }
    }
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.pushResultReleaseTwo(left, right, result);
}

// a ^ p: an integer power of a square matrix by repeated products (through
// the product handler, so each step is checked like a written *); anything
// else is the element-wise power.
void opMatrixPower(QalixProgram& engine, int) {
    // Two scalars: the element-wise power, as the general path below decides for a 1 x 1 base.
    if (engine.scalarArithmetic(5)) return;
    SymbolEntry* p = engine.currentStack->pop();
    SymbolEntry* a = engine.currentStack->pop();
    for (SymbolEntry* c : {p, a}) {
        if (c != nullptr && c->kind == SymbolEntry::UNDEF) {
            engine.noteCellName(c);
            engine.releaseCell(p);
            engine.releaseCell(a);
            engine.setErrorCode(errorUndefinedVariable);
            return;
        }
    }
    int64_t n = 0;
    bool integerPath = isValue(p) && !p->value.array->isComplex() && isOneByOne(p->value.array) && isValue(a) &&
                       !isOneByOne(a->value.array) && a->value.array->rows() == a->value.array->cols();
    if (integerPath) {
        const double x = p->value.array->realAt(0, 0);
        // Exponents past the int range are no integer a product loop could reach.
        integerPath = QalixProgram::checkedCount(x, INT32_MAX, n) && double(n) == x;
    }
    if (!integerPath) {
        engine.currentStack->push(a);
        engine.currentStack->push(p);
        opElementwise(engine, 5);
        return;
    }
    if (n == 0) {
        const int size = a->value.array->rows();
        DoubleArray* identity = engine.newFilledRealMatrix(size, size, 0.0);
        SymbolEntry* result = engine.newCell();
        if (identity != nullptr && result != nullptr) {
            for (int k = 0; k < size; ++k) identity->setElement(k, k, 1.0);
            result->kind = SymbolEntry::DARRAY;
            result->value.array = identity;
        } else {
            engine.freeMatrix(identity);
            engine.setErrorCode(errorOperationFailed);
        }
        engine.currentStack->push(result);
        engine.releaseCell(a);
        engine.releaseCell(p);
        return;
    }
    if (n < 0) {
        engine.currentStack->push(a);
        opInv(engine, 0);
        if (engine.errorCode != 0) {
            // The inverse's undefined result stays on the stack as the power's.
            engine.releaseCell(p);
            return;
        }
        a = engine.currentStack->pop();
        n = -n;
    }
    SymbolEntry* result = copyCell(engine, a);
    for (int64_t k = 1; k < n && result != nullptr && engine.errorCode == 0; ++k) {
        engine.currentStack->push(result);
        engine.currentStack->push(copyCell(engine, a));
        opMatrixProduct(engine, 0);
        result = engine.currentStack->pop();
    }
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.currentStack->push(result);
    engine.releaseCell(a);
    engine.releaseCell(p);
}

void opIncrement(QalixProgram& engine, int argument) {
    SymbolEntry* cell = engine.nextOperandCell();
    if (cell == nullptr) return;
    if (cell->kind == SymbolEntry::UNDEF) {
        engine.noteCellName(cell);
        engine.setErrorCode(errorUndefinedVariable);
        return;
    }
    if (cell->kind != SymbolEntry::DARRAY || cell->value.array == nullptr) {
        engine.noteCellName(cell);
        engine.setErrorCode(errorInvalidOperand);
        return;
    }
    // x++ pushed x before this: that read keeps the value it read.
    engine.keepReadValues(cell);
    cell->detach();
    if (cell->value.array == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        return;
    }
    if (cell->value.array->isReal()) {
        // The cell's own array (made private above) changes in place: element + step, as add gives.
        DoubleGenMat& m = static_cast<DoubleArray*>(cell->value.array)->matrix();
        double* d = m.data();
        for (int64_t k = 0, n = m.length(); k < n; ++k) d[k] = d[k] + double(argument);
        return;
    }
    NumericArray* step = engine.newRealScalar(double(argument));
    NumericArray* changed = step != nullptr ? cell->value.array->add(step) : nullptr;
    engine.freeMatrix(step);
    if (changed == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        return;
    }
    engine.freeMatrix(cell->value.array);
    cell->value.array = changed;
}
