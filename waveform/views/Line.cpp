#include "waveform/views/Line.h"

#include <utility>

#include "waveform/LinearInterp.h"

Line::Line(QObject* parent) : CubicSpline(parent) { interp_ = std::make_unique<LinearInterp>(); }

bool Line::addPoint(Point p) {
    points_[++last_] = p;
    if (last_ < 1) return true;
    const Point older = points_[0], newer = points_[1];
    if (points_[0].x > points_[1].x) std::swap(points_[0], points_[1]);
    // The newer point starts the next segment; when the fit failed it is dropped instead.
    points_[0] = apply(2) ? newer : older;
    last_ = 0;
    return true;
}
