// The factorisation built-ins _chol, _lu, _qr and _svd, and the output protocol that every
// multi-result built-in shares (pushOutputs). Each handler reads its output count and argument
// count from the code, pops its one argument, asks the array for the factorisation and pushes
// the outputs with output 1 on top. On failure it notes the argument's name, sets the error,
// releases the argument and frees what it made; nothing is pushed then. A factor that cannot
// be made (over the element limit, or memory ran out) is the allocation error, as for `ones`.
#include "engine/library/Factorizations.h"

#include <new>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"

namespace {

// Reads the output count from the code, checks for exactly one argument and pops it. Null
// when the argument count is wrong or the argument was undefined (it is released and error
// 14 is set); nothing is pushed then.
SymbolEntry* takeOnlyArgument(QalixProgram& e, int& outputCount) {
    outputCount = e.codeWord(-1);
    e.checkArgCount(1, 1);
    if (e.errorCode != 0) return nullptr;
    SymbolEntry* a = e.currentStack->pop();
    return e.rejectUndefined(a) ? nullptr : a;
}

// A handler's status before the factorisation runs, kept when the operand holds no array.
constexpr int unusableOperand = -2;

// Maps a factorisation's status to the engine error: an unusable operand is 2, the array's -1
// (memory ran out, or an output would pass the element limit) the allocation error 3, a
// positive status the handler's own code.
void failFactorisation(QalixProgram& e, SymbolEntry* argument, int status, int positiveCode) {
    e.noteCellName(argument);
    e.setErrorCode(status == unusableOperand ? errorInvalidOperand : status < 0 ? errorOperationFailed : positiveCode);
    e.releaseCell(argument);
}

// A result cell for an array the handler made; an array without elements gives [] (kind 290).
// Null when no cell could be had (the array is freed then).
SymbolEntry* outputCell(QalixProgram& e, NumericArray* array) {
    if (array == nullptr) return nullptr;
    if (array->rows() == 0 || array->cols() == 0) {
        e.freeMatrix(array);
        SymbolEntry* cell = e.newCell();
        if (cell != nullptr) cell->kind = SymbolEntry::EMPTY;
        return cell;
    }
    return e.newValueCell(SymbolEntry::DARRAY, array, false);
}

}  // namespace

void pushOutputs(QalixProgram& engine, std::vector<SymbolEntry*>& outputs, int count) {
    const int k = static_cast<int>(outputs.size());
    const int wanted = count >= 1000 ? k : (count < 1 ? 1 : count);
    const int pushed = wanted < k ? wanted : k;
    for (int j = pushed; j < k; ++j) engine.freeCellValue(outputs[j]);
    if (count < 1000) {
        int surplus = count;
        engine.padWithEmpty(surplus, k);
    }
    for (int j = pushed - 1; j >= 0; --j) engine.currentStack->push(outputs[j]);
    outputs.clear();
}

void pushArrayOutputs(QalixProgram& e, std::vector<NumericArray*> arrays, int count) {
    std::vector<SymbolEntry*> cells;
    bool ok = true;
    for (NumericArray* a : arrays) {
        SymbolEntry* cell = ok ? outputCell(e, a) : nullptr;  // a failed cell frees its array
        if (cell == nullptr) {
            if (!ok) e.freeMatrix(a);
            ok = false;
            continue;
        }
        cells.push_back(cell);
    }
    if (!ok) {
        for (SymbolEntry* c : cells) e.freeCellValue(c);
        e.setErrorCode(errorOperationFailed);
        return;
    }
    pushOutputs(e, cells, count);
}

void opChol(QalixProgram& engine, int) {
    int count = 0;
    SymbolEntry* a = takeOnlyArgument(engine, count);
    if (a == nullptr) return;
    const NumericArray* array = a->array();
    NumericArray* factor = nullptr;
    int status = unusableOperand;
    if (array != nullptr && array->cols() <= array->rows()) status = array->chol(&factor, "");
    if (status != 0) {
        failFactorisation(engine, a, status, errorNotPositiveDefinite);
        return;
    }
    engine.releaseCell(a);
    pushArrayOutputs(engine, {factor}, count);
}

void opLu(QalixProgram& engine, int) {
    int count = 0;
    SymbolEntry* a = takeOnlyArgument(engine, count);
    if (a == nullptr) return;
    const NumericArray* array = a->array();
    NumericArray* factors = nullptr;
    NumericArray* pivots = nullptr;
    int status = unusableOperand;
    if (array != nullptr && array->rows() == array->cols()) status = array->lu(&factors, &pivots);
    if (status != 0) {
        failFactorisation(engine, a, status, errorOperationFailed);
        return;
    }
    engine.releaseCell(a);
    pushArrayOutputs(engine, {factors, pivots}, count);
}

void opQr(QalixProgram& engine, int) {
    int count = 0;
    SymbolEntry* a = takeOnlyArgument(engine, count);
    if (a == nullptr) return;
    // Column pivoting only when the permutation is asked for.
    const int pivoting = (count == 3 || count >= 1003) ? 1 : 0;
    const NumericArray* array = a->array();
    NumericArray* factored = nullptr;
    NumericArray* q = nullptr;
    NumericArray* permutation = nullptr;
    int status = unusableOperand;
    if (array != nullptr) status = array->qr(&factored, &q, &permutation, "", pivoting);
    if (status != 0) {
        failFactorisation(engine, a, status, errorOperationFailed);
        return;
    }
    engine.releaseCell(a);
    pushArrayOutputs(engine, {q, factored, permutation}, count);
}

void opSvd(QalixProgram& engine, int) {
    int count = 0;
    SymbolEntry* a = takeOnlyArgument(engine, count);
    if (a == nullptr) return;
    if (count > 1003) count = 1003;
    bool wantU = false, wantV = false;
    switch (count) {
    case 0:
    case 1:
    case 1000:
    case 1001:
        break;
    case 2:
    case 1002:
        wantU = true;
        break;
    case 3:
    case 1003:
        wantU = wantV = true;
        break;
    default:
        failFactorisation(engine, a, unusableOperand, errorInvalidOperand);
        return;
    }
    const NumericArray* array = a->array();
    // The array reads a non-null u or v on entry as "compute this factor".
    NumericArray asked;
    NumericArray* s = nullptr;
    NumericArray* u = wantU ? &asked : nullptr;
    NumericArray* v = wantV ? &asked : nullptr;
    int status = unusableOperand;
    if (array != nullptr) status = array->svd(&s, &u, &v);
    if (status != 0) {
        failFactorisation(engine, a, status, errorSingular);
        return;
    }
    engine.releaseCell(a);
    pushArrayOutputs(engine, {s, u, v}, count);
}
