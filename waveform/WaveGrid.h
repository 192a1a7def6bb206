#pragma once
// The grid lines a waveform view draws behind its trace, in the logical drawing area:
// horizontal lines every value spacing from the middle of the extent outward and vertical
// lines every time spacing from the extent's first index, plus the centre line, which
// every view draws. The spacings come from the settings and may be anything a file held,
// so a step that is not a finite number above 5 units gives no lines of that direction
// (a frequency of 0 gives no grid, not an endless one), and the lines are bounded by the
// drawing area whatever the extent maps to.

#include <vector>

class GridLines;
class Waveform;

class WaveGrid {
public:
    struct Line {
        int x1, y1, x2, y2;
    };

    // vtMode: the settings' MentalMode is 1; frequency: their block frequency.
    WaveGrid(const Waveform& w, const GridLines& grid, bool vtMode, double frequency);

    // The grid lines, horizontal ones first (empty when the record's switch is off).
    const std::vector<Line>& lines() const { return lines_; }
    // The y of the centre line (drawn from x 0 to 699 whether the grid is on or not).
    int centreY() const { return centreY_; }
    double valueStep() const { return valueStep_; }
    double timeStep() const { return timeStep_; }

private:
    std::vector<Line> lines_;
    int centreY_ = 0;
    double valueStep_ = 0.0;
    double timeStep_ = 0.0;
};
