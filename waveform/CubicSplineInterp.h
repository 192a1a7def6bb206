#pragma once
// One clamped cubic spline through all control points: the end slopes are those of the
// existing samples at the first and last control point, the second derivatives come from
// the tridiagonal system solved by elimination and back substitution, and each sample
// between the first and last control index (held within the range) is evaluated on it.

#include <vector>

#include "waveform/Interpolation.h"

class CubicSplineInterp : public Interpolation {
public:
    std::int32_t fit(DataPointList* samples, SampleRange range, const ControlPoint* points, int count) override;
    // Not used by the spline's own fit.
    std::int32_t prepareSegment(const ControlPoint*, int, int) override { return ok; }
    std::int32_t valueAt(std::int32_t index, double& value) override;

    double startSlope() const { return startSlope_; }
    double endSlope() const { return endSlope_; }

private:
    std::vector<double> secondDerivatives_;
    double startSlope_ = 0.0;
    double endSlope_ = 0.0;
    const ControlPoint* points_ = nullptr;
    int count_ = 0;
};
