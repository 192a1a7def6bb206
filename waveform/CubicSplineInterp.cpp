/*
 * Fits one clamped cubic spline through the control points and writes its values over the samples
 * from the first to the last control index. fit takes the end slopes from the existing samples,
 * solves for the second derivatives and then evaluates each sample through valueAt. valueAt reads
 * points_ and the second derivatives, which fit holds only until it returns.
 */
#include "waveform/CubicSplineInterp.h"

#include <algorithm>

#include "waveform/DataPointList.h"

namespace {

// The slope of the samples at index k, per sample: forward difference, else backward.
double sampleSlope(const DataPointList* samples, std::int32_t k) {
    // Slopes are per sample because the control points' x values are sample indices. An index
    // outside the samples, or a list of one sample, gives slope 0.
    int n = samples ? samples->count() : 0;
    if (k < 0 || k >= n) return 0.0;
    if (k + 1 < n) return samples->at(k + 1) - samples->at(k);
    if (k - 1 >= 0) return samples->at(k) - samples->at(k - 1);
    return 0.0;
}

}  // namespace

std::int32_t CubicSplineInterp::fit(DataPointList* samples, SampleRange range, const ControlPoint* points, int n) {
    points_ = points;
    count_ = n;
    if (n < 1) return ok;
    // hi keeps clamp's lower bound at or below its upper bound, even when the range is given high
    // to low.
    std::int32_t hi = std::max(range.low, range.high);
    std::int32_t firstWritten = std::clamp(points[0].index, range.low, hi);
    std::int32_t lastWritten = std::clamp(points[n - 1].index, range.low, hi);
    if (n < 2) {
        startSlope_ = endSlope_ = 0.0;
    } else {
        startSlope_ = sampleSlope(samples, points[0].index);
        endSlope_ = sampleSlope(samples, points[n - 1].index);
    }
    std::vector<double>& y2 = secondDerivatives_;
    y2.assign(static_cast<std::size_t>(n), 0.0);
    if (n >= 2) {
        auto x = [&](int i) { return double(points[i].index); };
        auto y = [&](int i) { return points[i].value; };
        std::vector<double> u(static_cast<std::size_t>(n - 1), 0.0);
        // The start row carries the start slope; the loop then eliminates each row with the one
        // before it, and back substitution fills y2 from the last row to the first.
        y2[0] = -0.5;
        u[0] = (3 / (x(1) - x(0))) * ((y(1) - y(0)) / (x(1) - x(0)) - startSlope_);
        for (int i = 1; i <= n - 2; ++i) {
            double sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
            double p = sig * y2[i - 1] + 2;
            y2[i] = (sig - 1) / p;
            double d = (y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1));
            u[i] = (6 * d / (x(i + 1) - x(i - 1)) - sig * u[i - 1]) / p;
        }
        double qn = 0.5;
        double un = (3 / (x(n - 1) - x(n - 2))) * (endSlope_ - (y(n - 1) - y(n - 2)) / (x(n - 1) - x(n - 2)));
        y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1);
        for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
    }
    std::int32_t code = ok;
    if (!samples || samples->count() == 0) {
        code = noStorage;
    } else {
        // i is 64-bit so that the loop still ends when lastWritten is the largest int32. The first
        // valueAt that fails stops the writing, and its code is returned.
        for (std::int64_t i = firstWritten; i <= lastWritten; ++i) {
            double v = 0.0;
            code = valueAt(static_cast<std::int32_t>(i), v);
            if (code != ok) break;
            samples->set(static_cast<int>(i), v);
        }
    }
    // Once the second derivatives are freed, a valueAt call after fit finds a size mismatch,
    // returns ok and leaves value as it was.
    secondDerivatives_.clear();
    secondDerivatives_.shrink_to_fit();
    return code;
}

std::int32_t CubicSplineInterp::valueAt(std::int32_t i, double& value) {
    const std::vector<double>& y2 = secondDerivatives_;
    if (!points_ || count_ < 1 || y2.size() != static_cast<std::size_t>(count_)) return ok;
    // The binary search needs the points sorted by index. With indices 0, 10, 20 and i 15, point 1
    // at index 10 is not above 15, so klo becomes 1 and khi stays 2; then a and b are both 0.5.
    int klo = 0, khi = count_ - 1;
    while (khi - klo > 1) {
        int k = (khi + klo) / 2;
        if (points_[k].index > i)
            khi = k;
        else
            klo = k;
    }
    double xlo = points_[klo].index, xhi = points_[khi].index;
    double ylo = points_[klo].value, yhi = points_[khi].value;
    double h = xhi - xlo;
    if (h != 0) {
        double a = (xhi - i) / h, b = (i - xlo) / h;
        value = a * ylo + b * yhi + ((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) * h * h / 6;
        return ok;
    }
    // h is 0 when two control points share an index, and also with one control point, where klo
    // and khi are both 0.
    value = (i - xlo) * yhi + (xhi - i) * ylo;
    return sharedSplineIndex;
}
