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

// The element of a real 1 x 1 value, read without making anything: null
// when the cell is not one (its kind, its array's class and its shape are
// each checked once).
[[gnu::always_inline]] inline double* realScalarOf(const SymbolEntry* c) {
    if ((c->kind != SymbolEntry::DARRAY && c->kind != SymbolEntry::CONSTANT) || c->value.array == nullptr) return nullptr;
    const NumericArray* a = c->value.array;
    if (typeid(*a) != typeid(DoubleArray)) return nullptr;
    DoubleGenMat& m = static_cast<DoubleArray*>(const_cast<NumericArray*>(a))->matrix();
    return m.rows() == 1 && m.cols() == 1 ? m.data() : nullptr;
}

// The scalar of an element-wise operation, computed as the arrays would; false
// for a power whose result would be complex (the general path makes that one).
bool scalarElementwise(int argument, double x, double y, double& z) {
    switch (argument) {
    case 0: z = x + y; return true;
    case 1: z = x - y; return true;
    case 2: z = x * y; return true;
    case 3: z = x / y; return true;
    case 4: z = y / x; return true;
    default:
        if (x < 0 && !isWholeInt32(y)) return false;
        z = elemPower(x, y);
        return true;
    }
}

// Two real 1 x 1 operands on top of the stack (the common case in loops): the
// result is pushed without the general operand checks and, when an operand is
// a temporary holding its 1 x 1 array alone, in that very cell and array, so
// nothing is made or freed. The result is what the general path gives: a
// fresh-looking value cell (no index, only the string flag of either operand).
// A temporary cell whose 1 x 1 array can take the result in place.
inline bool reusable(const SymbolEntry* c) {
    return !c->hasFlag(SymbolEntry::HELD) && c->previousAlias == nullptr && c->nextAlias == nullptr &&
           c->source == nullptr;
}

// The result written into a reusable operand, which becomes a fresh-looking value cell.
inline void becomeResult(SymbolEntry* result, double* element, double z, uint32_t stringFlag) {
    *element = z;
    result->kind = SymbolEntry::DARRAY;
    result->index = 0;
    result->argumentSlot = 0;
    result->flags = stringFlag;
    result->secondWord = 0;
}

// Makes the result of a scalar operation whose operands are both held (kept
// out of line, so the common path below stays short).
[[gnu::noinline]] void pushFreshScalar(QalixProgram& e, SymbolEntry* left, SymbolEntry* right, double z,
                                       uint32_t stringFlag) {
    StackQalix* stack = e.currentStack;
    stack->pop();
    stack->pop();
    DoubleArray* a = e.newRealMatrix(1, 1);
    SymbolEntry* result = a != nullptr ? e.newValueCell(SymbolEntry::DARRAY, a, false) : nullptr;
    if (result == nullptr) {
        e.setErrorCode(errorOperationFailed);
        stack->push(result);
        e.releaseCell(left);
        e.releaseCell(right);
        return;
    }
    becomeResult(result, static_cast<DoubleArray*>(result->value.array)->matrix().data(), z, stringFlag);
    stack->push(result);
    e.releaseTemporary(left);
    e.releaseTemporary(right);
}

[[gnu::always_inline]] inline bool scalarFastPath(QalixProgram& e, int argument) {
    StackQalix* stack = e.currentStack;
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
        if (!left->hasFlag(SymbolEntry::HELD)) e.releaseTemporary(left);
    } else if (reusable(left)) {
        becomeResult(left, xp, z, stringFlag);
        stack->replaceTopTwo(left);
        if (!right->hasFlag(SymbolEntry::HELD)) e.releaseTemporary(right);
    } else {
        pushFreshScalar(e, left, right, z, stringFlag);
    }
    return true;
}
}  // namespace

void QalixProgram::opElementwise(int argument) {
    if (scalarFastPath(*this, argument)) return;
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
    if (scalarFastPath(*this, 2)) return;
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
    if (scalarFastPath(*this, 3)) return;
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
    if (scalarFastPath(*this, 4)) return;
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
    if (scalarFastPath(*this, 5)) return;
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
