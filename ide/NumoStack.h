#pragma once
// NumoStack - the debugger's stack of call frames: one record per open call
// of a function file, holding where the caller stood in the Program window
// (its run range and the selection to restore), its file, the line of the
// call and whether the debugger was following it. Popping keeps the record
// in its slot: the next push reuses it, and the debugger can still read the
// range the bottom frame saved after the last call has returned.

#include <memory>
#include <string>
#include <vector>

#include "ide/ProgramWindow.h"

namespace numora {

class NumoStack {
public:
    struct Frame {
        ProgramWindow::RunRange range;
        std::string file;
        int line = 0;
        bool followed = false;
    };
    static constexpr int initialCapacity = 10;

    NumoStack();

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    // Slots become n: the first ones are kept, new ones are empty.
    void reserve(int n);
    // Grows by half the capacity plus the count when full.
    void push(std::unique_ptr<Frame> frame);
    // The top record, which stays in its slot; null when empty.
    Frame* pop();
    // The record at slot i, pushed or kept after a pop; null when the slot is empty.
    const Frame* slot(int i) const;
    // Pushed frame i (0 = bottom); null past the count.
    Frame* frame(int i) { return i >= 0 && i < count_ ? slots_[size_t(i)].get() : nullptr; }

    void pushFrame(const ProgramWindow& program, const std::string& file, int line, bool followed);
    // Frame index (0 = bottom): its range goes back to the Program window.
    bool frameAt(int index, ProgramWindow& program, std::string& file, int& line, bool& followed) const;
    // Pops the top frame into the Program window and the out fields; answers
    // whether frames remain.
    bool popFrame(ProgramWindow& program, std::string& file, int& line, bool& followed);
    // Deletes every record.
    void clear();

private:
    int count_ = 0;
    int capacity_ = 0;
    std::vector<std::unique_ptr<Frame>> slots_;
};

}  // namespace numora
