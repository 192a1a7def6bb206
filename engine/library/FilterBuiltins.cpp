#include "engine/library/FilterBuiltins.h"

#include <cstdint>
#include <new>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/library/DigitalFilter.h"
#include "engine/library/Factorizations.h"
#include "engine/library/RemezDesign.h"

namespace {

constexpr int filterArguments = 4;
constexpr int remezArguments = 5;

// Pops n arguments (the last on top) into args, first to last. An undefined one is error 14
// with its name noted; every popped cell is released then and false answered.
bool popArguments(QalixProgram& e, SymbolEntry** args, int n) {
    for (int k = n - 1; k >= 0; --k) args[k] = e.currentStack->pop();
    for (int k = n - 1; k >= 0; --k) {
        if (args[k] == nullptr || args[k]->kind != SymbolEntry::UNDEF) continue;
        e.rejectUndefined(args[k]);
        args[k] = nullptr;
        for (int m = 0; m < n; ++m) e.releaseCell(args[m]);
        return false;
    }
    return true;
}

void releaseArguments(QalixProgram& e, SymbolEntry** args, int n) {
    for (int k = 0; k < n; ++k) e.releaseCell(args[k]);
}

// Error code on the engine with the arguments released; the name of culprit, when given, is
// noted for the error text.
void failWith(QalixProgram& e, SymbolEntry** args, int n, int code, const SymbolEntry* culprit = nullptr) {
    if (culprit != nullptr) e.noteCellName(culprit);
    e.setErrorCode(code);
    releaseArguments(e, args, n);
}

// The position of the first argument without elements ([] or no array at all), or -1.
int firstWithoutElements(SymbolEntry** args, int n) {
    for (int k = 0; k < n; ++k) {
        const NumericArray* a = args[k] != nullptr ? args[k]->array() : nullptr;
        if (a == nullptr || a->rows() < 1 || a->cols() < 1) return k;
    }
    return -1;
}

// Row 0 of an array, interleaved (re, im) when complex is set.
std::vector<double> firstRow(const NumericArray* a, bool complex) {
    const int n = a->cols();
    std::vector<double> row(size_t(n) * (complex ? 2 : 1));
    for (int k = 0; k < n; ++k) {
        if (complex) {
            row[2 * size_t(k)] = a->realAt(0, k);
            row[2 * size_t(k) + 1] = a->imagAt(0, k);
        } else {
            row[size_t(k)] = a->realAt(0, k);
        }
    }
    return row;
}

// The final state: a copy of z (real or complex) with row 0 replaced by the state values.
NumericArray* stateArray(QalixProgram& e, const NumericArray* z, const std::vector<double>& state, bool complex) {
    const int rows = z->rows(), cols = z->cols();
    if (!complex) {
        DoubleArray* w = e.newRealMatrixCopy(z);
        if (w != nullptr)
            for (int k = 0; k < cols; ++k) w->setElement(0, k, state[size_t(k)]);
        return w;
    }
    ComplexArray* w = e.newComplexMatrix(rows, cols);
    if (w == nullptr) return nullptr;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (r == 0)
                w->setComplexElement(0, c, state[2 * size_t(c)], state[2 * size_t(c) + 1]);
            else
                w->setComplexElement(r, c, z->realAt(r, c), z->imagAt(r, c));
        }
    return w;
}

// Runs the filter into fresh y and state arrays; false when memory ran out (nothing kept).
bool runFilter(QalixProgram& e, const NumericArray* x, const NumericArray* a, const NumericArray* b,
               const NumericArray* z, bool complex, NumericArray*& y, NumericArray*& w) {
    const int rows = x->rows();
    const int count = x->cols();
    const std::vector<double> av = firstRow(a, complex);
    const std::vector<double> bv = firstRow(b, complex);
    std::vector<double> state = firstRow(z, complex);
    if (!complex) {
        DoubleArray* out = e.newRealMatrix(rows, count);
        if (out == nullptr) return false;
        DigitalFilter::runReal(x->data(), rows, size_t(count), av.data(), a->cols(), bv.data(), b->cols(), state.data(),
                               z->cols(), out->data(), rows);
        y = out;
    } else {
        ComplexArray* out = e.newComplexMatrix(rows, count);
        if (out == nullptr) return false;
        if (x->isComplex()) {
            DigitalFilter::runComplex(x->data(), rows, size_t(count), av.data(), a->cols(), bv.data(), b->cols(),
                                      state.data(), z->cols(), out->data(), rows);
        } else {
            // A real signal is read through a complex copy of its first row.
            std::vector<double> xc(2 * size_t(count), 0.0);
            const double* xd = x->data();
            for (int n = 0; n < count; ++n) xc[2 * size_t(n)] = xd[int64_t(n) * rows];
            DigitalFilter::runComplex(xc.data(), 1, size_t(count), av.data(), a->cols(), bv.data(), b->cols(),
                                      state.data(), z->cols(), out->data(), rows);
        }
        y = out;
    }
    w = stateArray(e, z, state, complex);
    if (w == nullptr) {
        e.freeMatrix(y);
        y = nullptr;
        return false;
    }
    return true;
}

}  // namespace

void opFilter(QalixProgram& engine, int) {
    const int count = engine.codeWord(-1);
    engine.checkArgCount(filterArguments, filterArguments);
    if (engine.errorCode != 0) return;
    SymbolEntry* args[filterArguments] = {};
    if (!popArguments(engine, args, filterArguments)) return;
    if (const int bad = firstWithoutElements(args, filterArguments); bad >= 0) {
        failWith(engine, args, filterArguments, errorInvalidOperand, args[bad]);
        return;
    }
    const NumericArray* x = args[0]->array();
    const NumericArray* a = args[1]->array();
    const NumericArray* b = args[2]->array();
    const NumericArray* z = args[3]->array();
    // The recursion reads and shifts state elements up to the longer coefficient row.
    if (z->cols() < a->cols() || z->cols() < b->cols()) {
        failWith(engine, args, filterArguments, errorDimensions, args[3]);
        return;
    }
    const bool complex = x->isComplex() || a->isComplex() || b->isComplex() || z->isComplex();
    NumericArray* y = nullptr;
    NumericArray* w = nullptr;
    bool ok = false;
    try {
        ok = runFilter(engine, x, a, b, z, complex, y, w);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        failWith(engine, args, filterArguments, errorOperationFailed);
        return;
    }
    releaseArguments(engine, args, filterArguments);
    pushArrayOutputs(engine, {y, w}, count);
}

void opRemez(QalixProgram& engine, int) {
    const int count = engine.codeWord(-1);
    engine.checkArgCount(remezArguments, remezArguments);
    if (engine.errorCode != 0) return;
    SymbolEntry* args[remezArguments] = {};
    if (!popArguments(engine, args, remezArguments)) return;
    if (const int bad = firstWithoutElements(args, remezArguments); bad >= 0) {
        failWith(engine, args, remezArguments, errorInvalidOperand, args[bad]);
        return;
    }
    const NumericArray* order = args[0]->array();
    const NumericArray* type = args[4]->array();
    auto elementsOf = [](const NumericArray* a) {
        std::vector<double> v(size_t(a->rows()) * size_t(a->cols()));
        for (size_t k = 0; k < v.size(); ++k) v[k] = a->realAt(-1, int(k));
        return v;
    };
    std::vector<double> edges, desired, weights;
    try {
        edges = elementsOf(args[1]->array());
        desired = elementsOf(args[2]->array());
        weights = elementsOf(args[3]->array());
    } catch (const std::bad_alloc&) {
        failWith(engine, args, remezArguments, errorOperationFailed);
        return;
    }
    const size_t ne = edges.size(), nd = desired.size(), nw = weights.size();
    const char* countError = nullptr;
    if (ne % 2 != 0)
        countError = "remez: error1\r\n";
    else if (nd != ne)
        countError = "remez: error2\r\n";
    else if (nw != ne / 2)
        countError = "remez: error3\r\n";
    if (countError != nullptr) {
        engine.printText(countError, 1);
        failWith(engine, args, remezArguments, errorInvalidOperand);
        return;
    }

    // Order and type are truncated toward zero; a value that is no count at all (NaN, out of
    // range) is a bad design parameter like a count out of range.
    int64_t nfilt = 0, jtype = 0;
    const bool orderOk = QalixProgram::checkedCount(order->realAt(0, 0) + 1.0, int64_t(1) << 40, nfilt);
    const bool typeOk = QalixProgram::checkedCount(type->realAt(0, 0), 1 << 20, jtype);
    const int nbands = ne / 2 > size_t(1) << 30 ? 0 : int(ne / 2);
    int status = orderOk && typeOk
                     ? RemezDesign::checkParameters(edges.data(), nbands, nfilt, int(jtype), RemezDesign::gridDensity)
                     : int(RemezDesign::badParameters);

    // Parameters out of range stop the design before anything is sized from them; otherwise
    // the result row is pushed as the design left it, also when the design then fails.
    if (status == RemezDesign::designed) {
        DoubleArray* h = engine.newRealMatrix(1, int(nfilt));
        if (h == nullptr) {
            failWith(engine, args, remezArguments, errorOperationFailed);
            return;
        }
        status = RemezDesign::design(edges.data(), desired.data(), weights.data(), h->data(), int(nfilt), nbands,
                                     int(jtype), RemezDesign::gridDensity);
        if (status == RemezDesign::outOfMemory) {
            engine.freeMatrix(h);
            failWith(engine, args, remezArguments, errorOperationFailed);
            return;
        }
        pushArrayOutputs(engine, {h}, count);
        if (engine.errorCode != 0) {
            releaseArguments(engine, args, remezArguments);
            return;
        }
    }
    releaseArguments(engine, args, remezArguments);
    if (status == RemezDesign::noConvergence) {
        engine.printText("remez: failed to converge - check the results\r\n", 1);
    } else if (status != RemezDesign::designed) {
        engine.printText("remez: general error\r\n", 1);
        engine.setErrorCode(errorInvalidOperand);
    }
}
