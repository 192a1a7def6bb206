/*
 * Lets a test wait for a run on another thread. For its life it takes the engine's yield callback
 * from the host and turns statement notification on; each yield checks the test's condition under
 * the mutex, and the first time it holds, waiters are woken. The destructor turns notification off
 * and re-registers all of the host's callbacks, which restores the host's yield handler.
 */
#include "engine/support/RunSignal.h"

RunSignal::RunSignal(EngineHost& host, Condition reached) : host_(host), reached_(std::move(reached)) {
    QalixSetCallBack(host_.engine(), QalixYield, this, reinterpret_cast<void*>(&RunSignal::onYield));
    QalixSetOption(host_.engine(), QalixDebugNotify, 1, nullptr);
}

RunSignal::~RunSignal() {
    QalixSetOption(host_.engine(), QalixDebugNotify, 0, nullptr);
    host_.registerCallbacks();
}

void RunSignal::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate means a signal given before wait is called is not missed.
    wake_.wait(lock, [this] { return signalled_; });
}

int RunSignal::onYield(int, void* ctx) {
    auto* self = static_cast<RunSignal*>(ctx);
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Once signalled, the condition is no longer evaluated.
    if (!self->signalled_ && self->reached_(self->host_.engine())) {
        self->signalled_ = true;
        self->wake_.notify_all();
    }
    // Always answers 0.
    return 0;
}
