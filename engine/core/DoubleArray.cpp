/*
 * Real-array operations whose result may have to be complex: square root, element power, extremes
 * and the Fourier transforms. Each first checks whether a real result suffices. If not, it builds
 * a ComplexArray itself or goes through onComplexCopy, which runs the same operation on a complex
 * copy. The element work uses the shared kernels mapElements and pairToReal and element functions
 * such as elemPower.
 */
#include "engine/core/DoubleArray.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/ArrayKernels.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/ElementFunctions.h"
#include "platform/numerics/KitMath.h"

using namespace arraykernels;

void DoubleArray::setRow(int i, const DoubleVec& v) { matrix_->setRow(i, v); }

NumericArray* DoubleArray::sqrt() const {
    // When storageOffered_ is false, the roots go straight into a fresh real result during the
    // scan. Otherwise the scan runs alone first and mapElements builds the result.
    if (!storageOffered_) {
        // A fresh result is written while the elements are checked, sparing a pass of its own;
        // a negative element sends the whole to the complex result below.
        DoubleArray* res = createUnfilled(rows(), cols());
        if (!res) return nullptr;
        const double* s = matrix_->data();
        double* d = res->matrix().data();
        const std::int64_t n = matrix_->length();
        std::int64_t k = 0;
        // Stops at the first negative element. NaN is not below 0, so it passes through as NaN.
        // For [4, -9] the loop stops at k = 1, the real result is destroyed, and the complex path
        // gives [2, 3i].
        for (; k < n && !(s[k] < 0); ++k) d[k] = std::sqrt(s[k]);
        if (k == n) return res;
        destroy(res);
    } else if (std::none_of(matrix_->data(), matrix_->data() + matrix_->length(), [](double x) { return x < 0; })) {
        return mapElements(*this, [](double x) { return std::sqrt(x); });
    }
    // A negative element x becomes 0 + sqrt(-x)i; every other element keeps its root as the real
    // part.
    ComplexArray* res = ComplexArray::create(rows(), cols());
    if (!res) return nullptr;
    const double* s = matrix_->data();
    DComplex* d = res->matrix().data();
    for (std::int64_t k = 0, n = matrix_->length(); k < n; ++k)
        d[k] = s[k] < 0 ? DComplex(0.0, std::sqrt(-s[k])) : DComplex(std::sqrt(s[k]), 0.0);
    return res;
}

NumericArray* DoubleArray::powerElements(const NumericArray* other) const {
    if (other->isComplex()) return onComplexCopy(*this, [&](NumericArray* c) { return c->powerElements(other); });
    const DoubleGenMat& a = *matrix_;
    const DoubleGenMat& b = static_cast<const DoubleArray*>(other)->matrix();
    const bool aOne = isOneByOne(this), bOne = isOneByOne(other);
    // A negative base needs complex only under an exponent that is not a whole 32-bit integer:
    // (-8)^3 stays real, (-8)^0.5 does not.
    auto needsComplex = [](double base, double e) { return base < 0 && !isWholeInt32(e); };
    bool complexNeeded = false;
    if (aOne) {
        for (KitIndex k = 0; k < b.length() && !complexNeeded; ++k) complexNeeded = needsComplex(a[0], b[k]);
    } else if (bOne) {
        for (KitIndex k = 0; k < a.length() && !complexNeeded; ++k) complexNeeded = needsComplex(a[k], b[0]);
    } else {
        // For unequal shapes only the block both matrices share is scanned.
        const KitIndex r = std::min(a.rows(), b.rows()), c = std::min(a.cols(), b.cols());
        for (KitIndex j = 0; j < c && !complexNeeded; ++j)
            for (KitIndex i = 0; i < r && !complexNeeded; ++i) complexNeeded = needsComplex(a(i, j), b(i, j));
    }
    if (complexNeeded) return onComplexCopy(*this, [&](NumericArray* c) { return c->powerElements(other); });
    return pairToReal(*this, other, elemPower);
}

namespace {
// max and min by their own dims code: -1 one value, 0 each row (rows x 1),
// 1 each column (1 x cols).
template <class Pick>
NumericArray* extreme(const DoubleGenMat& m, int dims, Pick pick) {
    return guarded([&]() -> NumericArray* {
        if (dims == 0) {
            DoubleGenMat r(m.rows(), 1);
            for (KitIndex i = 0; i < m.rows(); ++i) r(i, 0) = pick(m.row(i));
            return DoubleArray::adopt(std::move(r));
        }
        if (dims == 1) {
            DoubleGenMat r(1, m.cols());
            for (KitIndex j = 0; j < m.cols(); ++j) r(0, j) = pick(m.column(j));
            return DoubleArray::adopt(std::move(r));
        }
        // Any dims other than 0 or 1 gives one value over all elements.
        const double v = pick(m.all());
        return DoubleArray::fromData(&v, 1, 1);
    });
}
}  // namespace

NumericArray* DoubleArray::max(int dims) const {
    return extreme(*matrix_, dims, [](KitSlice<const double> s) { return kitMaxValue(s); });
}

NumericArray* DoubleArray::min(int dims) const {
    return extreme(*matrix_, dims, [](KitSlice<const double> s) { return kitMinValue(s); });
}

double DoubleArray::minValue() const { return kitMinValue(matrix_->all()); }
double DoubleArray::maxValue() const { return kitMaxValue(matrix_->all()); }

// ---- Fourier transforms: always complex ----

NumericArray* DoubleArray::fft(DComplexVec** twiddles, FftPlanCache* plans) const {
    // Transforms always run on a complex copy, even for purely real input.
    return onComplexCopy(*this, [&](NumericArray* c) { return c->fft(twiddles, plans); });
}

NumericArray* DoubleArray::ifft(DComplexVec** twiddles, FftPlanCache* plans) const {
    return onComplexCopy(*this, [&](NumericArray* c) { return c->ifft(twiddles, plans); });
}
