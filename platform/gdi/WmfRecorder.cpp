#include "platform/gdi/WmfRecorder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include <sys/mman.h>

#include "platform/gdi/WmfFormat.h"

namespace numora {

namespace {

void putWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// A word as the file keeps it, little-endian, whatever the machine's order.
uint16_t fileWord(uint16_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

uint16_t wordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t longAt(const uint8_t* p) { return wordAt(p) | (static_cast<uint32_t>(wordAt(p + 2)) << 16); }

// Polyline and polygon counts are one signed word.
constexpr int maxPointsPerRecord = 32767;

constexpr size_t pageBytes = 4096;
size_t wholePages(size_t bytes) { return (bytes + pageBytes - 1) & ~(pageBytes - 1); }

// Makes a stretch of fresh pages present in one call before it is filled: taking them a
// page fault at a time costs more than filling them. Where the system cannot do it, the
// faults come as before.
void populate(void* data, size_t bytes) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(data), to = from + bytes;
    const uintptr_t first = (from + pageBytes - 1) & ~(pageBytes - 1), last = to & ~(pageBytes - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

}  // namespace

WmfRecorder::~WmfRecorder() { release(); }

void WmfRecorder::release() {
    if (pages_ != nullptr) munmap(pages_, capacity_ * sizeof(uint16_t));
    pages_ = nullptr;
    cursor_ = nullptr;
    capacity_ = 0;
    used_ = headerRoom;
}

// The run starts at a page, for the many small pictures, doubles up to 64 MB and then
// grows by an eighth, so a large picture keeps little room it does not use.
bool WmfRecorder::grow(size_t more) {
    if (failed_) return false;
    const size_t least = used_ + more;
    if (least <= capacity_) return true;
    constexpr size_t first = pageBytes / sizeof(uint16_t), doubling = (size_t(64) << 20) / sizeof(uint16_t);
    size_t words = capacity_ == 0 ? first : capacity_ < doubling ? 2 * capacity_ : capacity_ + capacity_ / 8;
    words = wholePages(std::max(words, least) * sizeof(uint16_t)) / sizeof(uint16_t);
    void* grown =
        pages_ == nullptr
            ? mmap(nullptr, words * sizeof(uint16_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
            : mremap(pages_, capacity_ * sizeof(uint16_t), words * sizeof(uint16_t), MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) {
        failed_ = true;
        release();
        return false;
    }
    // Large pages where the system offers them: a picture of hundreds of megabytes then
    // costs hundreds of page faults, not hundreds of thousands. Asked for the whole run at
    // once, which keeps it one mapping that can grow in place or move whole.
    if (pages_ == nullptr) madvise(grown, words * sizeof(uint16_t), MADV_HUGEPAGE);
    pages_ = static_cast<uint16_t*>(grown);
    populate(pages_ + capacity_, (words - capacity_) * sizeof(uint16_t));
    capacity_ = words;
    return true;
}

void WmfRecorder::put(int32_t v) {
    if (cursor_ != nullptr) *cursor_++ = fileWord(static_cast<uint16_t>(v));
}

// The whole record's room is taken at once, so its words go in without further checks.
void WmfRecorder::begin(uint16_t function, size_t paramWords) {
    const size_t size = 3 + paramWords;
    cursor_ = nullptr;
    if (!grow(size)) return;
    cursor_ = pages_ + used_;
    used_ += size;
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
    *w++ = fileWord(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        *w++ = fileWord(static_cast<uint16_t>(wmf::clampWord(points[i].x)));
        *w++ = fileWord(static_cast<uint16_t>(wmf::clampWord(points[i].y)));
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

void WmfRecorder::header(uint16_t* out) const {
    fillHeader(out, static_cast<uint32_t>(used_ + 3), static_cast<uint32_t>(objects_.highWater()), maxRecord_);
}

void WmfRecorder::fillHeader(uint16_t* out, uint32_t total, uint32_t objects, uint32_t maxRecord) {
    const uint32_t words[headerRoom] = {wmf::typeMemory,    wmf::headerWords, wmf::version300,
                                        total & 0xFFFF,     total >> 16,      objects,
                                        maxRecord & 0xFFFF, maxRecord >> 16,  0};  // number of members, unused
    for (size_t i = 0; i < headerRoom; ++i) out[i] = fileWord(static_cast<uint16_t>(words[i]));
}

std::vector<uint8_t> WmfRecorder::bytes() const {
    std::vector<uint8_t> out;
    if (failed_) return out;
    uint16_t head[headerRoom];
    header(head);
    out.reserve(2 * (used_ + 3));
    for (uint16_t w : head) putWord(out, fileWord(w));
    if (pages_ != nullptr) {
        const auto* records = reinterpret_cast<const uint8_t*>(pages_ + headerRoom);
        out.insert(out.end(), records, records + 2 * recordWords());
    }
    putWord(out, 3);
    putWord(out, 0);
    putWord(out, wmf::eof);
    return out;
}

WmfPicture WmfRecorder::takePicture() {
    cursor_ = nullptr;
    if (!grow(3)) return WmfPicture();
    header(pages_);
    pages_[used_] = fileWord(3);
    pages_[used_ + 1] = fileWord(0);
    pages_[used_ + 2] = fileWord(wmf::eof);
    const size_t bytes = (used_ + 3) * sizeof(uint16_t);
    // The room never used goes back to the system.
    const size_t kept = wholePages(bytes), mapped = capacity_ * sizeof(uint16_t);
    if (kept < mapped) munmap(reinterpret_cast<uint8_t*>(pages_) + kept, mapped - kept);
    void* pages = pages_;
    const bool clean = objects_.allFree();
    pages_ = nullptr;
    release();
    objects_ = GdiObjectTable();
    maxRecord_ = 3;
    return WmfPicture::adoptPages(pages, kept, bytes, clean);
}

// A picture a recorder made, every object freed by its end, whose header and end record are
// where they belong: its records can go into another file just as they are.
bool WmfRecorder::joinable(const WmfPicture& picture) {
    const uint8_t* p = picture.data();
    const size_t size = picture.size();
    return picture.clean() && size >= 2 * (headerRoom + 3) && size % 2 == 0 && wordAt(p + 2) == wmf::headerWords &&
           longAt(p + 6) == size / 2 && longAt(p + size - 6) == 3 && wordAt(p + size - 2) == wmf::eof;
}

bool WmfRecorder::continueFrom(const WmfPicture& picture) {
    if (recordWords() != 0 || failed_ || !joinable(picture)) return false;
    const uint8_t* p = picture.data();
    const size_t size = picture.size();
    const size_t records = size / 2 - headerRoom - 3;
    if (!grow(records)) return true;  // out of memory: the recording has failed
    std::memcpy(pages_ + used_, p + 2 * headerRoom, 2 * records);
    used_ += records;
    maxRecord_ = std::max(maxRecord_, longAt(p + 12));
    objects_.reserve(wordAt(p + 10));
    return true;
}

std::vector<uint8_t> WmfRecorder::emptyPicture() { return WmfRecorder().bytes(); }

bool WmfRecorder::writeJoined(const std::vector<WmfPicture>& pictures, const Piece& put) {
    size_t records = 0;
    uint32_t objects = 0, maxRecord = 3;
    for (const WmfPicture& picture : pictures) {
        if (!joinable(picture)) return false;
        const uint8_t* p = picture.data();
        records += picture.size() / 2 - headerRoom - 3;
        // Each picture frees its objects by its end: the next one numbers them from the first again.
        objects = std::max<uint32_t>(objects, wordAt(p + 10));
        maxRecord = std::max(maxRecord, longAt(p + 12));
    }
    uint16_t head[headerRoom];
    fillHeader(head, static_cast<uint32_t>(headerRoom + records + 3), objects, maxRecord);
    if (!put(head, sizeof head)) return false;
    for (const WmfPicture& picture : pictures)
        if (!put(picture.data() + 2 * headerRoom, picture.size() - 2 * (headerRoom + 3))) return false;
    const uint16_t end[3] = {fileWord(3), fileWord(0), fileWord(wmf::eof)};
    return put(end, sizeof end);
}

}  // namespace numora
