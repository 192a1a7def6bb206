// Timing helpers shared by the benchmark programs. A benchmark times its own
// baseline in the same run, so both figures go through the same measure: the
// best of several runs, which keeps one slow run (a page fault, another
// process) from deciding a ratio.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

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

}  // namespace bench
