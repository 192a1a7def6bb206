#include "engine/graphics/plot/PlotContour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotText.h"

namespace plot {

namespace {

constexpr int stepI[4] = {0, 1, 0, -1};
constexpr int stepJ[4] = {1, 0, -1, 0};
constexpr double degreesPerRadian = 57.295779512896175;

// The grid of one call with its visited-edge flags: one byte per grid point, bit 1 for the
// edge to the next point in i, bit 2 for the edge to the next point in j.
class ContourGrid {
public:
    ContourGrid(const double* z, int ld, int nx, int ny, double xmin, double xmax, double ymin, double ymax)
        : z_(z), ld_(ld), nx_(nx), ny_(ny), xmin_(xmin), xmax_(xmax), ymin_(ymin), ymax_(ymax) {}

    // False when the grid cannot be traced; the flags are made here, sized from the grid.
    bool prepare() {
        if (z_ == nullptr || nx_ < 2 || ny_ < 2 || ld_ < nx_) return false;
        const long long points = static_cast<long long>(nx_) * static_cast<long long>(ny_);
        if (points > maxContourPoints) return false;
        try {
            flags_.assign(static_cast<size_t>(points), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void clearFlags() { std::fill(flags_.begin(), flags_.end(), uint8_t{0}); }

    int nx() const { return nx_; }
    int ny() const { return ny_; }
    bool inside(int i, int j) const { return i >= 0 && i < nx_ && j >= 0 && j < ny_; }
    double at(int i, int j) const {
        return z_[static_cast<size_t>(j) * static_cast<size_t>(ld_) + static_cast<size_t>(i)];
    }

    bool marked(int i, int j, int d) const { return (flags_[index(i, j, d)] & bit(d)) != 0; }
    void mark(int i, int j, int d) { flags_[index(i, j, d)] |= bit(d); }

    // The page point where the level crosses the edge from (i, j) in direction d.
    void crossing(const PlotState& s, int i, int j, int d, double level, double* px, double* py) const {
        const double zp = at(i, j), zq = at(i + stepI[d], j + stepJ[d]);
        // Heights further apart than the largest double are compared in halves, so the
        // fraction, and with it the picture, does not depend on the scale of the heights.
        const bool wide = !std::isfinite(zq - zp) || !std::isfinite(level - zp);
        double t = zp == zq ? 0 : wide ? (level / 2 - zp / 2) / (zq / 2 - zp / 2) : (level - zp) / (zq - zp);
        // Heights that are not finite give no fraction; the crossing stays on the edge.
        if (!(t >= 0)) t = 0;
        if (t > 1) t = 1;
        const double gi = i + t * stepI[d], gj = j + t * stepJ[d];
        const double x = xmin_ + gi / (nx_ - 1) * (xmax_ - xmin_);
        const double y = ymin_ + gj / (ny_ - 1) * (ymax_ - ymin_);
        plotWorldToPage(s, x, y, px, py);
    }

private:
    size_t index(int i, int j, int d) const {
        const int mi = std::min(i, i + stepI[d]), mj = std::min(j, j + stepJ[d]);
        return static_cast<size_t>(mj) * static_cast<size_t>(nx_) + static_cast<size_t>(mi);
    }
    static uint8_t bit(int d) { return (d & 1) != 0 ? 1 : 2; }

    const double* z_;
    int ld_, nx_, ny_;
    double xmin_, xmax_, ymin_, ymax_;
    std::vector<uint8_t> flags_;
};

// One level's tracing. The labelled tracer counts a height on the level as above it and
// runs its points through the label buffer; the plain tracer compares three-valued signs
// and draws straight away.
class LevelTracer {
public:
    LevelTracer(PlotState& s, ContourGrid& g, double level, bool labelled)
        : s_(s), g_(g), level_(level), labelled_(labelled) {}

    // Offers the edge from (i, j) in direction d as a start: when the level falls across it
    // the contour through it is followed to its end.
    void offer(int i, int j, int d) {
        const int qi = i + stepI[d], qj = j + stepJ[d];
        if (!g_.inside(i, j) || !g_.inside(qi, qj) || g_.marked(i, j, d)) return;
        if (!starts(g_.at(i, j), g_.at(qi, qj))) return;
        follow(i, j, d);
        // A closed line has marked its start edge on coming back; an open one marks it here,
        // so no later offer traces it again.
        g_.mark(i, j, d);
    }

    // The border inwards, ring by ring.
    void walkRings(bool flushEachRing) {
        const int nx = g_.nx(), ny = g_.ny();
        const int rings = static_cast<int>(std::min(nx * 0.5 + 0.5, ny * 0.5 + 0.5));
        for (int r = 0; r < rings; ++r) {
            for (int j = r; j <= ny - r - 2; ++j) offer(r, j, 0);
            for (int i = r; i <= nx - r - 2; ++i) offer(i, ny - r - 1, 1);
            for (int j = ny - r - 1; j >= r + 1; --j) offer(nx - r - 1, j, 2);
            for (int i = nx - r - 1; i >= r + 1; --i) offer(i, r, 3);
            if (flushEachRing) plotContourStart(s_, 0, 0);
        }
    }

    // Every edge of the grid: finds the closed lines the rings pass by, such as a small
    // loop round a single point inside the innermost ring.
    void walkAllEdges() {
        for (int j = 0; j < g_.ny(); ++j)
            for (int i = 0; i < g_.nx(); ++i)
                for (int d = 0; d < 2; ++d) {
                    offer(i, j, d);
                    offer(i + stepI[d], j + stepJ[d], d + 2);
                }
    }

private:
    bool starts(double zp, double zq) const {
        return labelled_ ? (zp - level_ >= 0 && zq - level_ < 0) : (zp > level_ && zq <= level_);
    }
    bool differ(double zp, double zq) const {
        if (labelled_) return (zp - level_ >= 0) != (zq - level_ >= 0);
        return plotSign(zp - level_) != plotSign(zq - level_);
    }
    void emit(int i, int j, int d, bool first) {
        double px = 0, py = 0;
        g_.crossing(s_, i, j, d, level_, &px, &py);
        if (labelled_)
            first ? plotContourStart(s_, px, py) : plotContourAdd(s_, px, py);
        else
            first ? plotMoveTo(s_, px, py) : plotLineTo(s_, px, py);
    }

    void follow(int i, int j, int d) {
        emit(i, j, d, true);
        int pi = i + stepI[d], pj = j + stepJ[d];
        // Every step marks an edge not marked before, so a walk is at most one step per edge.
        const long long cap = 2LL * g_.nx() * g_.ny() + 4;
        for (long long step = 0; step < cap; ++step) {
            int turn = -1;
            for (int k = 1; k <= 3; ++k) {
                const int nd = (d + k) % 4;
                const int qi = pi + stepI[nd], qj = pj + stepJ[nd];
                if (!g_.inside(qi, qj)) return;
                if (differ(g_.at(pi, pj), g_.at(qi, qj))) {
                    turn = nd;
                    break;
                }
                pi = qi;
                pj = qj;
            }
            if (turn < 0 || g_.marked(pi, pj, turn)) return;
            g_.mark(pi, pj, turn);
            emit(pi, pj, turn, false);
            d = (turn + 2) % 4;
        }
    }

    PlotState& s_;
    ContourGrid& g_;
    double level_;
    bool labelled_;
};

double length(double x, double y) { return std::hypot(x, y); }

void drawRun(PlotState& s) {
    ContourLabelBuffer& b = s.contourLabels;
    if (b.count < 2) return;
    plotMoveTo(s, b.x[b.head], b.y[b.head]);
    for (int k = 1; k < b.count; ++k) plotLineTo(s, b.x[b.at(k)], b.y[b.at(k)]);
}

void copyLabel(char* to, const char* from) {
    std::memset(to, 0, contourLabelSize);
    if (from == nullptr) return;
    size_t n = 0;
    while (n + 1 < static_cast<size_t>(contourLabelSize) && from[n] != '\0') ++n;
    std::memcpy(to, from, n);
}

}  // namespace

int plotSign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int plotContourB(PlotState& s, const double* z, int ld, int nx, int ny, double xmin, double xmax, double ymin,
                 double ymax, int nlevels, const double* levels, int colourFlag) {
    ContourGrid grid(z, ld, nx, ny, xmin, xmax, ymin, ymax);
    if (!grid.prepare()) return contourRefused;
    if (levels == nullptr) return contourDrawn;
    for (int k = 0; k < nlevels; ++k) {
        grid.clearFlags();
        if (colourFlag != 0) plotSelectColor(s, k + 1, nullptr);
        LevelTracer tracer(s, grid, levels[k], false);
        tracer.walkRings(false);
        tracer.walkAllEdges();
    }
    return contourDrawn;
}

int plotContourA(PlotState& s, const double* z, int ld, int nx, int ny, double xmin, double xmax, double ymin,
                 double ymax, int nlevels, const double* levels, const int* colours, const int* styles,
                 const char* labels, double labelSize, double spacing, double straightness) {
    ContourGrid grid(z, ld, nx, ny, xmin, xmax, ymin, ymax);
    if (!grid.prepare()) return contourRefused;
    if (levels == nullptr) return contourDrawn;
    for (int k = 0; k < nlevels; ++k) {
        grid.clearFlags();
        if (colours != nullptr) plotSelectColor(s, colours[k], nullptr);
        plotSetLineStyle(s, styles != nullptr ? styles[k] : 1);
        plotContourLabelSetup(s, labels != nullptr ? labels + static_cast<size_t>(k) * contourLabelSize : "", labelSize,
                              spacing, straightness);
        LevelTracer tracer(s, grid, levels[k], true);
        tracer.walkRings(true);
        tracer.walkAllEdges();
        plotContourStart(s, 0, 0);
    }
    plotSetLineStyle(s, 1);
    return contourDrawn;
}

void plotContourLabelSetup(PlotState& s, const char* text, double size, double spacing, double straightness) {
    ContourLabelBuffer& b = s.contourLabels;
    copyLabel(b.text, text);
    plotSetTextSizeAngle(s, size, 0);
    b.size = size;
    b.spacing = spacing;
    b.straightness = straightness;
    b.labelLength = plotTextAdvance(s, b.text) + plotCharAdvanceFor(s, 0);
}

void plotContourStart(PlotState& s, double px, double py) {
    ContourLabelBuffer& b = s.contourLabels;
    drawRun(s);
    b.head = 0;
    b.count = 1;
    b.x[0] = px;
    b.y[0] = py;
    b.path = 0;
    plotMoveTo(s, px, py);
}

void plotContourAdd(PlotState& s, double px, double py) {
    ContourLabelBuffer& b = s.contourLabels;
    if (b.count < 1) {
        plotContourStart(s, px, py);
        return;
    }
    const int h = b.head, t = b.tail();
    const double cx = b.x[t] - b.x[h], cy = b.y[t] - b.y[h];
    const double sx = px - b.x[t], sy = py - b.y[t];
    const double C = length(cx, cy), S = length(sx, sy);
    b.path += S;
    const double straight = C == 0 || S == 0 ? 1 : std::sqrt(std::fabs(cx * sx + cy * sy) / (C * S));
    // The run keeps only its last segment until the path is long enough for a label, and
    // never more points than the ring holds.
    const bool tooShort = b.path <= b.spacing;
    if ((b.count == ContourLabelBuffer::capacity || tooShort) && b.count > 1) {
        plotLineTo(s, b.x[b.head], b.y[b.head]);
        b.head = b.at(1);
        --b.count;
        plotLineTo(s, b.x[b.head], b.y[b.head]);
    }
    const int slot = b.at(b.count);
    b.x[slot] = px;
    b.y[slot] = py;
    ++b.count;
    if (straight < b.straightness) {
        plotContourStart(s, px, py);
        return;
    }
    // A label waits until the line has run the spacing since the last one; it goes on the
    // chord from the head as it stands now to the old tail, once that chord holds it.
    if (tooShort) return;
    const double hx = b.x[b.head], hy = b.y[b.head];
    const double tx = b.x[t], ty = b.y[t];
    if (length(tx - hx, ty - hy) <= b.labelLength) return;
    // The line goes on from the old tail, so the step to p stays in the new run and counts
    // towards the next label.
    plotContourLabel(s, hx, hy, tx, ty, b.text, b.size);
    b.count = 0;
    plotContourStart(s, tx, ty);
    b.x[1] = px;
    b.y[1] = py;
    b.count = 2;
    b.path = S;
}

void plotContourLabel(PlotState& s, double x0, double y0, double x1, double y1, const char* text, double size) {
    const double D = length(x1 - x0, y1 - y0);
    if (!(D > 0)) {
        plotLineTo(s, x1, y1);
        return;
    }
    const double cx = (x1 - x0) / D, cy = (y1 - y0) / D;
    plotSetTextSizeAngle(s, size, std::atan2(cy, cx) * degreesPerRadian);
    const double a = plotCharAdvanceFor(s, 0), w = plotTextAdvance(s, text);
    if (a + w < D) {
        const double g = (D - a - w) / 2;
        plotLineTo(s, x0 + g * cx, y0 + g * cy);
        const double along = (D - w + a / 3) / 2;
        plotMoveTo(s, x0 + along * cx + size / 2 * cy, y0 + along * cy - size / 2 * cx);
        plotText(s, text);
        plotMoveTo(s, x1 - g * cx, y1 - g * cy);
    }
    plotLineTo(s, x1, y1);
}

void plotContourLevels(const PlotState& s, int n, double* levels, char* labels, int* colours, int* styles, double lo,
                       double hi) {
    if (n <= 0) return;
    struct Short {
        double at;
        const char* text;
    };
    static const Short shortLabels[] = {{0.8, ".8"}, {0.4, ".4"}, {0, "0"}, {-0.4, "-.4"}, {-0.8, "-.8"}};
    for (int k = 1; k <= n; ++k) {
        // Spread as a weighted mean, which stays finite for any finite ends.
        const double f = static_cast<double>(k) / (n + 1);
        const double v = lo * (1 - f) + hi * f;
        if (levels != nullptr) levels[k - 1] = v;
        if (styles != nullptr) styles[k - 1] = 1;
        if (labels == nullptr) continue;
        char* label = labels + static_cast<size_t>(k - 1) * contourLabelSize;
        plotFormatLevel(v, levelOneDecimal, label, contourLabelSize);
        for (const Short& sh : shortLabels)
            if (std::fabs(v - sh.at) < 0.1) {
                copyLabel(label, sh.text);
                break;
            }
    }
    if (colours == nullptr) return;
    const int top = std::max(s.colorCount, 2);
    for (int k = 0; k <= n; ++k) colours[k] = 2 + k % (top - 1);
}

void plotFormatLevel(double value, LevelForm form, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    if (!std::isfinite(value)) {
        std::snprintf(buffer, size, "%s", std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf"));
        return;
    }
    const int n = form == levelOneDecimal ? std::snprintf(buffer, size, "%0.1f", value)
                                          : std::snprintf(buffer, size, "%.2g", value);
    if (n < 0 || static_cast<size_t>(n) >= size) std::snprintf(buffer, size, "%.2g", value);
}

}  // namespace plot
