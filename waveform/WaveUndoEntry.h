#pragma once
// One snapshot of an undo history: a whole copy of a waveform (every sample, also of a
// zoomed waveform, with its view, selection, flags, name and kind) and the label of the
// change that led to it ("Draw", "Paste", ...).

#include <memory>
#include <string>

#include "waveform/Waveform.h"

class WaveUndoEntry {
public:
    WaveUndoEntry() = default;
    WaveUndoEntry(const Waveform& w, const char* label);

    const std::string& label() const { return label_; }
    const Waveform* waveform() const { return waveform_.get(); }

private:
    std::string label_;
    std::unique_ptr<Waveform> waveform_;
};
