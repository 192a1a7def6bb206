#pragma once
// One snapshot of an undo history: a whole copy of a waveform (every sample, also of a
// zoomed waveform, with its view, selection, flags, name and kind) and the label of the
// change that led to it ("Draw", "Paste", ...). A snapshot of a transform window also keeps
// whether its time waveform was up to date with the transform windows then: an undo back to
// it puts that back, so the time waveform is not rebuilt from samples it was made from.

#include <memory>
#include <string>

#include "waveform/Waveform.h"

class WaveUndoEntry {
public:
    WaveUndoEntry() = default;
    WaveUndoEntry(const Waveform& w, const char* label, bool timeCurrent = true);

    const std::string& label() const { return label_; }
    const Waveform* waveform() const { return waveform_.get(); }
    bool timeCurrent() const { return timeCurrent_; }

private:
    std::string label_;
    std::unique_ptr<Waveform> waveform_;
    bool timeCurrent_ = true;
};
