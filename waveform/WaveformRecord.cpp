// The archive record of a Waveform: version 3 written field by field with its markers,
// versions 3 and 2 read by the archive version of the file. Every count and length is
// checked by the reader against the bytes left, and the limits must be a range; a damaged
// record answers false and the caller discards the waveform. The view range is held
// within the limits, and its scale follows from it, whatever the file says.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numeng1.h"
#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"
#include "waveform/Setup.h"
#include "waveform/Waveform.h"

namespace {

constexpr std::int32_t marker0 = 0x01020300;
constexpr std::size_t nameField = 33;

}  // namespace

void Waveform::putTo(ArchiveWriter& out) {
    refreshPowerOfTwo();
    out.putInt32(marker0);
    if (samples_) {
        samples_->putTo(out);
    } else {
        out.putInt32(0);
        out.putInt32(0);
    }
    out.putInt32(marker0 + 1);
    if (points_) {
        points_->putTo(out);
    } else {
        ScreenPointArray().putTo(out);  // one zero point, used count 0
    }
    out.putInt32(marker0 + 2);
    out.putInt32(viewFirstIndex_);
    out.putInt32(viewLastIndex_);
    out.putDouble(viewTopValue_);
    out.putDouble(viewBottomValue_);
    out.putInt32(selectionIndex_[0]);
    out.putInt32(selectionIndex_[1]);
    out.putInt32(selectionY_[0]);
    out.putInt32(selectionY_[1]);
    out.putInt32(selectionFirst_);
    out.putInt32(selectionLast_);
    out.putDouble(selectionValue_[0]);
    out.putDouble(selectionValue_[1]);
    out.putInt32(sourceFirstIndex_);
    out.putInt32(sourceLastIndex_);
    out.putInt32(cursorIndex_);
    out.putInt32(cursorY_);
    out.putInt32(limits_.first);
    out.putInt32(limits_.last);
    out.putDouble(limits_.lower);
    out.putDouble(limits_.upper);
    out.putInt32(0);
    out.putInt32(0);
    for (double v : {amplitudeScale_, pixelsPerSample_, pixelsPerValue_, samplesPerPixel_, valuesPerPixel_, indexSpan_,
                     valueSpan_})
        out.putDouble(v);
    out.putInt32(clientRect_.left);
    out.putInt32(clientRect_.top);
    out.putInt32(clientRect_.right);
    out.putInt32(clientRect_.bottom);
    out.putInt32(marker0 + 3);
    out.putString(hasExpressionText_ ? &expression_ : nullptr);
    out.putInt32(hasEquation_);
    out.putInt32(autoUpdate);
    out.putInt32(marker0 + 4);
    char name[nameField] = {};
    std::memcpy(name, name_.data(), std::min(name_.size(), nameField - 1));
    out.putBytes(name, nameField);
    out.putInt32(marker0 + 5);
    out.putInt32(spareFlag);
    out.putInt32(keepLength);
    out.putInt32(zoomed_);
    out.putInt32(autoScale);
    out.putInt32(kind);
    out.putDouble(displayValue6);
    out.putDouble(sampleRate_);
    for (std::int32_t c : displayCodes) out.putInt32(c);
    for (std::uint8_t f : displayFlags) out.putInt32(f);
    out.putInt32(isPowerOfTwo_);
    for (double v : displayValues) out.putDouble(v);
    out.putInt32(marker0 + 6);
    changed_ = 0;
}

bool Waveform::getFrom(ArchiveReader& in) {
    const bool v3 = in.version() != 2;
    auto marker = [&] {
        if (v3) in.getInt32();  // the marker values are not checked
    };
    auto byteOf = [&] { return static_cast<std::uint8_t>(in.getInt32() & 0xFF); };

    marker();
    auto list = std::make_unique<DataPointList>();
    if (!list->readFrom(in)) return false;
    marker();
    auto pts = std::make_unique<ScreenPointArray>();
    if (!pts->readFrom(in)) return false;
    marker();
    viewFirstIndex_ = in.getInt32();
    viewLastIndex_ = in.getInt32();
    viewTopValue_ = in.getDouble();
    viewBottomValue_ = in.getDouble();
    selectionIndex_[0] = in.getInt32();
    selectionIndex_[1] = in.getInt32();
    selectionY_[0] = in.getInt32();
    selectionY_[1] = in.getInt32();
    selectionFirst_ = in.getInt32();
    selectionLast_ = in.getInt32();
    selectionValue_[0] = in.getDouble();
    selectionValue_[1] = in.getDouble();
    sourceFirstIndex_ = in.getInt32();
    sourceLastIndex_ = in.getInt32();
    cursorIndex_ = in.getInt32();
    cursorY_ = in.getInt32();
    limits_.first = in.getInt32();
    limits_.last = in.getInt32();
    limits_.lower = in.getDouble();
    limits_.upper = in.getDouble();
    in.getInt32();
    in.getInt32();
    for (double* v : {&amplitudeScale_, &pixelsPerSample_, &pixelsPerValue_, &samplesPerPixel_, &valuesPerPixel_,
                      &indexSpan_, &valueSpan_})
        *v = in.getDouble();
    clientRect_.left = in.getInt32();
    clientRect_.top = in.getInt32();
    clientRect_.right = in.getInt32();
    clientRect_.bottom = in.getInt32();
    marker();
    if (v3) {
        bool present = false;
        expression_ = in.getString(&present);
        hasExpressionText_ = present;
        hasEquation_ = byteOf();
        autoUpdate = byteOf();
    } else {
        expression_ = in.getStringV2();
        hasExpressionText_ = true;
        hasEquation_ = byteOf();
    }
    equationOrigin_ = EquationOrigin::File;
    marker();
    char name[nameField];
    if (!in.getBytes(name, nameField)) return false;
    // The name ends inside its field whatever the file holds.
    name_ = std::string(name, strnlen(name, nameField - 1));
    marker();
    spareFlag = byteOf();
    keepLength = byteOf();
    zoomed_ = byteOf();
    autoScale = byteOf();
    kind = in.getInt32();
    displayValue6 = in.getDouble();
    sampleRate_ = in.getDouble();
    for (std::int32_t& c : displayCodes) c = in.getInt32();
    for (std::uint8_t& f : displayFlags) f = byteOf();
    in.getInt32();  // isPowerOfTwo: recomputed below
    for (double& v : displayValues) v = in.getDouble();
    marker();
    if (in.failed()) return false;
    // Limits that are no range of indices and values refuse the record; a view outside
    // its limits, or not a number, is held within them (which also gives it its scale).
    if (!std::isfinite(limits_.lower) || !std::isfinite(limits_.upper) || !(limits_.lower < limits_.upper) ||
        limits_.first > limits_.last || std::int64_t(limits_.last) - limits_.first + 1 > DataPointList::maxCount) {
        in.fail();
        return false;
    }
    const auto index = [this](std::int32_t v) { return std::clamp(v, limits_.first, limits_.last); };
    const auto value = [this](double v, double otherwise) {
        return std::isnan(v) ? otherwise : std::clamp(v, limits_.lower, limits_.upper);
    };
    setViewRange(index(viewFirstIndex_), index(viewLastIndex_), value(viewTopValue_, limits_.upper),
                 value(viewBottomValue_, limits_.lower));

    samples_ = std::move(list);
    points_ = std::move(pts);
    changed_ = 0;
    refreshPowerOfTwo();
    return true;
}

void Waveform::applyReadAmplitude() const {
    if (Setup* s = Setup::programSettings()) s->setAmplitude(amplitudeScale_);
}
