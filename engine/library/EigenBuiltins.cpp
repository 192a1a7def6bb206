// The eigenvalue built-ins _eig, _hess and _schur. They pop their arguments, hand the arrays'
// own matrices (or copies that the routine may overwrite) to EigenSystem's construction
// routines, and turn the result object into output cells. Routine failures arrive as engine
// error 4 with their text (EigenResult::fail); the handler then frees what it made and pushes
// nothing.
#include "engine/library/EigenBuiltins.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/EigenSystem.h"
#include "engine/library/Factorizations.h"

namespace {

// Pops n arguments, the last first; answers them first to last. When one is undefined it is
// rejected (error 14), the others are released and the answer is empty.
std::vector<SymbolEntry*> popArguments(QalixProgram& e, int n) {
    std::vector<SymbolEntry*> args(n > 0 ? n : 0, nullptr);
    for (int k = n - 1; k >= 0; --k) args[k] = e.currentStack->pop();
    for (SymbolEntry*& a : args) {
        if (a != nullptr && a->kind == SymbolEntry::UNDEF) {
            e.rejectUndefined(a);
            a = nullptr;
            for (SymbolEntry* other : args) e.releaseCell(other);
            return {};
        }
    }
    return args;
}

void releaseAll(QalixProgram& e, std::vector<SymbolEntry*>& cells) {
    for (SymbolEntry* c : cells) e.releaseCell(c);
    cells.clear();
}

void failWith(QalixProgram& e, std::vector<SymbolEntry*>& args, int code) {
    e.setErrorCode(code);
    releaseAll(e, args);
}

const DoubleArray* realArrayOf(const SymbolEntry* c) {
    const NumericArray* a = c != nullptr ? c->array() : nullptr;
    return a != nullptr && a->isReal() ? static_cast<const DoubleArray*>(a) : nullptr;
}

// True when the cell is a string holding exactly the characters of word.
bool holdsWord(const SymbolEntry* c, const char* word) {
    const NumericArray* a = c != nullptr ? c->array() : nullptr;
    if (a == nullptr || !c->hasFlag(SymbolEntry::STRING)) return false;
    const int64_t length = int64_t(a->rows()) * a->cols();
    if (length != int64_t(std::strlen(word))) return false;
    for (int k = 0; k < length; ++k)
        if (a->realAt(-1, k) != static_cast<double>(static_cast<unsigned char>(word[k])) || a->imagAt(-1, k) != 0.0)
            return false;
    return true;
}

// _hess (mode 2) and _schur (mode 3): H or T, then P or U.
void hessOrSchur(QalixProgram& e, int mode) {
    const int count = e.codeWord(-1);
    const int nargin = e.checkArgCount(1, 2);
    if (e.errorCode != 0) return;
    std::vector<SymbolEntry*> args = popArguments(e, nargin);
    if (args.empty()) return;
    // No second-argument form exists: refuse it rather than push cells without values.
    const DoubleArray* a = args.size() == 1 ? realArrayOf(args[0]) : nullptr;
    if (a == nullptr) {
        failWith(e, args, errorInvalidOperand);
        return;
    }
    DoubleArray* form = e.newRealMatrixCopy(a);
    DoubleArray* transformation = e.newRealMatrix(a->rows(), a->cols());
    if (form == nullptr || transformation == nullptr) {
        e.freeMatrix(form);
        e.freeMatrix(transformation);
        failWith(e, args, errorOperationFailed);
        return;
    }
    try {
        EigenSystem::HessSchur(&e, mode, *form, *transformation, 0);
    } catch (const std::bad_alloc&) {
        e.setErrorCode(errorOperationFailed);
    }
    releaseAll(e, args);
    if (e.errorCode != 0) {
        e.freeMatrix(form);
        e.freeMatrix(transformation);
        return;
    }
    pushArrayOutputs(e, {form, transformation}, count);
}

}  // namespace

void opHess(QalixProgram& engine, int) { hessOrSchur(engine, 2); }

void opSchur(QalixProgram& engine, int) { hessOrSchur(engine, 3); }

void opEig(QalixProgram& engine, int) {
    const int count = engine.codeWord(-1);
    int nargin = engine.checkArgCount(1, 2);
    if (engine.errorCode != 0) return;
    std::vector<SymbolEntry*> args = popArguments(engine, nargin);
    if (args.empty()) return;
    int balance = 1;
    if (args.size() == 2 && holdsWord(args[1], "nobalance")) {
        balance = 0;
        engine.releaseCell(args[1]);
        args.pop_back();
    }
    // The eigenvectors are output 4: a call that takes fewer outputs does no vector work.
    const bool wantVectors = count >= 4;
    std::unique_ptr<EigenSystem> sys;
    bool realInput = false;
    try {
        if (args.size() == 2) {
            const DoubleArray* a = realArrayOf(args[0]);
            const DoubleArray* b = args[1]->hasFlag(SymbolEntry::STRING) ? nullptr : realArrayOf(args[1]);
            if (a == nullptr || b == nullptr) {
                failWith(engine, args, errorInvalidOperand);
                return;
            }
            realInput = true;
            sys = EigenSystem::GeneralizedEigen(&engine, *a, *b, wantVectors);
        } else {
            const NumericArray* a = args[0]->array();
            if (a == nullptr) {
                failWith(engine, args, errorInvalidOperand);
                return;
            }
            realInput = a->isReal() != 0;
            sys = realInput
                      ? EigenSystem::RealEigen(&engine, *static_cast<const DoubleArray*>(a), balance, wantVectors)
                      : EigenSystem::ComplexEigen(&engine, *static_cast<const ComplexArray*>(a), balance, wantVectors);
        }
    } catch (const std::bad_alloc&) {
        failWith(engine, args, errorOperationFailed);
        return;
    }
    releaseAll(engine, args);
    if (engine.errorCode != 0) return;

    NumericArray* eigenvalues = sys->generalizedEigenvalues();
    if (eigenvalues == nullptr) {
        if (engine.errorCode == 0) engine.setErrorCode(errorOperationFailed);
        return;
    }
    const int n = static_cast<int>(sys->values.length());
    if (realInput) {
        bool allReal = true;
        for (int k = 0; k < n && allReal; ++k) allReal = eigenvalues->imagAt(-1, k) == 0.0;
        if (allReal) {
            NumericArray* real = engine.newRealMatrixCopy(eigenvalues);
            engine.freeMatrix(eigenvalues);
            eigenvalues = real;
        }
    }
    std::vector<NumericArray*> outputs{eigenvalues, engine.newComplexMatrixFromArray(sys->values, n, 1),
                                       engine.newRealMatrixFromArray(sys->beta, n, 1)};
    if (wantVectors) outputs.push_back(engine.newComplexMatrixCopy(sys->vectors));
    pushArrayOutputs(engine, std::move(outputs), count);
}
