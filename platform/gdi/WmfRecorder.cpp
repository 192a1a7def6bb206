#include "platform/gdi/WmfRecorder.h"

#include <algorithm>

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

}  // namespace

void WmfRecorder::begin(uint16_t function, size_t paramWords) {
    const uint32_t size = static_cast<uint32_t>(3 + paramWords);
    maxRecord_ = std::max(maxRecord_, size);
    words_.push_back(static_cast<uint16_t>(size & 0xFFFF));
    words_.push_back(static_cast<uint16_t>(size >> 16));
    words_.push_back(function);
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
    put(count);
    for (int i = 0; i < count; ++i) {
        put(wmf::clampWord(points[i].x));
        put(wmf::clampWord(points[i].y));
    }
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

std::vector<uint8_t> WmfRecorder::bytes() const {
    const uint32_t total = static_cast<uint32_t>(wmf::headerWords + words_.size() + 3);
    std::vector<uint8_t> out;
    out.reserve(total * 2);
    putWord(out, wmf::typeMemory);
    putWord(out, wmf::headerWords);
    putWord(out, wmf::version300);
    putLong(out, total);
    putWord(out, static_cast<uint32_t>(objects_.highWater()));
    putLong(out, maxRecord_);
    putWord(out, 0);  // number of members, unused
    for (uint16_t w : words_) putWord(out, w);
    putLong(out, 3);
    putWord(out, wmf::eof);
    return out;
}

std::vector<uint8_t> WmfRecorder::emptyPicture() { return WmfRecorder().bytes(); }

}  // namespace numora
