// Relational and logical operators, logical not, and the two comparison
// built-ins strcmp and expr_sel. Relations give plain numbers (0 and 1) even
// for strings; and/or keep the pair's string flag.
#include "engine/library/Relations.h"

#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/ValueCells.h"

using namespace valuecells;

void opRelation(QalixProgram& engine, int argument) {
    SymbolEntry *left, *right, *result;
    // Only a DARRAY take is computed; for any other kind the result goes out as the take left it.
    // Every argument from 7 up falls to logicalOr.
    if (engine.takeSameSizeOperands(left, right, result, 0) == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        NumericArray* out = nullptr;
        switch (argument) {
        case 0:
            out = a->greater(b);
            break;
        case 1:
            out = a->greaterEqual(b);
            break;
        case 2:
            out = a->less(b);
            break;
        case 3:
            out = a->lessEqual(b);
            break;
        case 4:
            out = a->equal(b);
            break;
        case 5:
            out = a->notEqual(b);
            break;
        case 6:
            out = a->logicalAnd(b);
            break;
        default:
            out = a->logicalOr(b);
            break;
        }
        storeResult(engine, result, out);
    }
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
    } else if (argument < 6) {
        result->flags &= ~uint32_t(SymbolEntry::STRING);
    }
    engine.pushResultReleaseTwo(left, right, result);
}

void opNot(QalixProgram& engine, int) {
    SymbolEntry *operand, *result;
    // The returned kind is ignored; errorCode and isValue decide whether anything is computed.
    engine.takeUnaryOperandFresh(operand, result);
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
    } else {
        result->flags &= ~uint32_t(SymbolEntry::STRING);
        if (engine.errorCode == 0 && isValue(operand)) {
            const NumericArray* a = operand->value.array;
            // The output starts as zeros in a's shape, and each element k is then set from a's
            // element k in linear order.
            DoubleArray* out = engine.newFilledRealMatrix(a->rows(), a->cols(), 0.0);
            if (out != nullptr) {
                const int64_t count = elementCount(a);
                for (int64_t k = 0; k < count; ++k) out->setNotElementFrom(-1, int(k), a, -1, int(k));
            }
            storeResult(engine, result, out);
        }
    }
    engine.pushResultReleaseOne(operand, result);
}

// strcmp(a, b): 1 when both have the same shape and equal real parts, or both are [].
void opStrcmp(QalixProgram& engine, int) {
    // A call with other than two arguments reports the error and pops nothing.
    engine.checkArgCount(2, 2);
    if (engine.errorCode != 0) return;
    SymbolEntry *left, *right, *result;
    const int kind = engine.takeBinaryOperands(left, right, result, 0);
    double answer = 0.0;
    if (kind == SymbolEntry::EMPTY) {
        // The empty kind gives 1 only when both sides are empty, so [] against a value gives 0.
        answer = isEmptyCell(left) && isEmptyCell(right) ? 1.0 : 0.0;
    } else if (kind == SymbolEntry::DARRAY) {
        const NumericArray* a = left->value.array;
        const NumericArray* b = right->value.array;
        // Shapes are compared first, so [1 2] against [1 2 3] gives 0. The loop stops at the first
        // unequal real part and never reads imaginary parts. A NaN real part never equals itself,
        // so it makes the answer 0.
        bool same = a->rows() == b->rows() && a->cols() == b->cols();
        const int64_t count = elementCount(a);
        for (int64_t k = 0; same && k < count; ++k) same = b->realAt(-1, int(k)) == a->realAt(-1, int(k));
        answer = same ? 1.0 : 0.0;
    }
    if (result != nullptr) {
        result->flags &= ~uint32_t(SymbolEntry::STRING);
        NumericArray* value = engine.newRealScalar(answer);
        if (value == nullptr) engine.setErrorCode(errorOperationFailed);
        result->kind = value != nullptr ? int32_t(SymbolEntry::DARRAY) : int32_t(SymbolEntry::UNDEF);
        result->value.array = value;
    } else {
        engine.setErrorCode(errorOperationFailed);
    }
    engine.pushResultReleaseTwo(left, right, result);
}

// expr_sel(c, a, b): a when every element of c is non-zero (the test of if), else b.
void opExprSel(QalixProgram& engine, int) {
    engine.checkArgCount(3, 3);
    if (engine.errorCode != 0) return;
    // Arguments come off in reverse, so the last pushed, b, is popped first.
    SymbolEntry* b = engine.currentStack->pop();
    SymbolEntry* a = engine.currentStack->pop();
    SymbolEntry* c = engine.currentStack->pop();
    SymbolEntry* result = engine.newCell();
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
    } else if (c != nullptr && c->kind == SymbolEntry::UNDEF) {
        engine.noteCellName(c);
        engine.setErrorCode(errorUndefinedVariable);
    } else if (isValue(c) || isEmptyCell(c)) {
        // An empty condition counts as false and picks b. A value condition holds only when
        // anyZeroReal returns 0.
        const bool holds = isValue(c) && c->value.array->anyZeroReal() == 0;
        SymbolEntry* chosen = holds ? a : b;
        // A null chosen cell leaves the result fresh; otherwise its value is taken into result
        // before the inputs are released.
        if (chosen != nullptr) result->moveOrShare(chosen, false);
    } else {
        engine.noteCellName(c);
        engine.setErrorCode(errorInvalidCondition);
    }
    // The result is pushed before the three inputs are released, even after an error, so the stack
    // always gains one entry once the argument count passes.
    engine.currentStack->push(result);
    engine.releaseCell(c);
    engine.releaseCell(a);
    engine.releaseCell(b);
}
