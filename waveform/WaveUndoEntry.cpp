#include "waveform/WaveUndoEntry.h"

WaveUndoEntry::WaveUndoEntry(const Waveform& w, const char* label)
    : label_(label ? label : ""), waveform_(std::make_unique<Waveform>()) {
    waveform_->assignWhole(w);
}
