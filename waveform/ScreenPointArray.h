#pragma once
// The screen points of a waveform: one {x, y} per drawn position, in the logical units
// of the views' drawing area. The array has a capacity (its slot count) and a used count
// that grows as points are filled in order. In archives the points are written as 16-bit
// pairs (element size 4); a reader also takes 32-bit pairs (element size 8).
//
// A point that stands for a column of several samples also keeps the y of the column's
// two extremes, in the order the samples reach them, so the trace drawn through them
// hides no peak between two points; a point set by its y alone (or read from a file) is
// its own extremes. Only x and y are written to archives: the extremes follow from the
// samples.

#include <cstdint>
#include <vector>

class ArchiveReader;
class ArchiveWriter;

class ScreenPointArray {
public:
    static constexpr std::int64_t maxSlots = std::int64_t(1) << 20;

    struct Point {
        std::int32_t x = 0;
        std::int32_t y = 0;
        // The column's extremes: the y reached first, then the other.
        std::int32_t from = 0;
        std::int32_t to = 0;
    };

    explicit ScreenPointArray(int slots = 1);

    int capacity() const { return static_cast<int>(points_.size()); }
    int usedCount() const { return used_; }
    // Beyond the capacity: nothing. At or beyond the used count: the count grows by one.
    // The point's extremes are y itself.
    void setPoint(int i, std::int32_t x, std::int32_t y);
    // A point with the extremes of its column, from the one reached first to the other.
    void setPoint(int i, std::int32_t x, std::int32_t y, std::int32_t from, std::int32_t to);
    // (0, 0) and false beyond the capacity.
    bool point(int i, std::int32_t& x, std::int32_t& y) const;
    // The extremes of point i; (0, 0) and false beyond the capacity.
    bool extremes(int i, std::int32_t& from, std::int32_t& to) const;
    void clearUsed() { used_ = 0; }
    // The target takes this array's capacity and used count, keeping its own values.
    void copyShapeTo(ScreenPointArray& target) const;
    // The target takes copies of points first ... last (held within the capacity).
    void copyRange(ScreenPointArray& target, int first, int last) const;

    void putTo(ArchiveWriter& out) const;
    // Slot count, element size, points, used count; false (reader failed) when they do
    // not fit the bytes left or the used count exceeds the slots.
    bool readFrom(ArchiveReader& in);

private:
    std::vector<Point> points_;
    int used_ = 0;
};
