/*
 * prepareSegment leaves one segment in these fields, and valueAt answers for that segment until
 * the next prepare.
 */
#pragma once
// Straight lines between consecutive control points.

#include "waveform/Interpolation.h"

class LinearInterp : public Interpolation {
public:
    std::int32_t prepareSegment(const ControlPoint* points, int j, int count) override;
    std::int32_t valueAt(std::int32_t index, double& value) override;

private:
    double slope_ = 0.0;
    std::int32_t x0_ = 0;
    double y0_ = 0.0;
};
