/*
 * Gives NumericArray its base behaviour: what an array of no concrete kind answers, plus two
 * static helpers that do real work. Every query answers zero, every mutator does nothing, and
 * every operation that yields an array hands back a fresh bare NumericArray from nullArray.
 * release asks isComplex and isReal to route an array to its kind's destroy, so the base's zero
 * answers send a bare array to plain delete. sizeAllowed checks a shape against kMaxElements.
 */
#include "engine/core/NumericArray.h"

#include <new>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "platform/numerics/ExponentialGenerator.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

namespace {
// The base's answer for operations that yield a new array: a bare array.
NumericArray* nullArray() { return new (std::nothrow) NumericArray(); }
}  // namespace

// Takes any array, real, complex or bare, and hands it to the destroy function of its kind. A null
// pointer is ignored, so an operation's result can be passed in unchecked.
void NumericArray::release(NumericArray* array) {
    if (!array) return;
    if (array->isComplex())
        ComplexArray::destroy(static_cast<ComplexArray*>(array));
    else if (array->isReal())
        DoubleArray::destroy(static_cast<DoubleArray*>(array));
    else
        delete array;
}

// Checks that a rows-by-cols shape holds at most kMaxElements elements without forming the
// product. With integer division, rows <= kMaxElements / cols holds exactly when rows * cols <=
// kMaxElements. Were kMaxElements 10 and cols 3, 10 / 3 = 3 lets rows 3 (9 elements) pass and
// turns rows 4 (12) away.
bool NumericArray::sizeAllowed(std::int64_t rows, std::int64_t cols) {
    if (rows < 0 || cols < 0) return false;
    // A shape with a zero side holds no elements and is allowed. Answering here also keeps cols
    // from being zero in the division below.
    if (rows == 0 || cols == 0) return true;
    return rows <= kMaxElements / cols;
}

NumericArray::~NumericArray() = default;
// Copying into or out of a bare array does nothing; clone leaves the caller's pointer as it was.
void NumericArray::assign(const NumericArray*) {}
void NumericArray::clone(NumericArray**) const {}
// A bare array reads as 0 by 0, so a loop over rows() * cols() elements, such as textOf's in the
// named-call code, makes no passes.
int NumericArray::rows() const { return 0; }
int NumericArray::cols() const { return 0; }
int NumericArray::anyZero() const { return 0; }
int NumericArray::anyZeroReal() const { return 0; }
// Element writes are dropped, since the base has no storage to write into.
void NumericArray::setElementFrom(int, int, const NumericArray*, int, int) {}
void NumericArray::setNotElementFrom(int, int, const NumericArray*, int, int) {}
void NumericArray::setComplexElement(int, int, double, double) {}
void NumericArray::setElement(int, int, double) {}
// The sort and the factorizations write none of their output pointers and answer 0.
void NumericArray::sort(NumericArray**, NumericArray**) const {}
int NumericArray::chol(NumericArray**, const char*) const { return 0; }
int NumericArray::qr(NumericArray**, NumericArray**, NumericArray**, const char*, int) const { return 0; }
int NumericArray::lu(NumericArray**, NumericArray**) const { return 0; }
int NumericArray::svd(NumericArray**, NumericArray**, NumericArray**) const { return 0; }
// Both kind queries answering 0 is what sends a bare array to delete in release.
int NumericArray::isReal() const { return 0; }
int NumericArray::isComplex() const { return 0; }
int NumericArray::reservedQuery() const { return 0; }
int NumericArray::isScalar() const { return 0; }
NumericArray* NumericArray::toRealArray() const { return nullArray(); }
void NumericArray::reshape(int, int) {}
void NumericArray::makeUnique() {}
NumericArray* NumericArray::toRowVector() const { return nullArray(); }
// Answers null, as there is no storage behind a bare array.
double* NumericArray::data() const { return nullptr; }
// Each operation from here on allocates a new bare array, which the caller owns and frees through
// release. Because of std::nothrow, a failed allocation yields null instead of throwing.
NumericArray* NumericArray::round() const { return nullArray(); }
NumericArray* NumericArray::fix() const { return nullArray(); }
NumericArray* NumericArray::ceil() const { return nullArray(); }
NumericArray* NumericArray::floor() const { return nullArray(); }
NumericArray* NumericArray::inverse() const { return nullArray(); }
NumericArray* NumericArray::sum(double) const { return nullArray(); }
NumericArray* NumericArray::prod(double) const { return nullArray(); }
NumericArray* NumericArray::mean(double) const { return nullArray(); }
NumericArray* NumericArray::cumsum(double) const { return nullArray(); }
NumericArray* NumericArray::cumprod(double) const { return nullArray(); }
NumericArray* NumericArray::det() const { return nullArray(); }
NumericArray* NumericArray::transpose() const { return nullArray(); }
NumericArray* NumericArray::trace() const { return nullArray(); }
NumericArray* NumericArray::rcond() const { return nullArray(); }
// The operand is ignored; the answer is bare whatever the operand holds.
NumericArray* NumericArray::add(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::subtract(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::multiplyElements(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::divideElements(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::matrixProduct(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::powerElements(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::solve(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::concat(const NumericArray*, int) const { return nullArray(); }
NumericArray* NumericArray::sign() const { return nullArray(); }
NumericArray* NumericArray::greater(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::greaterEqual(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::less(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::lessEqual(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::equal(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::notEqual(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::logicalAnd(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::logicalOr(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::isNan() const { return nullArray(); }
NumericArray* NumericArray::isInf() const { return nullArray(); }
NumericArray* NumericArray::isFinite() const { return nullArray(); }
NumericArray* NumericArray::abs() const { return nullArray(); }
NumericArray* NumericArray::cos() const { return nullArray(); }
NumericArray* NumericArray::cosh() const { return nullArray(); }
NumericArray* NumericArray::exp() const { return nullArray(); }
NumericArray* NumericArray::sin() const { return nullArray(); }
NumericArray* NumericArray::sinh() const { return nullArray(); }
NumericArray* NumericArray::tan() const { return nullArray(); }
NumericArray* NumericArray::tanh() const { return nullArray(); }
NumericArray* NumericArray::atan2(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::asin() const { return nullArray(); }
NumericArray* NumericArray::acos() const { return nullArray(); }
NumericArray* NumericArray::atan() const { return nullArray(); }
NumericArray* NumericArray::conj() const { return nullArray(); }
NumericArray* NumericArray::zerosLike() const { return nullArray(); }
// Element reads answer 0.0 for any position, with no range check, since there is nothing to index.
double NumericArray::imagAt(int, int) const { return 0.0; }
NumericArray* NumericArray::imag() const { return nullArray(); }
double NumericArray::realAt(int, int) const { return 0.0; }
NumericArray* NumericArray::real() const { return nullArray(); }
NumericArray* NumericArray::log() const { return nullArray(); }
NumericArray* NumericArray::sqrt() const { return nullArray(); }
NumericArray* NumericArray::rem(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::select(const IntVec&, const IntVec&) const { return nullArray(); }
NumericArray* NumericArray::selectLinear(const IntVec&) const { return nullArray(); }
NumericArray* NumericArray::maxElements(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::max(int) const { return nullArray(); }
NumericArray* NumericArray::minElements(const NumericArray*) const { return nullArray(); }
NumericArray* NumericArray::min(int) const { return nullArray(); }
NumericArray* NumericArray::fillExponential(ExponentialGenerator) const { return nullArray(); }
NumericArray* NumericArray::fillNormal(NormalGenerator) const { return nullArray(); }
NumericArray* NumericArray::fillUniform(UniformGenerator) const { return nullArray(); }
// minValue and maxValue answer 0.0 rather than an array.
double NumericArray::minValue() const { return 0.0; }
double NumericArray::maxValue() const { return 0.0; }
// The transforms leave the output vector pointer and the plan cache untouched.
NumericArray* NumericArray::fft(DComplexVec**, FftPlanCache*) const { return nullArray(); }
NumericArray* NumericArray::ifft(DComplexVec**, FftPlanCache*) const { return nullArray(); }
