// Matrix building with [ ]: "Row concat." joins the elements of one row,
// "Col concat." joins the rows. The operands are joined pairwise from the
// right end of the stack, so [a b c] is [a [b c]]; [] elements vanish.
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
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
}  // namespace

void QalixProgram::opConcat(int argument) {
    int n = checkArgCount(1, maxConcatOperands);
    if (errorCode != 0) return;
    const bool horizontal = argument != 0;
    while (n > 1) {
        SymbolEntry *left, *right, *result;
        const int kind = takeBinaryOperands(left, right, result, 0);
        if (result == nullptr) {
            setErrorCode(errorOperationFailed);
            releaseCell(left);
            releaseCell(right);
            return;
        }
        if (kind == 0) {
            // Whatever the operands lacked, a [ ] list reports it as mismatched dimensions.
            setErrorCode(errorDimensions);
            pushResultReleaseTwo(left, right, result);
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
                setErrorCode(errorDimensions);
                result->kind = SymbolEntry::UNDEF;
                pushResultReleaseTwo(left, right, result);
                return;
            }
            storeResult(*this, result, a->concat(b, horizontal ? 1 : 0));
        }
        pushResultReleaseTwo(left, right, result);
        if (errorCode != 0) return;
        --n;
    }
}
