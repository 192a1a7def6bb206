// TypedArray: the body that the real and the complex array share, written once
// over the element type. DoubleArray is TypedArray<double>, ComplexArray is
// TypedArray<DComplex>; each adds only what its element type does its own way
// (the real array's domain switches to complex results, the complex array's
// ordering by modulus and its Fourier transform). Everything whose algorithm
// is the same for both - making and copying arrays, element access, sorting,
// factorisations, reductions, element-wise arithmetic, relations, element
// functions - is here, where an element type decides only a detail (the sort
// key, the multiply, which element function), so both classes cannot drift.
//
// An operand of the other class follows one rule: a real array meets a
// complex operand on a complex copy of itself (or, where the operation is
// symmetric, lets the complex operand do it); a complex array widens a real
// operand. Relations and logical operations read real parts in place.
//
// The members are compiled once, in TypedArray.cpp, for the two element
// types; the small accessors stay inline here, so the hot paths that reach a
// real array's matrix (DoubleArray::matrix, dataOf) read it directly.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/NumericArray.h"
#include "platform/numerics/DComplexGenMat.h"
#include "platform/numerics/DoubleGenMat.h"

class DoubleArray;
class ComplexArray;
class DoubleCholesky;
class DoubleQR;
class DoubleLU;
class DoubleSVD;
class DoubleLeastSquares;
class DComplexCholesky;
class DComplexQR;
class DComplexLU;
class DComplexSVD;
class DComplexLeastSquares;

// The array class, kit matrix and kit factorisations of each element type.
template <class Element>
struct ArrayTypes;
template <>
struct ArrayTypes<double> {
    using Array = DoubleArray;
    using Matrix = DoubleGenMat;
    using Cholesky = DoubleCholesky;
    using QR = DoubleQR;
    using LU = DoubleLU;
    using SVD = DoubleSVD;
    using LeastSquares = DoubleLeastSquares;
};
template <>
struct ArrayTypes<DComplex> {
    using Array = ComplexArray;
    using Matrix = DComplexGenMat;
    using Cholesky = DComplexCholesky;
    using QR = DComplexQR;
    using LU = DComplexLU;
    using SVD = DComplexSVD;
    using LeastSquares = DComplexLeastSquares;
};

template <class Element>
class TypedArray : public NumericArray {
public:
    using Array = typename ArrayTypes<Element>::Array;
    using Matrix = typename ArrayTypes<Element>::Matrix;
    static constexpr bool kComplex = std::is_same_v<Element, DComplex>;

    // A zero-filled rows x cols array, or null.
    static Array* create(int rows, int cols);
    // A rows x cols array whose elements are not set, or null: only for results whose
    // every element the caller writes before anyone reads them.
    static Array* createUnfilled(int rows, int cols);
    // An array owning the given matrix, or null (the matrix is then dropped).
    static Array* adopt(Matrix&& matrix);
    // rows x cols elements copied from a buffer in column order, or null.
    static Array* fromData(const Element* data, int rows, int cols);
    // A copy of any array in this class (a real copy of a complex source keeps the real
    // parts, a complex copy of a real source has imaginary parts 0), or null.
    static Array* copyOf(const NumericArray* source);
    // Destroys the matrix and the object; null is ignored.
    static void destroy(Array* array);

    const Matrix& matrix() const { return *matrix_; }
    Matrix& matrix() { return *matrix_; }

    // The holder of a temporary that nothing else shares may offer its storage to the next
    // element-wise operation on it: that operation then writes its result in place and
    // answers this array, sparing a large fresh allocation and its page faults. An offer
    // not taken is withdrawn by the holder. (Holders offer only real arrays.)
    void offerStorage() { storageOffered_ = true; }
    void withdrawOffer() { storageOffered_ = false; }
    // True once per offer: the caller writes its result over this array's elements.
    bool takeOffer() const {
        const bool offered = storageOffered_;
        storageOffered_ = false;
        return offered;
    }

    void assign(const NumericArray* source) override;
    void clone(NumericArray** out) const override;
    int rows() const override { return rowCount(); }
    int cols() const override { return colCount(); }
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
    int isReal() const override { return kComplex ? 0 : 1; }
    int isComplex() const override { return kComplex ? 1 : 0; }
    int reservedQuery() const override { return 0; }
    int isScalar() const override { return rowCount() == 1 && colCount() == 1 ? 1 : 0; }
    NumericArray* toRealArray() const override;
    void reshape(int rows, int cols) override;
    // The matrix never shares its storage, so it is already private.
    void makeUnique() override {}
    NumericArray* toRowVector() const override;
    double* data() const override { return reinterpret_cast<double*>(matrix_->data()); }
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
    NumericArray* rem(const NumericArray* other) const override;
    NumericArray* select(const IntVec& rowIndex, const IntVec& colIndex) const override;
    NumericArray* selectLinear(const IntVec& index) const override;
    NumericArray* maxElements(const NumericArray* other) const override;
    NumericArray* minElements(const NumericArray* other) const override;
    NumericArray* fillExponential(ExponentialGenerator generator) const override;
    NumericArray* fillNormal(NormalGenerator generator) const override;
    NumericArray* fillUniform(UniformGenerator generator) const override;

    // The steps of sort: sorts sortKeys[lo..hi] ascending (complex: by modulus),
    // carrying sortIndex along. Iterative, so its depth does not grow with the length.
    void quickSort(int lo, int hi) const;
    // Hoare partition around the key at lo; returns the split position.
    int partition(int lo, int hi) const;
    // What position k is ordered by: the element, or a complex element's modulus.
    double sortKeyAt(int k) const {
        if constexpr (kComplex)
            return sortModuli_[k];
        else
            return sortKeys_[k];
    }
    // Exchanges positions a and b of everything being sorted.
    void swapSorted(int a, int b) const;

protected:
    TypedArray() = default;
    ~TypedArray() override;

    const Array& self() const { return static_cast<const Array&>(*this); }
    // The shape without a virtual call (this class has subclasses; its array classes are final).
    int rowCount() const { return static_cast<int>(matrix_->rows()); }
    int colCount() const { return static_cast<int>(matrix_->cols()); }

    Matrix* matrix_ = nullptr;
    mutable Element* sortKeys_ = nullptr;
    mutable double* sortIndex_ = nullptr;
    // The complex keys' moduli, alongside sortKeys_ while a sort runs.
    mutable double* sortModuli_ = nullptr;
    mutable bool storageOffered_ = false;
};

extern template class TypedArray<double>;
extern template class TypedArray<DComplex>;
