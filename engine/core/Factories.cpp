// The value factories beyond the basic set: filled matrices, scalars and
// copies. Every array still comes from the engine's pools.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleVec.h"

DoubleArray* QalixProgram::newFilledRealMatrix(int rows, int cols, double x) {
    // A fill of +0 is what a fresh array already holds (-0 is written).
    if (x == 0 && !std::signbit(x)) return newRealMatrix(rows, cols);
    // The zeroing step is skipped here because the loop below writes every element.
    DoubleArray* a = newRealMatrixUnfilled(rows, cols);
    if (a == nullptr) return nullptr;
    double* d = a->data();
    // The product is taken in 64 bits so that large shapes such as 50000 by 50000 cannot overflow
    // int.
    const int64_t n = int64_t(rows) * cols;
    for (int64_t k = 0; k < n; ++k) d[k] = x;
    return a;
}

// Zero goes through the zero-fill path, while any other value such as 2.5 writes a single element.
DoubleArray* QalixProgram::newRealScalar(double x) { return newFilledRealMatrix(1, 1, x); }

DoubleArray* QalixProgram::newRealMatrixCopy(const NumericArray* array) {
    // A null source gives a null result, and the copy takes the source's shape.
    if (array == nullptr) return nullptr;
    DoubleArray* a = newRealMatrix(array->rows(), array->cols());
    // A complex source gives its real parts.
    if (a != nullptr) a->assign(array);
    return a;
}

ComplexArray* QalixProgram::newFilledComplexMatrix(int rows, int cols, double re, double im) {
    ComplexArray* a = newComplexMatrix(rows, cols);
    if (a == nullptr) return nullptr;
    double* d = a->data();
    const int64_t n = int64_t(rows) * cols;
    // Element k takes its real part at 2k and its imaginary part at 2k+1, so a 2 by 2 matrix
    // writes d[0] through d[7].
    for (int64_t k = 0; k < n; ++k) {
        d[2 * k] = re;
        d[2 * k + 1] = im;
    }
    return a;
}

ComplexArray* QalixProgram::newComplexScalar(double re, double im) { return newFilledComplexMatrix(1, 1, re, im); }

DoubleArray* QalixProgram::newRealMatrixFromArray(const DoubleVec& v, int rows, int cols) {
    DoubleArray* a = newRealMatrix(rows, cols);
    if (a == nullptr) return nullptr;
    // Only the shorter of the two is copied. A 2 by 3 matrix built from a 4-element vector gets 4
    // values, and its last two elements stay as newRealMatrix left them.
    const int64_t n = std::min<int64_t>(int64_t(rows) * cols, v.length());
    if (n > 0) std::memcpy(a->data(), v.data(), size_t(n) * sizeof(double));
    return a;
}

ComplexArray* QalixProgram::newComplexMatrixFromArray(const DComplexVec& v, int rows, int cols) {
    ComplexArray* a = newComplexMatrix(rows, cols);
    if (a == nullptr) return nullptr;
    const int64_t n = std::min<int64_t>(int64_t(rows) * cols, v.length());
    if (n > 0) std::memcpy(a->data(), v.data(), size_t(n) * sizeof(DComplex));
    return a;
}

ComplexArray* QalixProgram::newComplexMatrixCopy(const DComplexGenMat& m) {
    // The size is checked before the 64-bit shape is narrowed to int.
    if (!NumericArray::sizeAllowed(m.rows(), m.cols())) return nullptr;
    return newComplexMatrixFromArray(m.asVector(), int(m.rows()), int(m.cols()));
}
