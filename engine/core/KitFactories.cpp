// Value factories that take numerics-kit matrices: plain copies, picks of rows
// and columns, and real-to-complex widening. The result is drawn from the
// engine's pools like every other array and written in one pass, so a pick
// makes no intermediate kit matrix.
#include <climits>
#include <cstring>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"
#include "platform/numerics/IntVec.h"

namespace {

// Kit shapes are 64-bit; an engine array's are int and bounded in elements.
bool engineShape(KitIndex rows, KitIndex cols) {
    return rows <= INT_MAX && cols <= INT_MAX && NumericArray::sizeAllowed(rows, cols);
}

// Writes m(rows[i], cols[j]) at out[i + nr * j]; a position outside m gives T().
template <class T, class Mat>
void pickInto(const Mat& m, const IntVec& rows, const IntVec& cols, T* out) {
    const KitIndex nr = rows.length();
    const KitIndex mr = m.rows();
    const T* src = m.data();
    for (KitIndex j = 0; j < cols.length(); ++j) {
        const KitIndex cj = cols[j];
        T* dst = out + nr * j;
        if (cj < 0 || cj >= m.cols()) {
            for (KitIndex i = 0; i < nr; ++i) dst[i] = T();
            continue;
        }
        const T* column = src + mr * cj;
        for (KitIndex i = 0; i < nr; ++i) {
            const KitIndex ri = rows[i];
            dst[i] = ri >= 0 && ri < mr ? column[ri] : T();
        }
    }
}

}  // namespace

DoubleArray* QalixProgram::newRealMatrixFromKitMatrix(const DoubleGenMat& m) {
    if (!engineShape(m.rows(), m.cols())) return nullptr;
    DoubleArray* a = newRealMatrix(int(m.rows()), int(m.cols()));
    const int64_t n = m.rows() * m.cols();
    if (a != nullptr && n > 0) std::memcpy(a->data(), m.data(), size_t(n) * sizeof(double));
    return a;
}

DoubleArray* QalixProgram::newRealMatrixFromPick(const DoubleGenMat& m, const IntVec& rows, const IntVec& cols) {
    if (!engineShape(rows.length(), cols.length())) return nullptr;
    DoubleArray* a = newRealMatrix(int(rows.length()), int(cols.length()));
    if (a != nullptr) pickInto(m, rows, cols, a->data());
    return a;
}

ComplexArray* QalixProgram::newComplexMatrixFromPick(const DComplexGenMat& m, const IntVec& rows, const IntVec& cols) {
    if (!engineShape(rows.length(), cols.length())) return nullptr;
    ComplexArray* a = newComplexMatrix(int(rows.length()), int(cols.length()));
    if (a != nullptr) pickInto(m, rows, cols, a->matrix().data());
    return a;
}

ComplexArray* QalixProgram::newComplexMatrixFromReal(const DoubleGenMat& m) {
    if (!engineShape(m.rows(), m.cols())) return nullptr;
    ComplexArray* a = newComplexMatrix(int(m.rows()), int(m.cols()));
    if (a == nullptr) return nullptr;
    const double* src = m.data();
    double* d = a->data();
    const int64_t n = m.rows() * m.cols();
    for (int64_t k = 0; k < n; ++k) {
        d[2 * k] = src[k];
        d[2 * k + 1] = 0.0;
    }
    return a;
}
