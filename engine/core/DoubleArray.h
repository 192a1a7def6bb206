// DoubleArray: the real matrix value. Every real number, real matrix and
// string of the language is one. It implements the whole NumericArray
// interface on an owned, contiguous, column-major DoubleGenMat; whenever a
// result has to be complex it hands the work to ComplexArray, either on a
// complex copy of itself or by asking a complex operand to do it.
//
// create() is the one way in: it gives a zero-filled array (or null when the
// size is not allowed or memory runs out); NumericArray::release gives it back.
#pragma once

#include <typeinfo>

#include "engine/core/NumericArray.h"
#include "platform/numerics/DoubleGenMat.h"

class DoubleArray final : public NumericArray {
public:
    // A zero-filled rows x cols array, or null.
    static DoubleArray* create(int rows, int cols);
    // A rows x cols array whose elements are not set, or null: only for results whose
    // every element the caller writes before anyone reads them.
    static DoubleArray* createUnfilled(int rows, int cols);
    // An array owning the given matrix, or null (the matrix is then dropped).
    static DoubleArray* adopt(DoubleGenMat&& matrix);
    // rows x cols elements copied from a buffer in column order, or null.
    static DoubleArray* fromData(const double* data, int rows, int cols);
    // A real copy of any array (a complex source gives its real parts), or null.
    static DoubleArray* copyOf(const NumericArray* source);
    // Destroys the matrix and the object; null is ignored.
    static void destroy(DoubleArray* array);
    // True when a is of this class itself (not null, no other class): the shortcut test of
    // the hot paths.
    static bool isExactly(const NumericArray* a) { return a != nullptr && a->isRealArrayItself(); }
    // The data of any array (not null), a real array's read without the virtual call.
    static double* dataOf(NumericArray* a) {
        return isExactly(a) ? static_cast<DoubleArray*>(a)->matrix().data() : a->data();
    }

    ~DoubleArray() override;

    // The holder of a temporary that nothing else shares may offer its storage to the next
    // element-wise operation on it: that operation then writes its result in place and
    // answers this array, sparing a large fresh allocation and its page faults. An offer
    // not taken is withdrawn by the holder.
    void offerStorage() { storageOffered_ = true; }
    void withdrawOffer() { storageOffered_ = false; }
    // True once per offer: the caller writes its result over this array's elements.
    bool takeOffer() const {
        const bool offered = storageOffered_;
        storageOffered_ = false;
        return offered;
    }

    const DoubleGenMat& matrix() const { return *matrix_; }
    DoubleGenMat& matrix() { return *matrix_; }
    // Row i takes the values of v (the range built-in fills row 0 with it).
    void setRow(int i, const DoubleVec& v);

    void assign(const NumericArray* source) override;
    void clone(NumericArray** out) const override;
    int rows() const override;
    int cols() const override;
    int anyZero() const override;
    int anyZeroReal() const override;
    void setElementFrom(int row, int col, const NumericArray* source, int srow, int scol) override;
    void setNotElementFrom(int row, int col, const NumericArray* source, int srow, int scol) override;
    void setComplexElement(int row, int col, double re, double im) override;
    void setElement(int row, int col, double x) override;
    void sort(NumericArray** sorted, NumericArray** index) const override;
    int chol(NumericArray** out, const char* options) const override;
    int qr(NumericArray** factored, NumericArray** q, NumericArray** permutation, const char* options,
           int pivoting) const override;
    int lu(NumericArray** factors, NumericArray** pivots) const override;
    int svd(NumericArray** s, NumericArray** u, NumericArray** v) const override;
    int isReal() const override;
    int isComplex() const override;
    int reservedQuery() const override;
    int isScalar() const override;
    NumericArray* toRealArray() const override;
    void reshape(int rows, int cols) override;
    void makeUnique() override;
    NumericArray* toRowVector() const override;
    double* data() const override;
    NumericArray* round() const override;
    NumericArray* fix() const override;
    NumericArray* ceil() const override;
    NumericArray* floor() const override;
    NumericArray* inverse() const override;
    NumericArray* sum(double dims) const override;
    NumericArray* prod(double dims) const override;
    NumericArray* mean(double dims) const override;
    NumericArray* cumsum(double dims) const override;
    NumericArray* cumprod(double dims) const override;
    NumericArray* det() const override;
    NumericArray* transpose() const override;
    NumericArray* trace() const override;
    NumericArray* rcond() const override;
    NumericArray* add(const NumericArray* other) const override;
    NumericArray* subtract(const NumericArray* other) const override;
    NumericArray* multiplyElements(const NumericArray* other) const override;
    NumericArray* divideElements(const NumericArray* other) const override;
    NumericArray* matrixProduct(const NumericArray* other) const override;
    NumericArray* powerElements(const NumericArray* other) const override;
    NumericArray* solve(const NumericArray* other) const override;
    NumericArray* concat(const NumericArray* other, int horizontal) const override;
    NumericArray* sign() const override;
    NumericArray* greater(const NumericArray* other) const override;
    NumericArray* greaterEqual(const NumericArray* other) const override;
    NumericArray* less(const NumericArray* other) const override;
    NumericArray* lessEqual(const NumericArray* other) const override;
    NumericArray* equal(const NumericArray* other) const override;
    NumericArray* notEqual(const NumericArray* other) const override;
    NumericArray* logicalAnd(const NumericArray* other) const override;
    NumericArray* logicalOr(const NumericArray* other) const override;
    NumericArray* isNan() const override;
    NumericArray* isInf() const override;
    NumericArray* isFinite() const override;
    NumericArray* abs() const override;
    NumericArray* cos() const override;
    NumericArray* cosh() const override;
    NumericArray* exp() const override;
    NumericArray* sin() const override;
    NumericArray* sinh() const override;
    NumericArray* tan() const override;
    NumericArray* tanh() const override;
    NumericArray* atan2(const NumericArray* other) const override;
    NumericArray* asin() const override;
    NumericArray* acos() const override;
    NumericArray* atan() const override;
    NumericArray* conj() const override;
    NumericArray* zerosLike() const override;
    double imagAt(int row, int col) const override;
    NumericArray* imag() const override;
    double realAt(int row, int col) const override;
    NumericArray* real() const override;
    NumericArray* log() const override;
    NumericArray* sqrt() const override;
    NumericArray* rem(const NumericArray* other) const override;
    NumericArray* select(const IntVec& rowIndex, const IntVec& colIndex) const override;
    NumericArray* selectLinear(const IntVec& index) const override;
    NumericArray* maxElements(const NumericArray* other) const override;
    NumericArray* max(int dims) const override;
    NumericArray* minElements(const NumericArray* other) const override;
    NumericArray* min(int dims) const override;
    NumericArray* fillExponential(ExponentialGenerator generator) const override;
    NumericArray* fillNormal(NormalGenerator generator) const override;
    NumericArray* fillUniform(UniformGenerator generator) const override;
    double minValue() const override;
    double maxValue() const override;
    NumericArray* fft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const override;
    NumericArray* ifft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const override;

    // The steps of sort: sorts sortKeys[lo..hi] ascending, carrying
    // sortIndex along. Iterative, so its depth does not grow with the length.
    void quickSort(int lo, int hi) const;
    // Hoare partition around the key at lo; returns the split position.
    int partition(int lo, int hi) const;

private:
    DoubleArray() { realArrayItself_ = true; }

    DoubleGenMat* matrix_ = nullptr;
    mutable double* sortKeys_ = nullptr;
    mutable double* sortIndex_ = nullptr;
    mutable bool storageOffered_ = false;
};
