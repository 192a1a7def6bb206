#pragma once
// GraphNumbers - the fixed numbers the graph windows and the driver share:
// the logical plane, the driver's page and its device description, and the
// clamped conversions from doubles to integers that every coordinate and
// handle passes through (NaN gives 0, values beyond the range are pinned to
// its ends), so no conversion is undefined whatever a program plots.

#include <cmath>
#include <cstdint>

namespace graph {

// The logical plane: x 0..10000, y -5000 (bottom) .. 5000 (top).
constexpr int planeLeft = 0, planeTop = 5000, planeRight = 10000, planeBottom = -5000;

inline int32_t clampToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);  // toward zero
}

// Page units (15 by 10, with an eighth of a unit of margin) to logical units.
inline int32_t pageToLogicalX(double x) { return clampToInt32((x + 0.125) * (1 / 15.25) * 10000 + 0.5); }
inline int32_t pageToLogicalY(double y) {
    const int32_t v = clampToInt32((y + 0.125) * (1 / 10.25) * 10000 + 0.5);
    return v < -2147483647 + 5000 ? -2147483647 - 1 : v - 5000;
}
inline double logicalToPageX(double lx) { return (lx - 0.5) * 0.0001 * 15.25 - 0.125; }
inline double logicalToPageY(double ly) { return (ly + 4999.5) * 0.0001 * 10.25 - 0.125; }

// The device description block of driver operation 7.
constexpr double deviceId = 902;
constexpr double pageWidth = 15, pageHeight = 10;
constexpr double unitsAcross = 10000.0 / 15, unitsUp = 1000;
constexpr int deviceFlags = 0xD55;
constexpr int deviceFlagColorZero = 4, deviceFlagExtension = 0x800;

// Driver operation numbers.
enum Op {
    opOpen = 1,
    opSelectWindow = 2,
    opMove = 3,
    opDraw = 4,
    opEndPicture = 5,
    opFreeMetafile = 6,
    opDeviceInfo = 7,
    opSetColor = 8,
    opGetInput = 9,
    opSetPaletteEntry = 10,
    opExtension = 100,
    opPolygon = 1024,  // plus the point count, 3 to 200
};
constexpr int polygonMin = 3, polygonMax = 200;

// Points per polyline batch.
constexpr int batchPoints = 25;

// The smallest window a placement gives, in pixels (less only in a smaller area):
// room for the frame's caption and buttons and a picture to see.
constexpr int smallestWindowWidth = 160, smallestWindowHeight = 120;

// A window rectangle in pixels of an area.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The rectangle of a placement (left, top, width, height in 1/8000 of an area of
// areaWidth by areaHeight pixels), worked out in doubles: at least the smallest
// window, at most the area, and moved inside the area, so whatever the numbers the
// window can be seen and reached. A placement that is not a number gives the area's
// corner and the smallest size.
inline PixelRect placeInArea(double left, double top, double width, double height, int areaWidth, int areaHeight) {
    auto side = [](double v, int area, int smallest) {
        const double a = area > 0 ? area : 0;
        const double least = smallest < a ? smallest : a;
        const double p = v * a / 8000;
        if (!(p >= least)) return static_cast<int>(least);  // NaN too
        return static_cast<int>(p < a ? p : a);
    };
    auto start = [](double v, int area, int size) {
        const double room = (area > size ? area : size) - size;
        const double p = v * (area > 0 ? area : 0) / 8000;
        if (!(p > 0)) return 0;  // NaN too
        return static_cast<int>(p < room ? p : room);
    };
    PixelRect r;
    r.width = side(width, areaWidth, smallestWindowWidth);
    r.height = side(height, areaHeight, smallestWindowHeight);
    r.x = start(left, areaWidth, r.width);
    r.y = start(top, areaHeight, r.height);
    return r;
}

}  // namespace graph
