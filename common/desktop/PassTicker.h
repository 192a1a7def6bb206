#pragma once
// PassTicker - says when the engine's yield may run the next pass of the event loop: one
// spacing after the last pass. The engine yields before every statement, and a clock read
// there would cost more than a simple statement does. So the clock is read only at every
// so many yields, which is soon enough while statements are quick; and a thread of the
// ticker's own raises a flag one spacing after each pass, which the yield reads at once,
// for a run whose statements are slow. While nothing takes a pass (no run, or a run held
// in a loop of its own) the thread sleeps.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace numora {

class PassTicker {
public:
    explicit PassTicker(std::chrono::milliseconds spacing) : spacing_(spacing) {}
    ~PassTicker();
    PassTicker(const PassTicker&) = delete;
    PassTicker& operator=(const PassTicker&) = delete;

    // True when a pass is due, and then not again for a spacing: the caller runs its pass.
    bool take() {
        if (--untilClock_ > 0 && !due_.load(std::memory_order_relaxed)) return false;
        return takeIfDue();
    }

private:
    // Yields between two clock reads.
    static constexpr int clockStride = 64;

    bool takeIfDue();
    void run();

    const std::chrono::milliseconds spacing_;
    int untilClock_ = 1;
    std::chrono::steady_clock::time_point lastPass_{};
    std::atomic<bool> due_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool taken_ = false, quit_ = false;
    // Started at the first pass taken, so a host that never runs a program has none.
    std::thread thread_;
};

}  // namespace numora
