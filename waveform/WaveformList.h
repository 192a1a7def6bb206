#pragma once
// An ordered collection of waveforms that owns its items, as the document and the
// library keep them. In archives it is the class library's ordered collection: int32
// item count N, then its backing array as one object entry of class "VObjArray" holding
// int32 slot count S and S object entries (items in slots 0 ... N-1, '0' for the rest).
// The slot count is the list's capacity: 10 at first, growing by half of itself when an
// item is added to a full list, never shrinking, and at least a read file's S.

#include <cstdint>
#include <memory>
#include <vector>

#include "waveform/Waveform.h"

class ArchiveReader;
class ArchiveWriter;

class WaveformList {
public:
    static constexpr std::int32_t initialSlots = 10;

    int count() const { return static_cast<int>(items_.size()); }
    std::int32_t capacity() const { return capacity_; }
    Waveform* at(int i) const { return i >= 0 && i < count() ? items_[static_cast<std::size_t>(i)].get() : nullptr; }
    void add(std::unique_ptr<Waveform> w);
    // Puts w in place of slot i, answering the waveform that was there.
    std::unique_ptr<Waveform> replace(int i, std::unique_ptr<Waveform> w);
    std::unique_ptr<Waveform> removeAt(int i);
    // The index of w, or -1.
    int indexOf(const Waveform* w) const;
    void clear() { items_.clear(); }
    // Sorted by name without regard to case; equal names keep their order.
    void sortByName();
    // Moves every item of other to the end of this list, in order.
    void takeAll(WaveformList& other);

    void putTo(ArchiveWriter& out) const;
    // Replaces the items with those read (absent items skipped); false (reader failed,
    // list unchanged) on any damage.
    bool readFrom(ArchiveReader& in);

private:
    void grow();

    std::vector<std::unique_ptr<Waveform>> items_;
    std::int32_t capacity_ = initialSlots;
};
