/*
 * Holds one array either as a view of argument data or as an owned buffer, and reads it by lines.
 * transposed_ chooses rows or columns without moving any data. Each attach, create or ramp first
 * releases the old state. Owned arrays keep data_ pointing into owned_, so any code that replaces
 * owned_ must point data_ at the new buffer again.
 */
#include "engine/graphics/ArrayArg.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/CellArg.h"

void ArrayArg::attach(const ModuleApi* services, SymbolEntry* cell) {
    const CellArg a = CellArg::read(services, cell);
    attachData(a.data, a.rows, a.cols, a.isComplex, a.isString);
}

void ArrayArg::attachTransposed(const ModuleApi* services, SymbolEntry* cell) {
    attach(services, cell);
    transpose();
}

void ArrayArg::attachData(const double* data, int rows, int cols, bool isComplex, bool isString) {
    // Releasing first means rejected input (null data or a zero dimension) leaves the array empty
    // rather than stale.
    release();
    if (data == nullptr || rows <= 0 || cols <= 0) return;
    data_ = data;
    rows_ = rows;
    cols_ = cols;
    // The string mark wins over the complex one; a 1x1 matrix gets the scalar type, and any larger
    // one gets the array type.
    if (isString)
        type_ = string;
    else if (isComplex)
        type_ = rows * cols == 1 ? complexScalar : complexArray;
    else
        type_ = rows * cols == 1 ? real : realArray;
}

void ArrayArg::setOwned(int rows, int cols) {
    release();
    if (rows <= 0 || cols <= 0) return;
    owned_.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0.0);
    data_ = owned_.data();
    rows_ = rows;
    cols_ = cols;
    type_ = created;
}

void ArrayArg::create(int rows, int cols) { setOwned(rows, cols); }

void ArrayArg::linspace(int rows, int cols, double a, double b) {
    setOwned(rows, cols);
    const size_t n = owned_.size();
    for (size_t i = 0; i < n; ++i)
        owned_[i] = n == 1 ? a : a + static_cast<double>(i) * (b - a) / static_cast<double>(n - 1);
}

void ArrayArg::release() {
    // shrink_to_fit hands the owned buffer back instead of keeping its capacity, and transposed_
    // is reset so the next attach reads by columns.
    owned_.clear();
    owned_.shrink_to_fit();
    data_ = nullptr;
    rows_ = cols_ = 0;
    transposed_ = false;
    type_ = empty;
}

void ArrayArg::transpose() {
    if (type_ == empty) return;
    transposed_ = !transposed_;
}

const char* ArrayArg::typeName(int type) {
    switch (type) {
    case real:
        return "real";
    case realArray:
        return "real array";
    case complexScalar:
        return "complex";
    case complexArray:
        return "complex array";
    case string:
        return "string";
    case empty:
        return "[]";
    case undefined:
        return "undefined";
    default:
        return "unknown type";
    }
}

double ArrayArg::at(int line, int i) const {
    // Column-major storage: (row r, column c) is at r + c * rows.
    const size_t r = static_cast<size_t>(transposed_ ? line : i);
    const size_t c = static_cast<size_t>(transposed_ ? i : line);
    return data_[r + c * static_cast<size_t>(rows_)];
}

bool ArrayArg::minMax(double* lo, double* hi) const {
    const int n = count();
    if (data_ == nullptr || n <= 0) return false;
    // fmin and fmax return the other argument when one is NaN, so NaN elements are passed over
    // unless every element is NaN.
    double a = data_[0], b = data_[0];
    for (int i = 1; i < n; ++i) {
        a = std::fmin(a, data_[i]);
        b = std::fmax(b, data_[i]);
    }
    *lo = a;
    *hi = b;
    return true;
}

void ArrayArg::rowToString(char* text, int row, size_t size) const {
    if (type_ != string || text == nullptr || size == 0) return;
    const int last = lines() - 1;
    // The row is clamped into 0..lines()-1, so a negative row reads the first line and a row past
    // the end reads the last.
    const int line = row < 0 ? 0 : (row > last ? last : row);
    const size_t n = std::min(static_cast<size_t>(lineLength()), size - 1);
    for (size_t i = 0; i < n; ++i) {
        const double v = at(line, static_cast<int>(i));
        // A code is cut to its low byte; a value no character can hold reads as a blank.
        text[i] =
            std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<char>(static_cast<long>(v) & 0xFF) : ' ';
    }
    text[n] = '\0';
}

namespace {

// An array as series of points: a single line of one element per line is one series.
struct Series {
    const ArrayArg& a;
    int series, points;
    explicit Series(const ArrayArg& array)
        : a(array),
          series(array.lineLength() == 1 ? 1 : array.lines()),
          points(array.lineLength() == 1 ? array.lines() : array.lineLength()) {}
    // With one element per line, point j of the single series is line j's element, and k is
    // ignored.
    double at(int k, int j) const { return a.lineLength() == 1 ? a.at(j, 0) : a.at(k, j); }
};

}  // namespace

bool ArrayArg::polarToCartesian(ArrayArg& radii, ArrayArg& angles) {
    if (radii.data_ == nullptr || angles.data_ == nullptr) return false;
    const Series r(radii), t(angles);
    // Lengths must agree; a single radii series is shared by every angle series, but several radii
    // series need exactly as many angle series.
    if (r.points != t.points || (r.series > 1 && r.series != t.series)) return false;
    const int series = std::max(r.series, t.series), points = r.points;
    // The angles' sines and cosines are taken once, whichever series uses them.
    std::vector<double> cosines(static_cast<size_t>(t.series) * static_cast<size_t>(points)), sines(cosines.size());
    for (int k = 0; k < t.series; ++k)
        for (int j = 0; j < points; ++j) {
            const size_t i = static_cast<size_t>(k) * static_cast<size_t>(points) + static_cast<size_t>(j);
            cosines[i] = std::cos(t.at(k, j));
            sines[i] = std::sin(t.at(k, j));
        }
    std::vector<double> x(static_cast<size_t>(series) * static_cast<size_t>(points)), y(x.size());
    for (int k = 0; k < series; ++k)
        for (int j = 0; j < points; ++j) {
            const size_t i = static_cast<size_t>(k) * static_cast<size_t>(points) + static_cast<size_t>(j);
            const size_t ti =
                static_cast<size_t>(t.series == 1 ? 0 : k) * static_cast<size_t>(points) + static_cast<size_t>(j);
            const double rv = r.at(r.series == 1 ? 0 : k, j);
            x[i] = rv * cosines[ti];
            y[i] = rv * sines[ti];
        }
    // setOwned(points, series) lays column k out as series k, which matches index k * points + j
    // in x and y; after the vectors are moved in, data_ must point at the new buffer.
    angles.setOwned(points, series);
    angles.owned_ = std::move(x);
    angles.data_ = angles.owned_.data();
    radii.setOwned(points, series);
    radii.owned_ = std::move(y);
    radii.data_ = radii.owned_.data();
    return true;
}
