#pragma once
// EngineLock - keeps the engine on one thread at a time. The worker holds it
// while it evaluates and gives it up while it waits for the container's reply
// to a blocking notification; the container's calls into the engine (SetValue,
// GetValue, GetVarList, SetOption, single-threaded Evaluate) take it. A thread
// that holds it may take it again (an event handler fired from inside an
// evaluation on the container's thread calls GetValue), and the GUI thread
// waits for it through GuiThreadWait. Threads get it in the order they asked
// (tickets), so a container waiting for it is served before the worker's next
// evaluation takes it again. A running worker never keeps a container waiting
// for long: at the engine's yield point (every statement and loop pass) it lets
// the threads that wait in before it, so their calls run between two passes of
// the program. Since such a hand-over takes a pass and a call microseconds, a
// thread spins briefly before it sleeps. Aborting needs no lock: the engine's
// abort word is atomic.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace numox {

class EngineLock {
public:
    void lock();
    void unlock();
    // The calling thread gives the lock up whole (for a wait) and answers how deep it
    // held it; reacquire takes it back as deep. 0 when the thread did not hold it.
    int releaseAll();
    void reacquire(int depth);
    // Called by the holder at a point where the engine may be used by others: lets the
    // threads waiting for the lock in first, then takes it back as deep. Costs one
    // atomic load when nobody waits; inline, as the holder calls it at every yield. A
    // waiter missed by one load is let in at the next yield.
    void letWaitersIn() {
        if (waiting_.load(std::memory_order_relaxed) != 0) handOver();
    }

    class Hold {
    public:
        explicit Hold(EngineLock& lock) : lock_(lock) { lock_.lock(); }
        ~Hold() { lock_.unlock(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        EngineLock& lock_;
    };

private:
    void acquire(int depth);
    void handOver();
    void passOn();

    std::mutex mutex_;
    std::condition_variable free_;
    std::thread::id owner_;
    int depth_ = 0;
    uint64_t nextTicket_ = 0;
    uint64_t serving_ = 0;
    // Threads between asking for the lock and getting it.
    std::atomic<int> waiting_{0};
};

}  // namespace numox
