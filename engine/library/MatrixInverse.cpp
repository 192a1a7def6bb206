// The inverse and transpose built-ins. Besides their own opcodes, the matrix
// power (negative exponents) and the matrix division (a / b as (b' \ a')')
// call these handlers directly.
#include "engine/library/MatrixInverse.h"

#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/ValueCells.h"

using namespace valuecells;

void opInv(QalixProgram& engine, int) {
    SymbolEntry *operand, *result;
    if (engine.takeUnaryOperand(operand, result) == SymbolEntry::DARRAY) {
        NumericArray* inverse = operand->value.array->inverse();
        if (inverse == nullptr) {
            // Singular, or not square: either way there is no inverse.
            engine.noteCellName(operand);
            engine.setErrorCode(errorSingular);
            result->kind = SymbolEntry::UNDEF;
        } else {
            storeResult(engine, result, inverse);
        }
    }
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.pushResultReleaseOne(operand, result);
}

// A.' : no conjugation; a string becomes a column of characters.
void opTranspose(QalixProgram& engine, int) {
    SymbolEntry *operand, *result;
    if (engine.takeUnaryOperand(operand, result) == SymbolEntry::DARRAY)
        storeResult(engine, result, operand->value.array->transpose());
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.pushResultReleaseOne(operand, result);
}
