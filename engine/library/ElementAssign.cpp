// Subscripted assignment, "Element Assign": A(i, j) = x and its forms. The
// target is the variable's own cell, changed in place: it may grow, lose
// rows, columns or elements (x = []), or turn complex (and back to real when
// no imaginary part is left). Every check runs before the target changes, and
// the target is separated from arrays it shares with aliased cells before it
// is written. A value that is the target itself is copied first, so
// v([2 3 1]) = v reads the old elements.
#include "engine/library/ElementAssign.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/ArrayGrowth.h"
#include "engine/library/IndexForms.h"
#include "engine/library/ValueCells.h"
#include "platform/numerics/IntVec.h"

using namespace indexforms;
using namespace valuecells;

namespace {

// Subscript cells a marker's form has below it.
int subscriptCount(int form) {
    // Gives how many subscript cells sit between the marker and the value on the stack. formRowCol
    // has two (i and j), formRowAll, formAllCol and formLinear have one, and every other form has
    // none. opElementAssign uses the count to find the value under the subscripts and to size the
    // span of kept reads.
    switch (form) {
    case formRowCol:
        return 2;
    case formRowAll:
    case formAllCol:
    case formLinear:
        return 1;
    default:
        return 0;
    }
}

// True only when the list is exactly 0, 1, ..., n - 1 in that order. For n 3, {0, 1, 2} gives true
// but {1, 0, 2} or {0, 1} gives false. An empty list with n 0 also gives true. deleteElements uses
// this to tell that one side is taken whole.
bool isIdentityList(const std::vector<int>& list, int n) {
    if (list.size() != size_t(n)) return false;
    for (int k = 0; k < n; ++k)
        if (list[size_t(k)] != k) return false;
    return true;
}

// The element of a real 1 x 1 value, or null.
const double* realScalar(const SymbolEntry* c) {
    // Only DARRAY and CONSTANT cells are looked at, and only an array that is exactly a
    // DoubleArray counts. Any other cell, array class or shape gives null, so the caller takes the
    // general way.
    const NumericArray* a =
        c != nullptr && (c->kind == SymbolEntry::DARRAY || c->kind == SymbolEntry::CONSTANT) ? c->value.array : nullptr;
    if (!DoubleArray::isExactly(a)) return nullptr;
    const DoubleGenMat& m = static_cast<const DoubleArray*>(a)->matrix();
    return m.rows() == 1 && m.cols() == 1 ? m.data() : nullptr;
}

// The 0-based position a 1 x 1 subscript v names along a side of n places, as the position
// lists give it (a 0 or 1 on a side of one place is a mask); false when it names none (an empty
// mask, a position below the first, a value no position can have).
bool scalarPosition(double v, int64_t n, int base, int64_t& p) {
    int64_t t = 0;
    // Limit INT32_MAX - 1: t must stay a count whose position plus one still fits in an int.
    if (!QalixProgram::checkedCount(v, INT32_MAX - 1, t)) return false;
    // For n 1, v 0 gives p 0 and false, which is an empty mask, and v 1 gives p 0 and true.
    // Otherwise, with base 1 and v 3, p becomes 2. p may pass the end of the side: the caller
    // decides whether to grow.
    if (n == 1 && (t == 0 || t == 1)) {
        p = 0;
        return t == 1;
    }
    p = t - base;
    return p >= 0;
}

// w(k) = x and w(i, j) = x for real scalars x, k, i, j and a real variable w holding its array
// alone - the commonest assignment of a loop - done as the general way below does it, without
// position lists: an element set, or w grown in place by one element (a row or column) or to
// (i, j). False, nothing touched, outside that case (an empty w, a matrix grown linearly, a
// complex side, an error to report): the general way then runs.
bool assignScalarElement(QalixProgram& engine) {
    StackQalix* stack = engine.currentStack;
    SymbolEntry* target = stack->peek(1);
    SymbolEntry* x = stack->peek(2);
    SymbolEntry* marker = stack->peek(3);
    const int form = markerForm(marker);
    // Writing in place needs the target to hold its array with no alias links and no source, so no
    // other cell sees the change.
    if (target == nullptr || (form != formLinear && form != formRowCol) || target->kind != SymbolEntry::DARRAY ||
        !DoubleArray::isExactly(target->value.array) || target->previousAlias != nullptr ||
        target->nextAlias != nullptr || target->source != nullptr)
        return false;
    const double* value = realScalar(x);
    const double* first = realScalar(stack->peek(form == formRowCol ? 5 : 4));
    const double* second = form == formRowCol ? realScalar(stack->peek(4)) : nullptr;
    // w(k) = w, where the value shares the target's array, goes the general way, which copies the
    // value first.
    if (value == nullptr || first == nullptr || (form == formRowCol && second == nullptr) ||
        x->value.array == target->value.array)
        return false;
    // A read of the target that may wait under the operands: the general way keeps its value.
    if ((target->flags & SymbolEntry::READ_WAITING) != 0 && engine.readsMayWait(form == formRowCol ? 5 : 4))
        return false;
    DoubleGenMat& m = static_cast<DoubleArray*>(target->value.array)->matrix();
    const int64_t rows = m.rows(), cols = m.cols(), n = rows * cols;
    // An empty w has no shape to grow from. The general way first seeds it with a zero matrix.
    if (n == 0) return false;
    const int base = engine.indexBase;
    int64_t r = 0, c = 0;
    if (form == formLinear) {
        if (!scalarPosition(*first, n, base, c)) return false;
        // Linear growth is only for vectors. For w = [1 2 3] with base 1, w(5) = 9 gives c 4,
        // which is past the end, so w becomes 1 x 5 and element 4 is set.
        if (c >= n) {
            if (rows != 1 && cols != 1) return false;
            // Past kMaxElements the general way runs and reports the index as out of range.
            if (c + 1 > NumericArray::kMaxElements) return false;
            if (rows == 1)
                m.growTo(1, c + 1);
            else
                m.growTo(c + 1, 1);
        }
        m.data()[c] = *value;
    } else {
        // As the general way's scalar case reads them: truncated, less the index base.
        int64_t ti = 0, tj = 0;
        // Fast test for a position inside w. For a 2 x 3 w with base 1, w(2, 3) gives r 1 and c 2.
        const bool inside = QalixProgram::checkedCount(*first, INT32_MAX, ti) &&
                            QalixProgram::checkedCount(*second, INT32_MAX, tj) && (r = ti - base) >= 0 && r < rows &&
                            (c = tj - base) >= 0 && c < cols;
        if (!inside) {
            // Outside w, each side is read with the mask rule and w grows to the larger extent.
            // For a 2 x 3 w, w(4, 1) gives r 3, so w grows to 4 x 3.
            if (!scalarPosition(*first, rows, base, r) || !scalarPosition(*second, cols, base, c)) return false;
            const int64_t needRows = std::max(rows, r + 1), needCols = std::max(cols, c + 1);
            if (!NumericArray::sizeAllowed(needRows, needCols)) return false;
            m.growTo(needRows, needCols);
        }
        m(r, c) = *value;
    }
    // Stack from the top: target, value, marker, then one or two subscripts. The target is popped
    // without being released, and the value, marker and subscripts are released.
    stack->pop();  // the target
    for (int k = form == formRowCol ? 4 : 3; k > 0; --k) engine.releaseCell(stack->pop());
    // Same ending as the general way: a removed variable is shown again, and a held cell goes to
    // the print list instead of being released.
    if (target->hasFlag(SymbolEntry::REMOVED)) engine.revealVariable(target);
    target->flags &= ~uint32_t(SymbolEntry::UNASSIGNED | SymbolEntry::REMOVED);
    if (engine.printList != nullptr && target->hasFlag(SymbolEntry::HELD))
        engine.printList->push_back(target);
    else
        engine.releaseCell(target);
    return true;
}

// 0 ... n - 1 without the listed positions, in order.
std::vector<int> keptPositions(int64_t n, const std::vector<int>& removed) {
    // Example: n 5 with removed {1, 3} gives {0, 2, 4}. A position listed twice is removed once.
    // Every listed position must be below n.
    std::vector<char> gone(size_t(n), 0);
    for (int p : removed) gone[size_t(p)] = 1;
    std::vector<int> kept;
    for (int64_t k = 0; k < n; ++k)
        if (!gone[size_t(k)]) kept.push_back(int(k));
    return kept;
}

}  // namespace

void opElementAssign(QalixProgram& engine, int argument) {
    try {
        // Only argument 0 has the value directly under the target, which is the layout the fast
        // path reads.
        if (argument == 0 && assignScalarElement(engine)) return;
    } catch (const std::exception&) {
        // Growing failed with the target unchanged: the general way meets the same and says so.
    }
    // Reads of the target waiting below the assignment's own operands (target, marker,
    // subscripts, value) keep the value they read.
    if (SymbolEntry* target = engine.currentStack->peek(1)) {
        // With argument 0 the marker lies under the value. With argument 1 it lies directly under
        // the target. Without a form, only the target's own cell is covered.
        const int form = markerForm(engine.currentStack->peek(argument == 0 ? 3 : 2));
        engine.keepReadValues(target, form >= 0 ? 3 + subscriptCount(form) : 1);
    }
    SymbolEntry* target = engine.currentStack->pop();
    SymbolEntry* x = nullptr;
    SymbolEntry* marker = nullptr;
    if (argument == 0) {
        x = engine.currentStack->pop();
        marker = engine.currentStack->pop();
    } else {
        marker = engine.currentStack->pop();
        const int form = markerForm(marker);
        if (form >= 0) {
            // The value was pushed before the subscripts: take it from under them.
            const int depth = subscriptCount(form) + 1;
            x = engine.currentStack->peek(depth);
            if (x != nullptr) engine.currentStack->removeAt(depth);
        }
        if (x == nullptr) x = engine.newCell();
    }
    const int form = markerForm(marker);
    SymbolEntry* first = nullptr;   // i or k
    SymbolEntry* second = nullptr;  // j
    // Starts true when the marker has no form, so nothing is popped. Repeated calls pop only once,
    // and the call after the loop pops the subscripts on every exit.
    bool subscriptsPopped = form < 0;
    auto popSubscripts = [&]() {
        if (subscriptsPopped) return;
        subscriptsPopped = true;
        // j was pushed after i, so it comes off first.
        if (form == formRowCol) {
            second = engine.currentStack->pop();
            first = engine.currentStack->pop();
        } else if (form == formRowAll || form == formLinear) {
            first = engine.currentStack->pop();
        } else if (form == formAllCol) {
            second = engine.currentStack->pop();
        }
    };
    // ownCopy is freed at the end. handedToAssign means opAssign took the value and the target, so
    // they are not released here.
    NumericArray* ownCopy = nullptr;
    bool handedToAssign = false;
    // Replaces the target's real array by a complex copy of it.
    auto makeTargetComplex = [&]() {
        NumericArray* old = target->value.array;
        ComplexArray* widened = engine.newComplexMatrix(old->rows(), old->cols());
        if (widened == nullptr) return false;
        widened->assign(old);
        replaceArray(target, widened);
        return true;
    };

    try {
        // Each error breaks out of this single pass, so the releases after it run exactly once.
        do {
            if (target == nullptr) {
                engine.setErrorCode(errorOperationFailed);
                break;
            }
            // An undefined or empty variable may be assigned into and is created by the
            // assignment. Any other cell needs a non-null DARRAY.
            const bool targetBlank = target->kind == SymbolEntry::UNDEF || target->kind == SymbolEntry::EMPTY;
            if (!targetBlank && !(target->kind == SymbolEntry::DARRAY && target->value.array != nullptr)) {
                engine.noteCellName(target);
                engine.setErrorCode(errorInvalidOperand);
                break;
            }
            // The subscripts were written (and read) before the value.
            popSubscripts();
            if (undefinedSubscript(engine, first, second)) break;
            if (x == nullptr || x->kind == SymbolEntry::UNDEF) {
                engine.noteCellName(x);
                engine.setErrorCode(errorUndefinedVariable);
                break;
            }
            if (!isValue(x) && !isEmptyCell(x)) {
                engine.setErrorCode(errorInvalidOperand);
                break;
            }
            const NumericArray* xa = x->array();
            // The test compares array pointers, so it also catches a value in a cell aliased to
            // the target.
            if (xa != nullptr && !targetBlank && xa == target->value.array) {
                xa->clone(&ownCopy);
                if (ownCopy == nullptr) {
                    engine.setErrorCode(errorOperationFailed);
                    break;
                }
                xa = ownCopy;
            }
            const int64_t xCount = elementCount(xa);

            // Assigning into an empty target: an empty value leaves nothing to do. Otherwise the
            // target is seeded with a zero matrix for every form except A(:) and a missing form.
            // The seed is 1 x 1, 1 x cols(x) for A(i, :) or rows(x) x 1 for A(:, j). Example: an
            // undefined A with A(2, :) = [1 2 3] is seeded 1 x 3, then grown to 2 x 3 by
            // assignElements.
            if (elementCount(target->array()) == 0) {
                if (xCount == 0) {
                    popSubscripts();
                    break;
                }
                if (form >= 0 && form != formColumn) {
                    const int r = form == formAllCol ? xa->rows() : 1;
                    const int c = form == formRowAll ? xa->cols() : 1;
                    DoubleArray* zero = engine.newFilledRealMatrix(r, c, 0.0);
                    if (zero == nullptr) {
                        engine.setErrorCode(errorOperationFailed);
                        break;
                    }
                    // A blank target has no array to replace, so it takes the zero matrix
                    // directly.
                    if (target->kind == SymbolEntry::DARRAY)
                        replaceArray(target, zero);
                    else
                        target->value.array = zero;
                    target->kind = SymbolEntry::DARRAY;
                }
            }
            if (form < 0) {
                engine.setErrorCode(errorInvalidIndex);
                break;
            }
            popSubscripts();
            NumericArray* a = target->array();
            // a is still null for A(:) = x on a blank target, which then reads as 0 x 0.
            const int rowsA = a != nullptr ? a->rows() : 0;
            const int colsA = a != nullptr ? a->cols() : 0;

            // 0: list ready; 1: an empty mask ended the assignment; -1: error set.
            auto listFrom = [&](const SymbolEntry* s, int64_t n, bool vectorOnly, std::vector<int>& list) {
                // Returns 1 for a mask with no true element. That ends the assignment quietly when
                // x is empty and is an element-count error otherwise, as in A(false) = [1 2]. A
                // non-mask list that is empty or has a negative low position is out of range.
                int low = int(n), high = 0, isMask = 0;
                list = engine.indexPositions(s, low, high, isMask, vectorOnly);
                if (isMask) {
                    if (!list.empty()) return 0;
                    if (xCount != 0) engine.setErrorCode(errorElementCount);
                    return 1;
                }
                if (list.empty() || low < 0) {
                    engine.setErrorCode(errorIndexOutOfRange);
                    return -1;
                }
                return 0;
            };
            std::vector<int> rowList, colList;
            bool linear = false;
            int status = 0;
            bool done = false;
            switch (form) {
            case formRowCol: {
                int64_t r = 0, c = 0;
                // A(i, j) = x with every operand 1 x 1 and inside the target writes a single
                // element with no lists and no growth.
                if (isValue(first) && isValue(second) && isOneByOne(first->value.array) &&
                    isOneByOne(second->value.array) && xa != nullptr && isOneByOne(xa) &&
                    QalixProgram::checkedCount(first->value.array->realAt(0, 0), INT32_MAX, r) &&
                    QalixProgram::checkedCount(second->value.array->realAt(0, 0), INT32_MAX, c) &&
                    r - engine.indexBase >= 0 && r - engine.indexBase < rowsA && c - engine.indexBase >= 0 &&
                    c - engine.indexBase < colsA) {
                    target->detach();
                    if (target->value.array == nullptr) {
                        engine.setErrorCode(errorOperationFailed);
                        done = true;
                        break;
                    }
                    // Only a nonzero imaginary part widens the target. A complex value with a zero
                    // imaginary part is written into a real target.
                    if (xa->imagAt(0, 0) != 0.0 && !target->value.array->isComplex() && !makeTargetComplex()) {
                        engine.setErrorCode(errorOperationFailed);
                        done = true;
                        break;
                    }
                    target->value.array->setElementFrom(int(r - engine.indexBase), int(c - engine.indexBase), xa, 0, 0);
                    done = true;
                    break;
                }
                // The column list is made first, so when both subscripts are bad, the column's
                // error is the one reported.
                status = listFrom(second, colsA, true, colList);
                if (status == 0) status = listFrom(first, rowsA, true, rowList);
                break;
            }
            case formRowAll:
                colList = allPositions(colsA);
                status = listFrom(first, rowsA, true, rowList);
                break;
            case formAllCol:
                rowList = allPositions(rowsA);
                status = listFrom(second, colsA, true, colList);
                break;
            case formAllAll:
                rowList = allPositions(rowsA);
                colList = allPositions(colsA);
                break;
            case formColumn:
                // A(:) = x keeps the target's shape and needs equal element counts unless one side
                // is empty. A 2 x 3 A takes 1:6 but not 1:5.
                if (elementCount(a) > 0 && xCount > 0 && elementCount(a) != xCount)
                    engine.setErrorCode(errorElementCount);
                break;
            default:
                linear = true;
                // A linear subscript may be a matrix (vectorOnly false) and is bounded by the
                // element count.
                status = listFrom(first, elementCount(a), false, rowList);
                break;
            }
            if (done || status != 0 || engine.errorCode != 0) break;

            if (form == formColumn) {
                // A(:) = [] empties the target. An empty target with A(:) = x takes x's elements
                // as a column, so [1 2; 3 4] gives a 4 x 1 A. Otherwise element k of x goes to
                // element k of the target.
                if (xCount == 0) {
                    target->unlinkAlias();
                    target->kind = SymbolEntry::EMPTY;
                } else if (elementCount(a) == 0) {
                    NumericArray* column = nullptr;
                    xa->clone(&column);
                    if (column == nullptr) {
                        engine.setErrorCode(errorOperationFailed);
                        break;
                    }
                    column->reshape(int(xCount), 1);
                    if (target->kind == SymbolEntry::DARRAY)
                        replaceArray(target, column);
                    else
                        target->value.array = column;
                    target->kind = SymbolEntry::DARRAY;
                } else {
                    target->detach();
                    if (target->value.array == nullptr ||
                        (xa->isComplex() && !target->value.array->isComplex() && !makeTargetComplex())) {
                        engine.setErrorCode(errorOperationFailed);
                        break;
                    }
                    NumericArray* t = target->value.array;
                    for (int64_t k = 0; k < xCount; ++k) t->setElementFrom(-1, int(k), xa, -1, int(k));
                }
            } else if (xCount == 0) {
                // Deletion needs a non-empty row list and, for two-sided forms, a non-empty column
                // list.
                if (!rowList.empty() && (linear || !colList.empty())) {
                    target->detach();
                    if (target->value.array == nullptr)
                        engine.setErrorCode(errorOperationFailed);
                    else
                        deleteElements(engine, target, rowList, colList);
                }
            } else if (form == formAllAll) {
                // A(:, :) = x is a whole assignment.
                engine.currentStack->push(x);
                engine.currentStack->push(target);
                handedToAssign = true;
                engine.opAssign(0);
            } else {
                if (xa->isComplex() && !a->isComplex()) {
                    if (!makeTargetComplex()) {
                        engine.setErrorCode(errorOperationFailed);
                        break;
                    }
                } else {
                    target->detach();
                }
                // A null array after detaching or widening means the target could not be made
                // ready for writing.
                if (target->value.array == nullptr)
                    engine.setErrorCode(errorOperationFailed);
                else
                    assignElements(engine, target, xa, rowList, colList, linear);
            }
            // Any path that leaves the target with no elements turns it into an empty variable.
            if (!handedToAssign && target->kind == SymbolEntry::DARRAY && elementCount(target->value.array) == 0) {
                target->unlinkAlias();
                target->kind = SymbolEntry::EMPTY;
            }
        } while (false);
    } catch (const std::exception&) {
        // A thrown exception, such as a failed allocation, becomes errorOperationFailed, and the
        // cleanup below still runs.
        engine.setErrorCode(errorOperationFailed);
    }

    // Covers the exits that broke out before the subscripts were popped, such as a null or invalid
    // target.
    popSubscripts();
    if (engine.errorCode == errorIndexOutOfRange) engine.noteCellName(target);
    bool listed = false;
    if (engine.errorCode == 0 && !handedToAssign && target != nullptr) {
        if (target->hasFlag(SymbolEntry::REMOVED)) engine.revealVariable(target);
        target->flags &= ~uint32_t(SymbolEntry::UNASSIGNED | SymbolEntry::REMOVED);
        NumericArray* t = target->array();
        // A complex result whose imaginary parts are all zero turns real again. A = [1 2] with
        // A(1) = 3i becomes complex, and a later A(1) = 3 makes it real.
        if (t != nullptr && t->isComplex() && engine.hasZeroImaginary(t)) {
            target->detach();
            NumericArray* re = target->value.array != nullptr ? target->value.array->real() : nullptr;
            if (re != nullptr) replaceArray(target, re);
        }
        // Complex elements are no character codes: a text that took one is a plain complex array.
        t = target->array();
        if (t != nullptr && t->isComplex()) target->flags &= ~uint32_t(SymbolEntry::STRING);
        if (engine.printList != nullptr && target->hasFlag(SymbolEntry::HELD)) {
            engine.printList->push_back(target);
            listed = true;
        }
    }
    engine.freeMatrix(ownCopy);
    engine.releaseCell(first);
    engine.releaseCell(second);
    // When opAssign took the cells, it releases the value and target itself.
    if (!handedToAssign) {
        engine.releaseCell(x);
        if (!listed) engine.releaseCell(target);
    }
    engine.releaseCell(marker);
}

void assignElements(QalixProgram& engine, SymbolEntry* target, const NumericArray* x, const std::vector<int>& rowList,
                    const std::vector<int>& colList, bool linear) {
    NumericArray* a = target->value.array;
    // New zero rows and columns: the target (alone with its array by now, and already complex
    // when x is) grows in place, into room kept for further growth.
    auto grow = [&](int64_t r, int64_t c) {
        // Growing happens in place, and a failure is reported as errorOperationFailed.
        if (!arraygrowth::growInPlace(a, int(r), int(c))) {
            engine.setErrorCode(errorOperationFailed);
            return false;
        }
        return true;
    };
    if (linear) {
        // The counts must match: A([1 3]) = [5 6 7] fails. A repeated position takes the later
        // element, so A([1 1]) = [5 6] stores 6.
        if (elementCount(x) != int64_t(rowList.size())) {
            engine.setErrorCode(errorElementCount);
            return;
        }
        // need is one past the highest position. For a 1 x 3 A with base 1, A(5) = x gives
        // position 4, need 5, and a 1 x 5 A. A 1 x 1 A grows as a row because rows is tested
        // first.
        const int64_t need = int64_t(*std::max_element(rowList.begin(), rowList.end())) + 1;
        if (elementCount(a) < need) {
            if (need > NumericArray::kMaxElements) {
                engine.setErrorCode(errorIndexOutOfRange);
                return;
            }
            if (a->rows() == 1) {
                if (!grow(1, need)) return;
            } else if (a->cols() == 1) {
                if (!grow(need, 1)) return;
            } else {
                // A matrix that is not a vector cannot grow through a linear subscript.
                engine.setErrorCode(errorIndexOutOfRange);
                return;
            }
        }
        for (size_t k = 0; k < rowList.size(); ++k) a->setElementFrom(-1, rowList[k], x, -1, int(k));
        return;
    }
    // x's shape must match the lists exactly: A(1:2, [1 3]) = x needs a 2 x 2 x.
    if (int64_t(x->rows()) != int64_t(rowList.size()) || int64_t(x->cols()) != int64_t(colList.size())) {
        engine.setErrorCode(errorDimensions);
        return;
    }
    const int64_t needRows = int64_t(*std::max_element(rowList.begin(), rowList.end())) + 1;
    const int64_t needCols = int64_t(*std::max_element(colList.begin(), colList.end())) + 1;
    // The grown size is checked before anything grows, so a refused size leaves the target
    // unchanged.
    if (!NumericArray::sizeAllowed(std::max<int64_t>(needRows, a->rows()), std::max<int64_t>(needCols, a->cols()))) {
        engine.setErrorCode(errorIndexOutOfRange);
        return;
    }
    if ((needRows > a->rows() || needCols > a->cols()) &&
        !grow(std::max<int64_t>(needRows, a->rows()), std::max<int64_t>(needCols, a->cols())))
        return;
    // Writes go column by column, and for repeated positions the later element wins.
    for (size_t j = 0; j < colList.size(); ++j)
        for (size_t i = 0; i < rowList.size(); ++i) a->setElementFrom(rowList[i], colList[j], x, int(i), int(j));
}

void deleteElements(QalixProgram& engine, SymbolEntry* target, const std::vector<int>& rowList,
                    const std::vector<int>& colList) {
    NumericArray* a = target->value.array;
    const int rows = a->rows(), cols = a->cols();
    // An empty column list means a linear deletion of elements.
    const bool linear = colList.empty();
    const int maxRow = rowList.empty() ? -1 : *std::max_element(rowList.begin(), rowList.end());
    const int maxCol = colList.empty() ? -1 : *std::max_element(colList.begin(), colList.end());
    // Every position must lie inside the target, because deletion never grows it.
    if ((linear && maxRow >= elementCount(a)) || (!linear && (maxRow >= rows || maxCol >= cols))) {
        engine.setErrorCode(errorIndexOutOfRange);
        return;
    }
    // Columns are removed only when the rows are taken whole, and rows only when the columns are
    // taken whole. When neither side is whole, nothing is removed.
    const bool allRows = isIdentityList(rowList, rows);
    const bool allCols = isIdentityList(colList, cols);
    NumericArray* work = nullptr;  // the changed matrix; null while unchanged
    bool emptied = false;
    auto failed = [&]() {
        engine.freeMatrix(work);
        engine.setErrorCode(errorOperationFailed);
    };
    if (allRows && !linear) {
        // Example: a 3 x 4 A with A(:, [2 4]) = [] and base 1 gives colList {1, 3}, kept {0, 2},
        // and a 3 x 2 result.
        const std::vector<int> kept = keptPositions(cols, colList);
        if (kept.empty()) {
            emptied = true;
        } else if (kept.size() < size_t(cols)) {
            work = a->select(toIntVec(allPositions(rows)), toIntVec(kept));
            if (work == nullptr) return failed();
        }
    }
    // This step works on the first step's result. When both sides are whole, the first step has
    // already emptied the target.
    if (allCols && !emptied) {
        const NumericArray* current = work != nullptr ? work : a;
        const std::vector<int> kept = keptPositions(current->rows(), rowList);
        if (kept.empty()) {
            emptied = true;
        } else if (kept.size() < size_t(current->rows())) {
            NumericArray* next = current->select(toIntVec(kept), toIntVec(allPositions(current->cols())));
            if (next == nullptr) return failed();
            engine.freeMatrix(work);
            work = next;
        }
    }
    if (linear) {
        // Example: A = [1; 2; 3; 4] with A([2 3]) = [] keeps {0, 3}. The reshape keeps a column as
        // a 2 x 1 column.
        const std::vector<int> kept = keptPositions(elementCount(a), rowList);
        if (kept.empty()) {
            emptied = true;
        } else {
            NumericArray* next = a->selectLinear(toIntVec(kept));
            if (next == nullptr) return failed();
            if (cols == 1) next->reshape(int(kept.size()), 1);
            engine.freeMatrix(work);
            work = next;
        }
    }
    // A null work means nothing was removed, so the target keeps its array unchanged.
    if (emptied) {
        engine.freeMatrix(work);
        target->unlinkAlias();
        target->kind = SymbolEntry::EMPTY;
    } else if (work != nullptr) {
        replaceArray(target, work);
    }
}
