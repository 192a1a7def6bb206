/*
 * Implements the sample list's creation, its edits that keep the count, its resampling, and its
 * archive and clipboard forms. make and readFrom are the only places that set the element size:
 * make sets 8 and readFrom takes the archived value, which putTo writes back. The clipboard form
 * wraps putTo's record in one object entry, and fromClipboard reads that entry back through
 * readFrom.
 */
#include "waveform/DataPointList.h"

#include <algorithm>
#include <new>

#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"

std::unique_ptr<DataPointList> DataPointList::make(std::int64_t n) {
    if (n < 0 || n > maxCount) return nullptr;
    // nothrow new and the caught bad_alloc turn a failed allocation into null instead of an
    // exception.
    auto list = std::unique_ptr<DataPointList>(new (std::nothrow) DataPointList());
    if (!list) return nullptr;
    try {
        list->values_.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    list->elementSize_ = 8;
    return list;
}

void DataPointList::setAll(double v) { std::fill(values_.begin(), values_.end(), v); }

void DataPointList::copyRange(DataPointList& target, int first, int last, std::int64_t at) const {
    // Both ends are clamped to this list. A negative target position skips samples: with at -2 and
    // first 0, sample 2 lands at target position 0.
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    for (int i = first; i <= last; ++i) {
        std::int64_t to = at + (i - first);
        if (to >= target.count()) break;
        if (to >= 0) target.values_[static_cast<std::size_t>(to)] = values_[static_cast<std::size_t>(i)];
    }
}

void DataPointList::minMax(double& largest, double& smallest) const {
    if (values_.empty()) {
        largest = smallest = 0.0;
        return;
    }
    auto [lo, hi] = std::minmax_element(values_.begin(), values_.end());
    largest = *hi;
    smallest = *lo;
}

void DataPointList::insertRange(const DataPointList& source, int first, int last, int after) {
    if (source.count() == 0 || count() == 0) return;
    first = std::clamp(first, 0, source.count() - 1);
    last = std::clamp(last, 0, source.count() - 1);
    // after -1 inserts before sample 0.
    after = std::clamp(after, -1, count() - 1);
    if (last < first) return;
    // Copy the source first: it may be this very list.
    std::vector<double> piece(source.values_.begin() + first, source.values_.begin() + last + 1);
    std::size_t at = static_cast<std::size_t>(after + 1);
    std::vector<double> out(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), piece.begin(), piece.end());
    out.insert(out.end(), values_.begin() + static_cast<std::ptrdiff_t>(at), values_.end());
    // Truncating back to the old size pushes the last samples off: inserting [x y] after 1 into [a
    // b c d e] gives [a b x y c].
    out.resize(values_.size());
    values_ = std::move(out);
}

std::unique_ptr<DataPointList> DataPointList::resampled(int first, int last) const {
    const int m = count();
    if (last < first || m == 0) return nullptr;
    const std::int64_t n = std::int64_t(last) - first + 1;
    auto out = make(n);
    if (!out) return nullptr;
    // step is count / n. Resampling 4 samples into 8 gives 0.5; 8 into 4 gives 2, which picks
    // samples 0, 2, 4 and 6.
    const double step = 1 / (double(n) / double(m));
    double accumulated = 0;
    std::int64_t previous = -1;
    double value = 0, increment = 0;
    for (std::int64_t k = 0; k < n; ++k) {
        // Held within the list: the accumulated steps may round past its last sample.
        const std::int64_t source = std::clamp<std::int64_t>(std::int64_t(first + accumulated), 0, m - 1);
        const double here = values_[static_cast<std::size_t>(source)];
        if (step >= 1) {
            value = here;
        } else if (source > previous) {
            value = here;
            increment = source + 1 < m ? (values_[static_cast<std::size_t>(source + 1)] - here) * step : 0.0;
            previous = source;
        } else {
            value += increment;
        }
        out->values_[static_cast<std::size_t>(k)] = value;
        accumulated += step;
    }
    return out;
}

void DataPointList::deleteRange(int first, int last) {
    if (count() == 0) return;
    first = std::clamp(first, 0, count() - 1);
    last = std::clamp(last, 0, count() - 1);
    if (last < first) return;
    auto b = values_.begin();
    // The tail moves down over the deleted samples and the freed end is zeroed: deleting 1 to 2
    // from [a b c d e] gives [a d e 0 0].
    std::copy(b + last + 1, values_.end(), b + first);
    std::fill(values_.end() - (last - first + 1), values_.end(), 0.0);
}

void DataPointList::putTo(ArchiveWriter& out) const {
    out.putInt32(count());
    out.putInt32(elementSize_);
    for (double v : values_) out.putDouble(v);
}

bool DataPointList::readFrom(ArchiveReader& in) {
    std::int32_t n = in.getInt32();
    std::int32_t size = in.getInt32();
    if (in.failed()) return false;
    // Size 0 is taken only with count 0, which is what a default-built list writes.
    bool sizeOk = size == 8 || (size == 0 && n == 0);
    // require checks that the bytes left hold every sample before the list is resized.
    if (n < 0 || n > maxCount || !sizeOk || !in.require(std::uint64_t(n) * 8)) {
        in.fail();
        return false;
    }
    values_.resize(static_cast<std::size_t>(n));
    for (double& v : values_) v = in.getDouble();
    // elementSize_ changes only after the count and the size have passed.
    elementSize_ = size;
    return !in.failed();
}

std::string DataPointList::toClipboard() const {
    ArchiveWriter out;
    // When beginObject fails, the record is left out and take returns only what was written
    // before.
    if (out.beginObject(this, "DataPointList")) putTo(out);
    return out.take();
}

std::unique_ptr<DataPointList> DataPointList::fromClipboard(std::string_view bytes) {
    ArchiveReader in(bytes);
    ArchiveReader::Entry e = in.getEntry({"DataPointList"});
    if (!e.present) return nullptr;
    auto list = std::make_unique<DataPointList>();
    if (!list->readFrom(in)) return nullptr;
    return list;
}
