#include "waveform/GridLines.h"

#include <cmath>

#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"

void GridLines::putTo(ArchiveWriter& out) const {
    out.putInt32(showGrid);
    out.putDouble(valueSpacing);
    out.putDouble(timeSpacing);
}

bool GridLines::readFrom(ArchiveReader& in) {
    std::int32_t show = in.getInt32();
    double value = in.getDouble();
    double time = in.getDouble();
    if (in.failed()) return false;
    // A spacing is a distance between lines: anything but a positive finite number is damage.
    if (!(value > 0 && std::isfinite(value) && time > 0 && std::isfinite(time))) {
        in.fail();
        return false;
    }
    showGrid = static_cast<std::uint8_t>(show & 0xFF);
    valueSpacing = value;
    timeSpacing = time;
    return true;
}
