#pragma once
// Whether the waveform views draw a grid and how far apart its lines are. The settings
// keep one; every view copies it before drawing. Archived as int32 showGrid, then the
// value spacing and the time spacing as doubles.

#include <cstdint>

class ArchiveReader;
class ArchiveWriter;

class GridLines {
public:
    std::uint8_t showGrid = 0;
    double valueSpacing = 1.0;
    double timeSpacing = 1e-6;  // seconds

    bool copyTo(GridLines& other) const {
        other = *this;
        return true;
    }
    void putTo(ArchiveWriter& out) const;
    // False (reader failed, record unchanged) on a short record or a spacing that is not
    // a positive finite number.
    bool readFrom(ArchiveReader& in);
};
