/*
 * Holds saved frames, each a Program window's run range with a file, a line and a followed flag.
 * pushFrame records the Program window's current range. frameAt and popFrame put a frame's range
 * back into a Program window and hand out the rest. The slots own their Frames and keep them after
 * a pop, so a later push reuses the object and pop's pointer stays valid until that slot is reused
 * or cleared.
 */
#include "ide/NumoStack.h"

#include <algorithm>

namespace numora {

NumoStack::NumoStack() { reserve(initialCapacity); }

void NumoStack::reserve(int n) {
    // Only a matching size with slots already present returns early. Shrinking drops the frames in
    // the cut slots.
    if (!slots_.empty() && capacity_ == n) return;
    std::vector<std::unique_ptr<Frame>> grown(static_cast<size_t>(std::max(n, 0)));
    const int keep = std::min(capacity_, n);
    for (int i = 0; i < keep; ++i) grown[size_t(i)] = std::move(slots_[size_t(i)]);
    slots_.swap(grown);
    capacity_ = n;
}

void NumoStack::push(std::unique_ptr<Frame> frame) {
    // Grows by half the capacity: a full stack of 8 slots grows to 12.
    if (count_ >= capacity_) reserve(capacity_ / 2 + count_);
    slots_[size_t(count_)] = std::move(frame);
    ++count_;
}

NumoStack::Frame* NumoStack::pop() {
    if (count_ == 0) return nullptr;
    --count_;
    return slots_[size_t(count_)].get();
}

const NumoStack::Frame* NumoStack::slot(int i) const {
    return i >= 0 && i < capacity_ ? slots_[size_t(i)].get() : nullptr;
}

void NumoStack::pushFrame(const ProgramWindow& program, const std::string& file, int line, bool followed) {
    std::unique_ptr<Frame> f;
    // Reuses the Frame that an earlier pop left in the next slot.
    if (count_ < capacity_ && slots_[size_t(count_)]) f = std::move(slots_[size_t(count_)]);
    if (!f) f = std::make_unique<Frame>();
    f->range = program.runRange();
    f->file = file;
    f->line = line;
    f->followed = followed;
    push(std::move(f));
}

bool NumoStack::frameAt(int index, ProgramWindow& program, std::string& file, int& line, bool& followed) const {
    if (index < 0 || index >= count_) return false;
    const Frame& f = *slots_[size_t(index)];
    program.setRunRange(f.range);
    file = f.file;
    line = f.line;
    followed = f.followed;
    return true;
}

bool NumoStack::popFrame(ProgramWindow& program, std::string& file, int& line, bool& followed) {
    if (const Frame* f = pop()) {
        program.setRunRange(f->range);
        file = f->file;
        line = f->line;
        followed = f->followed;
    }
    // Answers whether frames remain, not whether one was popped. An empty stack answers false and
    // leaves the outputs untouched.
    return count_ > 0;
}

void NumoStack::clear() {
    for (auto& s : slots_) s.reset();
    count_ = 0;
}

}  // namespace numora
