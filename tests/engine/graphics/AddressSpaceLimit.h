#pragma once
// AddressSpaceLimit - the process's address space limited for a while, as `ulimit -v`
// limits it: to what is mapped now plus some room, until the limit is lifted (at the
// latest when the object goes). Beside it, the error code a module raised last, for a
// service table whose raiseError writes it down. Not for the sanitizer build, whose
// shadow memory lies beyond any such limit.

#include <sys/resource.h>

#include <fstream>
#include <string>

struct QalixProgram;

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t room) {
        ok_ = getrlimit(RLIMIT_AS, &saved_) == 0;
        const rlimit tight{mappedBytes() + room, saved_.rlim_max};
        ok_ = ok_ && setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { lift(); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool ok() const { return ok_; }
    void lift() {
        if (ok_) setrlimit(RLIMIT_AS, &saved_);
        ok_ = false;
    }

    // The address space the process has mapped, in bytes.
    static rlim_t mappedBytes() {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoll(line.substr(7))) * 1024;
        return 0;
    }

private:
    rlimit saved_{};
    bool ok_ = false;
};

// The error code raised last through raiseLast, 0 once cleared.
inline int& lastRaised() {
    static int code = 0;
    return code;
}
inline void raiseLast(QalixProgram*, int code, const char*) { lastRaised() = code; }
