// Helpers shared by the benchmark programs. A benchmark times its own
// baseline in the same run, so both figures go through the same measure: the
// best of several runs, which keeps one slow run (a page fault, another
// process) from deciding a ratio. Benchmarks that evaluate program text hand
// it to the engine one line at a time through the same source-line callback.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "numeng1.h"

namespace bench {

// The shortest wall time, in seconds, of `runs` calls of fn.
inline double bestSeconds(int runs, const std::function<void()>& fn) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// The line the source-line callback hands out next: its text once, then the end.
struct Source {
    std::string text;
    bool given = false;
};

// The engine's source-line callback over a Source (the context); a null buffer asks
// whether there is a source at all.
inline int sourceLine(char* buf, void* ctx) {
    auto* s = static_cast<Source*>(ctx);
    if (buf == nullptr) return 1;
    if (s->given) return 0;
    s->given = true;
    std::snprintf(buf, 512, "%s", s->text.c_str());
    return int(std::strlen(buf));
}

// CPU seconds of the calling thread: on a shared machine, waiting for a core is no part of
// what a side costs, while its page faults are.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The engine through its exported interface, one statement per evaluation.
class Engine {
public:
    Engine() {
        InitQalix(&engine_);
        QalixSetCallBack(engine_, QalixSourceLine, this, reinterpret_cast<void*>(&Engine::sourceLine));
    }
    ~Engine() { CloseQalix(engine_); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs text; answers the thread CPU seconds it took (negative on error).
    double run(const std::string& text) {
        text_ = text;
        given_ = false;
        QalixValueRecord record{};
        int result = 0;
        const double t0 = threadSeconds();
        const int error = QalixEvaluate(engine_, &record, &result);
        const double t = threadSeconds() - t0;
        if (error != 0) {
            char message[QALIX_ERROR_TEXT_BYTES];
            QalixGetError(engine_, message);
            std::printf("  engine error %d in \"%s\": %s\n", error, text.c_str(), message);
            return -1;
        }
        return t;
    }
    QalixProgram* handle() const { return engine_; }
    double scalar(const char* name) {
        QalixValueRecord record{};
        if (QalixGetValue(engine_, QalixInfoVariable, const_cast<char*>(name), &record) != 0 || record.data == nullptr)
            return std::nan("");
        return record.data[0];
    }

private:
    static int sourceLine(char* buf, void* ctx) {
        auto* e = static_cast<Engine*>(ctx);
        if (buf == nullptr) return 1;
        if (e->given_) return 0;
        e->given_ = true;
        std::snprintf(buf, 512, "%s", e->text_.c_str());  // statements here are short
        return int(std::strlen(buf));
    }
    QalixProgram* engine_ = nullptr;
    std::string text_;
    bool given_ = false;
};

}  // namespace bench
