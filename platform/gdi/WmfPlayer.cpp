/*
 * Walks a metafile's records in order and turns each known one into a call on a DrawContext,
 * checking every length against the bytes before reading them. An ObjectMap translates the file's
 * object slot numbers into the indices the context answered, as the two tables may number
 * differently. At the end every object the map still holds is deleted in the context. check() runs
 * the same walk into a NullContext that draws nothing.
 */
#include "platform/gdi/WmfPlayer.h"

#include <vector>

#include "platform/gdi/GdiObjectTable.h"
#include "platform/gdi/WmfFormat.h"

namespace numora {

namespace {

// Little-endian reads: bytes 0x34 0x12 give 0x1234; a dword puts its second word high.
uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t sword(const uint8_t* p) { return static_cast<int16_t>(word(p)); }
uint32_t dword(const uint8_t* p) { return word(p) | (static_cast<uint32_t>(word(p + 2)) << 16); }

// Answers nothing and keeps nothing: lets check() walk a picture.
class NullContext : public DrawContext {
public:
    void setMapMode(int) override {}
    void setWindowOrg(int, int) override {}
    void setWindowExt(int, int) override {}
    void setViewportOrg(int, int) override {}
    void setViewportExt(int, int) override {}
    int createPen(uint32_t, int) override { return 0; }
    int createBrush(uint32_t) override { return 0; }
    void selectObject(int) override {}
    void deleteObject(int) override {}
    void polyline(const GdiPoint*, int) override {}
    bool polygon(const GdiPoint*, int) override { return true; }
};

// The picture's object slots (numbered as the file numbers them) and the
// context's objects they stand for.
class ObjectMap {
public:
    // Numbers as the metafile does, lowest free slot first: after slots 0 and 1 are made and 0
    // freed, the next object takes 0. A failed context create (-1) still takes a slot, which then
    // selects and deletes nothing.
    int addSlot(int contextIndex) {
        size_t i = 0;
        while (i < slots_.size() && slots_[i].used) ++i;
        if (i >= static_cast<size_t>(GdiObjectTable::maxObjects)) return -1;
        if (i == slots_.size()) slots_.emplace_back();
        slots_[i] = Slot{true, contextIndex};
        return static_cast<int>(i);
    }
    // -1 for a slot that holds nothing.
    int contextIndex(int slot) const {
        if (slot < 0 || slot >= static_cast<int>(slots_.size()) || !slots_[slot].used) return -1;
        return slots_[slot].contextIndex;
    }
    void free(int slot) {
        if (slot >= 0 && slot < static_cast<int>(slots_.size())) slots_[slot] = Slot{};
    }
    void deleteAll(DrawContext& dc) {
        for (Slot& s : slots_)
            if (s.used && s.contextIndex >= 0) dc.deleteObject(s.contextIndex);
        slots_.clear();
    }

private:
    struct Slot {
        bool used = false;
        int contextIndex = -1;
    };
    std::vector<Slot> slots_;
};

}  // namespace

bool WmfPlayer::play(const uint8_t* data, size_t size, DrawContext& dc) {
    if (data == nullptr) return false;
    size_t pos = 0;
    // A placeable header, marked by its key, is skipped; the standard 18-byte header must then
    // follow in full.
    if (size >= 4 && dword(data) == wmf::placeableKey) pos = wmf::placeableBytes;
    if (size < pos + 2 * wmf::headerWords) return false;
    const uint8_t* h = data + pos;
    const uint16_t type = word(h), headerSize = word(h + 2), version = word(h + 4);
    if ((type != wmf::typeMemory && type != wmf::typeDisk) || headerSize != wmf::headerWords ||
        (version != 0x0100 && version != wmf::version300))
        return false;
    pos += 2 * wmf::headerWords;

    ObjectMap objects;
    std::vector<GdiPoint> points;
    bool ended = false;
    bool ok = true;
    // Each record needs at least its six-byte size and function; fewer bytes left end the loop,
    // and without an end record the play fails.
    while (pos + 6 <= size) {
        const uint32_t words = dword(data + pos);
        const uint16_t function = word(data + pos + 4);
        // The size must cover its own three words and fit in what is left; dividing the remaining
        // bytes avoids overflowing 2 * words. With 10 bytes left, at most 5 words pass.
        if (words < 3 || words > (size - pos) / 2) {
            ok = false;
            break;
        }
        const uint8_t* p = data + pos + 6;
        const size_t params = words - 3;
        // Advanced before the switch, so an ignored record is still skipped by its declared size.
        pos += 2 * static_cast<size_t>(words);
        if (function == wmf::eof) {
            ended = true;
            break;
        }
        switch (function) {
        case wmf::setMapMode:
            if (params >= 1) dc.setMapMode(sword(p));
            break;
        case wmf::setWindowOrg:
            // The parameters are stored y first, then x, so they are passed swapped.
            if (params >= 2) dc.setWindowOrg(sword(p + 2), sword(p));
            break;
        case wmf::setWindowExt:
            if (params >= 2) dc.setWindowExt(sword(p + 2), sword(p));
            break;
        case wmf::setViewportOrg:
            if (params >= 2) dc.setViewportOrg(sword(p + 2), sword(p));
            break;
        case wmf::setViewportExt:
            if (params >= 2) dc.setViewportExt(sword(p + 2), sword(p));
            break;
        case wmf::createPenIndirect:
            // The pen record holds style, a width point whose x is at p + 2, then the colour at p
            // + 6, its top byte masked off.
            if (params >= 5)
                objects.addSlot(dc.createPen(dword(p + 6) & 0xFFFFFF, sword(p + 2)));
            else
                ok = false;
            break;
        case wmf::createBrushIndirect:
            if (params >= 4)
                objects.addSlot(dc.createBrush(dword(p + 2) & 0xFFFFFF));
            else
                ok = false;
            break;
        case wmf::selectObject:
            if (params >= 1) {
                const int index = objects.contextIndex(word(p));
                if (index >= 0) dc.selectObject(index);
            }
            break;
        case wmf::deleteObject:
            if (params >= 1) {
                const int slot = word(p);
                const int index = objects.contextIndex(slot);
                if (index >= 0) dc.deleteObject(index);
                objects.free(slot);
            }
            break;
        case wmf::polyline:
        case wmf::polygon: {
            const int count = params >= 1 ? sword(p) : -1;
            // A count word plus two words per point must fit in the parameters; three points need
            // seven words. A negative count is refused.
            if (count < 0 || 1 + 2 * static_cast<size_t>(count) > params) {
                ok = false;
                break;
            }
            points.resize(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                points[i].x = sword(p + 2 + 4 * i);
                points[i].y = sword(p + 4 + 4 * i);
            }
            if (function == wmf::polyline)
                dc.polyline(points.data(), count);
            else
                dc.polygon(points.data(), count);
            break;
        }
        default:
            break;  // records the graphics never write
        }
        if (!ok) break;
    }
    // Runs after every exit from the loop, refused pictures included, so objects a picture left
    // undeleted do not stay in the context.
    objects.deleteAll(dc);
    return ok && ended;
}

bool WmfPlayer::check(const std::vector<uint8_t>& bytes) {
    // NullContext answers 0 for every create, so every slot maps to context index 0; only the
    // records' structure is tested.
    NullContext none;
    return play(bytes, none);
}

}  // namespace numora
