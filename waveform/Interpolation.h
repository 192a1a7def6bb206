#pragma once
// Turns a few control points into sample values for the drawing tools, writing straight
// into a waveform's sample list within a sample range (the waveform's extent). The base
// fits segment by segment through prepareSegment and valueAt; LinearInterp joins
// consecutive points by straight lines, CubicSplineInterp fits one clamped cubic spline
// through all of them. Result codes: 0 success, 50 the list has no storage, 2344 two
// spline points share an index, 9999 two consecutive linear points share an index.

#include <cstdint>

class DataPointList;

struct ControlPoint {
    std::int32_t index;
    double value;
};

struct SampleRange {
    std::int32_t low;
    std::int32_t high;
};

class Interpolation {
public:
    static constexpr std::int32_t ok = 0;
    static constexpr std::int32_t noStorage = 50;
    static constexpr std::int32_t sharedSplineIndex = 2344;
    static constexpr std::int32_t sharedLinearIndex = 9999;

    virtual ~Interpolation() = default;
    virtual std::int32_t fit(DataPointList* samples, SampleRange range, const ControlPoint* points, int count);
    virtual std::int32_t fitSegment(DataPointList* samples, SampleRange range, const ControlPoint* points, int j,
                                    int count);
    virtual std::int32_t prepareSegment(const ControlPoint* points, int j, int count) = 0;
    virtual std::int32_t valueAt(std::int32_t index, double& value) = 0;
};
