#pragma once
// PlotRoutineGuard - keeps the installed moveto, lineto and fill routines of a
// plotting state and puts them back when it goes out of scope, so a 3-D part
// that installs its projecting routines leaves the state as it found it on
// every path out, early returns and refusals included.

#include "engine/graphics/plot/PlotState.h"

namespace plot {

class PlotRoutineGuard {
public:
    explicit PlotRoutineGuard(PlotState& s) : s_(s), move_(s.moveTo), line_(s.lineTo), fill_(s.view3d.fill) {}
    ~PlotRoutineGuard() {
        s_.moveTo = move_;
        s_.lineTo = line_;
        s_.view3d.fill = fill_;
    }
    PlotRoutineGuard(const PlotRoutineGuard&) = delete;
    PlotRoutineGuard& operator=(const PlotRoutineGuard&) = delete;

private:
    PlotState& s_;
    PointFn move_, line_;
    FillFn fill_;
};

}  // namespace plot
