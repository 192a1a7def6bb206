#pragma once
// WmfRecorder - a drawing context that records every call as a Windows
// metafile record. The finished picture is the file in the public layout,
// which serves as a window's picture, the clipboard's metafile and the
// contents of a .wmf file alike. Coordinates beyond 16 bits are pinned to the
// nearest representable value; polylines longer than a record can hold are
// split into pieces that share their end points. The picture is written in
// place, in one run of pages of its own with room for the header kept at its
// start: the run grows where it lies or moves as whole pages (the system remaps
// them, nothing is copied), and the finished picture is handed over as it
// lies, so a large picture is never held twice. The pages lie in large pages
// where the system offers them and are made present before they are filled,
// since taking memory a small page at a time costs more than filling it. A
// recording that runs out of memory drops what it holds, records nothing more
// and says so.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/DrawContext.h"
#include "platform/gdi/GdiObjectTable.h"
#include "platform/gdi/WmfPicture.h"

namespace numora {

class WmfRecorder : public DrawContext {
public:
    WmfRecorder() = default;
    ~WmfRecorder() override;
    WmfRecorder(const WmfRecorder&) = delete;
    WmfRecorder& operator=(const WmfRecorder&) = delete;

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

    // Begins a recording that has nothing yet with the records of a clean picture (one a
    // recorder made, every object freed), copied as they are: the cost of that picture
    // once more. False, with nothing recorded, for any other picture (play it instead).
    bool continueFrom(const WmfPicture& picture);
    // The complete file: header, the records so far and the end record. The
    // recorder may go on recording afterwards.
    std::vector<uint8_t> bytes() const;
    // The complete picture, handed over as it lies; the recorder is empty afterwards.
    // No picture when the recording failed.
    WmfPicture takePicture();
    // Words of records recorded so far (without header and end record).
    size_t recordWords() const { return used_ > headerRoom ? used_ - headerRoom : 0; }
    // Memory ran out while recording: the records are gone.
    bool failed() const { return failed_; }

    // The bytes of a picture with no records.
    static std::vector<uint8_t> emptyPicture();

    // Hands on one piece of a file; false when it could not be written.
    using Piece = std::function<bool(const void* data, size_t size)>;
    // Writes, piece by piece through put, the file a recording of the pictures played one
    // after another would be, straight from the pictures as they lie: a header for them all,
    // each one's records, the end record. Nothing is gathered or recorded again. False, with
    // nothing put, when a picture is not clean (play such pictures into a recording instead),
    // or when put fails.
    static bool writeJoined(const std::vector<WmfPicture>& pictures, const Piece& put);

private:
    static constexpr size_t headerRoom = 9;  // words kept at the start for the header

    void begin(uint16_t function, size_t paramWords);
    // Room for at least `more` words after those used; false once memory has run out.
    bool grow(size_t more);
    void release();
    // The next word of the record begun; nothing once memory has run out.
    void put(int32_t v);
    void putPoints(uint16_t function, const GdiPoint* points, int count);
    // The header's words for the records so far.
    void header(uint16_t* out) const;
    // The header words, in the file's order, of a file of total words.
    static void fillHeader(uint16_t* out, uint32_t total, uint32_t objects, uint32_t maxRecord);
    // A recorder's clean picture, whole: its records can go into another file as they are.
    static bool joinable(const WmfPicture& picture);

    uint16_t* pages_ = nullptr;   // the picture's words: header room, then the records
    size_t capacity_ = 0;         // words mapped
    size_t used_ = headerRoom;    // words written, the header room included
    uint16_t* cursor_ = nullptr;  // where the record begun goes on
    bool failed_ = false;
    uint32_t maxRecord_ = 3;  // the end record is the smallest
    GdiObjectTable objects_;
};

}  // namespace numora
