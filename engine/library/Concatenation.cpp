// Matrix building with [ ]: "Row concat." joins the elements of one row,
// "Col concat." joins the rows. The operands are joined pairwise from the
// right end of the stack, so [a b c] is [a [b c]]; [] elements vanish.
//
// w = [w x] and w = [w; x], the way a loop builds a vector or a string, would
// copy all of w for every piece added. When the last join's left operand is
// the variable itself, no other cell shares its array, and the code right
// after the join assigns the result to that same variable, the pieces are
// added to w's own array where it stands (ArrayGrowth) and w itself is the
// result: the assignment then stores w into w, which changes nothing, and
// shows and records it as usual. The values, shapes and string flag are
// those the new array would have had.
#include "engine/library/Concatenation.h"

#include <exception>

#include "engine/core/CodeWords.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/ArrayGrowth.h"
#include "engine/library/ValueCells.h"

using namespace valuecells;

namespace {
constexpr int maxConcatOperands = 2000;

// A result made as a copy of one operand keeps only what a temporary may carry.
void copyOperand(SymbolEntry* result, const SymbolEntry* source) {
    result->assignFrom(source);
    result->flags &= uint32_t(SymbolEntry::STRING);
    result->index = 0;
}

// True when the code from the engine's counter on assigns the result of this join to the
// variable `left` and does nothing else first: an optional relation word for it, then the
// push of its cell and the assignment.
bool assignedBackTo(QalixProgram& engine, const SymbolEntry* left) {
    int at = engine.programCounter;
    if (engine.codeWord(at) == CodeWords::RelationRemove) at += 2;
    return engine.codeWord(at) == CodeWords::Varpush && engine.codeWord(at + 2) == CodeWords::Assign &&
           engine.symbolCell(engine.codeWord(at + 1)) == left;
}

// [left right] or [left; right] added to left's own array, when left is a variable holding its
// array alone and the result goes straight back into it (see the top of the file). left then
// stands for the result on the stack; false, nothing changed, otherwise.
bool joinInPlace(QalixProgram& engine, SymbolEntry* left, const SymbolEntry* right, bool horizontal) {
    // Reads of left waiting below the two operands keep the value they read.
    if (left->hasFlag(SymbolEntry::HELD)) engine.keepReadValues(left, 2);
    if (!left->hasFlag(SymbolEntry::HELD) || left->kind != SymbolEntry::DARRAY || left->value.array == nullptr ||
        left->previousAlias != nullptr || left->nextAlias != nullptr || left->source != nullptr ||
        right->kind == SymbolEntry::EMPTY || right->array() == nullptr || !assignedBackTo(engine, left))
        return false;
    NumericArray* a = left->value.array;
    const NumericArray* b = right->array();
    if (horizontal ? a->rows() != b->rows() : a->cols() != b->cols()) return false;
    if (!arraygrowth::appendInPlace(a, b, horizontal)) return false;
    left->flags |= right->flags & SymbolEntry::STRING;
    return true;
}
}  // namespace

void opConcat(QalixProgram& engine, int argument) {
    int n = engine.checkArgCount(1, maxConcatOperands);
    if (engine.errorCode != 0) return;
    const bool horizontal = argument != 0;
    while (n > 1) {
        if (n == 2) {
            SymbolEntry* w = engine.currentStack->peek(2);
            SymbolEntry* piece = engine.currentStack->peek(1);
            bool joined = false;
            try {
                joined = w != nullptr && piece != nullptr && w != piece && joinInPlace(engine, w, piece, horizontal);
            } catch (const std::exception&) {
                engine.setErrorCode(errorOperationFailed);
                return;
            }
            if (joined) {
                engine.currentStack->pop();
                engine.currentStack->pop();
                engine.currentStack->push(w);
                engine.releaseCell(piece);
                return;
            }
        }
        SymbolEntry *left, *right, *result;
        const int kind = engine.takeBinaryOperands(left, right, result, 0);
        if (result == nullptr) {
            engine.setErrorCode(errorOperationFailed);
            engine.releaseCell(left);
            engine.releaseCell(right);
            return;
        }
        if (kind == 0) {
            // Whatever the operands lacked, a [ ] list reports it as mismatched dimensions.
            engine.setErrorCode(errorDimensions);
            engine.pushResultReleaseTwo(left, right, result);
            return;
        }
        if (isEmptyCell(left)) {
            copyOperand(result, right);
        } else if (isEmptyCell(right)) {
            copyOperand(result, left);
        } else {
            const NumericArray* a = left->value.array;
            const NumericArray* b = right->value.array;
            const bool fits = horizontal ? a->rows() == b->rows() : a->cols() == b->cols();
            if (!fits) {
                engine.setErrorCode(errorDimensions);
                result->kind = SymbolEntry::UNDEF;
                engine.pushResultReleaseTwo(left, right, result);
                return;
            }
            storeResult(engine, result, a->concat(b, horizontal ? 1 : 0));
        }
        engine.pushResultReleaseTwo(left, right, result);
        if (engine.errorCode != 0) return;
        --n;
    }
}
