// Reductions: sum, prod, mean, cumsum, cumprod and det, max and min with their
// position output, any and all, and rcond. The arithmetic is the arrays'; the
// handlers choose the dims code (a vector as a whole, a matrix by columns),
// give the empty matrix its defined answers and shape the outputs.
//
// The position that [m, k] = max(A) and min give is found by matching the
// chosen value in both parts (NaN matching NaN), so for complex data it names
// the element the modulus comparison chose, not merely one with the same real
// part.
#include "engine/library/Reductions.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"

namespace {
// An outputs word of 1000 or more is never used to pad: opMaxMin clamps it to 1002, and 1002 asks
// for the position output just as a plain 2 does.
constexpr int listOutputs = 1000;
constexpr int listOutputsLimit = 1002;

// Any argument past cumprodRow reaches the switch's default, which leaves made null so the handler
// reports errorOperationFailed.
enum ReductionRow { detRow = 0, sumRow, prodRow, meanRow, cumsumRow, cumprodRow };

// A 1 x 5 row or a 5 x 1 column counts as a vector and is reduced whole; a 2 x 3 matrix does not.
bool isVector(const NumericArray* a) { return a->rows() == 1 || a->cols() == 1; }

// Plain == is false for NaN against NaN, so that case is accepted separately; 0.0 and -0.0 already
// compare equal under ==.
bool samePart(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Element at (row, col) of a equals element k (linear) of best in both parts.
bool sameElement(const NumericArray* a, int row, int col, const NumericArray* best, int k) {
    // Index -1 with a linear k reads element k of best in column order. opMaxMin uses this to find
    // which element of a produced the chosen value.
    return samePart(a->realAt(row, col), best->realAt(-1, k)) && samePart(a->imagAt(row, col), best->imagAt(-1, k));
}

// Non-zero bit for bit, the sign ignored: -0 is zero, NaN is not.
bool nonZero(double x) {
    // The bits are copied rather than the double compared with 0.0. NaN compares unequal to zero
    // in both directions, but its bits are not zero, so it counts as set. Masking bit 63, the
    // sign, makes -0.0 all-zero.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & ~(uint64_t(1) << 63)) != 0;
}
}  // namespace

// Takes one operand, reduces it by the row in argument, then pushes the result and releases the
// operand. If the take returns kind 0, no branch runs and the result is pushed as the take left
// it.
void opReductions(QalixProgram& engine, int argument) {
    SymbolEntry* operand = nullptr;
    SymbolEntry* result = nullptr;
    const int kind = engine.takeUnaryOperandFresh(operand, result);
    // Without a result cell there is nothing to push, so only the operand is released.
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        engine.releaseCell(operand);
        return;
    }
    if (kind == SymbolEntry::EMPTY) {
        // The empty matrix's own answers: sum 0, prod and det 1, the rest [].
        result->flags &= ~uint32_t(SymbolEntry::STRING);
        // mean, cumsum and cumprod set nothing here, so their result goes out with whatever kind
        // and value the take gave it.
        if (argument == sumRow || argument == prodRow || argument == detRow) {
            DoubleArray* one = engine.newRealScalar(argument == sumRow ? 0.0 : 1.0);
            if (one == nullptr) {
                engine.setErrorCode(errorOperationFailed);
                result->kind = SymbolEntry::UNDEF;
            } else {
                result->kind = SymbolEntry::DARRAY;
                result->value.array = one;
            }
        }
    } else if (kind != 0) {
        // A constant such as pi reduces to an ordinary value.
        result->kind = SymbolEntry::DARRAY;
        const NumericArray* a = operand->value.array;
        NumericArray* made = nullptr;
        bool failed = false;
        if (argument == detRow) {
            result->flags &= ~uint32_t(SymbolEntry::STRING);
            // det needs a square operand: a 2 x 3 matrix reports errorSingular and pushes an
            // undefined result.
            if (a->rows() != a->cols()) {
                engine.setErrorCode(errorSingular);
                failed = true;
            } else {
                made = a->det();
            }
        } else {
            const double dims = isVector(a) ? -1.0 : 0.0;
            switch (argument) {
            case sumRow:
                made = a->sum(dims);
                break;
            case prodRow:
                made = a->prod(dims);
                break;
            case meanRow:
                made = a->mean(dims);
                break;
            case cumsumRow:
                made = a->cumsum(dims);
                break;
            case cumprodRow:
                made = a->cumprod(dims);
                break;
            default:
                break;
            }
        }
        // failed is set only by the det size check. It stops errorSingular from being overwritten;
        // otherwise a null made means the array method itself failed.
        if (made == nullptr && !failed) engine.setErrorCode(errorOperationFailed);
        if (made == nullptr) result->kind = SymbolEntry::UNDEF;
        // The pointer is stored whether or not it is null, so an UNDEF result carries a null
        // array.
        result->value.array = made;
    }
    engine.pushResultReleaseOne(operand, result);
}

// With two arguments this gives the element-wise max or min of the pair. With one argument it
// gives the chosen value, per column for a matrix, plus its position when the outputs word asks
// for it.
void opMaxMin(QalixProgram& engine, int argument) {
    int outputs = engine.codeWord(-1);
    const int count = engine.checkArgCount(1, 2);
    // checkArgCount reports a count outside 1 .. 2 through errorCode; the handler then returns
    // without touching the stack.
    if (engine.errorCode != 0) return;
    const bool isMax = argument == 0;

    if (count == 2) {
        SymbolEntry* right = engine.currentStack->pop();
        SymbolEntry* left = engine.currentStack->pop();
        SymbolEntry* result = engine.newCell();
        if (result == nullptr) {
            engine.setErrorCode(errorOperationFailed);
            engine.releaseCell(left);
            engine.releaseCell(right);
            return;
        }
        // An operand that is not a value leaves a or b null, and that case falls through to the
        // size error below.
        const NumericArray* a = isValue(left) ? left->value.array : nullptr;
        const NumericArray* b = isValue(right) ? right->value.array : nullptr;
        // Only two values of one shape, or one of them 1 x 1, pair up; anything else is a size error.
        if (a != nullptr && b != nullptr &&
            ((a->rows() == b->rows() && a->cols() == b->cols()) || a->isScalar() || b->isScalar())) {
            NumericArray* made = isMax ? a->maxElements(b) : a->minElements(b);
            if (made == nullptr) {
                engine.setErrorCode(errorOperationFailed);
            } else {
                result->kind = SymbolEntry::DARRAY;
                result->value.array = made;
            }
        } else {
            engine.setErrorCode(errorDimensions);
        }
        engine.releaseCell(left);
        engine.releaseCell(right);
        // padWithEmpty is given 1 here because the pair form makes one output; it runs before the
        // result is pushed.
        if (outputs < listOutputs) engine.padWithEmpty(outputs, 1);
        engine.currentStack->push(result);
        return;
    }

    SymbolEntry* operand = nullptr;
    SymbolEntry* result = nullptr;
    const int kind = engine.takeUnaryOperand(operand, result);
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        engine.releaseCell(operand);
        return;
    }
    // Counts of 1000 and up are clamped and not padded, so 1005 becomes 1002 and still asks for
    // the position. Smaller counts are padded against the two outputs this form can make.
    if (outputs >= listOutputs) {
        if (outputs > listOutputsLimit) outputs = listOutputsLimit;
    } else {
        engine.padWithEmpty(outputs, 2);
    }
    const bool wantPosition = outputs == 2 || outputs == listOutputsLimit;
    SymbolEntry* position = nullptr;

    if (kind == SymbolEntry::DARRAY) {
        const NumericArray* a = operand->value.array;
        const int r = a->rows();
        const int c = a->cols();
        // A column counts as a row; one value per column only when more than one row remains.
        const int treatedRows = c == 1 ? 1 : r;
        const bool perColumn = treatedRows > 1;
        // max and min are passed 1 for per-column work and -1 for the whole array.
        NumericArray* best = isMax ? a->max(perColumn ? 1 : -1) : a->min(perColumn ? 1 : -1);
        if (best == nullptr) {
            engine.setErrorCode(errorOperationFailed);
            result->kind = SymbolEntry::UNDEF;
        } else {
            result->value.array = best;
            if (wantPosition) {
                // The positions always form one row: c entries per column, or one entry for a
                // vector.
                DoubleArray* where = engine.newRealMatrix(1, perColumn ? c : 1);
                if (where == nullptr) {
                    engine.setErrorCode(errorOperationFailed);
                } else if (perColumn) {
                    // For column j, the first row whose element matches best's j-th value is
                    // taken. For column [4; 9; 9] the max 9 is first found at row 1, so the code
                    // stores 1 plus indexBase. If no row matches, found stays 0.
                    for (int j = 0; j < c; ++j) {
                        int found = 0;
                        for (int i = 0; i < r; ++i)
                            if (sameElement(a, i, j, best, j)) {
                                found = i;
                                break;
                            }
                        where->setElement(0, j, double(found) + engine.indexBase);
                    }
                } else {
                    // A vector is scanned in linear order, so a tie reports the first occurrence.
                    const int n = r * c;
                    int found = 0;
                    for (int k = 0; k < n; ++k)
                        if (sameElement(a, -1, k, best, 0)) {
                            found = k;
                            break;
                        }
                    where->setElement(0, 0, double(found) + engine.indexBase);
                }
                // If allocating where fails, position stays null and only the value is pushed,
                // with the error already set.
                if (where != nullptr) position = engine.newValueCell(SymbolEntry::DARRAY, where, false);
            }
        }
    } else if (kind == SymbolEntry::EMPTY && wantPosition) {
        // An empty operand gets an empty position cell, so a request for two outputs still yields
        // two stack entries.
        position = engine.newCell();
        if (position != nullptr) position->kind = SymbolEntry::EMPTY;
    }
    // The position is pushed first, so the value ends up above it on the stack.
    if (position != nullptr) engine.currentStack->push(position);
    engine.pushResultReleaseOne(operand, result);
}

// any starts at 0 and all starts at 1, which are also their answers for []. The scan keeps going
// after the answer is settled, so a NaN or a complex part anywhere is still read.
void opAnyAll(QalixProgram& engine, int argument) {
    SymbolEntry* operand = engine.currentStack->pop();
    SymbolEntry* result = engine.newCell();
    // If the operand is missing but a cell was made, the fresh cell is still pushed without an
    // error code set here.
    if (operand == nullptr || result == nullptr) {
        if (result == nullptr) engine.setErrorCode(errorOperationFailed);
        engine.releaseCell(operand);
        if (result != nullptr) engine.currentStack->push(result);
        return;
    }
    // For an operand that rejectUndefined refuses, only the fresh result is pushed.
    if (engine.rejectUndefined(operand)) {
        engine.currentStack->push(result);
        return;
    }
    const double start = argument == 0 ? 0.0 : 1.0;
    if (operand->kind == SymbolEntry::EMPTY) {
        DoubleArray* answer = engine.newRealScalar(start);
        if (answer != nullptr) {
            result->kind = SymbolEntry::DARRAY;
            result->value.array = answer;
        } else {
            engine.setErrorCode(errorOperationFailed);
        }
    } else if (isValue(operand)) {
        const NumericArray* a = operand->value.array;
        const int r = a->rows();
        const int c = a->cols();
        const bool whole = isVector(a);
        const int groups = whole ? 1 : c;
        // A 1 x 4 or 4 x 1 array is one group of 4. A 3 x 2 matrix is 2 groups of 3, with group g
        // covering linear indices 3g .. 3g + 2.
        const int length = whole ? r * c : r;
        DoubleArray* answer = engine.newRealMatrix(1, groups);
        if (answer == nullptr) {
            engine.setErrorCode(errorOperationFailed);
        } else {
            for (int g = 0; g < groups; ++g) {
                double value = start;
                for (int k = 0; k < length; ++k) {
                    const int at = g * length + k;  // column order covers both forms
                    // An element counts as set when either part is non-zero, so 0 + 2i is set and
                    // NaN is set.
                    const bool set = nonZero(a->realAt(-1, at)) || nonZero(a->imagAt(-1, at));
                    if (argument == 0 && set) value = 1.0;
                    if (argument != 0 && !set) value = 0.0;
                }
                answer->setElement(0, g, value);
            }
            result->kind = SymbolEntry::DARRAY;
            result->value.array = answer;
        }
    } else {
        // Any operand that is neither empty nor a value is named in the error, and the fresh
        // result is still pushed.
        engine.noteCellName(operand);
        engine.setErrorCode(errorInvalidOperand);
    }
    engine.pushResultReleaseOne(operand, result);
}

void opRcond(QalixProgram& engine, int) {
    SymbolEntry* operand = nullptr;
    SymbolEntry* result = nullptr;
    const int kind = engine.takeUnaryOperand(operand, result);
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        engine.releaseCell(operand);
        return;
    }
    result->flags &= ~uint32_t(SymbolEntry::STRING);
    // Only a DARRAY operand is computed; any other kind pushes the result as the take left it,
    // with only its string flag cleared.
    if (kind == SymbolEntry::DARRAY) {
        const NumericArray* a = operand->value.array;
        if (a->rows() != a->cols()) {
            // The one handler that pushes nothing after its error.
            engine.noteCellName(operand);
            engine.setErrorCode(errorNotSquare);
            // Because nothing is pushed, both cells are disposed of here: the operand is released
            // and the result's value freed.
            engine.releaseCell(operand);
            engine.freeCellValue(result);
            return;
        }
        NumericArray* made = a->rcond();
        if (made == nullptr) {
            engine.setErrorCode(errorOperationFailed);
            result->kind = SymbolEntry::UNDEF;
        }
        result->value.array = made;
    }
    engine.pushResultReleaseOne(operand, result);
}
