/*
 * Copies the given waveform whole into a waveform the entry owns; a null label becomes empty.
 */
#include "waveform/WaveUndoEntry.h"

WaveUndoEntry::WaveUndoEntry(const Waveform& w, const char* label, bool timeCurrent)
    : label_(label ? label : ""), waveform_(std::make_unique<Waveform>()), timeCurrent_(timeCurrent) {
    waveform_->assignWhole(w);
}
