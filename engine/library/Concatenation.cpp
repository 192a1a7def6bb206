// Matrix building with [ ]: "Row concat." joins the elements of one row,
// "Col concat." joins the rows. The operands are joined pairwise from the
// right end of the stack, so [a b c] is [a [b c]]; [] elements vanish.
#include "engine/library/Concatenation.h"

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

void opConcat(QalixProgram& engine, int argument) {
    int n = engine.checkArgCount(1, maxConcatOperands);
    if (engine.errorCode != 0) return;
    const bool horizontal = argument != 0;
    while (n > 1) {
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
