/*
 * Models one waveform: a shared sample list, a view window of sample indices and values mapped
 * onto a W by H drawing area, and a trace of screen points computed from the samples in view.
 * setViewRange derives the pixel scales that indexToX, valueToY, xToIndex and yToValue use, so a
 * change of view goes through it before computeScreenPoints rebuilds the trace. Drawing edits
 * trace points (drawPointLine) and then writes them back to samples (applyDrawnPoints), joining
 * the samples between points with straight lines within the screen limits. A selection is held
 * both as trace indices and pixel rows and as sample indices and values; updateSelection converts
 * the first form into the second. Doubles become indices through one checked truncation, and spans
 * that overflow a double are worked out from halves.
 */
#include "waveform/Waveform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "numeng1.h"
#include "waveform/Setup.h"
#include "waveform/WaveUtilities.h"

namespace {

// Doubles become indices and coordinates through one checked truncation: NaN gives 0 and
// values beyond 32 bits are held at the nearest end, so damaged views never overflow.
std::int32_t toInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// An empty range (hi below lo) answers lo, so clampIndex(5, 0, -1) for a waveform without samples
// gives 0.
std::int32_t clampIndex(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    if (hi < lo) return static_cast<std::int32_t>(lo);
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// Falls back to Setup's default when no program settings exist, so a waveform can be built without
// them.
double settingsTimeInterval() {
    const Setup* s = Setup::programSettings();
    return s ? s->timeInterval() : Setup::defaultTimeInterval();
}

double settingsAmplitude() {
    const Setup* s = Setup::programSettings();
    return s ? s->amplitude() : 1.0;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The view's initial ends are passed back through setViewRange, so the derived scales agree with
// them from the start.
Waveform::Waveform() {
    amplitudeScale_ = settingsAmplitude();
    setViewRange(viewFirstIndex_, viewLastIndex_, viewTopValue_, viewBottomValue_);
}

// Delegates to the default constructor first, so every derived scale is set before assignFrom
// copies the other waveform's view and samples.
Waveform::Waveform(const Waveform& other) : Waveform() { assignFrom(other); }

Waveform::~Waveform() { dropSamples(); }

void Waveform::dropSamples() { samples_.reset(); }

void Waveform::makeEmpty() {
    // Drops the samples, the trace and the source range; the view, the limits and the selection
    // are kept.
    dropSamples();
    points_.reset();
    isPowerOfTwo_ = 0;
    sourceFirstIndex_ = sourceLastIndex_ = 0;
}

void Waveform::refreshPowerOfTwo() { isPowerOfTwo_ = isPowerOf2(sampleCount()) ? 1 : 0; }

// Copies everything but the samples and the screen points. The view goes through setViewRange, so
// its scales are recomputed rather than copied.
void Waveform::copyCommon(const Waveform& o) {
    selectionIndex_[0] = o.selectionIndex_[0];
    selectionIndex_[1] = o.selectionIndex_[1];
    selectionY_[0] = o.selectionY_[0];
    selectionY_[1] = o.selectionY_[1];
    selectionFirst_ = o.selectionFirst_;
    selectionLast_ = o.selectionLast_;
    selectionValue_[0] = o.selectionValue_[0];
    selectionValue_[1] = o.selectionValue_[1];
    sourceFirstIndex_ = o.sourceFirstIndex_;
    sourceLastIndex_ = o.sourceLastIndex_;
    cursorIndex_ = o.cursorIndex_;
    cursorY_ = o.cursorY_;
    setViewRange(o.viewFirstIndex_, o.viewLastIndex_, o.viewTopValue_, o.viewBottomValue_);
    limits_ = o.limits_;
    amplitudeScale_ = o.amplitudeScale_;
    clientRect_ = o.clientRect_;
    hasEquation_ = o.hasEquation_;
    autoUpdate = o.autoUpdate;
    spareFlag = o.spareFlag;
    keepLength = o.keepLength;
    zoomed_ = o.zoomed_;
    changed_ = o.changed_;
    autoScale = o.autoScale;
    isPowerOfTwo_ = o.isPowerOfTwo_;
    name_ = o.name_;
    kind = o.kind;
}

// Copies only the samples between the other waveform's view ends, so the copy's sample 0 is the
// other's first viewed sample; assignWhole copies all of them.
void Waveform::assignFrom(const Waveform& other) {
    if (&other == this) return;
    copyCommon(other);
    setSamples(other.samples_.get(), other.viewFirstIndex_, other.viewLastIndex_, false);
}

// setSamples records 0 and count - 1 as the source range, so the other's source range is put back
// afterwards. This happens only when the other has samples; otherwise makeEmpty has already
// cleared it.
void Waveform::assignWhole(const Waveform& other) {
    if (&other == this) return;
    copyCommon(other);
    setSamples(other.samples_.get(), 0, other.sampleCount() - 1, false);
    if (other.samples_) {
        sourceFirstIndex_ = other.sourceFirstIndex_;
        sourceLastIndex_ = other.sourceLastIndex_;
    }
}

// Runs after every new sample list. It takes the bin spacing from the current settings, remembers
// the copied range, and rebuilds the trace and the power-of-two flag.
void Waveform::refreshAfterNewSamples(int first, int last) {
    setSampleTime(settingsTimeInterval());
    sourceFirstIndex_ = first;
    sourceLastIndex_ = last;
    computeScreenPoints();
    refreshPowerOfTwo();
}

// Takes list itself when adopt is set and the list is exactly the range 0..last; otherwise it
// copies first..last into a new list. The answer says whether list was taken, in which case the
// waveform now owns it. A range that starts before 0 gets a leading zero part: first = -2 and last
// = 5 make a list of 8 samples, and the copy starts 2 places in.
bool Waveform::setSamples(DataPointList* list, int first, int last, bool adopt) {
    if (!list) {
        makeEmpty();
        return false;
    }
    std::int64_t n = std::int64_t(last) - first + 1;
    bool taken = false;
    std::unique_ptr<DataPointList> fresh;
    // Comparing with samples_ keeps the waveform from taking ownership a second time of the list
    // it already holds.
    if (adopt && first == 0 && list->count() == n && list != samples_.get()) {
        taken = true;
    } else {
        // Only what the source holds is copied; the rest of the new list stays zero.
        fresh = DataPointList::make(std::max<std::int64_t>(n, 0));
        // If the allocation fails, fresh stays null and the waveform ends up without samples.
        if (fresh) list->copyRange(*fresh, std::max(first, 0), last, first < 0 ? -std::int64_t(first) : 0);
    }
    // The list held so far goes (other holders keep it) only after the copy was made: the
    // source may be that very list.
    if (taken)
        samples_.reset(list);
    else
        samples_ = std::shared_ptr<DataPointList>(std::move(fresh));
    refreshAfterNewSamples(first, last);
    return taken;
}

// Shares the list with its other holders instead of copying it; a null list empties the waveform.
// The answer is true either way.
bool Waveform::shareSamples(std::shared_ptr<DataPointList> list, int first, int last) {
    if (!list) {
        makeEmpty();
        return true;
    }
    samples_ = std::move(list);
    refreshAfterNewSamples(first, last);
    return true;
}

void Waveform::detachSamples() { samples_.reset(); }

// Without samples, a list spanning the screen limits is made; otherwise the existing list is
// zeroed at its own length. Either way the view returns to the limits and the trace is drawn flat
// at their middle.
void Waveform::resetSamples() {
    if (!samples_) {
        samples_ = DataPointList::make(std::int64_t(limits_.last) - limits_.first + 1);
    } else {
        samples_->setAll(0.0);
    }
    setSampleTime(settingsTimeInterval());
    setViewRange(limits_.first, limits_.last, limits_.upper, limits_.lower);
    computeFlatPoints();
    refreshPowerOfTwo();
}

void Waveform::insertSamples(const DataPointList& source, int first, int last, int after) {
    if (samples_) samples_->insertRange(source, first, last, after);
    refreshPowerOfTwo();
}

void Waveform::deleteSamples(int first, int last) {
    if (samples_) samples_->deleteRange(first, last);
    refreshPowerOfTwo();
}

bool Waveform::sampleBounds(double&, double&) const { return false; }

// Derives the four scales from the ends; a scale that cannot be formed is -1. A view from index 10
// to 10 has indexSpan 0 and so pixelsPerSample -1. With W = 501 and indices 0..1000,
// pixelsPerSample is 0.5 and samplesPerPixel is 2.
void Waveform::setViewRange(std::int32_t first, std::int32_t last, double top, double bottom) {
    viewFirstIndex_ = first;
    viewLastIndex_ = last;
    viewTopValue_ = top;
    viewBottomValue_ = bottom;
    indexSpan_ = double(last) - double(first);
    valueSpan_ = top - bottom;
    pixelsPerSample_ = indexSpan_ <= 0 ? -1.0 : (W - 1) / indexSpan_;
    samplesPerPixel_ = W < 2 ? -1.0 : indexSpan_ / (W - 1);
    pixelsPerValue_ = valueSpan_ <= 0 ? -1.0 : (H - 1) / valueSpan_;
    valuesPerPixel_ = H < 2 ? -1.0 : valueSpan_ / (H - 1);
    // Finite ends whose span overflows a double still have a scale: from their halves.
    if (std::isinf(valueSpan_) && std::isfinite(top) && std::isfinite(bottom)) {
        // Halves cannot overflow. Top 1e308 and bottom -1e308 give a halfSpan of 1e308, and (H -
        // 1) * 0.5 / halfSpan is the same scale as (H - 1) / span.
        const double halfSpan = top * 0.5 - bottom * 0.5;
        pixelsPerValue_ = (H - 1) * 0.5 / halfSpan;
        if (H >= 2) valuesPerPixel_ = halfSpan / ((H - 1) * 0.5);
    }
}

// Ignores empty or inverted ranges, leaving the view and the trace as they were.
void Waveform::zoomTo(std::int32_t first, std::int32_t last, double top, double bottom) {
    if (!(last > first && top > bottom)) return;
    setViewRange(first, last, top, bottom);
    computeScreenPoints();
}

void Waveform::setScreenLimits(std::int32_t first, std::int32_t last, double lower, double upper) {
    limits_ = {first, last, lower, upper};
}

// Gives the pixel column of a sample, counted from the view's first index. At 0.5 pixels per
// sample, index 7 maps to 3.5, which truncates to column 3.
std::int32_t Waveform::indexToX(std::int32_t index) const {
    double e = (double(index) - viewFirstIndex_) * pixelsPerSample_;
    double x = std::trunc(e);
    // A product that falls a hair short of a whole column still lands on it.
    if ((x + 1) - e < 1e-12) x += 1;
    return toInt32(x);
}

std::int32_t Waveform::valueToY(double value) const {
    const double d = viewTopValue_ - value;
    // A value further from the top than any double reaches: the distance in halves.
    if (std::isinf(d) && std::isfinite(viewTopValue_) && std::isfinite(value))
        return toInt32((viewTopValue_ * 0.5 - value * 0.5) * pixelsPerValue_ * 2);
    return toInt32(d * pixelsPerValue_);
}

// Inverse of indexToX, rounded half away from zero: at 2 samples per pixel, column 3 gives the
// index 6 past the view's first.
std::int32_t Waveform::xToIndex(std::int32_t x) const {
    return toInt32(roundHalfAway(x * samplesPerPixel_) + viewFirstIndex_);
}

// Row 0 holds the view's top value, and values fall as y grows.
double Waveform::yToValue(std::int32_t y) const {
    const double v = viewTopValue_ - y * valuesPerPixel_;
    if (std::isfinite(v) || !std::isfinite(viewTopValue_) || !std::isfinite(valuesPerPixel_)) return v;
    // Far down a view whose span overflows: in halves, and at most the largest double.
    const double half = viewTopValue_ * 0.5 - y * (valuesPerPixel_ * 0.5);
    return std::clamp(half * 2, -DBL_MAX, DBL_MAX);
}

// With W = 501 and a span of 100, samplesPerPixel is 0.2, so column 250 is trace point 50.
std::int32_t Waveform::traceIndexOf(std::int32_t offset) const {
    // One screen point per sample while the samples fit the columns: a column's point is
    // the sample under it. With more samples than columns there is one point per column.
    if (W >= indexSpan_) return toInt32(roundHalfAway(offset * samplesPerPixel_));
    return offset;
}

// Without a trace, the answer is false and x and y are 0; otherwise the point list itself decides
// whether the index exists.
bool Waveform::screenPoint(int traceIndex, std::int32_t& x, std::int32_t& y) const {
    if (!points_) {
        x = y = 0;
        return false;
    }
    return points_->point(traceIndex, x, y);
}

// The rectangle runs from the first point's column to the second's, between the given rows. The
// answer is false when either point is missing.
bool Waveform::traceRect(int trace1, int trace2, std::int32_t top, std::int32_t bottom, Rect& out) const {
    std::int32_t x1, y1, x2, y2;
    if (!screenPoint(trace1, x1, y1) || !screenPoint(trace2, x2, y2)) return false;
    out = {x1, top, x2, bottom};
    return true;
}

// A trace needs samples and a non-empty, upright view. The same conditions make the scales that
// computePoints divides by positive.
bool Waveform::viewValid() const {
    return sampleCount() > 0 && std::int64_t(viewLastIndex_) - viewFirstIndex_ + 1 >= 1 &&
           viewTopValue_ > viewBottomValue_ && indexSpan_ > 0 && valueSpan_ > 0;
}

// Builds one point per column, or one per sample when fewer than W samples are in view; each
// point's x comes from its first sample. The view ends are held inside the samples, so a view
// reaching past them reads the edge samples.
void Waveform::computePoints(bool flat) {
    if (!viewValid()) {
        points_.reset();
        return;
    }
    std::int64_t n = std::int64_t(viewLastIndex_) - viewFirstIndex_ + 1;
    int m = static_cast<int>(std::min<std::int64_t>(W, n));
    points_ = std::make_unique<ScreenPointArray>(m);
    int count = sampleCount();
    std::int32_t first = clampIndex(viewFirstIndex_, 0, count - 1);
    std::int32_t last = clampIndex(viewLastIndex_, 0, count - 1);
    // Samples per point, at least 1: 1001 samples over 501 columns give a pixelsPerSample of 0.5
    // and so a step of 2.
    double step = 1.0 / pixelsPerSample_;
    if (!(step >= 1))  // also a scale read from a damaged file
        step = 1.0;
    // Limits whose span overflows a double still have a middle.
    const double half = (limits_.upper - limits_.lower) * 0.5;
    std::int32_t flatY =
        valueToY(std::isfinite(half) ? half + limits_.lower : limits_.upper * 0.5 + limits_.lower * 0.5);
    // In doubles first: a damaged scale can make the step far larger than any index.
    const auto sampleOf = [&](int c) { return clampIndex(toInt32(double(first) + std::ceil(c * step)), first, last); };
    // Point c starts at first + ceil(c * step). With a step of 2, points start at samples 0, 2, 4
    // and so on past first.
    std::int32_t idx = sampleOf(0);
    for (int c = 0; c < m; ++c) {
        // The last point takes every sample up to the view's last, so none are left out when the
        // step does not divide the span.
        const std::int32_t next = c + 1 < m ? sampleOf(c + 1) : last + 1;
        if (flat) {
            points_->setPoint(c, indexToX(idx), flatY);
        } else {
            // The samples up to the next point's lie in this column too: its least and
            // greatest, in the order they come, are drawn, so no peak falls between points.
            const std::int32_t y = valueToY(samples_->at(idx));
            std::int32_t low = y, high = y, lowAt = idx, highAt = idx;
            for (std::int32_t j = idx + 1; j < next; ++j) {
                const std::int32_t yj = valueToY(samples_->at(j));
                if (yj < low) {
                    low = yj;
                    lowAt = j;
                } else if (yj > high) {
                    high = yj;
                    highAt = j;
                }
            }
            // A smaller row means a greater value, so low is the column's peak and high its
            // trough. They are stored in the order the samples reach them, so a rise and a fall
            // within one column draw differently.
            const bool lowFirst = lowAt <= highAt;
            points_->setPoint(c, indexToX(idx), y, lowFirst ? low : high, lowFirst ? high : low);
        }
        idx = next;
    }
}

void Waveform::computeScreenPoints() { computePoints(false); }

void Waveform::computeFlatPoints() { computePoints(true); }

// Unlike computeScreenPoints, this keeps the old trace when the view is invalid.
void Waveform::refreshScreenPoints() {
    if (viewValid()) computePoints(false);
}

// Steps from (x1, y1) to (x2, y2) with error accumulators, in the manner of Bresenham's algorithm.
// Columns that have no trace point are skipped. From (0, 0) to (4, 2) there are 4 steps, and y
// advances on the first and third, visiting (1, 1), (2, 1), (3, 2) and (4, 2).
void Waveform::drawPointLine(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2) {
    if (!points_) return;
    // Each visited column gives its y to the trace point under it, which keeps its x.
    auto plot = [&](std::int64_t x, std::int64_t y) {
        std::int32_t t = traceIndexOf(static_cast<std::int32_t>(x));
        std::int32_t px, py;
        if (t >= 0 && t < points_->usedCount() && points_->point(t, px, py))
            points_->setPoint(t, px, static_cast<std::int32_t>(y));
    };
    std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
    std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    std::int64_t steps = std::max(adx, ady);
    std::int64_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    std::int64_t x = x1, y = y1, ex = 0, ey = 0;
    plot(x, y);
    // Lines longer than the drawing area's diagonal come only from damaged input.
    steps = std::min<std::int64_t>(steps, 4 * (W + H));
    for (std::int64_t k = 0; k < steps; ++k) {
        ex += adx;
        ey += ady;
        if (2 * ex >= steps) {
            x += sx;
            ex -= steps;
        }
        if (2 * ey >= steps) {
            y += sy;
            ey -= steps;
        }
        plot(x, y);
    }
}

// Rewrites the samples strictly between a and b on the straight line joining their values, with
// both ends first held within the limits and the samples; ends fewer than two apart have nothing
// between them. With sample 2 at 1 and sample 5 at 4, samples 3 and 4 become 2 and 3.
void Waveform::linearFill(std::int32_t a, std::int32_t b) {
    int count = sampleCount();
    if (count == 0) return;
    // Held within the limits and, as nothing lies beyond them, within the samples.
    std::int64_t lo = std::max<std::int64_t>(limits_.first, 0);
    std::int64_t hi = std::min<std::int64_t>(limits_.last, count - 1);
    if (hi < lo) return;
    std::int64_t p = std::clamp<std::int64_t>(a, lo, hi), q = std::clamp<std::int64_t>(b, lo, hi);
    if (p > q) std::swap(p, q);
    if (q - p < 2) return;
    double vp = samples_->at(static_cast<int>(p)), vq = samples_->at(static_cast<int>(q));
    for (std::int64_t j = p + 1; j < q; ++j)
        samples_->set(static_cast<int>(j), vp + double(j - p) * (vq - vp) / double(q - p));
}

// Writes trace points from..to back to samples. Each point's column becomes a sample index and its
// row a value, and linearFill joins it to the previous point's sample, so every sample the stroke
// spans gets a value.
void Waveform::applyDrawnPoints(int from, int to) {
    int n = screenPointCount();
    if (n == 0 || !samples_) return;
    from = std::clamp(from, 0, n - 1);
    to = std::clamp(to, 0, n - 1);
    std::int32_t px, py;
    // The point before from anchors the first fill. Without one, -1 is held at the lower limit by
    // linearFill, so the samples from there to the first drawn one are joined on a line.
    std::int32_t previous = (from - 1 >= 0 && screenPoint(from - 1, px, py)) ? xToIndex(px) : -1;
    for (int t = from; t <= to; ++t) {
        screenPoint(t, px, py);
        std::int32_t i = clampIndex(xToIndex(px), limits_.first, limits_.last);
        samples_->set(i, yToValue(py));
        linearFill(previous, i);
        previous = i;
    }
    // After the last point, the fill runs to the next trace point's sample, or to the view's last
    // index when the stroke ended on the last point.
    std::int32_t next = (to + 1 < n && screenPoint(to + 1, px, py)) ? xToIndex(px) : viewLastIndex_;
    linearFill(previous, clampIndex(next, limits_.first, limits_.last));
    refreshPowerOfTwo();
}

// Fits the source's values, from its lower limit to its upper, into samples i1..i2 and values
// bottom..top, mirrored when i2 < i1; the gaps and the outer neighbours are then joined by
// linearFill. A source with s = 100 placed over i1 = 10 and i2 = 60 has an indexScale of 0.5, so
// source samples 0, 2, 4 and so on land on 10, 11, 12 and so on.
void Waveform::placeScaledRange(const Waveform* source, std::int32_t i1, std::int32_t i2, double top, double bottom,
                                std::int32_t outerLeft, std::int32_t outerRight) {
    i1 = clampIndex(i1, limits_.first, limits_.last);
    i2 = clampIndex(i2, limits_.first, limits_.last);
    std::int64_t span = std::int64_t(i2) - i1;
    if (span == 0 || !source || source->sampleCount() == 0 || !samples_) return;
    std::int64_t s = std::int64_t(source->limits_.last) - source->limits_.first;
    double sourceRange = source->limits_.upper - source->limits_.lower;
    if (s <= 0 || top - bottom == 0 || !(sourceRange > 0)) return;
    double indexScale = double(span) / double(s);
    double valueScale = (top - bottom) / sourceRange;
    // previous starts one place outside i1, against the direction of travel, so the first placed
    // sample is never taken as a repeat.
    std::int64_t previous = i2 < i1 ? std::int64_t(i1) + 1 : std::int64_t(i1) - 1;
    // The loop is held to the list's largest count, so damaged limits cannot make it run without
    // end.
    std::int64_t steps = std::min<std::int64_t>(s, DataPointList::maxCount);
    for (std::int64_t k = 0; k < steps; ++k) {
        std::int64_t j = i1 + std::int64_t(std::trunc(double(k) * indexScale));
        if (j != previous) {
            samples_->set(static_cast<int>(j),
                          (source->samples_->at(static_cast<int>(k)) - source->limits_.lower) * valueScale + bottom);
            linearFill(static_cast<std::int32_t>(previous), static_cast<std::int32_t>(j));
            previous = j;
        }
    }
    std::int32_t left = std::min(i1, i2), right = std::max(i1, i2);
    linearFill(clampIndex(outerLeft, limits_.first, limits_.last), left);
    linearFill(right, clampIndex(outerRight, limits_.first, limits_.last));
    refreshPowerOfTwo();
}

// Turns a screen rectangle into a sample range and a value range, with left and right put in
// order. The samples under the trace points just outside it become the far ends of the joining
// fills; where no such point exists, the sample next to the range is used.
void Waveform::placeScaled(const Waveform* source, const Rect& rect) {
    std::int32_t a = xToIndex(rect.left), b = xToIndex(rect.right);
    double top = yToValue(rect.top), bottom = yToValue(rect.bottom);
    std::int32_t leftX = rect.left, rightX = rect.right;
    if (b < a) {
        std::swap(a, b);
        std::swap(leftX, rightX);
    }
    // The outer neighbours: the trace points just outside the rectangle.
    std::int32_t leftTrace = traceIndexOf(leftX), rightTrace = traceIndexOf(rightX);
    std::int32_t px, py;
    std::int32_t outerLeft =
        screenPoint(leftTrace - 1, px, py) && leftTrace - 1 < screenPointCount() ? xToIndex(px) : a - 1;
    std::int32_t outerRight =
        screenPoint(rightTrace + 1, px, py) && rightTrace + 1 < screenPointCount() ? xToIndex(px) : b + 1;
    placeScaledRange(source, a, b, top, bottom, outerLeft, outerRight);
}

void Waveform::setSelection(std::int32_t start, std::int32_t end, std::int32_t y1, std::int32_t y2) {
    selectionIndex_[0] = start;
    selectionIndex_[1] = end;
    selectionY_[0] = y1;
    selectionY_[1] = y2;
}

void Waveform::selection(std::int32_t& start, std::int32_t& end, std::int32_t& y1, std::int32_t& y2) const {
    start = selectionIndex_[0];
    end = selectionIndex_[1];
    y1 = selectionY_[0];
    y2 = selectionY_[1];
}

// Turns the trace-point selection into samples and values: the ends' columns give sample indices
// and the rows give values. At 0.5 pixels per sample each column covers 2 samples, so the last
// index moves 1 further, unless it is already the waveform's last sample.
void Waveform::updateSelection() {
    std::int32_t x, y;
    screenPoint(selectionIndex_[0], x, y);
    selectionFirst_ = xToIndex(x);
    screenPoint(selectionIndex_[1], x, y);
    selectionLast_ = xToIndex(x);
    selectionValue_[0] = yToValue(selectionY_[0]);
    selectionValue_[1] = yToValue(selectionY_[1]);
    // Columns that hold several samples count every sample of the last column.
    if (W < indexSpan_ && selectionLast_ < sampleCount() - 1)
        selectionLast_ = toInt32(double(selectionLast_) + std::trunc(1.0 / pixelsPerSample_) - 1);
    // Held at the largest double below a view whose span overflows.
    if (H < valueSpan_)
        selectionValue_[1] = std::max(selectionValue_[1] + (1 - std::trunc(1.0 / pixelsPerValue_)), -DBL_MAX);
}

// Holds trace indices within the trace and rows within the drawing area before converting them;
// with no trace, the selection stays as it was.
void Waveform::selectRange(std::int32_t start, std::int32_t end, std::int32_t y1, std::int32_t y2) {
    int n = screenPointCount();
    if (n == 0) return;
    setSelection(std::clamp(start, 0, n - 1), std::clamp(end, 0, n - 1), std::clamp(y1, 0, H - 1),
                 std::clamp(y2, 0, H - 1));
    updateSelection();
}

// After the trace changes, pulls the cursor and the selection back onto points that exist.
void Waveform::holdSelectionOnPoints() {
    const int n = screenPointCount();
    if (n == 0) return;
    cursorIndex_ = std::clamp(cursorIndex_, 0, n - 1);
    selectRange(selectionIndex_[0], selectionIndex_[1], selectionY_[0], selectionY_[1]);
}

void Waveform::setSelectionSamples(std::int32_t first, std::int32_t last, double v1, double v2) {
    selectionFirst_ = first;
    selectionLast_ = last;
    selectionValue_[0] = v1;
    selectionValue_[1] = v2;
}

void Waveform::selectionSamples(std::int32_t& first, std::int32_t& last, double& v1, double& v2) const {
    first = selectionFirst_;
    last = selectionLast_;
    v1 = selectionValue_[0];
    v2 = selectionValue_[1];
}

// Gives the rectangle after the selection edge at (x, y) is dragged by (dx, dy). The right edge
// moves when the selection ends at or left of x, and the left edge otherwise; likewise the top
// moves when the selection's lower row is below y, and the bottom otherwise. A crossed pair is
// swapped back into order only when the drag heads toward the fixed edge.
void Waveform::moveSelectionEdge(std::int32_t dx, std::int32_t dy, std::int32_t x, std::int32_t y, std::int32_t& left,
                                 std::int32_t& right, std::int32_t& top, std::int32_t& bottom) const {
    std::int32_t s = selectionIndex_[0], e = selectionIndex_[1];
    std::int32_t y1 = selectionY_[0], y2 = selectionY_[1];
    std::int32_t p = x + dx, q = y + dy;
    if (e <= x) {
        left = s;
        right = p;
        if (dx <= 0 && left > right) std::swap(left, right);
    } else {
        left = p;
        right = e;
        if (dx >= 0 && left > right) std::swap(left, right);
    }
    if (y2 > y) {
        top = q;
        bottom = y2;
        if (dy >= 0 && top > bottom) std::swap(top, bottom);
    } else {
        top = y1;
        bottom = q;
        if (dy <= 0 && top > bottom) std::swap(top, bottom);
    }
}

// For time signals, n samples times the settings' interval, scaled by 1e6 (microseconds, the
// interval being in seconds); otherwise n bins times sampleRate_. For example, 1024 samples at
// 1e-6 s give 1024.
double Waveform::xExtent(std::int32_t n) const {
    if (kind == TimeSignal) return n * settingsTimeInterval() * 1e6;
    return n * sampleRate_;
}

// The length counts both ends, so samples 10 to 19 give 10. The rate is the reciprocal of the
// extent, or 0 when the extent is 0. Phase values are not scaled by the amplitude.
Waveform::SelectionInfo Waveform::selectionInfo() const {
    SelectionInfo info{};
    info.length = toInt32(double(selectionLast_) - selectionFirst_ + 1);
    info.extent = xExtent(info.length);
    info.rate = info.extent == 0 ? 0.0 : 1.0 / info.extent;
    double scale = kind == Phase ? 1.0 : amplitudeScale_;
    const double amplitude = (selectionValue_[0] - selectionValue_[1]) * scale;
    info.amplitude = amplitude;
    // The difference is formed again in long double. Where that type is wider than double, a scale
    // below 1 can bring the result back within range: values 1e308 and -1e308 with a scale of 0.5
    // give 1e308.
    if (std::isinf(amplitude) && std::isfinite(selectionValue_[0]) && std::isfinite(selectionValue_[1]) &&
        std::isfinite(scale))
        info.amplitude = (static_cast<long double>(selectionValue_[0]) - selectionValue_[1]) * scale;
    return info;
}

// Gives the sample index and the x value under a trace point; a missing point reads as column 0.
void Waveform::xReadout(int traceIndex, double& value, std::int32_t& sampleIndex) const {
    std::int32_t x, y;
    screenPoint(traceIndex, x, y);
    sampleIndex = xToIndex(x);
    value = xExtent(sampleIndex);
}

double Waveform::valueReadout(std::int32_t y) const { return yToValue(y) * (kind == Phase ? 1.0 : amplitudeScale_); }

// The scroll position runs 0 to 20000 (5e-5 is 1/20000) over the room the span leaves inside the
// limits. Limits 0..10999, a span of 999 and position 10000 give first index 5000.
std::int32_t Waveform::scrollToFirstIndex(std::int32_t position, double span) const {
    double v = limits_.first + std::trunc(position * 5e-5 * (double(limits_.last) - limits_.first - span));
    return clampIndex(toInt32(v), limits_.first, limits_.last);
}

// Position 0 puts the view's top at the upper limit, and larger positions move the view down; the
// span is kept, and the result is held within the limits. With limits -10..10, a span of 4 and
// position 10000, the bottom is 10 - 8 - 4 = -2 and the top is 2.
void Waveform::scrollValues(std::int32_t position, double& top, double& bottom) const {
    const double lo = std::min(limits_.lower, limits_.upper), hi = std::max(limits_.lower, limits_.upper);
    const double span = top - bottom, room = limits_.upper - limits_.lower - span;
    if (std::isfinite(span) && std::isfinite(room)) {
        bottom = std::clamp(limits_.upper - position * 5e-5 * room - span, lo, hi);
        top = std::clamp(bottom + span, lo, hi);
        bottom = top - span;
        return;
    }
    // When the span or the room overflows, the same is done in halves and doubled at the end.
    const double halfSpan = top * 0.5 - bottom * 0.5;
    const double halfRoom = (limits_.upper * 0.5 - limits_.lower * 0.5) - halfSpan;
    double b = std::clamp(limits_.upper * 0.5 - position * 5e-5 * halfRoom - halfSpan, lo * 0.5, hi * 0.5);
    const double t = std::clamp(b + halfSpan, lo * 0.5, hi * 0.5);
    b = t - halfSpan;
    top = t * 2;
    bottom = b * 2;
}

// Inverse of scrollToFirstIndex. The room is at least 1, so a view that fills the limits does not
// divide by zero.
std::int32_t Waveform::firstIndexToScroll(double offset, double span) const {
    double d = double(limits_.last) - limits_.first - span;
    if (d < 1) d = 1;
    return std::clamp(toInt32(std::trunc(offset / d * 20000)), 0, 20000);
}

// Inverse of scrollValues. A view that fills the limits leaves no room and answers position 0.
std::int32_t Waveform::valueToScroll(double value, double top, double bottom) const {
    double room = limits_.upper - limits_.lower - (top - bottom), offset = limits_.upper - value;
    if (!std::isfinite(room) || !std::isfinite(offset)) {
        room = (limits_.upper * 0.5 - limits_.lower * 0.5) - (top * 0.5 - bottom * 0.5);
        offset = limits_.upper * 0.5 - value * 0.5;
    }
    if (room == 0) return 0;
    return std::clamp(toInt32(std::trunc(offset / room * 20000)), 0, 20000);
}

// The name ends at the first NUL and is cut to maxNameLength characters.
void Waveform::setName(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    name_ = std::string(text.substr(0, maxNameLength));
}

// Ignores ASCII case only; bytes beyond ASCII must match exactly.
bool Waveform::nameEquals(std::string_view text) const {
    if (text.size() != name_.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(name_[i])) return false;
    return true;
}

// Orders names by unsigned byte, ignoring ASCII case, with a name before any longer one it begins;
// a null other sorts after this one.
int Waveform::compareNames(const Waveform* other) const {
    if (!other) return -1;
    const std::string& a = name_;
    const std::string& b = other->name_;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(lowerAscii(a[i]));
        unsigned char cb = static_cast<unsigned char>(lowerAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The answer tells whether the first sample was put back; with correct set to false, it is left as
// drawn.
bool Waveform::setChanged(bool flag, bool correct) {
    changed_ = flag ? 1 : 0;
    bool corrected = false;
    // An imaginary part starts at 0; a drawn first value there is put back.
    if (flag && kind == ImaginaryPart && sampleCount() > 0 && samples_->at(0) != 0.0 && correct) {
        samples_->set(0, 0.0);
        computeScreenPoints();
        corrected = true;
    }
    refreshPowerOfTwo();
    return corrected;
}

// With limits 0..1023 and an interval of 1e-6 s, r is 1024, so bins are 0.0009765625 MHz apart. A
// zero length or interval gives 0.
double Waveform::setSampleTime(double timeInterval) {
    // A transform window holds the whole two-sided spectrum of n time samples, so its
    // bins are 1 / (n * TimeInterval) apart (in MHz, TimeInterval being in seconds).
    double n = double(limits_.last) - double(limits_.first) + 1;
    double r = n * timeInterval * 1e6;
    sampleRate_ = r == 0 ? 0.0 : 1.0 / r;
    return sampleRate_;
}
