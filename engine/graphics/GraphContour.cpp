// The contour commands of GraphCommands: contour (plain lines) and cntrlb
// (lines with their level written along them). They check and keep the
// heights, levels and grid coordinates in the current slot and draw it; the
// heights go to the plotting library's tracers through HeightGrid, whose rule
// puts the matrix's columns along x.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/HeightGrid.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotContour.h"

namespace {

constexpr int argKindReal = 5;

// Levels a count argument may ask for.
constexpr int fewestLevels = 2;
constexpr int mostLevels = 40;

// n values evenly from lo to hi, both included; spread as weighted means so that ends of
// opposite sign near the largest doubles give finite levels.
std::vector<double> evenly(double lo, double hi, int n) {
    std::vector<double> v(static_cast<size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        const double f = n > 1 ? static_cast<double>(k) / (n - 1) : 0;
        v[static_cast<size_t>(k)] = k == n - 1 && n > 1 ? hi : lo * (1 - f) + hi * f;
    }
    return v;
}

void keep(GraphSlot::Data& to, const double* data, int rows, int cols) {
    to.values.assign(data, data + static_cast<size_t>(rows) * static_cast<size_t>(cols));
    to.rows = rows;
    to.cols = cols;
}

void oneToN(GraphSlot::Data& to, int n) {
    to.values.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) to.values[static_cast<size_t>(i)] = i + 1;
    to.rows = 1;
    to.cols = n;
}

}  // namespace

void GraphCommands::contourCommand(CommandCells&, int kind, int inCount, SymbolEntry** ins) {
    selectTarget();
    resetSlot();
    GraphSlot& s = cur();
    s.kind = kind;
    // Three arguments draw the slot's previous data again as this kind.
    if (inCount != 3) {
        const Arg z = argOf(ins[0]);
        if (!z.real() || z.rows < 2 || z.cols < 2) {
            raiseArgError(argKindReal);
            return;
        }
        Arg x, y;
        if (inCount == 4) {
            x = argOf(ins[2]);
            y = argOf(ins[3]);
            if (!x.real() || !y.real()) {
                raiseArgError(argKindReal);
                return;
            }
        }
        if (inCount >= 2) {
            if (!readLevels(argOf(ins[1]), z)) return;
        } else {
            double lo = 0, hi = 0;
            range(z, false, &lo, &hi);
            s.levels = evenly(lo, hi, plot_.colorCount - 1);
        }
        keep(s.z, z.data, z.rows, z.cols);
        if (inCount == 4) {
            keep(s.x, x.data, x.rows, x.cols);
            keep(s.y, y.data, y.rows, y.cols);
        } else {
            oneToN(s.x, z.cols);
            oneToN(s.y, z.rows);
        }
    }
    renderContour();
}

bool GraphCommands::readLevels(const Arg& n, const Arg& z) {
    GraphSlot& s = cur();
    if (!n.real() || (n.count() == 1 && std::isnan(n.data[0]))) {
        raiseArgError(argKindReal);
        return false;
    }
    if (n.count() == 1) {
        const double count = std::clamp(n.data[0] + 0.5, double(fewestLevels), double(mostLevels));
        double lo = 0, hi = 0;
        range(z, false, &lo, &hi);
        s.levels = evenly(lo, hi, static_cast<int>(count));
    } else {
        s.levels.assign(n.data, n.data + n.count());
    }
    return true;
}

void GraphCommands::renderContour() {
    GraphSlot& s = cur();
    HeightGrid grid;
    if (!grid.assign(s.z.values.data(), s.z.rows, s.z.cols)) {
        raiseArgError(argKindReal);
        return;
    }
    auto asArg = [](const GraphSlot::Data& d) {
        Arg a;
        a.data = d.values.data();
        a.rows = d.rows;
        a.cols = d.cols;
        a.isArray = true;
        return a;
    };
    // Only finite coordinates count; a grid without any spans 0..1.
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    range(asArg(s.x), false, &x0, &x1);
    range(asArg(s.y), false, &y0, &y1);
    if (s.autoscale && !axisFixed_ && !addsToAxes()) setLimits(x0, x1, y0, y1);
    range(asArg(s.z), false, &s.zmin, &s.zmax);

    beginDrawing(0);
    plot::ClipSave save;
    plot::plotClipToViewport(plot_, &save);
    const int nlevels = static_cast<int>(s.levels.size());
    if (s.kind == 3) {
        plot::plotContourB(plot_, grid.data(), grid.ld(), grid.nx(), grid.ny(), x0, x1, y0, y1, nlevels,
                           s.levels.data(), 1);
    } else {
        std::vector<char> labels(s.levels.size() * plot::contourLabelSize);
        std::vector<int> colours(s.levels.size()), styles(s.levels.size(), 0);
        for (size_t k = 0; k < s.levels.size(); ++k) {
            plot::plotFormatLevel(s.levels[k], plot::levelTwoDigits, labels.data() + k * plot::contourLabelSize,
                                  plot::contourLabelSize);
            colours[k] = static_cast<int>(k) + 1;
        }
        // The level labels are as tall as the axes' tick labels: at a tenth of a page unit they
        // were a few pixels high in a window of the default size.
        const double labelSize = std::max(0.1, plot_.labelHeight);
        plot::plotContourA(plot_, grid.data(), grid.ld(), grid.nx(), grid.ny(), x0, x1, y0, y1, nlevels,
                           s.levels.data(), colours.data(), styles.data(), labels.data(), labelSize, 2.0, 0.85);
    }
    plot::plotRestoreClip(plot_, save);
    endDrawing();
}
