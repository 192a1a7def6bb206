#pragma once
// FileSizeLimit - a limit on the size of the files the process writes, for the life of a test
// step: writes past it fail (EFBIG) as on a full disk. The signal the system also raises at
// such a write, which would end the process, is only counted while the limit holds, so a test
// can tell that none came.

#include <sys/resource.h>

#include <atomic>
#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction counting {};
        counting.sa_handler = count;
        if (::sigaction(SIGXFSZ, &counting, &oldAction_) != 0 || ::getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
        rlimit small = old_;
        small.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return ok_; }
    // The signals counted since the last call.
    static int takeSignals() { return signals_.exchange(0); }

private:
    static void count(int) { ++signals_; }

    static inline std::atomic<int> signals_{0};
    rlimit old_{};
    struct sigaction oldAction_ {};
    bool ok_ = false;
};
