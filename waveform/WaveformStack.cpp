/*
 * Keeps up to maxEntries waveform snapshots in slots 0..count_-1, with current_ on the one that
 * matches the live waveform. push discards everything after current_ before appending. undo and
 * redo only move current_ and hand back the snapshot at its new place, and the label queries read
 * the entry a move would cross.
 */
#include "waveform/WaveformStack.h"

void WaveformStack::push(const Waveform& w, const char* label, bool timeCurrent) {
    // A full stack loses its oldest entry first, and dropOldest leaves current_ on the last
    // remaining entry.
    if (count_ == maxEntries) dropOldest();
    truncate(current_ + 1);
    entries_[static_cast<std::size_t>(count_)] = std::make_unique<WaveUndoEntry>(w, label, timeCurrent);
    ++count_;
    current_ = count_ - 1;
}

void WaveformStack::dropOldest() {
    if (count_ == 0) return;
    for (int i = 1; i < count_; ++i)
        entries_[static_cast<std::size_t>(i - 1)] = std::move(entries_[static_cast<std::size_t>(i)]);
    entries_[static_cast<std::size_t>(count_ - 1)].reset();
    --count_;
    current_ = count_ - 1;
}

void WaveformStack::truncate(int n) {
    if (n < 0) n = 0;
    if (n > count_) n = count_;
    for (int i = n; i < count_; ++i) entries_[static_cast<std::size_t>(i)].reset();
    count_ = n;
    // current_ becomes -1 when n is 0, so canUndo and canRedo both answer false on an empty stack.
    current_ = n - 1;
}

const Waveform* WaveformStack::undo() {
    if (!canUndo()) return nullptr;
    --current_;
    return entries_[static_cast<std::size_t>(current_)]->waveform();
}

const Waveform* WaveformStack::redo() {
    if (!canRedo()) return nullptr;
    ++current_;
    return entries_[static_cast<std::size_t>(current_)]->waveform();
}

const char* WaveformStack::undoLabel() const {
    return canUndo() ? entries_[static_cast<std::size_t>(current_)]->label().c_str() : nullptr;
}

const char* WaveformStack::redoLabel() const {
    return canRedo() ? entries_[static_cast<std::size_t>(current_ + 1)]->label().c_str() : nullptr;
}

bool WaveformStack::currentTimeCurrent() const {
    if (current_ < 0 || current_ >= count_) return true;
    return entries_[static_cast<std::size_t>(current_)]->timeCurrent();
}
