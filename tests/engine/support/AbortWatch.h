// AbortWatch - runs something on an engine under a watchdog: when it is still running a
// second later, the watchdog thread sends QalixAbort, as a host's stop button would. The
// watchdog waits on a condition with a deadline (never a sleep), so a run that ends early
// ends the wait at once. A run that does not end even after the abort cannot be left
// behind: the process stops with a message, failing the test.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "numeng1.h"

class AbortWatch {
public:
    static constexpr std::chrono::seconds abortAfter{1};
    // A loaded machine may be slow to end the run once aborted; a hang is far longer.
    static constexpr std::chrono::seconds hangAfter{60};

    // body() on this thread, watched; answers what it answers. aborted tells whether the
    // watchdog had to send the abort.
    template <class Body>
    static auto run(QalixProgram* engine, Body body, bool* aborted = nullptr) {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool fired = false;
        std::thread watch([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_for(lock, abortAfter, [&] { return done; })) return;
            fired = true;
            QalixAbort(engine);
            if (!ended.wait_for(lock, hangAfter, [&] { return done; })) {
                std::fprintf(stderr, "AbortWatch: a run did not end %d s after QalixAbort\n", int(hangAfter.count()));
                std::abort();
            }
        });
        auto result = body();
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        watch.join();
        if (aborted != nullptr) *aborted = fired;
        return result;
    }
};
