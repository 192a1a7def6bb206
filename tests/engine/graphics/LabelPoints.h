#pragma once
// LabelPoints - the points of the numbers in a picture's labels (the stroke text draws
// each as a closed line around a square one glyph unit across) and how one shows in an
// image the picture fills: the inked pixels around where it lies, and whether, smaller
// than a pixel yet at least half a pixel a unit, it stands clear of its neighbours in the
// text (four and a half units away), so that it should show as exactly one pixel.

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RecordingContext.h"

struct LabelPoint {
    double x, y;           // the middle, in logical units
    double width, height;  // its extent, in logical units
};

inline std::vector<LabelPoint> labelPoints(const RecordingContext& drawn) {
    std::vector<LabelPoint> points;
    for (const std::string& call : drawn.only("polyline")) {
        std::istringstream in(call.substr(9));
        std::vector<std::pair<double, double>> corners;
        double x = 0, y = 0;
        char comma = 0;
        while (in >> x >> comma >> y) corners.emplace_back(x, y);
        if (corners.size() != 5 || corners.front() != corners.back()) continue;
        double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
        for (const auto& [cx, cy] : corners)
            l = std::min(l, cx), r = std::max(r, cx), b = std::min(b, cy), t = std::max(t, cy);
        if (r - l > 0 && r - l <= 40 && t - b > 0 && t - b <= 40)
            points.push_back(LabelPoint{(l + r) / 2, (b + t) / 2, r - l, t - b});
    }
    return points;
}

struct PointShown {
    int inked = 0;       // inked pixels in the 3 by 3 around it
    bool alone = false;  // it should be exactly one of them
};

// The point in an image that the whole logical plane (0 to 10000 across, 5000 down to
// -5000) fills.
inline PointShown pointShown(const QImage& image, const LabelPoint& p) {
    const double px = p.x * image.width() / 10000, py = (p.y - 5000) * image.height() / -10000;
    const int cx = static_cast<int>(std::lround(px)), cy = static_cast<int>(std::lround(py));
    PointShown shown;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) shown.inked += QColor(image.pixel(cx + dx, cy + dy)) != QColor(Qt::white);
    const double across = p.width * image.width() / 10000, down = p.height * image.height() / 10000;
    shown.alone = std::min(across, down) >= 0.45 && std::max(across, down) < 1;
    return shown;
}
