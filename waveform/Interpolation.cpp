/*
 * Fits segment by segment: prepareSegment readies the subclass for points j and j + 1, then
 * valueAt writes every index between them.
 */
#include "waveform/Interpolation.h"

#include <algorithm>

#include "waveform/DataPointList.h"

std::int32_t Interpolation::fit(DataPointList* samples, SampleRange range, const ControlPoint* points, int count) {
    for (int j = 0; j + 1 < count; ++j) {
        std::int32_t code = fitSegment(samples, range, points, j, count);
        if (code != ok) return code;
    }
    return ok;
}

std::int32_t Interpolation::fitSegment(DataPointList* samples, SampleRange range, const ControlPoint* points, int j,
                                       int count) {
    std::int32_t code = prepareSegment(points, j, count);
    if (code != ok) return code;
    // Both ends are clamped into the range, a high below low counting as low; the segment's own
    // code is returned before the storage check.
    std::int32_t a = std::clamp(points[j].index, range.low, std::max(range.low, range.high));
    std::int32_t b = std::clamp(points[j + 1].index, range.low, std::max(range.low, range.high));
    if (b < a) std::swap(a, b);
    if (!samples || samples->count() == 0) return noStorage;
    // A 64-bit counter, so a b at the int32 maximum still ends the loop.
    for (std::int64_t i = a; i <= b; ++i) {
        double v = 0.0;
        code = valueAt(static_cast<std::int32_t>(i), v);
        if (code != ok) return code;
        samples->set(static_cast<int>(i), v);
    }
    return ok;
}
