#pragma once
// PassTicker - says when the engine's yield may run the next pass of the event loop. The
// engine yields before every statement, and a clock read there would cost more than a
// simple statement does; so a thread of the ticker's own raises a flag one spacing after
// each pass was taken, and the yield only reads that flag. While nothing takes the flag
// (no run, or a run held in a loop of its own) the thread sleeps.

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
    bool take() { return due_.load(std::memory_order_relaxed) && takeDue(); }

private:
    bool takeDue();
    void run();

    const std::chrono::milliseconds spacing_;
    std::atomic<bool> due_{true};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool taken_ = false, quit_ = false;
    // Started at the first pass taken, so a host that never runs a program has none.
    std::thread thread_;
};

}  // namespace numora
