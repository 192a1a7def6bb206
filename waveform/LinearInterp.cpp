/*
 * Stores a segment as its lower-index point and a slope; ordering the points first gives the same
 * line either way round.
 */
#include "waveform/LinearInterp.h"

#include <utility>

std::int32_t LinearInterp::prepareSegment(const ControlPoint* points, int j, int) {
    ControlPoint a = points[j], b = points[j + 1];
    if (b.index < a.index) std::swap(a, b);
    x0_ = a.index;
    y0_ = a.value;
    double dx = double(b.index) - double(a.index);
    // Equal indices give a zero slope and an error code.
    if (dx == 0) {
        slope_ = 0.0;
        return sharedLinearIndex;
    }
    slope_ = (b.value - y0_) / dx;
    return ok;
}

std::int32_t LinearInterp::valueAt(std::int32_t index, double& value) {
    value = (double(index) - x0_) * slope_ + y0_;
    return ok;
}
