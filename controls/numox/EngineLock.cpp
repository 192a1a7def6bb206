#include "controls/numox/EngineLock.h"

#include <chrono>

#include "controls/numox/GuiThreadWait.h"

namespace numox {

namespace {

constexpr std::chrono::microseconds spinTime{50};

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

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

void EngineLock::handOver() {
    // The waiters hold earlier tickets than the one reacquire takes: they go first.
    reacquire(releaseAll());
}

void EngineLock::acquire(int depth) {
    waiting_.fetch_add(1);
    std::unique_lock<std::mutex> lk(mutex_);
    const uint64_t ticket = nextTicket_++;
    const auto mine = [&] { return depth_ == 0 && serving_ == ticket; };
    // A running holder lets waiters in at its next yield, a pass of the program away, and
    // a container's call is over in microseconds: a short spin usually sees the lock
    // come free without the cost of sleeping and being woken.
    const auto spinEnd = std::chrono::steady_clock::now() + spinTime;
    while (!mine() && std::chrono::steady_clock::now() < spinEnd) {
        lk.unlock();
        relax();
        lk.lock();
    }
    GuiThreadWait::wait(lk, free_, mine);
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
