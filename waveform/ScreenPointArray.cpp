/*
 * Holds a fixed-size vector of screen points, each an x, a y and the pair of column extremes, plus
 * a used count that setPoint advances. point and extremes read slots back, and copyRange and
 * copyShapeTo move points or just sizes into another array. putTo and readFrom carry only x and y
 * through an archive, and readFrom rebuilds each point's extremes from its y.
 */
#include "waveform/ScreenPointArray.h"

#include <algorithm>

#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"

// A negative slot count gives an empty array, where every index is out of range.
ScreenPointArray::ScreenPointArray(int slots) : points_(static_cast<std::size_t>(std::max(slots, 0))) {}

void ScreenPointArray::setPoint(int i, std::int32_t x, std::int32_t y) { setPoint(i, x, y, y, y); }

void ScreenPointArray::setPoint(int i, std::int32_t x, std::int32_t y, std::int32_t from, std::int32_t to) {
    if (i < 0 || i >= capacity()) return;
    points_[static_cast<std::size_t>(i)] = {x, y, from, to};
    // The used count grows by one per call at or past it, not to i + 1: with used 0, setting slot
    // 5 leaves used at 1.
    if (i >= used_) used_ = std::min(used_ + 1, capacity());
}

bool ScreenPointArray::point(int i, std::int32_t& x, std::int32_t& y) const {
    if (i < 0 || i >= capacity()) {
        x = y = 0;
        return false;
    }
    x = points_[static_cast<std::size_t>(i)].x;
    y = points_[static_cast<std::size_t>(i)].y;
    return true;
}

bool ScreenPointArray::extremes(int i, std::int32_t& from, std::int32_t& to) const {
    if (i < 0 || i >= capacity()) {
        from = to = 0;
        return false;
    }
    from = points_[static_cast<std::size_t>(i)].from;
    to = points_[static_cast<std::size_t>(i)].to;
    return true;
}

void ScreenPointArray::copyShapeTo(ScreenPointArray& target) const {
    target.points_.resize(points_.size());
    target.used_ = used_;
}

void ScreenPointArray::copyRange(ScreenPointArray& target, int first, int last) const {
    if (points_.empty()) return;
    first = std::clamp(first, 0, capacity() - 1);
    last = std::clamp(last, 0, capacity() - 1);
    if (last < first) return;
    std::size_t n = static_cast<std::size_t>(last - first + 1);
    target.used_ = 0;
    if (target.points_.size() < n) target.points_.resize(n);
    // Fills the target's first n slots. A target with a larger capacity keeps it, and its points
    // past n stay as they were.
    std::copy(points_.begin() + first, points_.begin() + last + 1, target.points_.begin());
    target.used_ = static_cast<int>(n);
}

void ScreenPointArray::putTo(ArchiveWriter& out) const {
    out.putInt32(capacity());
    // Element size 4 (bytes per point) tells readFrom to take 16-bit pairs.
    out.putInt32(4);
    for (const Point& p : points_) {
        // Written as their low 16 bits; the drawing area fits well inside them.
        out.putByte(static_cast<std::uint8_t>(p.x & 0xFF));
        out.putByte(static_cast<std::uint8_t>((p.x >> 8) & 0xFF));
        out.putByte(static_cast<std::uint8_t>(p.y & 0xFF));
        out.putByte(static_cast<std::uint8_t>((p.y >> 8) & 0xFF));
    }
    out.putInt32(used_);
}

bool ScreenPointArray::readFrom(ArchiveReader& in) {
    std::int32_t slots = in.getInt32();
    std::int32_t size = in.getInt32();
    if (in.failed()) return false;
    // Everything is checked before any point is replaced. The bytes left must hold slots times
    // size plus the 4-byte used count, so 2048 slots of size 4 need 8196.
    if (slots < 0 || slots > maxSlots || (size != 4 && size != 8) ||
        !in.require(std::uint64_t(slots) * std::uint64_t(size) + 4)) {
        in.fail();
        return false;
    }
    points_.assign(static_cast<std::size_t>(slots), Point{});
    for (Point& p : points_) {
        if (size == 4) {
            std::uint8_t b[4];
            in.getBytes(b, 4);
            // Two little-endian bytes, sign-extended: bytes 0xFF, 0xFF give -1, and bytes 0x10,
            // 0x00 give 16.
            p.x = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
            p.y = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[2] | (b[3] << 8)));
        } else {
            p.x = in.getInt32();
            p.y = in.getInt32();
        }
        p.from = p.to = p.y;
    }
    std::int32_t used = in.getInt32();
    if (in.failed() || used < 0 || used > slots) {
        in.fail();
        return false;
    }
    used_ = used;
    return true;
}
