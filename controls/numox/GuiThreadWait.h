#pragma once
// GuiThreadWait - waiting on the GUI thread for the engine's worker without
// blocking the worker in turn. An engine that runs on a worker hands its
// widget work (graph windows) to the GUI thread and waits for it, through
// calls posted to the application object, while it holds the engine. A GUI
// thread that simply blocked until the worker lets go (of the engine, of its
// thread at the end) would never run that work: both would wait for ever. So
// on the GUI thread the wait runs those posted calls, and only those, in short
// slices until its condition holds; on any other thread it is a plain wait.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace numox {

class GuiThreadWait {
public:
    template <typename Pred>
    static void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Pred done) {
        if (!onGuiThread()) {
            cv.wait(lock, done);
            return;
        }
        while (!cv.wait_for(lock, slice, done)) {
            lock.unlock();
            serveGuiWork();
            lock.lock();
        }
    }

    static bool onGuiThread();
    // Runs the calls posted to the application object.
    static void serveGuiWork();

private:
    static constexpr std::chrono::milliseconds slice{2};
};

}  // namespace numox
