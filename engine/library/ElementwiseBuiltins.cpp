// Element-wise function built-ins: the one-argument mathematical functions and
// the two-argument rem and atan2. All mathematics lives in the array classes;
// the handlers only pick the array operation by the row's argument, check the
// operand and decide what happens to the string flag. One handler serves each
// family of rows, as the opcode table pairs them.
#include "engine/library/ElementwiseBuiltins.h"

#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/ValueCells.h"

namespace {

using UnaryOperation = NumericArray* (NumericArray::*)() const;

// The operations of each family, indexed by the row's argument.
constexpr UnaryOperation absFamily[] = {
    &NumericArray::abs,   &NumericArray::cos,   &NumericArray::cosh,     &NumericArray::exp,
    &NumericArray::sin,   &NumericArray::sinh,  &NumericArray::tan,      &NumericArray::tanh,
    &NumericArray::isNan, &NumericArray::isInf, &NumericArray::isFinite,
};
constexpr UnaryOperation acosFamily[] = {&NumericArray::asin, &NumericArray::acos, &NumericArray::atan};
// log is argument 0 and sqrt argument 2; 1 has no row.
constexpr UnaryOperation logFamily[] = {&NumericArray::log, nullptr, &NumericArray::sqrt};
constexpr UnaryOperation realFamily[] = {&NumericArray::real, &NumericArray::imag};
constexpr UnaryOperation roundFamily[] = {&NumericArray::round, &NumericArray::fix, &NumericArray::ceil,
                                          &NumericArray::floor};

template <size_t N>
UnaryOperation pick(const UnaryOperation (&family)[N], int argument) {
    return argument >= 0 && size_t(argument) < N ? family[argument] : nullptr;
}
}  // namespace

// The common steps of the one-argument rows: take the operand, let its array
// compute, fix the string flag, push the result and release the operand.
static void applyUnary(QalixProgram* engine, UnaryOperation operation, bool keepString, bool clearEmptyString) {
    SymbolEntry* operand = nullptr;
    SymbolEntry* result = nullptr;
    int kind = engine->takeUnaryOperand(operand, result);
    if (result == nullptr) {
        engine->setErrorCode(errorOperationFailed);
        if (operand != nullptr) engine->releaseCell(operand);
        return;
    }
    if (kind == SymbolEntry::DARRAY) {
        valuecells::StorageOffer offer(operand);
        NumericArray* array = operation != nullptr ? (operand->value.array->*operation)() : nullptr;
        offer.settle(operand, array);
        if (array == nullptr) {
            // Out of memory (or a row without an operation): an error, never a half result.
            engine->setErrorCode(errorOperationFailed);
            result->kind = SymbolEntry::UNDEF;
        } else {
            result->value.array = array;
        }
        if (!keepString) result->flags &= ~uint32_t(SymbolEntry::STRING);
    } else if (kind == SymbolEntry::EMPTY && clearEmptyString) {
        result->flags &= ~uint32_t(SymbolEntry::STRING);
    }
    engine->pushResultReleaseOne(operand, result);
}

void opAbs(QalixProgram& engine, int argument) { applyUnary(&engine, pick(absFamily, argument), false, false); }
void opAcos(QalixProgram& engine, int argument) { applyUnary(&engine, pick(acosFamily, argument), false, false); }
// Only log clears the flag of an empty result as well.
void opLog(QalixProgram& engine, int argument) { applyUnary(&engine, pick(logFamily, argument), false, argument == 0); }
void opReal(QalixProgram& engine, int argument) { applyUnary(&engine, pick(realFamily, argument), true, false); }
void opRound(QalixProgram& engine, int argument) { applyUnary(&engine, pick(roundFamily, argument), true, false); }
void opConj(QalixProgram& engine, int) { applyUnary(&engine, &NumericArray::conj, true, false); }
void opSign(QalixProgram& engine, int) { applyUnary(&engine, &NumericArray::sign, true, false); }

// rem and atan2: exactly two arguments of equal shape (or one 1 x 1); real results.
static void applyBinary(QalixProgram* engine, NumericArray* (NumericArray::*operation)(const NumericArray*) const,
                        bool clearString) {
    engine->checkArgCount(2, 2);
    if (engine->errorCode != 0) return;
    SymbolEntry* left = nullptr;
    SymbolEntry* right = nullptr;
    SymbolEntry* result = nullptr;
    int kind = engine->takeSameSizeOperands(left, right, result, 0);
    if (result == nullptr) {
        engine->setErrorCode(errorOperationFailed);
        if (left != nullptr) engine->releaseCell(left);
        if (right != nullptr) engine->releaseCell(right);
        return;
    }
    if (kind == SymbolEntry::DARRAY) {
        NumericArray* array = (left->value.array->*operation)(right->value.array);
        if (array == nullptr) {
            engine->setErrorCode(errorOperationFailed);
            result->kind = SymbolEntry::UNDEF;
        } else {
            result->value.array = array;
        }
    }
    if (clearString) result->flags &= ~uint32_t(SymbolEntry::STRING);
    engine->pushResultReleaseTwo(left, right, result);
}

void opRem(QalixProgram& engine, int) { applyBinary(&engine, &NumericArray::rem, true); }
void opAtan2(QalixProgram& engine, int) { applyBinary(&engine, &NumericArray::atan2, false); }
