// Helpers shared by the benchmark programs. A benchmark times its own
// baseline in the same run, so both figures go through the same measure: the
// best of several runs, which keeps one slow run (a page fault, another
// process) from deciding a ratio. Benchmarks that evaluate program text hand
// it to the engine one line at a time through the same source-line callback.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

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

}  // namespace bench
