/*
 * Reads the clock at most once every clockStride yields and otherwise relies on due_, which a
 * worker thread raises one spacing after each taken pass. takeIfDue restarts that timing by
 * setting taken_, and the destructor stops and joins the thread.
 */
#include "common/desktop/PassTicker.h"

namespace numora {

PassTicker::~PassTicker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool PassTicker::takeIfDue() {
    untilClock_ = clockStride;
    const auto now = std::chrono::steady_clock::now();
    // A raised due_ grants a pass at once even when the clock says the spacing has not elapsed.
    if (!due_.exchange(false, std::memory_order_relaxed) && now - lastPass_ < spacing_) return false;
    lastPass_ = now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_ = true;
        // The thread is started under the mutex at the first pass ever taken.
        if (!thread_.joinable()) thread_ = std::thread(&PassTicker::run, this);
    }
    wake_.notify_one();
    return true;
}

void PassTicker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return taken_ || quit_; });
        if (quit_) return;
        taken_ = false;
        // Timed from the last pass: one taken meanwhile (its clock said so) starts it again.
        if (wake_.wait_for(lock, spacing_, [this] { return taken_ || quit_; })) continue;
        due_.store(true, std::memory_order_relaxed);
    }
}

}  // namespace numora
