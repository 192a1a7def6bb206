#pragma once
// WmfRecorder - a drawing context that records every call as a Windows
// metafile record. The finished bytes are the picture in the public layout,
// which serves as a window's picture, the clipboard's metafile and the
// contents of a .wmf file alike. Coordinates beyond 16 bits are pinned to the
// nearest representable value; polylines longer than a record can hold are
// split into pieces that share their end points.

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
    // Words of records recorded so far (without header and end record).
    size_t recordWords() const { return words_.size(); }

    // The bytes of a picture with no records.
    static std::vector<uint8_t> emptyPicture();

private:
    void begin(uint16_t function, size_t paramWords);
    void put(int32_t v) { words_.push_back(static_cast<uint16_t>(v)); }
    void putPoints(uint16_t function, const GdiPoint* points, int count);

    std::vector<uint16_t> words_;
    uint32_t maxRecord_ = 3;  // the end record is the smallest
    GdiObjectTable objects_;
};

}  // namespace numora
