// Watchdog - runs something on this thread while a second thread waits for it to end, on
// a condition with a deadline (never a sleep), so a run that ends early ends the wait at
// once. When the deadline passes first, the watchdog acts so that the run can end (sends
// QalixAbort, as a host's stop button would, or opens a FIFO's other end for an open that
// waits on it) and the caller learns that it had to. A run that does not end even then
// cannot be left behind: the process stops with a message, failing the test.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "numeng1.h"

class Watchdog {
public:
    // A loaded machine may be slow to end a run it had to act on; a hang is far longer.
    static constexpr std::chrono::seconds hangAfter{60};

    // body() on this thread; after deadline the watchdog calls act(), which answers what
    // to do once the run has ended (say, close what act opened). Answers body's result.
    template <class Body>
    static auto run(std::chrono::seconds deadline, Body body, const std::function<std::function<void()>()>& act,
                    bool* acted = nullptr) {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool fired = false;
        std::thread watch([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_for(lock, deadline, [&] { return done; })) return;
            fired = true;
            const std::function<void()> afterwards = act();
            if (!ended.wait_for(lock, hangAfter, [&] { return done; })) {
                std::fprintf(stderr, "Watchdog: a run did not end %d s after the watchdog acted\n",
                             int(hangAfter.count()));
                std::abort();
            }
            if (afterwards) afterwards();
        });
        auto result = body();
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
        watch.join();
        if (acted != nullptr) *acted = fired;
        return result;
    }

    // body() on engine, which gets QalixAbort when the run is still going a second on.
    template <class Body>
    static auto abortAfterASecond(QalixProgram* engine, Body body, bool* aborted = nullptr) {
        return run(
            std::chrono::seconds(1), body,
            [engine]() -> std::function<void()> {
                QalixAbort(engine);
                return {};
            },
            aborted);
    }
};
