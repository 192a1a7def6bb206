#include "platform/gdi/AliasedPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace numora {

namespace {

// The floor of v, without a call into the maths library for every vertex.
int64_t floorToInt(double v) {
    const int64_t t = static_cast<int64_t>(v);
    return t - (static_cast<double>(t) > v);
}

// 1/64 pixel: rounded where the fill takes a vertex, cut toward zero where a line does.
int64_t roundedSixtyFourths(double v) { return floorToInt(v * 64 + 0.5); }
int cutSixtyFourths(double v) { return static_cast<int>(v * 64.); }

// minor / major in 1/65536, cut toward zero. |minor| <= |major| and both are well below
// 2^31, so minor * 65536 has fewer than 53 bits: a quotient that is not whole lies at least
// 1/|major| from every whole number, further than the division's rounding can move it,
// and the quotient in doubles cuts to what the integer division gives, at a fraction of
// its cost.
int slopeOf(int minor, int major) {
    return static_cast<int>(static_cast<double>(minor) * 65536. / static_cast<double>(major));
}

}  // namespace

void AliasedPolygon::trace(const QPointF* points, int count) {
    fill_.clear();
    outline_.clear();
    if (points == nullptr || count < 2) return;
    traceFill(points, count);
    traceOutline(points, count);
}

void AliasedPolygon::traceFill(const QPointF* points, int count) {
    edges_.clear();
    int first = INT_MAX, last = INT_MIN;
    // Each vertex is rounded once; an edge takes its two ends from there.
    int64_t bx = roundedSixtyFourths(points[0].x()), by = roundedSixtyFourths(points[0].y());
    const int64_t firstX = bx, firstY = by;
    for (int i = 0; i < count; ++i) {
        int64_t ax = bx, ay = by;
        if (i + 1 < count)
            bx = roundedSixtyFourths(points[i + 1].x()), by = roundedSixtyFourths(points[i + 1].y());
        else
            bx = firstX, by = firstY;
        int64_t cx = bx, cy = by;
        if (ay > cy) std::swap(ax, cx), std::swap(ay, cy);
        // The rows whose middles the edge spans.
        const int top = static_cast<int>((ay + 32) >> 6), bottom = static_cast<int>((cy - 32) >> 6);
        if (top > bottom) continue;
        const int64_t start = 32768 + ax * 1024;
        int64_t step = 0, x = start;
        if (cx != ax) {
            step = static_cast<int64_t>(double(cx - ax) / double(cy - ay) * 65536.);
            x = start + ((step * ((int64_t(top) << 16) + 32768 - ay * 1024)) >> 16);
        }
        edges_.push_back(Edge{x, step, top, bottom});
        first = std::min(first, top);
        last = std::max(last, bottom);
    }
    for (int y = first; y <= last; ++y) {
        crossings_.clear();
        for (const Edge& e : edges_) {
            if (y < e.top || y > e.bottom) continue;
            // Kept in order as they come: a row of a small polygon has only a few.
            const int c = static_cast<int>((e.x + e.step * (y - e.top)) >> 16);
            crossings_.push_back(c);
            size_t k = crossings_.size() - 1;
            for (; k > 0 && crossings_[k - 1] > c; --k) crossings_[k] = crossings_[k - 1];
            crossings_[k] = c;
        }
        for (size_t k = 0; k + 1 < crossings_.size(); k += 2)
            if (crossings_[k] < crossings_[k + 1]) fill_.push_back(Span{y, crossings_[k], crossings_[k + 1] - 1});
    }
}

void AliasedPolygon::traceOutline(const QPointF* points, int count) {
    direction_ = none;
    straight_ = false;
    last_ = QPoint(INT_MIN, INT_MIN);
    // The first edge meets the closing one: the closing edge's last pixel is known first.
    const QPointF& end = points[count - 1];
    const bool explicitlyClosed = points[0] == end && count > 2;
    const QPointF& beforeStart = explicitlyClosed ? points[count - 2] : end;
    startAfter(beforeStart.x(), beforeStart.y(), points[0].x(), points[0].y());
    QPointF from = points[0];
    for (int i = 1; i < count; ++i) {
        const bool moved = edge(from.x(), from.y(), points[i].x(), points[i].y());
        // An edge too short to set a pixel does not move the start of the next one,
        // except at the first and the last point.
        if (moved || i == 1 || i == count - 1) from = points[i];
    }
    edge(from.x(), from.y(), points[0].x(), points[0].y());
}

void AliasedPolygon::startAfter(double rx1, double ry1, double rx2, double ry2) {
    last_ = QPoint(INT_MIN, INT_MIN);
    int x1 = cutSixtyFourths(rx1), y1 = cutSixtyFourths(ry1), x2 = cutSixtyFourths(rx2), y2 = cutSixtyFourths(ry2);
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    if (!steep && x1 == x2) return;
    // Along the longer axis a, across it b.
    int a1 = steep ? y1 : x1, a2 = steep ? y2 : x2, b1 = steep ? x1 : y1, b2 = steep ? x2 : y2;
    const bool reversed = a1 > a2;
    if (reversed) std::swap(a1, a2), std::swap(b1, b2);
    const int a = (a1 + 32) >> 6, aEnd = (a2 + 32) >> 6;
    if (a == aEnd) return;
    const int step = slopeOf(b2 - b1, a2 - a1);
    const int b = b1 * 1024 + ((a * 64 + (step > 0 ? 32 : 0) - a1) * step >> 6);
    const int lastA = reversed ? a : aEnd - 1;
    const int lastB = (reversed ? b : b + (aEnd - a - 1) * step) >> 16;
    last_ = steep ? QPoint(lastB, lastA) : QPoint(lastA, lastB);
    direction_ = steep ? (reversed ? up : down) : (reversed ? leftward : rightward);
    straight_ = std::abs(step) < (1 << 14);
}

bool AliasedPolygon::edge(double rx1, double ry1, double rx2, double ry2) {
    bool moved = std::fabs(rx2 - rx1) + std::fabs(ry2 - ry1) >= 1.0;
    int x1 = cutSixtyFourths(rx1), y1 = cutSixtyFourths(ry1), x2 = cutSixtyFourths(rx2), y2 = cutSixtyFourths(ry2);
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    if (!steep && x1 == x2) return true;  // no length at all
    auto pixel = [steep](int a, int b) { return steep ? QPoint(b, a) : QPoint(a, b); };
    int a1 = steep ? y1 : x1, a2 = steep ? y2 : x2, b1 = steep ? x1 : y1, b2 = steep ? x2 : y2;
    const bool reversed = a1 > a2;
    if (reversed) std::swap(a1, a2), std::swap(b1, b2);
    const int dir = steep ? (reversed ? up : down) : (reversed ? leftward : rightward);
    // The slope is worked out only for an edge that sets pixels: most edges of a small
    // polygon set none.
    const int major = a2 - a1, minor = b2 - b1;
    int b = b1 * 1024;
    // Turning straight back: the shared end is lengthened by half a pixel.
    const bool turnsBack = (direction_ ^ (steep ? vertical : horizontal)) == dir;
    const bool growStart = turnsBack && !reversed, growEnd = turnsBack && reversed;
    if (growStart) a1 -= 32;
    if (growEnd) a2 += 32;
    int a = (a1 + 32) >> 6, aEnd = (a2 + 32) >> 6;
    // Unless that took the start a pixel before where the last edge ended.
    if (growStart && (steep ? last_.y() : last_.x()) == a + 1) ++a;
    QPoint lastPixel = last_;
    if (a != aEnd) {
        const int step = slopeOf(minor, major);
        if (growStart) b -= step >> 1;
        b += (a * 64 + (step > 0 ? 32 : 0) - a1) * step >> 6;
        QPoint firstPixel = pixel(a, b >> 16);
        lastPixel = pixel(aEnd - 1, (b + (aEnd - a - 1) * step) >> 16);
        if (reversed) std::swap(firstPixel, lastPixel);
        const bool straight = std::abs(step) < (1 << 14);
        if (last_.x() > INT_MIN) {
            const int dx = std::abs(last_.x() - firstPixel.x()), dy = std::abs(last_.y() - firstPixel.y());
            if (firstPixel == last_) {
                // Set by the edge before: not again.
                if (reversed)
                    --aEnd;
                else
                    ++a, b += step;
            } else if (direction_ != dir &&
                       ((straight && straight_ && last_.x() != firstPixel.x() && last_.y() != firstPixel.y()) ||
                        dx > 1 || dy > 1)) {
                // The turn would leave a corner out: one pixel more.
                if (reversed)
                    ++aEnd;
                else
                    --a, b -= step;
            } else if (direction_ == dir && dx <= 1 && dy > 1) {
                b += step >> 1;
                const int across = (reversed ? b : b + (aEnd - a - 1) * step) >> 16;
                lastPixel = steep ? QPoint(across, lastPixel.y()) : QPoint(lastPixel.x(), across);
            }
        }
        direction_ = dir;
        straight_ = straight;
        do {
            outline_.push_back(pixel(a, b >> 16));
            b += step;
        } while (++a < aEnd);
        moved = true;
    }
    last_ = lastPixel;
    return moved;
}

}  // namespace numora
