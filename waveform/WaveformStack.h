#pragma once
// The undo history of one waveform view: at most 12 snapshots, the oldest dropped when a
// thirteenth is pushed. current is the snapshot matching the waveform as it is now; undo
// and redo move it and answer the snapshot to restore (Waveform::assignWhole), and
// pushing after an undo discards the undone snapshots.

#include <array>
#include <memory>

#include "waveform/WaveUndoEntry.h"

class WaveformStack {
public:
    static constexpr int maxEntries = 12;

    int count() const { return count_; }
    int current() const { return current_; }
    void push(const Waveform& w, const char* label, bool timeCurrent = true);
    void dropOldest();
    void truncate(int n);
    bool canUndo() const { return count_ >= 1 && current_ > 0; }
    bool canRedo() const { return count_ >= 1 && current_ >= 0 && current_ < count_ - 1; }
    const Waveform* undo();
    const Waveform* redo();
    // Null when the move is not possible.
    const char* undoLabel() const;
    const char* redoLabel() const;
    // Whether the time waveform was up to date when the current snapshot was taken.
    bool currentTimeCurrent() const;

private:
    std::array<std::unique_ptr<WaveUndoEntry>, maxEntries> entries_;
    int count_ = 0;
    int current_ = 0;
};
