/*
 * Implements the kit's products, dot products, reductions, moduli and real/complex conversions
 * declared in KitMath.h. Matrix products go to CBLAS gemm when every dimension is positive and
 * fits 32 bits, and otherwise fall back to a column-order triple loop. The matrix-times-vector
 * overloads view the vector as a one-column matrix and reuse the matrix product. Reductions take
 * strided slices, so the header's vector overloads and matrix rows or columns all reach the same
 * loops.
 */
#include "platform/numerics/KitMath.h"

#include <cmath>
#include <limits>

#include "platform/numerics/LapackSupport.h"

namespace {

// Loops run j, l, i so the innermost loop walks a column of a and a column of c contiguously. The
// sums rely on c starting zero-filled, which the (rows, cols) constructor provides.
template <class Mat>
Mat naiveProduct(const Mat& a, const Mat& b) {
    Mat c(a.rows(), b.cols());
    for (KitIndex j = 0; j < b.cols(); ++j)
        for (KitIndex l = 0; l < a.cols(); ++l) {
            auto blj = b(l, j);
            for (KitIndex i = 0; i < a.rows(); ++i) c(i, j) += kitMultiply(a(i, l), blj);
        }
    return c;
}

}  // namespace

DoubleGenMat kitProduct(const DoubleGenMat& a, const DoubleGenMat& b) {
    // A mismatched or empty inner size gives a zero matrix of the outer sizes, e.g. 3×0 times 0×4
    // gives a 3×4 zero matrix, and BLAS is never handed k = 0.
    if (a.cols() != b.rows() || a.cols() == 0) return DoubleGenMat(a.rows(), b.cols());
    // A zero outer size, or any size above INT_MAX, takes the loop. With rows(a) or cols(b) zero,
    // the loop writes nothing and returns the empty result.
    if (!lapackDims(a.rows(), a.cols()) || !lapackDims(b.cols())) return naiveProduct(a, b);
    // Leaving c unset is fine because beta is 0.0, and gemm with beta zero does not read C.
    auto c = DoubleGenMat::makeUninitialized(a.rows(), b.cols());
    int m = static_cast<int>(a.rows()), n = static_cast<int>(b.cols()), k = static_cast<int>(a.cols());
    // The leading dimensions are the row counts m and k because kit matrices are contiguous in
    // column order.
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, 1.0, a.data(), m, b.data(), k, 0.0, c.data(), m);
    return c;
}

DComplexGenMat kitProduct(const DComplexGenMat& a, const DComplexGenMat& b) {
    if (a.cols() != b.rows() || a.cols() == 0) return DComplexGenMat(a.rows(), b.cols());
    if (!lapackDims(a.rows(), a.cols()) || !lapackDims(b.cols())) return naiveProduct(a, b);
    DComplexGenMat c(a.rows(), b.cols());
    int m = static_cast<int>(a.rows()), n = static_cast<int>(b.cols()), k = static_cast<int>(a.cols());
    const DComplex one(1.0, 0.0), zero(0.0, 0.0);
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, &one, a.data(), m, b.data(), k, &zero, c.data(), m);
    return c;
}

DoubleVec kitProduct(const DoubleGenMat& a, const DoubleVec& x) {
    // If x's length is not cols(a), the product returns rows(a) zeros.
    DoubleGenMat xm(x, x.length(), 1);
    return kitProduct(a, xm).asVector();
}

DComplexVec kitProduct(const DComplexGenMat& a, const DComplexVec& x) {
    DComplexGenMat xm(x, x.length(), 1);
    return kitProduct(a, xm).asVector();
}

double kitDot(const DoubleVec& a, const DoubleVec& b) {
    double s = 0.0;
    // Only the shorter length is paired; lengths 3 and 5 sum three products.
    for (KitIndex i = 0, n = std::min(a.length(), b.length()); i < n; ++i) s += a[i] * b[i];
    return s;
}

DComplex kitDot(const DComplexVec& a, const DComplexVec& b) {
    DComplex s(0.0, 0.0);
    for (KitIndex i = 0, n = std::min(a.length(), b.length()); i < n; ++i) s += kitMultiply(a[i], b[i]);
    return s;
}

double kitSum(KitSlice<const double> v) {
    double s = 0.0;
    for (KitIndex i = 0; i < v.length(); ++i) s += v[i];
    return s;
}

DComplex kitSum(KitSlice<const DComplex> v) {
    // The real and imaginary parts are summed in separate doubles and combined at the end.
    double re = 0.0, im = 0.0;
    for (KitIndex i = 0; i < v.length(); ++i) {
        re += v[i].real();
        im += v[i].imag();
    }
    return DComplex(re, im);
}

// An empty slice gives 0.0 / 0.0, which is NaN.
double kitMean(KitSlice<const double> v) { return kitSum(v) / static_cast<double>(v.length()); }

DComplex kitMean(KitSlice<const DComplex> v) {
    DComplex s = kitSum(v);
    double n = static_cast<double>(v.length());
    return DComplex(s.real() / n, s.imag() / n);
}

double kitMinValue(KitSlice<const double> v) {
    if (v.length() == 0) return std::numeric_limits<double>::quiet_NaN();
    KitIndex first = 0;
    while (first + 1 < v.length() && std::isnan(v[first])) ++first;
    double best = v[first];
    for (KitIndex i = first + 1; i < v.length(); ++i)
        if (v[i] < best) best = v[i];
    return best;
}

double kitMaxValue(KitSlice<const double> v) {
    if (v.length() == 0) return std::numeric_limits<double>::quiet_NaN();
    KitIndex first = 0;
    while (first + 1 < v.length() && std::isnan(v[first])) ++first;
    double best = v[first];
    for (KitIndex i = first + 1; i < v.length(); ++i)
        if (v[i] > best) best = v[i];
    return best;
}

DoubleVec kitAbs(const DoubleVec& v) {
    return v.apply([](double x) { return std::fabs(x); });
}

DoubleVec kitAbs(const DComplexVec& v) {
    auto r = DoubleVec::makeUninitialized(v.length());
    // hypot gives the modulus without squaring overflow, so (1e200, 1e200) yields about 1.41e200.
    for (KitIndex i = 0; i < v.length(); ++i) r[i] = std::hypot(v[i].real(), v[i].imag());
    return r;
}

DoubleGenMat kitAbs(const DoubleGenMat& m) {
    return m.apply([](double x) { return std::fabs(x); });
}

DoubleGenMat kitAbs(const DComplexGenMat& m) {
    auto r = DoubleGenMat::makeUninitialized(m.rows(), m.cols());
    for (KitIndex k = 0; k < m.length(); ++k) r[k] = std::hypot(m[k].real(), m[k].imag());
    return r;
}

DComplexVec kitToComplex(const DoubleVec& v) {
    auto r = DComplexVec::makeUninitialized(v.length());
    for (KitIndex i = 0; i < v.length(); ++i) r[i] = DComplex(v[i], 0.0);
    return r;
}

DComplexGenMat kitToComplex(const DoubleGenMat& m) {
    auto r = DComplexGenMat::makeUninitialized(m.rows(), m.cols());
    for (KitIndex k = 0; k < m.length(); ++k) r[k] = DComplex(m[k], 0.0);
    return r;
}

DComplexGenMat kitToComplex(const DoubleGenMat& re, const DoubleGenMat& im) {
    DComplexGenMat r(re.rows(), re.cols());
    KitIndex n = std::min(re.length(), im.length());
    // The shape comes from re. Positions that im does not reach get imaginary part 0, and any
    // extra elements of im are ignored.
    for (KitIndex k = 0; k < re.length(); ++k) r[k] = DComplex(re[k], k < n ? im[k] : 0.0);
    return r;
}

DoubleGenMat kitReal(const DComplexGenMat& m) {
    auto r = DoubleGenMat::makeUninitialized(m.rows(), m.cols());
    for (KitIndex k = 0; k < m.length(); ++k) r[k] = m[k].real();
    return r;
}

DoubleGenMat kitImag(const DComplexGenMat& m) {
    auto r = DoubleGenMat::makeUninitialized(m.rows(), m.cols());
    for (KitIndex k = 0; k < m.length(); ++k) r[k] = m[k].imag();
    return r;
}

DComplexGenMat kitConj(const DComplexGenMat& m) {
    return m.apply([](DComplex z) { return DComplex(z.real(), -z.imag()); });
}

DoubleVec kitReal(const DComplexVec& v) {
    auto r = DoubleVec::makeUninitialized(v.length());
    for (KitIndex i = 0; i < v.length(); ++i) r[i] = v[i].real();
    return r;
}

DoubleVec kitImag(const DComplexVec& v) {
    auto r = DoubleVec::makeUninitialized(v.length());
    for (KitIndex i = 0; i < v.length(); ++i) r[i] = v[i].imag();
    return r;
}
