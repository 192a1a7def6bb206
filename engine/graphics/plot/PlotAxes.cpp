/*
 * Draws the axes of a two-dimensional frame on a PlotState. It picks tick positions for linear or
 * logarithmic limits and sets the world window to the chosen frame. It then draws axis lines,
 * ticks, numeric labels, grid lines and titles through the Plot2D pen and colour calls and the
 * PlotText text calls. plotAxes2D drives the rest: plotLinearTicks or plotLogTicks gives each axis
 * its limits and tick series, the per-axis routines draw them and report the widest Y label, and
 * the title routines place text relative to those labels. Label height, label width and tick
 * length are read from the state fields that plotSetLabelMetrics writes, usually through
 * plotLayoutViewport.
 */
#include "engine/graphics/plot/PlotAxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotText.h"

namespace plot {

namespace {

// Slots within a row of s.axisColors. Row 0 serves the X axis and row 1 the Y axis, and the log
// routines also use the slot after tickColor for minor ticks.
enum AxisColor { lineColor = 0, gridColor = 1, titleColor = 2, labelColor = 3, tickColor = 4 };

// The status reported by plotSelectColor is discarded here.
void useColor(PlotState& s, int index) {
    int status = 0;
    plotSelectColor(s, index, &status);
}

// Takes world coordinates, maps them to page units, then moves the pen.
void worldMove(PlotState& s, double x, double y) {
    double px = 0, py = 0;
    plotWorldToPage(s, x, y, &px, &py);
    plotMoveTo(s, px, py);
}

void worldLine(PlotState& s, double x, double y) {
    double px = 0, py = 0;
    plotWorldToPage(s, x, y, &px, &py);
    plotLineTo(s, px, py);
}

// Takes page coordinates, not world ones.
void textAt(PlotState& s, double x, double y, const char* text) {
    plotMoveTo(s, x, y);
    plotText(s, text);
}

// Whether flags leave out the tick at v (units of the tick values).
bool skipped(double v, double step, double low, double high, int flags) {
    // A tick counts as at a limit within one hundredth of a step; with step 1 and low 0, the low
    // flag skips values in (-0.01, 0.01). Callers pass the limits in the same units as v.
    const double near = std::fabs(step) * 0.01;
    if ((flags & labelsSkipLow) && std::fabs(v - low) < near) return true;
    if ((flags & labelsSkipMiddle) && std::fabs(v - (low + high) / 2) < near) return true;
    if ((flags & labelsSkipHigh) && std::fabs(v - high) < near) return true;
    return false;
}

// Ticks from first to last by step, capped.
int tickCount(double first, double last, double step) {
    if (step == 0) return 0;
    // The extra tenth of a step absorbs rounding so the last tick is counted. First 0, last 7,
    // step 1 gives 7.1, so ceil gives 8 ticks; the reversed series 7 to 0 with step -1 also gives
    // 7.1. NaN or non-positive counts give none.
    const double count = (last + 0.1 * step - first) / step;
    if (!(count > 0)) return 0;
    return count > maxTicks ? maxTicks : static_cast<int>(std::ceil(count));
}

// Offsets within one decade, in decades, where the eight minor ticks of a log axis go.
const double decadeSteps[] = {0.301, 0.4771, 0.6021, 0.699, 0.7782, 0.8451, 0.9031, 0.9542};

}  // namespace

// Character width is 8.5/12 of the label height, so h 12 gives 8.5; the width is returned for
// layout.
double plotSetLabelMetrics(PlotState& s, double h, double t) {
    s.labelHeight = h;
    s.tickLength = t;
    s.labelWidth = 8.5 / 12 * h;
    return s.labelWidth;
}

int plotMaxLabelChars() { return 6; }

// The limits are percentages of the device size; left 10 on a device 800 wide puts x0 at 80.
void plotLayoutPane(PlotState& s, double left, double right, double bottom, double top, double h, double t) {
    const double w = plotDeviceWidth(s) * 0.01, ht = plotDeviceHeight(s) * 0.01;
    plotLayoutViewport(s, left * w, right * w, bottom * ht, top * ht, h, t);
}

// Shrinks the rectangle by margins for labels and titles and makes the rest the viewport. With h
// 12 and t 5 (cw 8.5): left is 24 + 6.25·8.5 + 5 + 0.25 = 82.375, right is 26.8125, bottom is 51 +
// 6 + 0.25 = 57.25, and top is 24.25.
void plotLayoutViewport(PlotState& s, double x0, double x1, double y0, double y1, double h, double t) {
    const double cw = plotSetLabelMetrics(s, h, t);
    const int n = plotMaxLabelChars();
    const double left = 2 * h + (n + 0.25) * cw + std::max(t, 0.0) + 0.25;
    const double right = (n + 0.25) * 0.5 * cw + 0.25;
    const double bottom = 4.25 * h + std::max(h / 2, t) + 0.25;
    const double top = 2 * h + 0.25;
    plotSetViewport(s, x0 + left, x1 - right - (x0 + left), y0 + bottom, y1 - top - (y0 + bottom));
}

// Exact floating comparison, so it is meaningful only on values already in whole tick units.
bool plotIsMultiple(double v, double m) { return v / m == std::trunc(v / m); }

// Chooses a frame and a tick series for limits a and b with at most maxCount ticks. lo and hi are
// world values; first, last and step are in units of 10^exponent. With tight, a limit stays at the
// data unless its nearest inside tick is over 0.8 step away or no full step fits. With keep,
// neither limit moves to a tick. Example: 0 and 7 with 8 ticks give lo 0, hi 7, first 0, last 7,
// step 1, exponent 0.
void plotLinearTicks(double a, double b, int maxCount, int tight, int keep, double* lo, double* hi, double* first,
                     double* last, double* step, int* exponent) {
    // A request for fewer than two ticks counts as one; half is the fewest ticks a chosen step may
    // give.
    const int n = maxCount < 2 ? 1 : maxCount;
    const int half = std::max(n / 2, 1);
    double low = std::min(a, b), high = std::max(a, b);
    const bool reversed = b < a;
    double mag = std::max(std::fabs(low), std::fabs(high));
    // All-zero limits take magnitude 10, so the widening below makes them -0.05 and 0.05.
    if (mag == 0) mag = 10;
    // Half the range is finite for any finite limits; the range itself may overflow.
    if ((high / 2 - low / 2) / mag < 0.0025) {
        // Limits within a quarter percent of mag widen by half a percent of mag on each side,
        // clamped to finite doubles; 5 and 5 become 4.975 and 5.025.
        low = std::max(low - 0.005 * mag, -std::numeric_limits<double>::max());
        high = std::min(high + 0.005 * mag, std::numeric_limits<double>::max());
    }
    // Limits closer than this (equal denormals, whose widening underflows to nothing) are
    // spread about their middle: tick units stay normal doubles, so every frame gets ticks.
    constexpr double narrowest = 1e-300;
    if (!(high - low >= narrowest)) {
        const double middle = low / 2 + high / 2;
        low = middle - narrowest / 2;
        high = middle + narrowest / 2;
    }
    const double range = high - low;
    // When the range overflows, its log is taken from half the range plus log10 2.
    const double decades = std::isfinite(range) ? std::log10(range) : std::log10(high / 2 - low / 2) + std::log10(2.0);
    // Starts two decades below the range's order so the loop can only coarsen; range 7 gives
    // 0.845, so e is -2. The clamp keeps the cast in range, and a non-finite log falls back to 0.
    int e = (std::isfinite(decades) ? static_cast<int>(std::clamp(std::trunc(decades), -400.0, 400.0)) : 0) - 2;
    double p = 1, L = 0, H = 0;
    // Each pass widens the unit tenfold; a finite range settles within a few.
    for (int pass = 0; pass < 700; ++pass) {
        // L and H are low and high in units of p, with H rounded up so that H·p covers high.
        p = std::pow(10.0, e);
        L = std::trunc(low / p);
        H = std::trunc(high / p + 0.999);
        if (H * p < high) H += 1;
        // Stops at the first unit giving at most ten times n units across. For 0..7 with n 8, e -2
        // gives 700 units and e -1 gives 70, so the loop stops at e -1.
        if (H - L <= 10.0 * n) break;
        ++e;
    }
    const double D = H - L;
    double m = 0;
    // Takes the first step, in the order 1, 2, 5, 4, 3, 10 units, whose tick count lies in [half,
    // n] and which divides both L and H. Failing that, it takes the first whose count fits. For D
    // 70 only 10 fits, giving 7 ticks, and it divides 0 and 70.
    for (double candidate : {1.0, 2.0, 5.0, 4.0, 3.0, 10.0}) {
        const double count = std::trunc(D / candidate + 0.999);
        if (count < half || count > n) continue;
        if (plotIsMultiple(L, candidate) && plotIsMultiple(H, candidate)) {
            m = candidate;
            break;
        }
        if (m == 0) m = candidate;
    }
    if (m == 0) m = 10;  // no candidate fits: the coarsest
    // A step of ten units is one unit of the next power, so the exponent rises; 0..7 ends with m
    // 1, e 0, p 1.
    if (m == 10) {
        m = 1;
        ++e;
        p *= 10;
    }
    const double S = m * p;
    // f is the first tick at or above low and l the last at or below high, both in units of p; k
    // counts the whole steps between them.
    double f = std::trunc(low / S) * m;
    if (f * p < low) f += m;
    double l = std::trunc(high / S) * m;
    if (l * p > high) l -= m;
    const double k = std::trunc((l - f) / m);
    // A limit widens to the tick beyond it unless that tick lies past the largest double;
    // then the axis ends at the data's own limit, which holds every value.
    if (!keep) {
        if (!tight || k < 1 || (f - low / p) / m > 0.8) {
            // When low sits more than a thousandth of a unit below f, low moves to the tick below
            // f; otherwise low snaps to f. If the tick below overflows, low keeps its value.
            const bool widen = f - low / p > 0.001;
            if (!widen || std::isfinite((f - m) * p)) {
                if (widen) f -= m;
                low = f * p;
            }
        }
        if (!tight || k < 1 || (high / p - l) / m > 0.8) {
            // Mirrors the low side: high moves to the tick above l, or snaps to l when within a
            // thousandth of a unit.
            const bool widen = high / p - l > 0.001;
            if (!widen || std::isfinite((l + m) * p)) {
                if (widen) l += m;
                high = l * p;
            }
        }
    }
    // For a above b the outputs describe the axis from a to b. For example, 7 and 0 give lo 7, hi
    // 0, first 7, last 0, step -1.
    if (reversed) {
        m = -m;
        std::swap(low, high);
        std::swap(f, l);
    }
    *lo = low;
    *hi = high;
    *first = f;
    *last = l;
    *step = m;
    *exponent = e;
}

// Picks decade limits for a log axis; lo, hi and step are powers of ten. The step is the first of
// 1–5 or 10–80 decades that gives at most maxCount steps, else 80. Limits are raised to 1e-38 and
// 1e-36 before the log. Example: 1 and 1000 with 8 give lo 0, hi 3, step 1.
void plotLogTicks(double a, double b, int maxCount, double* lo, double* hi, double* step) {
    const double Llo = std::log10(std::max(std::min(a, b), 1e-38));
    const double Lhi = std::log10(std::max(std::max(a, b), 1e-36));
    double R = Lhi - Llo;
    // A span of a hundredth of a decade or less counts as one decade when choosing the step.
    if (R <= 0.01) R = 1;
    double s = 80;
    for (double candidate : {1.0, 2.0, 3.0, 4.0, 5.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0}) {
        if (std::trunc(R / candidate + 0.999) <= maxCount) {
            s = candidate;
            break;
        }
    }
    // trunc rounds toward zero, so for a negative log l can land above Llo, and the test then
    // steps down; Llo -2.5 with step 1 gives -2, then -3.
    double l = std::trunc(Llo / s) * s;
    if ((l - Llo) / R > 0.001) l -= s;
    double h = std::trunc(Lhi / s) * s;
    if ((Lhi - h) / R > 0.001) h += s;
    // A single value spans one step, so the axis has a length to divide.
    if (h == l) h = l + s;
    while (h > 38) h -= 1;
    // As on a linear axis, a above b swaps the limits and negates the step, so ticks run from a
    // toward b.
    if (b < a) {
        std::swap(l, h);
        s = -s;
    }
    *lo = l;
    *hi = h;
    *step = s;
}

// Draws the axis line at height y, then a tick and an optional centred label at each value from
// first by step. Tick values are scaled by p before mapping, and a negative tickLen points ticks
// down. lh is the larger of half a label height and the tick length. Labels sit 1.5 label heights
// plus lh below the axis, or above it with labelsOtherSide.
void plotXTicksLinear(PlotState& s, double y, double tickLen, double xlo, double xhi, double first, double last,
                      double step, int exponent, int labelFlags) {
    const double h = s.labelHeight, cw = s.labelWidth, lh = std::max(h / 2, s.tickLength);
    const double p = std::pow(10.0, exponent);
    useColor(s, s.axisColors[0][lineColor]);
    worldMove(s, xlo, y);
    worldLine(s, xhi, y);
    plotSetTextSizeAngle(s, h, 0);
    int needsExponent = 0;
    double v = first;
    for (int i = tickCount(first, last, step); i > 0; --i, v += step) {
        // Skip tests work in tick units, so the limits are divided by p as well; a skipped value
        // gets neither a tick nor a label.
        if (skipped(v, step, xlo / p, xhi / p, labelFlags)) continue;
        double px = 0, py = 0;
        plotWorldToPage(s, v * p, y, &px, &py);
        useColor(s, s.axisColors[0][tickColor]);
        plotMoveTo(s, px, py);
        plotLineTo(s, px, py + tickLen);
        if (labelFlags & labelsOn) {
            char text[32];
            // Tick values are whole multiples of the step in tick units, so rounding removes only
            // float error.
            plotFormatScaled(static_cast<long>(std::llround(v)), exponent, text, sizeof text, &needsExponent);
            const double length = static_cast<double>(std::strlen(text));
            const double base = (labelFlags & labelsOtherSide) ? py + 0.5 * h + lh : py - (1.5 * h + lh);
            useColor(s, s.axisColors[0][labelColor]);
            // Centring assumes every character is cw wide, so a 3-character label starts 1.5·cw
            // left of its tick.
            textAt(s, px - length * cw / 2, base, text);
        }
    }
    // If any plotFormatScaled call set needsExponent, the shared power is written once as E and
    // the exponent. It goes one line beyond the labels, three character widths right of the axis
    // start.
    if (needsExponent && (labelFlags & labelsOn)) {
        char number[24], text[32];
        plotFormatInt(exponent, number, sizeof number);
        std::snprintf(text, sizeof text, "E%s", number);
        double px = 0, py = 0;
        plotWorldToPage(s, xlo, y, &px, &py);
        const double base = (labelFlags & labelsOtherSide) ? py + 1.75 * h + lh : py - (2.75 * h + lh);
        textAt(s, px + 3 * cw, base, text);
    }
}

// The axis runs from yhi down to ylo at x, and ticks extend by tickLen in x. Labels end a quarter
// character plus the tick length left of the axis, or start half a character beyond it with
// labelsOtherSide. widest receives the longest label in characters, never below 3, for plotYTitle.
void plotYTicksLinear(PlotState& s, double x, double tickLen, double ylo, double yhi, double first, double last,
                      double step, int exponent, int labelFlags, int* widest) {
    const double h = s.labelHeight, cw = s.labelWidth, tp = std::max(s.tickLength, 0.0);
    const double p = std::pow(10.0, exponent);
    int wide = 3;
    useColor(s, s.axisColors[1][lineColor]);
    worldMove(s, x, yhi);
    worldLine(s, x, ylo);
    plotSetTextSizeAngle(s, h, 0);
    int needsExponent = 0;
    double v = first;
    for (int i = tickCount(first, last, step); i > 0; --i, v += step) {
        if (skipped(v, step, ylo / p, yhi / p, labelFlags)) continue;
        double px = 0, py = 0;
        plotWorldToPage(s, x, v * p, &px, &py);
        useColor(s, s.axisColors[1][tickColor]);
        plotMoveTo(s, px, py);
        plotLineTo(s, px + tickLen, py);
        if (labelFlags & labelsOn) {
            char text[32];
            plotFormatScaled(static_cast<long>(std::llround(v)), exponent, text, sizeof text, &needsExponent);
            const int length = static_cast<int>(std::strlen(text));
            wide = std::max(wide, length);
            const double start = (labelFlags & labelsOtherSide) ? px + 0.5 * cw + tp : px - ((length + 0.25) * cw + tp);
            useColor(s, s.axisColors[1][labelColor]);
            textAt(s, start, py - 0.5 * h, text);
        }
    }
    if (needsExponent && (labelFlags & labelsOn)) {
        char number[24], text[32];
        plotFormatInt(exponent, number, sizeof number);
        std::snprintf(text, sizeof text, "E%s", number);
        double px = 0, py = 0;
        // The E label sits beside the axis, half way between the first two ticks.
        plotWorldToPage(s, x, (first + step / 2) * p, &px, &py);
        const double length = static_cast<double>(std::strlen(text));
        textAt(s, (labelFlags & labelsOtherSide) ? px + 0.5 * cw : px - (length + 0.5) * cw, py, text);
    }
    if (widest != nullptr) *widest = wide;
}

// The world units on this axis are decades, and each major tick's label comes from its integer
// decade. Minor ticks of half length appear only when the step is one decade and 0.0458 decade
// spans at least 0.1 page units.
void plotXTicksLog(PlotState& s, double y, double tickLen, double lo, double hi, double step, int labelFlags) {
    const double h = s.labelHeight, cw = s.labelWidth, lh = std::max(h / 2, s.tickLength);
    double a = 0, b = 0, unused = 0;
    plotWorldToPage(s, lo, y, &a, &unused);
    plotWorldToPage(s, lo + 0.0458, y, &b, &unused);
    const bool minor = std::fabs(step) == 1 && std::fabs(b - a) >= 0.1;
    useColor(s, s.axisColors[0][lineColor]);
    worldMove(s, lo, y);
    worldLine(s, hi, y);
    plotSetTextSizeAngle(s, h, 0);
    const int count = tickCount(lo, hi, step);
    double v = lo;
    for (int i = count; i > 0; --i, v += step) {
        if (!skipped(v, step, lo, hi, labelFlags)) {
            double px = 0, py = 0;
            plotWorldToPage(s, v, y, &px, &py);
            useColor(s, s.axisColors[0][tickColor]);
            plotMoveTo(s, px, py);
            plotLineTo(s, px, py + tickLen);
            if (labelFlags & labelsOn) {
                char text[32];
                plotLogLabel(static_cast<int>(std::trunc(v)), text, sizeof text);
                const double length = static_cast<double>(std::strlen(text));
                const double base = (labelFlags & labelsOtherSide) ? py + 0.5 * h + lh : py - (1.5 * h + lh);
                useColor(s, s.axisColors[0][labelColor]);
                textAt(s, px - length * cw / 2, base, text);
            }
        }
        // i > 1 gives the last major tick no minor ticks after it, since they would lie beyond hi.
        // On a reversed axis the offsets are subtracted, and minor ticks still obey the skip
        // flags.
        if (minor && i > 1) {
            useColor(s, s.axisColors[0][tickColor + 1]);
            for (double d : decadeSteps) {
                const double w = step > 0 ? v + d : v - d;
                if (skipped(w, step, lo, hi, labelFlags)) continue;
                double px = 0, py = 0;
                plotWorldToPage(s, w, y, &px, &py);
                plotMoveTo(s, px, py);
                plotLineTo(s, px, py + tickLen / 2);
            }
        }
    }
}

// Mirrors plotXTicksLog on the Y axis and reports widest as plotYTicksLinear does.
void plotYTicksLog(PlotState& s, double x, double tickLen, double lo, double hi, double step, int labelFlags,
                   int* widest) {
    const double h = s.labelHeight, cw = s.labelWidth, tp = std::max(s.tickLength, 0.0);
    double a = 0, b = 0, unused = 0;
    plotWorldToPage(s, x, lo, &unused, &a);
    plotWorldToPage(s, x, lo + 0.0458, &unused, &b);
    const bool minor = std::fabs(step) == 1 && std::fabs(b - a) >= 0.1;
    int wide = 3;
    useColor(s, s.axisColors[1][lineColor]);
    worldMove(s, x, hi);
    worldLine(s, x, lo);
    plotSetTextSizeAngle(s, h, 0);
    double v = lo;
    for (int i = tickCount(lo, hi, step); i > 0; --i, v += step) {
        if (!skipped(v, step, lo, hi, labelFlags)) {
            double px = 0, py = 0;
            plotWorldToPage(s, x, v, &px, &py);
            useColor(s, s.axisColors[1][tickColor]);
            plotMoveTo(s, px, py);
            plotLineTo(s, px + tickLen, py);
            if (labelFlags & labelsOn) {
                char text[32];
                plotLogLabel(static_cast<int>(std::trunc(v)), text, sizeof text);
                const int length = static_cast<int>(std::strlen(text));
                wide = std::max(wide, length);
                const double start =
                    (labelFlags & labelsOtherSide) ? px + 0.5 * cw + tp : px - ((length + 0.25) * cw + tp);
                useColor(s, s.axisColors[1][labelColor]);
                textAt(s, start, py - 0.5 * h, text);
            }
        }
        if (minor && i > 1) {
            useColor(s, s.axisColors[1][tickColor + 1]);
            for (double d : decadeSteps) {
                const double w = step > 0 ? v + d : v - d;
                if (skipped(w, step, lo, hi, labelFlags)) continue;
                double px = 0, py = 0;
                plotWorldToPage(s, x, w, &px, &py);
                plotMoveTo(s, px, py);
                plotLineTo(s, px + tickLen / 2, py);
            }
        }
    }
    if (widest != nullptr) *widest = wide;
}

// Takes tick values in world units and draws a line across the frame at each in the given style.
// It then restores style 1.
void plotXGrid(PlotState& s, int style, double ylo, double yhi, double first, double last, double step) {
    plotSetLineStyle(s, style);
    useColor(s, s.axisColors[0][gridColor]);
    double v = first;
    for (int i = tickCount(first, last, step); i > 0; --i, v += step) {
        worldMove(s, v, ylo);
        worldLine(s, v, yhi);
    }
    plotSetLineStyle(s, 1);
}

void plotYGrid(PlotState& s, int style, double xlo, double xhi, double first, double last, double step) {
    plotSetLineStyle(s, style);
    useColor(s, s.axisColors[1][gridColor]);
    double v = first;
    for (int i = tickCount(first, last, step); i > 0; --i, v += step) {
        worldMove(s, xlo, v);
        worldLine(s, xhi, v);
    }
    plotSetLineStyle(s, 1);
}

// Centres the title on the axis midpoint, four label heights plus lh below the axis, beyond the
// labels and the E line, or above it with labelsOtherSide. A null text draws nothing.
void plotXTitle(PlotState& s, double xlo, double xhi, double y, const char* text, int labelFlags) {
    if (text == nullptr) return;
    const double h = s.labelHeight, cw = s.labelWidth, lh = std::max(h / 2, s.tickLength);
    double px = 0, py = 0;
    plotWorldToPage(s, std::midpoint(xlo, xhi), y, &px, &py);
    const double length = static_cast<double>(std::strlen(text));
    plotSetTextSizeAngle(s, h, 0);
    useColor(s, s.axisColors[0][titleColor]);
    plotMoveTo(s, px - length * cw / 2, (labelFlags & labelsOtherSide) ? py + 3.0 * h + lh : py - (4.0 * h + lh));
    if (labelFlags & labelsReversed)
        plotTextReversed(s, text);
    else
        plotText(s, text);
}

// Writes the title turned 90 degrees, three label heights beyond labels widest characters wide,
// centred along the axis. The angle is set back to 0 so later text is horizontal.
void plotYTitle(PlotState& s, double x, double ylo, double yhi, const char* text, int widest, int labelFlags) {
    if (text == nullptr) return;
    const double h = s.labelHeight, cw = s.labelWidth, tp = std::max(s.tickLength, 0.0);
    double px = 0, py = 0;
    plotWorldToPage(s, x, std::midpoint(ylo, yhi), &px, &py);
    const double length = static_cast<double>(std::strlen(text));
    const double at =
        (labelFlags & labelsOtherSide) ? px + (widest + 0.5) * cw + tp : px - (3.0 * h + (widest + 0.25) * cw + tp);
    plotSetTextSizeAngle(s, h, 90);
    useColor(s, s.axisColors[1][titleColor]);
    plotMoveTo(s, at, py - length * cw / 2);
    if (labelFlags & labelsReversed)
        plotTextReversed(s, text);
    else
        plotText(s, text);
    plotSetTextSizeAngle(s, h, 0);
}

// Centres the title one label height above ytop, raised by lh more when top ticks are drawn. It
// uses the state's titleColor, not an axis colour.
void plotPlotTitle(PlotState& s, double xmid, double ytop, const char* text, int topTicks) {
    if (text == nullptr) return;
    const double h = s.labelHeight, cw = s.labelWidth;
    double px = 0, py = 0;
    plotWorldToPage(s, xmid, ytop, &px, &py);
    const double length = static_cast<double>(std::strlen(text));
    plotSetTextSizeAngle(s, h, 0);
    useColor(s, s.titleColor);
    textAt(s, px - length * cw / 2, py + h + (topTicks ? std::max(h / 2, s.tickLength) : 0), text);
}

// Each axis gets at most 8 ticks; log axes take their first and last tick from the decade limits.
void plotAxes2D(PlotState& s, double xmin, double xmax, double ymin, double ymax, const char* xtitle,
                const char* ytitle, const char* title, int flags) {
    // Tick values per axis: lo and hi in world units of the frame (decades on a log axis),
    // first, last and step in units of 10^exponent.
    double xlo = 0, xhi = 0, xf = 0, xl = 0, xs = 0, ylo = 0, yhi = 0, yf = 0, yl = 0, ys = 0;
    int xe = 0, ye = 0;
    const bool xlog = flags & axesLogX, ylog = flags & axesLogY;
    if (xlog) {
        plotLogTicks(xmin, xmax, 8, &xlo, &xhi, &xs);
        xf = xlo;
        xl = xhi;
    } else {
        plotLinearTicks(xmin, xmax, 8, flags & axesTightX, flags & axesKeepLimits, &xlo, &xhi, &xf, &xl, &xs, &xe);
    }
    if (ylog) {
        plotLogTicks(ymin, ymax, 8, &ylo, &yhi, &ys);
        yf = ylo;
        yl = yhi;
    } else {
        plotLinearTicks(ymin, ymax, 8, flags & axesTightY, flags & axesKeepLimits, &ylo, &yhi, &yf, &yl, &ys, &ye);
    }
    // The world is set linear on the frame limits, which are decades on a log axis, so ticks,
    // grids and titles are all placed in those units.
    plotSetWorld(s, xlo, xhi, ylo, yhi, 0, 0);
    const double t = s.tickLength;
    // With top ticks, the viewport height shrinks by the tick length, counting a negative length
    // as zero.
    if (flags & axesTopTicks) plotSetViewportHeight(s, plotViewportHeight(s) - std::max(t, 0.0));
    // These factors turn linear tick units into world units for the grids; on a log axis the
    // exponent stays 0.
    const double xp = std::pow(10.0, xe), yp = std::pow(10.0, ye);
    auto yTicks = [&](double x, double len, int labelFlags, int* widest) {
        if (ylog)
            plotYTicksLog(s, x, len, ylo, yhi, ys, labelFlags, widest);
        else
            plotYTicksLinear(s, x, len, ylo, yhi, yf, yl, ys, ye, labelFlags, widest);
    };
    auto xTicks = [&](double y, double len, int labelFlags) {
        if (xlog)
            plotXTicksLog(s, y, len, xlo, xhi, xs, labelFlags);
        else
            plotXTicksLinear(s, y, len, xlo, xhi, xf, xl, xs, xe, labelFlags);
    };
    // The left axis gets ticks of length -t, which points them away from the frame. Its widest
    // label sets the Y title's offset.
    if (!(flags & axesNoYAxis)) {
        const int labelFlags =
            ((flags & axesNoYLabels) ? 0 : labelsOn) | ((flags & axesYTitleReversed) ? labelsReversed : 0);
        int widest = 3;
        yTicks(xlo, -t, labelFlags, &widest);
        if (flags & axesGridY) {
            if (ylog)
                plotYGrid(s, 3, xlo, xhi, yf, yl, ys);
            else
                plotYGrid(s, 3, xlo, xhi, yf * yp, yl * yp, ys * yp);
        }
        plotYTitle(s, xlo, ylo, yhi, ytitle, widest, labelFlags);
    }
    // Redrawn or opposite-side axes carry no labels, and right and top ticks use +t so they also
    // point outward.
    if (flags & axesLeftAgain) yTicks(xlo, -t, 0, nullptr);
    if (flags & axesRightTicks) yTicks(xhi, t, 0, nullptr);
    if (!(flags & axesNoXAxis)) {
        const int labelFlags =
            ((flags & axesNoXLabels) ? 0 : labelsOn) | ((flags & axesXTitleReversed) ? labelsReversed : 0);
        xTicks(ylo, -t, labelFlags);
        if (flags & axesGridX) {
            if (xlog)
                plotXGrid(s, 3, ylo, yhi, xf, xl, xs);
            else
                plotXGrid(s, 3, ylo, yhi, xf * xp, xl * xp, xs * xp);
        }
        plotXTitle(s, xlo, xhi, ylo, xtitle, labelFlags);
    }
    if (flags & axesBottomAgain) xTicks(ylo, -t, 0);
    if (flags & axesTopTicks) xTicks(yhi, t, 0);
    if (!(flags & axesNoTitle)) plotPlotTitle(s, std::midpoint(xlo, xhi), yhi, title, flags & axesTopTicks);
    // Only after drawing does a log axis switch the world to true values with log mapping, so
    // decades 0..3 become 1..1000 for the data plotted next.
    if (xlog) plotSetWorldX(s, std::pow(10.0, xlo), std::pow(10.0, xhi), 1);
    if (ylog) plotSetWorldY(s, std::pow(10.0, ylo), std::pow(10.0, yhi), 1);
}

// Draws ten concentric circles about the origin, with radii from a tenth of the larger of xmax and
// ymax up to all of it. Each is a 360-point polyline in colour index 6. The first and third
// arguments are unused, and a NaN or infinite radius draws nothing.
void plotPolarGrid(PlotState& s, double, double xmax, double, double ymax) {
    // A radius that is not a number has no circles to draw.
    if (std::isnan(xmax) || std::isnan(ymax)) return;
    const double r = std::max(xmax, ymax);
    if (!std::isfinite(r)) return;
    constexpr int points = 360;
    double cosines[points], sines[points], x[points], y[points];
    // Cosines and sines are tabulated once and reused for every circle.
    for (int i = 0; i < points; ++i) {
        const double radians = (i + 1) * 0.017453292522222223;
        cosines[i] = std::cos(radians);
        sines[i] = std::sin(radians);
    }
    int status = 0;
    plotSelectColor(s, 6, &status);
    for (int k = 1; k <= 10; ++k) {
        // The fraction first: k * r would overflow for radii near the largest double.
        const double radius = r * (k / 10.0);
        for (int i = 0; i < points; ++i) {
            x[i] = radius * cosines[i];
            y[i] = radius * sines[i];
        }
        plotPolylineXY(s, x, y, points);
    }
}

}  // namespace plot
