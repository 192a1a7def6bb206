#pragma once
// The samples of a waveform: a counted array of doubles, sample 0 first. Its edits keep
// the count (inserting pushes samples off the end, deleting zero-fills the end), as the
// editor's fixed-size blocks require. In archives it is the container record: int32
// count, int32 element size (8, or 0 for a list made empty), then the raw doubles; on the
// clipboard it is one object entry of class "DataPointList" holding that record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ArchiveReader;
class ArchiveWriter;

class DataPointList {
public:
    // Sample counts above this are refused as an allocation the program cannot make.
    static constexpr std::int64_t maxCount = std::int64_t(1) << 22;

    DataPointList() = default;  // 0 samples, element size 0
    // n zeroed samples; null when n is negative or above maxCount.
    static std::unique_ptr<DataPointList> make(std::int64_t n);

    int count() const { return static_cast<int>(values_.size()); }
    int elementSize() const { return elementSize_; }
    // Out-of-range indices read 0.0 and write nothing.
    double at(int i) const { return i >= 0 && i < count() ? values_[static_cast<std::size_t>(i)] : 0.0; }
    void set(int i, double v) {
        if (i >= 0 && i < count()) values_[static_cast<std::size_t>(i)] = v;
    }
    double* data() { return values_.data(); }
    const double* data() const { return values_.data(); }
    void setAll(double v);
    // Copies this list's samples first ... last (both within it) to target from position
    // at onward, as far as the target reaches.
    void copyRange(DataPointList& target, int first, int last, std::int64_t at) const;
    // The largest and the smallest sample; both 0.0 for an empty list.
    void minMax(double& largest, double& smallest) const;
    void insertRange(const DataPointList& source, int first, int last, int after);
    // last - first + 1 samples made from this list's samples by stepping through it from
    // sample first with step count / (last - first + 1), accumulated by repeated addition:
    // a step of 1 or more picks samples, a smaller one interpolates linearly between them.
    // Null when last < first or the list is empty.
    std::unique_ptr<DataPointList> resampled(int first, int last) const;
    void deleteRange(int first, int last);

    void putTo(ArchiveWriter& out) const;
    // Reads the container record; false (and the reader failed) on a count or element
    // size the bytes left cannot hold or this list cannot take.
    bool readFrom(ArchiveReader& in);

    // The clipboard form and its reader: null for anything but one intact entry.
    std::string toClipboard() const;
    static std::unique_ptr<DataPointList> fromClipboard(std::string_view bytes);

private:
    std::vector<double> values_;
    int elementSize_ = 0;
};
