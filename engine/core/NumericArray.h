// NumericArray: the one interface behind every numeric value and string of the
// language. DoubleArray (real) and ComplexArray (complex) implement its 93
// operations; everything outside the two classes - operators, built-ins,
// indexing, display, files - reaches elements only through it, so the slot
// order below is the contract. A bare NumericArray owns no matrix: it is the
// "null array" the defaults hand out.
//
// Conventions shared by every operation:
// - rows, columns and positions are 0-based ints; a negative row means linear
//   addressing, col then being the position in column order;
// - array arguments are only read; out arguments receive a fresh array that
//   the caller owns and releases (what was there before is not released);
// - operations never raise engine errors: they report through their results
//   (a status, a null pointer, 0.0); shapes and indices are checked by callers;
// - results whose allocation fails (or would exceed kMaxElements) come back
//   as null pointers.
//
// Arrays are created with DoubleArray::create / ComplexArray::create and given
// back with NumericArray::release, which destroys the matrix and then the
// object; the engine's value pools wrap exactly these.
#pragma once

#include <cstdint>

class IntVec;
class DComplexVec;
class FftPlanCache;
class UniformGenerator;
class NormalGenerator;
class ExponentialGenerator;

class NumericArray {
public:
    // Largest element count of one array: every element must stay reachable
    // by a 32-bit linear position.
    static constexpr std::int64_t kMaxElements = 2147483647;

    // Destroys the array's matrix, then the array; null is ignored.
    static void release(NumericArray* array);
    // True when a rows x cols array is allowed (both >= 0, count within the limit).
    static bool sizeAllowed(std::int64_t rows, std::int64_t cols);

    NumericArray() = default;
    NumericArray(const NumericArray&) = delete;
    NumericArray& operator=(const NumericArray&) = delete;

    virtual ~NumericArray();
    virtual void assign(const NumericArray* source);
    virtual void clone(NumericArray** out) const;
    virtual int rows() const;
    virtual int cols() const;
    virtual int anyZero() const;
    // The truth test of conditions: 1 when some element's real part is +-0.
    virtual int anyZeroReal() const;
    virtual void setElementFrom(int row, int col, const NumericArray* source, int srow, int scol);
    // this(row, col) = logical not of source(srow, scol).
    virtual void setNotElementFrom(int row, int col, const NumericArray* source, int srow, int scol);
    virtual void setComplexElement(int row, int col, double re, double im);
    virtual void setElement(int row, int col, double x);
    // Ascending sort of a vector or of each column; index gets the 1-based
    // source positions as doubles (both outs null when memory ran out).
    virtual void sort(NumericArray** sorted, NumericArray** index) const;
    // 0; 1 when not positive definite or not square (out untouched then);
    // -1 when memory ran out.
    virtual int chol(NumericArray** out, const char* options) const;
    // 0, or -1 (all outs null) when memory ran out or Q (m x m) would pass the
    // element limit.
    virtual int qr(NumericArray** factored, NumericArray** q, NumericArray** permutation, const char* options,
                   int pivoting) const;
    // 0; 1 when singular or not square (outs untouched then); -1 when memory
    // ran out. Pivots are 1-based.
    virtual int lu(NumericArray** factors, NumericArray** pivots) const;
    // On entry *u and *v are flags: a non-null value asks for that matrix.
    // On return they hold new arrays (0 x 0 for one not asked for). 0, or -1
    // (all outs null) when memory ran out or a factor would pass the element limit.
    virtual int svd(NumericArray** s, NumericArray** u, NumericArray** v) const;
    virtual int isReal() const;
    virtual int isComplex() const;
    virtual int reservedQuery() const;
    virtual int isScalar() const;
    virtual NumericArray* toRealArray() const;
    virtual void reshape(int rows, int cols);
    virtual void makeUnique();
    virtual NumericArray* toRowVector() const;
    // First element of the storage (complex: interleaved re, im).
    virtual double* data() const;
    virtual NumericArray* round() const;
    virtual NumericArray* fix() const;
    virtual NumericArray* ceil() const;
    virtual NumericArray* floor() const;
    // Null when singular or not square.
    virtual NumericArray* inverse() const;
    virtual NumericArray* sum(double dims) const;
    virtual NumericArray* prod(double dims) const;
    virtual NumericArray* mean(double dims) const;
    virtual NumericArray* cumsum(double dims) const;
    virtual NumericArray* cumprod(double dims) const;
    // 1 x 1; 0 when singular; null when not square.
    virtual NumericArray* det() const;
    virtual NumericArray* transpose() const;
    virtual NumericArray* trace() const;
    virtual NumericArray* rcond() const;
    virtual NumericArray* add(const NumericArray* other) const;
    virtual NumericArray* subtract(const NumericArray* other) const;
    virtual NumericArray* multiplyElements(const NumericArray* other) const;
    virtual NumericArray* divideElements(const NumericArray* other) const;
    virtual NumericArray* matrixProduct(const NumericArray* other) const;
    virtual NumericArray* powerElements(const NumericArray* other) const;
    // X with this X = other (least squares when not square); null when the
    // triangular factor has an exact zero on its diagonal (singular).
    virtual NumericArray* solve(const NumericArray* other) const;
    virtual NumericArray* concat(const NumericArray* other, int horizontal) const;
    virtual NumericArray* sign() const;
    virtual NumericArray* greater(const NumericArray* other) const;
    virtual NumericArray* greaterEqual(const NumericArray* other) const;
    virtual NumericArray* less(const NumericArray* other) const;
    virtual NumericArray* lessEqual(const NumericArray* other) const;
    virtual NumericArray* equal(const NumericArray* other) const;
    virtual NumericArray* notEqual(const NumericArray* other) const;
    virtual NumericArray* logicalAnd(const NumericArray* other) const;
    virtual NumericArray* logicalOr(const NumericArray* other) const;
    virtual NumericArray* isNan() const;
    virtual NumericArray* isInf() const;
    virtual NumericArray* isFinite() const;
    virtual NumericArray* abs() const;
    virtual NumericArray* cos() const;
    virtual NumericArray* cosh() const;
    virtual NumericArray* exp() const;
    virtual NumericArray* sin() const;
    virtual NumericArray* sinh() const;
    virtual NumericArray* tan() const;
    virtual NumericArray* tanh() const;
    virtual NumericArray* atan2(const NumericArray* other) const;
    virtual NumericArray* asin() const;
    virtual NumericArray* acos() const;
    virtual NumericArray* atan() const;
    virtual NumericArray* conj() const;
    virtual NumericArray* zerosLike() const;
    virtual double imagAt(int row, int col) const;
    virtual NumericArray* imag() const;
    virtual double realAt(int row, int col) const;
    virtual NumericArray* real() const;
    virtual NumericArray* log() const;
    virtual NumericArray* sqrt() const;
    virtual NumericArray* rem(const NumericArray* other) const;
    virtual NumericArray* select(const IntVec& rowIndex, const IntVec& colIndex) const;
    virtual NumericArray* selectLinear(const IntVec& index) const;
    virtual NumericArray* maxElements(const NumericArray* other) const;
    virtual NumericArray* max(int dims) const;
    virtual NumericArray* minElements(const NumericArray* other) const;
    virtual NumericArray* min(int dims) const;
    virtual NumericArray* fillExponential(ExponentialGenerator generator) const;
    virtual NumericArray* fillNormal(NormalGenerator generator) const;
    virtual NumericArray* fillUniform(UniformGenerator generator) const;
    virtual double minValue() const;
    virtual double maxValue() const;
    // Transform of all elements in column order; twiddles is the engine's
    // cache (the address of its DComplexVec pointer), plans its cache of plans
    // for other lengths (none: the calling thread's).
    virtual NumericArray* fft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const;
    virtual NumericArray* ifft(DComplexVec** twiddles, FftPlanCache* plans = nullptr) const;

    // True for an object of the real array class itself (DoubleArray::isExactly).
    bool isRealArrayItself() const { return realArrayItself_; }

protected:
    // Set by the real array class, which no class derives from: the hot paths test an
    // array's class by this byte of the object they read anyway, rather than through the
    // object's type information, a chain of two more loads.
    bool realArrayItself_ = false;

    // Linear position of (row, col), a negative row meaning col itself.
    static std::int64_t position(int row, int col, int rowCount) {
        return row < 0 ? col : static_cast<std::int64_t>(rowCount) * col + row;
    }
};
