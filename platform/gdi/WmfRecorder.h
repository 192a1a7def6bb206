#pragma once
// WmfRecorder - a drawing context that records every call as a Windows
// metafile record. The finished bytes are the picture in the public layout,
// which serves as a window's picture, the clipboard's metafile and the
// contents of a .wmf file alike. Coordinates beyond 16 bits are pinned to the
// nearest representable value; polylines longer than a record can hold are
// split into pieces that share their end points. The records are kept in
// chunks that never move, each record whole in one chunk, so a large picture
// grows without copying itself and is handed over whole at the end; large
// chunks and the picture handed over lie in large pages where the system offers
// them, since taking memory a small page at a time costs more than filling it. A
// recording that runs out of memory drops what it holds, records nothing more
// and says so.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/DrawContext.h"
#include "platform/gdi/GdiObjectTable.h"

namespace numora {

class WmfRecorder : public DrawContext {
public:
    void setMapMode(int mode) override;
    void setWindowOrg(int x, int y) override;
    void setWindowExt(int x, int y) override;
    void setViewportOrg(int x, int y) override;
    void setViewportExt(int x, int y) override;
    int createPen(uint32_t color, int width) override;
    int createBrush(uint32_t color) override;
    void selectObject(int index) override;
    void deleteObject(int index) override;
    void polyline(const GdiPoint* points, int count) override;
    bool polygon(const GdiPoint* points, int count) override;

    // The complete file: header, the records so far and the end record. The
    // recorder may go on recording afterwards.
    std::vector<uint8_t> bytes() const;
    // The complete file, with the records given up as they are copied; the
    // recorder is empty afterwards. Empty when the recording failed.
    std::vector<uint8_t> takeBytes();
    // Words of records recorded so far (without header and end record).
    size_t recordWords() const { return words_; }
    // Memory ran out while recording: the records are gone.
    bool failed() const { return failed_; }

    // The bytes of a picture with no records.
    static std::vector<uint8_t> emptyPicture();

private:
    void begin(uint16_t function, size_t paramWords);
    // A run of record words in pages of its own, mapped for it and given back to the
    // system when freed: the heap would keep a large picture's pages once handed over.
    class Chunk {
    public:
        explicit Chunk(size_t capacity);  // std::bad_alloc when no pages are left
        ~Chunk() { release(); }
        Chunk(Chunk&& other) noexcept;
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        Chunk& operator=(Chunk&&) = delete;
        size_t room() const { return capacity_ - size_; }
        // The next n words, counted as used.
        uint16_t* claim(size_t n) {
            uint16_t* w = words_ + size_;
            size_ += n;
            return w;
        }
        const uint16_t* data() const { return words_; }
        size_t size() const { return size_; }
        size_t capacity() const { return capacity_; }
        void release();

    private:
        uint16_t* words_ = nullptr;
        size_t size_ = 0, capacity_ = 0;
    };

    // The next word of the record begun; nothing once memory has run out.
    void put(int32_t v) {
        if (cursor_ != nullptr) *cursor_++ = static_cast<uint16_t>(v);
    }
    bool grow(size_t least);
    void putPoints(uint16_t function, const GdiPoint* points, int count);
    std::vector<uint8_t> file(std::vector<Chunk>* release) const;

    std::vector<Chunk> chunks_;
    uint16_t* cursor_ = nullptr;  // where the record begun goes on
    size_t words_ = 0;
    bool failed_ = false;
    uint32_t maxRecord_ = 3;  // the end record is the smallest
    GdiObjectTable objects_;
};

}  // namespace numora
