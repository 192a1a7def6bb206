// The inverse and transpose built-ins. Besides their own opcodes, the matrix
// power (negative exponents) and the matrix division (a / b as (b' \ a')')
// call these handlers directly.
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/ValueCells.h"

using namespace valuecells;

void QalixProgram::opInv(int) {
    SymbolEntry *operand, *result;
    if (takeUnaryOperand(operand, result) == SymbolEntry::DARRAY) {
        NumericArray* inverse = operand->value.array->inverse();
        if (inverse == nullptr) {
            // Singular, or not square: either way there is no inverse.
            noteCellName(operand);
            setErrorCode(errorSingular);
            result->kind = SymbolEntry::UNDEF;
        } else {
            storeResult(*this, result, inverse);
        }
    }
    if (result == nullptr) setErrorCode(errorOperationFailed);
    pushResultReleaseOne(operand, result);
}

// A.' : no conjugation; a string becomes a column of characters.
void QalixProgram::opTranspose(int) {
    SymbolEntry *operand, *result;
    if (takeUnaryOperand(operand, result) == SymbolEntry::DARRAY)
        storeResult(*this, result, operand->value.array->transpose());
    if (result == nullptr) setErrorCode(errorOperationFailed);
    pushResultReleaseOne(operand, result);
}
