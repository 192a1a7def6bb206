#include "waveform/WaveGrid.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "waveform/GridLines.h"
#include "waveform/Waveform.h"

namespace {

// Lines this far outside the drawing area cannot show; the walk stops there.
constexpr double reach = 4.0 * (Waveform::W + Waveform::H);

bool usable(double step) { return std::isfinite(step) && step > 5.0; }

int truncated(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

WaveGrid::WaveGrid(const Waveform& w, const GridLines& grid, bool vtMode, double frequency) {
    const Waveform::Limits l = w.screenLimits();
    // The ends may lie anywhere in 32 bits (limits far outside the view): their
    // differences are taken in 64.
    const std::int64_t x0 = w.indexToX(l.first), x1 = w.indexToX(l.last);
    const std::int32_t yHigh = w.valueToY(l.upper), yLow = w.valueToY(l.lower);
    // Halved apart where their sum overflows, so limits near the largest doubles have a middle too.
    const double middle = (l.upper + l.lower) / 2;
    centreY_ = w.valueToY(std::isfinite(middle) ? middle : l.upper / 2 + l.lower / 2);
    const double v = w.valueReadout(yHigh);
    // The halving is an integer division of the two ends.
    valueStep_ = v == 0 ? 0.0 : std::fabs(double((std::int64_t(yLow) - yHigh) / 2) / v * grid.valueSpacing);
    const double g = grid.timeSpacing * 1000000.0;
    if (vtMode)
        timeStep_ = frequency * 1e-6 * x1 * g;
    else
        timeStep_ = (x1 - x0) / ((double(l.last) - l.first) / std::fabs(g));
    if (!grid.showGrid) return;

    if (usable(valueStep_) && yLow != yHigh) {
        const double span = std::fabs(double(yLow) - yHigh);
        for (int i = 0;; ++i) {
            const double d = i * (valueStep_ + 1);
            const double below = centreY_ + d, above = centreY_ - d;
            if (std::fabs(below) < reach) lines_.push_back({0, truncated(below), Waveform::W - 1, truncated(below)});
            if (std::fabs(above) < reach) lines_.push_back({0, truncated(above), Waveform::W - 1, truncated(above)});
            if (std::fabs(std::trunc(above)) >= span || d > reach) break;
        }
    }
    if (usable(timeStep_) && x1 != x0) {
        const double span = std::fabs(double(x1) - x0);
        for (int i = 0;; ++i) {
            const double x = x0 + std::trunc(i * timeStep_);
            if (std::fabs(x) < reach) lines_.push_back({truncated(x), yHigh, truncated(x), yLow});
            if (x >= span || i * timeStep_ > reach) break;
        }
    }
}
