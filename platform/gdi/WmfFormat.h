#pragma once
// WmfFormat - the numbers of the Windows metafile layout that our recorder
// writes and our player reads: 16-bit little-endian words, an 18-byte header,
// then records of (size in words, function, parameters), ending with a
// three-word end record.

#include <cstdint>

namespace numora::wmf {

constexpr int headerWords = 9;
constexpr uint16_t typeMemory = 1;
constexpr uint16_t typeDisk = 2;
constexpr uint16_t version300 = 0x0300;
constexpr uint32_t placeableKey = 0x9AC6CDD7u;
constexpr int placeableBytes = 22;

enum Function : uint16_t {
    eof = 0x0000,
    setMapMode = 0x0103,
    selectObject = 0x012D,
    deleteObject = 0x01F0,
    setWindowOrg = 0x020B,
    setWindowExt = 0x020C,
    setViewportOrg = 0x020D,
    setViewportExt = 0x020E,
    createPenIndirect = 0x02FA,
    createBrushIndirect = 0x02FC,
    polygon = 0x0324,
    polyline = 0x0325,
};

constexpr uint16_t penSolid = 0;
constexpr uint16_t brushSolid = 0;

// Coordinates are signed 16-bit words; anything beyond is pinned to the edge.
inline int16_t clampWord(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace numora::wmf
