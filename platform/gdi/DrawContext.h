#pragma once
// DrawContext - the drawing surface the graphics draw on, in the terms of the
// Windows metafile format, so that one sequence of calls can go to the screen,
// to a printer, into an image or into a recorded picture alike.
//
// Coordinates are logical units mapped to the device by a window (origin and
// extents) and a viewport (origin and extents), as MM_ANISOTROPIC maps them.
// Pens and brushes live in the context's own object table: a create call
// answers the lowest free index, select makes it current, delete frees it.
// Deleting the selected pen or brush puts the default (black pen, white brush)
// back, so a picture that ends by freeing its objects leaves a clean context.

#include <cstdint>

namespace numora {

struct GdiPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// A colour as the metafile keeps it: 0x00BBGGRR.
constexpr uint32_t gdiRgb(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}
constexpr int gdiRed(uint32_t c) { return static_cast<int>(c & 0xFF); }
constexpr int gdiGreen(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int gdiBlue(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr int gdiMapAnisotropic = 8;

class DrawContext {
public:
    virtual ~DrawContext() = default;

    virtual void setMapMode(int mode) = 0;
    virtual void setWindowOrg(int x, int y) = 0;
    virtual void setWindowExt(int x, int y) = 0;
    virtual void setViewportOrg(int x, int y) = 0;
    virtual void setViewportExt(int x, int y) = 0;

    // A solid pen or brush of the colour; answers its object index, -1 when the table is full.
    virtual int createPen(uint32_t color, int width) = 0;
    virtual int createBrush(uint32_t color) = 0;
    virtual void selectObject(int index) = 0;
    virtual void deleteObject(int index) = 0;

    virtual void polyline(const GdiPoint* points, int count) = 0;
    // Filled with the brush, outlined with the pen; false when it could not be drawn.
    virtual bool polygon(const GdiPoint* points, int count) = 0;
};

}  // namespace numora
