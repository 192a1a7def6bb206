/*
 * Holds waveforms as owned pointers in order, with a capacity kept apart from the item count, and
 * reads and writes them as the ordered collection record. Each add calls grow first, so the
 * capacity, written as the slot count, stays at least the count. Reading builds into a local
 * vector and swaps it in only at the end, so a failed read leaves the items as they were.
 */
#include "waveform/WaveformList.h"

#include <algorithm>

#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"

void WaveformList::grow() {
    // Grows by half, at least one slot: 10 items in 10 slots gives 15.
    if (count() >= capacity_) capacity_ += std::max<std::int32_t>(capacity_ / 2, 1);
}

void WaveformList::add(std::unique_ptr<Waveform> w) {
    if (!w) return;
    grow();
    items_.push_back(std::move(w));
}

std::unique_ptr<Waveform> WaveformList::replace(int i, std::unique_ptr<Waveform> w) {
    if (i < 0 || i >= count() || !w) return nullptr;
    // The swap hands the previous occupant back through w.
    std::swap(items_[static_cast<std::size_t>(i)], w);
    return w;
}

std::unique_ptr<Waveform> WaveformList::removeAt(int i) {
    if (i < 0 || i >= count()) return nullptr;
    auto w = std::move(items_[static_cast<std::size_t>(i)]);
    items_.erase(items_.begin() + i);
    return w;
}

int WaveformList::indexOf(const Waveform* w) const {
    for (int i = 0; i < count(); ++i)
        if (items_[static_cast<std::size_t>(i)].get() == w) return i;
    return -1;
}

void WaveformList::sortByName() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return a->compareNames(b.get()) < 0; });
}

void WaveformList::takeAll(WaveformList& other) {
    for (auto& w : other.items_) add(std::move(w));
    other.items_.clear();
}

void WaveformList::putTo(ArchiveWriter& out) const {
    out.putInt32(count());
    if (!out.beginObject(this, "VObjArray")) return;
    out.putInt32(capacity_);
    // Every slot up to the capacity is written, those past the count as null entries, so the
    // entries match the slot count just written.
    for (std::int32_t s = 0; s < capacity_; ++s) {
        Waveform* w = s < count() ? items_[static_cast<std::size_t>(s)].get() : nullptr;
        if (out.beginObject(w, "Waveform")) w->putTo(out);
    }
}

bool WaveformList::readFrom(ArchiveReader& in) {
    std::int32_t n = in.getInt32();
    ArchiveReader::Entry array = in.getEntry({"VObjArray"});
    if (in.failed() || !array.present) {
        in.fail();
        return false;
    }
    std::int32_t slots = in.getInt32();
    // Each slot takes at least one byte, so the bytes left bound the slot count.
    if (in.failed() || n < 0 || slots < n || std::uint64_t(slots) > in.remaining()) {
        in.fail();
        return false;
    }
    std::vector<std::unique_ptr<Waveform>> read;
    for (std::int32_t s = 0; s < slots; ++s) {
        ArchiveReader::Entry e = in.getEntry({"Waveform"});
        if (in.failed()) return false;
        if (!e.present) continue;
        auto w = std::make_unique<Waveform>();
        if (!w->getFrom(in)) return false;
        // Entries in slots at or past n are still read, to move past their bytes, then dropped.
        if (s < n) read.push_back(std::move(w));
    }
    // The items change only here, after every slot has been read.
    items_ = std::move(read);
    capacity_ = std::max(capacity_, slots);
    capacity_ = std::max<std::int32_t>(capacity_, count());
    return true;
}
