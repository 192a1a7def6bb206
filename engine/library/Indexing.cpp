// Reading with subscripts: the index-form markers, "Submatrix" (A(i, j),
// A(i, :), A(:, j), A(:, :), A(:), A(k)), the range a:b / a:s:b, and the
// size and length built-ins. Subscripts become position lists through
// indexPositions, which the assignment shares, so read and write agree on
// masks, index base and what counts as out of range.
#include "engine/library/Indexing.h"

#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/IndexForms.h"
#include "engine/library/ValueCells.h"
#include "platform/numerics/IntVec.h"

using namespace indexforms;
using namespace valuecells;

namespace {

enum class Shape { Row, Column, Matrix };

// A 1 x 1 value counts as a column.
Shape shapeOf(const NumericArray* a) {
    if (a == nullptr) return Shape::Matrix;
    if (a->cols() == 1) return Shape::Column;
    if (a->rows() == 1) return Shape::Row;
    return Shape::Matrix;
}

}  // namespace

// Pushes a marker cell whose word holds the form number (0 to 5). opSubmatrix pops it right after
// the indexed value, so the form decides how many subscripts it then pops from beneath.
void opPushIndexForm(QalixProgram& engine, int argument) {
    SymbolEntry* marker = engine.newCell();
    // A failed allocation sets the error and pushes nothing.
    if (marker == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        return;
    }
    marker->kind = SymbolEntry::INDEX_MARKER;
    marker->value.word = argument;
    engine.currentStack->push(marker);
}

// Pops the value, then the marker, then the subscripts the form calls for, and turns them into
// position lists. The element, copy or selection is stored in one result cell. After the early
// returns, exactly one cell is pushed on every path, even a null one; an EMPTY result with no
// array stands for [].
void opSubmatrix(QalixProgram& engine, int) {
    SymbolEntry* a = engine.currentStack->pop();
    // A variable without a value (never stored, cleared, a function's local not yet
    // assigned) means what its name means beside it, called on the subscripts.
    const bool noValue = !isValue(a) && !isEmptyCell(a);
    // A value-less name and one flagged UNASSIGNED are both offered to callInsteadOfIndex. When
    // that takes over, the function returns at once, leaving the marker and subscripts on the
    // stack and not releasing a.
    if ((noValue || (a != nullptr && a->hasFlag(SymbolEntry::UNASSIGNED))) && engine.callInsteadOfIndex(a)) return;
    // Only a value-less name is an error here; an UNASSIGNED one that was not called goes on to be
    // indexed as its value.
    if (noValue) {
        engine.noteCellName(a);
        engine.releaseCell(a);
        engine.setErrorCode(errorUndefinedVariableOrFunction);
        return;
    }
    const NumericArray* array = a->array();
    const Shape shape = shapeOf(array);
    const int rows = array != nullptr ? array->rows() : 0;
    const int cols = array != nullptr ? array->cols() : 0;
    SymbolEntry* marker = engine.currentStack->pop();
    const int form = markerForm(marker);
    SymbolEntry* first = nullptr;   // i, or k
    SymbolEntry* second = nullptr;  // j
    // The result cell is taken before any work, so every later path can push it. A null cell
    // becomes errorOperationFailed after the selection.
    SymbolEntry* result = engine.newCell();
    NumericArray* out = nullptr;
    bool haveResult = false;  // out (possibly null = []) is decided
    try {
        std::vector<int> rowList, colList, linearList;
        bool kColumn = false, kMask = false, kMatrix = false;
        int kRows = 0, kCols = 0;
        // A list from one subscript: an empty mask means [] at once; anything
        // else outside 0 ... n - 1 (or a matrix where a vector is needed) is error 7.
        auto listFrom = [&](const SymbolEntry* s, int n, bool vectorOnly, std::vector<int>& list, bool& mask) {
            // low and high go in as n and 0 and come back as the bounds that are checked against 0
            // ... n - 1. For example, positions 0 and 3 in a 3-row value give high = 3 > 2, so
            // error 7 follows.
            int low = n, high = 0, isMask = 0;
            list = engine.indexPositions(s, low, high, isMask, vectorOnly);
            mask = isMask != 0;
            // A result of 1 means the answer is already []. A non-empty mask returns 0 and skips
            // the range check below.
            if (mask) return list.empty() ? 1 : 0;
            if (list.empty() || low < 0 || high > n - 1) {
                engine.setErrorCode(errorIndexOutOfRange);
                return -1;
            }
            return 0;
        };
        // mask is only scratch space for the two-list forms; the linear form uses kMask instead.
        bool mask = false;
        switch (form) {
        case formRowCol: {
            // The column subscript lies on top, so j is popped before i.
            second = engine.currentStack->pop();
            first = engine.currentStack->pop();
            if (undefinedSubscript(engine, first, second)) break;
            int64_t r = 0, c = 0;
            // Fast path: two 1 x 1 subscripts that convert to counts read one element straight
            // from the array, with no lists. With indexBase 1, A(2, 3) of a 2 x 3 value gives r =
            // 1, c = 2 and takes element (1, 2). An out-of-range pair falls through to listFrom,
            // which reports the error.
            if (isValue(first) && isValue(second) && isOneByOne(first->value.array) &&
                isOneByOne(second->value.array) && rows >= 1 && cols >= 1 &&
                QalixProgram::checkedCount(first->value.array->realAt(0, 0), INT32_MAX, r) &&
                QalixProgram::checkedCount(second->value.array->realAt(0, 0), INT32_MAX, c)) {
                r -= engine.indexBase;
                c -= engine.indexBase;
                if (r >= 0 && r < rows && c >= 0 && c < cols) {
                    // The 1 x 1 result keeps the real or complex storage of the source.
                    out = array->isComplex() ? static_cast<NumericArray*>(engine.newComplexMatrix(1, 1))
                                             : static_cast<NumericArray*>(engine.newRealMatrix(1, 1));
                    if (out != nullptr) out->setElementFrom(0, 0, array, int(r), int(c));
                    haveResult = true;
                    // haveResult is set even when allocation failed, so the general selection
                    // below is skipped.
                    if (out == nullptr) engine.setErrorCode(errorOperationFailed);
                    break;
                }
            }
            // Columns are checked first. The rows are listed only when the columns neither failed
            // nor gave an empty mask, and an empty column mask makes the result [] without looking
            // at the rows.
            const int cs = listFrom(second, cols, true, colList, mask);
            if (cs == 0 && listFrom(first, rows, true, rowList, mask) > 0) haveResult = true;
            if (cs > 0) haveResult = true;
            break;
        }
        case formRowAll:
            first = engine.currentStack->pop();
            if (undefinedSubscript(engine, first)) break;
            if (listFrom(first, rows, true, rowList, mask) > 0) haveResult = true;
            // ':' lists every column, 0 ... cols - 1.
            colList = allPositions(cols);
            break;
        case formAllCol:
            second = engine.currentStack->pop();
            if (undefinedSubscript(engine, second)) break;
            if (listFrom(second, cols, true, colList, mask) > 0) haveResult = true;
            rowList = allPositions(rows);
            break;
        case formAllAll:
        // A(:) also fills both lists, but the column form never uses them: it is answered further
        // down by reshaping a copy.
        case formColumn:
            rowList = allPositions(rows);
            colList = allPositions(cols);
            break;
        case formLinear: {
            first = engine.currentStack->pop();
            if (undefinedSubscript(engine, first)) break;
            const NumericArray* k = first != nullptr ? first->array() : nullptr;
            if (k != nullptr) {
                kRows = k->rows();
                kCols = k->cols();
                // kColumn means a column of more than one element; kMatrix means neither dimension
                // is 1, as with a 2 x 2 subscript.
                kColumn = kCols == 1 && kRows > 1;
                kMatrix = kRows != 1 && kCols != 1;
            }
            // The linear range is 0 ... rows*cols - 1. vectorOnly is false here, so a matrix
            // subscript is accepted.
            int64_t n64 = int64_t(rows) * cols;
            if (listFrom(first, int(n64), false, linearList, kMask) > 0) haveResult = true;
            break;
        }
        default:
            // An unknown form number is reported as out of range.
            engine.setErrorCode(errorIndexOutOfRange);
            break;
        }
        // Reached only with no error and no decided result. An empty value (null array) stays [].
        if (engine.errorCode == 0 && !haveResult && array != nullptr) {
            if (form == formColumn) {
                NumericArray* copy = nullptr;
                array->clone(&copy);
                // A(:) turns a copy into one column, so a 2 x 3 value becomes 6 x 1.
                if (copy != nullptr) copy->reshape(int(elementCount(array)), 1);
                out = copy;
                if (out == nullptr) engine.setErrorCode(errorOperationFailed);
            } else if (form == formLinear) {
                if (!linearList.empty()) {
                    out = array->selectLinear(toIntVec(linearList));
                    if (out == nullptr) {
                        engine.setErrorCode(errorOperationFailed);
                    } else {
                        // m is read from out's column count. The result becomes a column when the
                        // value is a column, when a matrix is indexed by a column, or when k is a
                        // mask. A matrix indexed by a non-mask matrix takes k's shape, so a 3 x 3
                        // value with a 2 x 2 k gives 2 x 2. Any other case keeps selectLinear's
                        // shape.
                        const int m = out->cols();
                        if ((shape == Shape::Matrix && kColumn) || shape == Shape::Column || kMask)
                            out->reshape(m, 1);
                        else if (!kMask && kMatrix && shape == Shape::Matrix)
                            out->reshape(kRows, kCols);
                    }
                }
            } else if (!rowList.empty() && !colList.empty()) {
                // The row and column lists go to select together. An empty list on either side
                // leaves out null, which is [].
                out = array->select(toIntVec(rowList), toIntVec(colList));
                if (out == nullptr) engine.setErrorCode(errorOperationFailed);
            }
        }
    } catch (const std::exception&) {
        // A standard exception, such as one from the vectors, frees any partial result and reports
        // failure.
        engine.freeMatrix(out);
        out = nullptr;
        engine.setErrorCode(errorOperationFailed);
    }
    if (result != nullptr) {
        result->kind = SymbolEntry::EMPTY;
        if (engine.errorCode == 0) {
            // The STRING flag carries over, so a slice of a string-flagged value stays flagged
            // even when it is [].
            if (a->hasFlag(SymbolEntry::STRING)) result->flags |= SymbolEntry::STRING;
            if (out != nullptr) {
                // storeResult takes out over; clearing the local keeps the freeMatrix below from
                // freeing it.
                storeResult(engine, result, out);
                out = nullptr;
            }
        }
    } else {
        engine.setErrorCode(errorOperationFailed);
    }
    engine.freeMatrix(out);
    // The name is noted only for the out-of-range error.
    if (engine.errorCode == errorIndexOutOfRange) engine.noteCellName(a);
    // Every popped cell is released, whatever happened. first and second stay null for the forms
    // that pop no subscript.
    engine.releaseCell(marker);
    engine.releaseCell(a);
    engine.releaseCell(first);
    engine.releaseCell(second);
    engine.currentStack->push(result);
}

// a:b and a:s:b. The count allows a few ulps of rounding in (b - a) / s, so
// 0:0.1:0.3 has four elements; element k is k*s + a, never a running sum.
void opStepVector(QalixProgram& engine, int) {
    // checkArgCount gives 2 for a:b and 3 for a:s:b. Operands come off in reverse order, b first.
    const int n = engine.checkArgCount(2, 3);
    if (engine.errorCode != 0) return;
    SymbolEntry* b = engine.currentStack->pop();
    if (engine.rejectUndefined(b)) return;
    SymbolEntry* s = nullptr;
    if (n == 3) {
        s = engine.currentStack->pop();
        // On each early return, the cells already popped are released.
        if (engine.rejectUndefined(s)) {
            engine.releaseCell(b);
            return;
        }
    }
    SymbolEntry* a = engine.currentStack->pop();
    if (engine.rejectUndefined(a)) {
        engine.releaseCell(s);
        engine.releaseCell(b);
        return;
    }
    SymbolEntry* result = engine.newCell();
    if (result != nullptr) result->kind = SymbolEntry::EMPTY;
    if (result != nullptr && isValue(a) && isValue(b) && (s == nullptr || isValue(s))) {
        // Each operand contributes one real number read with realAt(-1, 0).
        const double a0 = a->value.array->realAt(-1, 0);
        const double b0 = b->value.array->realAt(-1, 0);
        const double s0 = s != nullptr ? s->value.array->realAt(-1, 0) : 1.0;
        // A zero step leaves the result EMPTY, as does q < 0. So 1:0 gives q = -1, which is [],
        // while 5:-1:1 gives q = 4, which is five elements.
        if (s0 != 0.0) {
            double q = (b0 - a0) / s0;
            // The nudge is relative to |q|, so it never turns a negative q positive or a zero q
            // non-zero.
            q += 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(q);
            int64_t whole = 0;
            if (q < 0) {
                // An empty range.
            } else if (!QalixProgram::checkedCount(q, NumericArray::kMaxElements - 1, whole)) {
                // NaN limits or a count no array can hold.
                engine.setErrorCode(errorOperationFailed);
            } else {
                // With q = 3 (as in 1:4), a whole count of 3 gives four elements: 1, 2, 3, 4.
                const int count = int(whole + 1);
                // takeRangeSteps may answer the range itself; only when it declines is a 1 x count
                // row filled here.
                if (!engine.takeRangeSteps(result, a0, s0, count)) {
                    DoubleArray* row = engine.newRealMatrixUnfilled(1, count);
                    if (row != nullptr) {
                        double* d = row->data();
                        for (int k = 0; k < count; ++k) d[k] = double(k) * s0 + a0;
                    }
                    storeResult(engine, result, row);
                }
            }
        }
    }
    // A null result cell is still pushed, with the error set.
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.releaseCell(a);
    engine.releaseCell(s);
    engine.releaseCell(b);
    engine.currentStack->push(result);
}

void opSize(QalixProgram& engine, int) {
    // From 1000 upward, two scalars are pushed only above 1001. Below 1000, the requested count
    // goes through padWithEmpty and two outputs are used only when it comes back as 2.
    const int outputs = engine.codeWord(-1);
    engine.checkArgCount(1, 1);
    if (engine.errorCode != 0) return;
    SymbolEntry* operand = engine.currentStack->pop();
    if (engine.rejectUndefined(operand)) return;
    const NumericArray* array = operand != nullptr ? operand->array() : nullptr;
    // An empty value has no array and reports 0 x 0.
    const double r = array != nullptr ? array->rows() : 0;
    const double c = array != nullptr ? array->cols() : 0;
    engine.releaseCell(operand);
    auto pushScalar = [&engine](double x) {
        SymbolEntry* cell = engine.newScalarCell(SymbolEntry::DARRAY, x, false);
        if (cell == nullptr) engine.setErrorCode(errorOperationFailed);
        engine.currentStack->push(cell);
    };
    // The single-output form is one 1 x 2 row [rows cols]; a 2 x 3 value gives [2 3].
    auto pushPair = [&engine, r, c]() {
        const double pair[2] = {r, c};
        SymbolEntry* cell = engine.newValueCell(SymbolEntry::DARRAY, engine.newRealMatrixFromData(pair, 1, 2), false);
        if (cell == nullptr || cell->value.array == nullptr) engine.setErrorCode(errorOperationFailed);
        engine.currentStack->push(cell);
    };
    bool two = false;
    if (outputs >= 1000) {
        two = outputs > 1001;
    } else {
        int count = outputs;
        engine.padWithEmpty(count, 2);
        two = count == 2;
    }
    // c is pushed before r, so r ends on top; a 2 x 3 value pushes 3 and then 2.
    if (two) {
        pushScalar(c);
        pushScalar(r);
    } else {
        pushPair();
    }
}

void opLength(QalixProgram& engine, int) {
    SymbolEntry* operand = engine.currentStack->pop();
    if (engine.rejectUndefined(operand)) return;
    const NumericArray* array = operand != nullptr ? operand->array() : nullptr;
    // The length is the larger dimension: 3 for a 2 x 3 value, 5 for 0 x 5, and 0 for an empty
    // value.
    const double length = array != nullptr ? (array->rows() > array->cols() ? array->rows() : array->cols()) : 0;
    SymbolEntry* result = engine.newScalarCell(SymbolEntry::DARRAY, length, false);
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.currentStack->push(result);
    engine.releaseCell(operand);
}
