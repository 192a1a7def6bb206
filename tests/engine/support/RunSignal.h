// RunSignal - lets a test thread wait until a run on another thread has
// reached a given point, instead of sleeping for a guessed time that a loaded
// machine may not honour. It turns statement notification on and takes the
// yield callback, which the engine then calls at every statement; the test's
// condition is checked there, on the engine's own thread, and the first time
// it holds the waiting thread is woken.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "engine/support/EngineHost.h"

class RunSignal {
public:
    using Condition = std::function<bool(QalixProgram*)>;
    RunSignal(EngineHost& host, Condition reached);
    // Statement notification off and the host's own callbacks back.
    ~RunSignal();
    RunSignal(const RunSignal&) = delete;
    RunSignal& operator=(const RunSignal&) = delete;

    void wait();

private:
    static int onYield(int zero, void* ctx);

    EngineHost& host_;
    Condition reached_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
};
