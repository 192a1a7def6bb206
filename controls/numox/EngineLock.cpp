#include "controls/numox/EngineLock.h"

#include "controls/numox/GuiThreadWait.h"

namespace numox {

void EngineLock::lock() {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (depth_ > 0 && owner_ == std::this_thread::get_id()) {
            ++depth_;
            return;
        }
    }
    acquire(1);
}

void EngineLock::unlock() {
    std::lock_guard<std::mutex> g(mutex_);
    if (depth_ > 0 && --depth_ == 0) passOn();
}

int EngineLock::releaseAll() {
    std::lock_guard<std::mutex> g(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return 0;
    const int depth = depth_;
    depth_ = 0;
    passOn();
    return depth;
}

void EngineLock::reacquire(int depth) {
    if (depth > 0) acquire(depth);
}

void EngineLock::letWaitersIn() {
    if (waiting_.load() == 0) return;
    // The waiters hold earlier tickets than the one reacquire takes: they go first.
    reacquire(releaseAll());
}

void EngineLock::acquire(int depth) {
    waiting_.fetch_add(1);
    std::unique_lock<std::mutex> lk(mutex_);
    const uint64_t ticket = nextTicket_++;
    GuiThreadWait::wait(lk, free_, [&] { return depth_ == 0 && serving_ == ticket; });
    owner_ = std::this_thread::get_id();
    depth_ = depth;
    waiting_.fetch_sub(1);
}

// With mutex_ held.
void EngineLock::passOn() {
    owner_ = std::thread::id();
    ++serving_;
    free_.notify_all();
}

}  // namespace numox
