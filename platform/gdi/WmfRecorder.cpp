#include "platform/gdi/WmfRecorder.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "platform/gdi/WmfFormat.h"

namespace numora {

namespace {

void putWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void putLong(std::vector<uint8_t>& out, uint32_t v) {
    putWord(out, v & 0xFFFF);
    putWord(out, v >> 16);
}

// Polyline and polygon counts are one signed word.
constexpr int maxPointsPerRecord = 32767;

// Makes the pages of a stretch of a fresh block present in one call before it is filled:
// taking them a page fault at a time costs more than the copy that fills them. Only whole
// pages inside the stretch are touched; where the system cannot do it, the faults come as
// before.
void prefault(uint8_t* data, size_t bytes) {
    constexpr uintptr_t page = 4096;
    if (bytes < 16 * page) return;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

// Large blocks in large pages where the system offers them: a picture of hundreds of
// megabytes then costs hundreds of page faults, not hundreds of thousands.
void largePages(void* data, size_t bytes) {
    constexpr uintptr_t large = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + large - 1) & ~(large - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(large - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

WmfRecorder::Chunk::Chunk(size_t capacity) {
    const size_t bytes = capacity * sizeof(uint16_t);
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    largePages(pages, bytes);
    madvise(pages, bytes, MADV_POPULATE_WRITE);
    words_ = static_cast<uint16_t*>(pages);
    capacity_ = capacity;
}

WmfRecorder::Chunk::Chunk(Chunk&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

void WmfRecorder::Chunk::release() {
    if (words_ != nullptr) munmap(words_, capacity_ * sizeof(uint16_t));
    words_ = nullptr;
    size_ = capacity_ = 0;
}

// Chunks start at a page, for the many small pictures, and double up to a megabyte; a
// chunk holds at least the record that needs it, so no record is split.
bool WmfRecorder::grow(size_t least) {
    if (failed_) return false;
    constexpr size_t first = 2048, largest = size_t(1) << 20;
    const size_t size = std::max(least, chunks_.empty() ? first : std::min(largest, chunks_.back().capacity() * 2));
    try {
        chunks_.reserve(chunks_.size() + 1);
        chunks_.emplace_back(size);
        return true;
    } catch (const std::bad_alloc&) {
        failed_ = true;
        chunks_.clear();
        chunks_.shrink_to_fit();
        words_ = 0;
        return false;
    }
}

// The whole record's room is taken at once, so its words go in without further checks.
void WmfRecorder::begin(uint16_t function, size_t paramWords) {
    const size_t size = 3 + paramWords;
    cursor_ = nullptr;
    if (chunks_.empty() || chunks_.back().room() < size) {
        if (!grow(size)) return;
    }
    cursor_ = chunks_.back().claim(size);
    words_ += size;
    maxRecord_ = std::max(maxRecord_, static_cast<uint32_t>(size));
    put(static_cast<int32_t>(size & 0xFFFF));
    put(static_cast<int32_t>(size >> 16));
    put(function);
}

void WmfRecorder::setMapMode(int mode) {
    begin(wmf::setMapMode, 1);
    put(mode);
}

// The metafile keeps y before x in the origin and extent records.
void WmfRecorder::setWindowOrg(int x, int y) {
    begin(wmf::setWindowOrg, 2);
    put(wmf::clampWord(y));
    put(wmf::clampWord(x));
}

void WmfRecorder::setWindowExt(int x, int y) {
    begin(wmf::setWindowExt, 2);
    put(wmf::clampWord(y));
    put(wmf::clampWord(x));
}

void WmfRecorder::setViewportOrg(int x, int y) {
    begin(wmf::setViewportOrg, 2);
    put(wmf::clampWord(y));
    put(wmf::clampWord(x));
}

void WmfRecorder::setViewportExt(int x, int y) {
    begin(wmf::setViewportExt, 2);
    put(wmf::clampWord(y));
    put(wmf::clampWord(x));
}

int WmfRecorder::createPen(uint32_t color, int width) {
    const int index = objects_.add(GdiObjectTable::pen, color, width);
    if (index < 0) return -1;
    begin(wmf::createPenIndirect, 5);
    put(wmf::penSolid);
    put(wmf::clampWord(width));  // the width is a point: x the width, y unused
    put(0);
    put(static_cast<int32_t>(color & 0xFFFF));
    put(static_cast<int32_t>(color >> 16));
    return index;
}

int WmfRecorder::createBrush(uint32_t color) {
    const int index = objects_.add(GdiObjectTable::brush, color, 0);
    if (index < 0) return -1;
    begin(wmf::createBrushIndirect, 4);
    put(wmf::brushSolid);
    put(static_cast<int32_t>(color & 0xFFFF));
    put(static_cast<int32_t>(color >> 16));
    put(0);  // hatch, unused for a solid brush
    return index;
}

void WmfRecorder::selectObject(int index) {
    if (!objects_.select(index)) return;
    begin(wmf::selectObject, 1);
    put(index);
}

void WmfRecorder::deleteObject(int index) {
    if (!objects_.remove(index)) return;
    begin(wmf::deleteObject, 1);
    put(index);
}

void WmfRecorder::putPoints(uint16_t function, const GdiPoint* points, int count) {
    begin(function, 1 + 2 * static_cast<size_t>(count));
    if (cursor_ == nullptr) return;
    uint16_t* w = cursor_;
    *w++ = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i) {
        *w++ = static_cast<uint16_t>(wmf::clampWord(points[i].x));
        *w++ = static_cast<uint16_t>(wmf::clampWord(points[i].y));
    }
    cursor_ = w;
}

void WmfRecorder::polyline(const GdiPoint* points, int count) {
    if (points == nullptr || count < 2) return;
    // Pieces share their end points so the line stays joined.
    int start = 0;
    while (count - start > maxPointsPerRecord) {
        putPoints(wmf::polyline, points + start, maxPointsPerRecord);
        start += maxPointsPerRecord - 1;
    }
    putPoints(wmf::polyline, points + start, count - start);
}

bool WmfRecorder::polygon(const GdiPoint* points, int count) {
    if (points == nullptr || count < 2 || count > maxPointsPerRecord) return false;
    putPoints(wmf::polygon, points, count);
    return true;
}

std::vector<uint8_t> WmfRecorder::bytes() const { return file(nullptr); }

std::vector<uint8_t> WmfRecorder::takeBytes() {
    std::vector<uint8_t> out = file(&chunks_);
    if (out.empty()) failed_ = true;
    chunks_.clear();
    chunks_.shrink_to_fit();
    cursor_ = nullptr;
    words_ = 0;
    return out;
}

// release is this recorder's own chunks when they are given up as they are copied.
std::vector<uint8_t> WmfRecorder::file(std::vector<Chunk>* release) const {
    std::vector<uint8_t> out;
    if (failed_) return out;
    const uint32_t total = static_cast<uint32_t>(wmf::headerWords + words_ + 3);
    try {
        out.reserve(size_t(total) * 2);
    } catch (const std::bad_alloc&) {
        return out;
    }
    largePages(out.data(), out.capacity());
    putWord(out, wmf::typeMemory);
    putWord(out, wmf::headerWords);
    putWord(out, wmf::version300);
    putLong(out, total);
    putWord(out, static_cast<uint32_t>(objects_.highWater()));
    putLong(out, maxRecord_);
    putWord(out, 0);  // number of members, unused
    for (size_t k = 0; k < chunks_.size(); ++k) {
        const Chunk& chunk = chunks_[k];
        prefault(out.data() + out.size(), 2 * chunk.size());
        if constexpr (std::endian::native == std::endian::little) {
            // The words in memory are already the file's bytes.
            const auto* first = reinterpret_cast<const uint8_t*>(chunk.data());
            out.insert(out.end(), first, first + 2 * chunk.size());
        } else {
            for (size_t i = 0; i < chunk.size(); ++i) putWord(out, chunk.data()[i]);
        }
        // A chunk is given up once copied, so the picture is not held twice over.
        if (release != nullptr) (*release)[k].release();
    }
    putLong(out, 3);
    putWord(out, wmf::eof);
    return out;
}

std::vector<uint8_t> WmfRecorder::emptyPicture() { return WmfRecorder().bytes(); }

}  // namespace numora
