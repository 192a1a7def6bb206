// Loops and calls of the language against the same work written in C++ on
// doubles, measured in the same run, side by side, several times over. The
// bounds are read at run time and the C++ results printed, so the compiler
// cannot fold the baseline away. A replaced global operator new counts heap
// allocations, to show whether a steady-state loop allocates per iteration.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "numeng1.h"

namespace {
std::atomic<long long> allocations{0};

using bench::Source;
using bench::sourceLine;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Evaluates one line; answers the seconds it took.
double evaluate(QalixProgram* engine, Source& source, const std::string& text) {
    source.text = text;
    source.given = false;
    int result = 0;
    QalixValueRecord record{};
    auto t0 = Clock::now();
    int error = QalixEvaluate(engine, &record, &result);
    auto t1 = Clock::now();
    if (error != 0) {
        char message[QALIX_ERROR_TEXT_BYTES];
        QalixGetError(engine, message);
        std::printf("error %d in \"%s\": %s\n", error, text.c_str(), message);
    }
    return seconds(t0, t1);
}

// The baseline: the loop body in C++ on doubles, out of line so that it is the same code
// wherever it is timed; its bound comes from the command line and its result is kept.
[[gnu::noipa]] double baselineLoop(long n) {
    double s = 0;
    for (long k = 1; k <= n; ++k) s = s + double(k) * 2;
    return s;
}
volatile double sink = 0;

double readScalar(QalixProgram* engine, const char* name) {
    QalixValueRecord record{};
    if (QalixGetValue(engine, QalixInfoVariable, const_cast<char*>(name), &record) != 0 || record.data == nullptr)
        return 0.0;
    return record.data[0];
}

}  // namespace

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 2000000;
    const long calls = argc > 2 ? std::atol(argv[2]) : 200000;

    // The machine's clock speed drifts and other work may share its cores, which slows the
    // engine's many instructions far more than the baseline's one chain of additions. So
    // each engine timing has a baseline timed just before it, for about as long, seven
    // times over; the ratio of the best times (the cost with the least disturbance) is the
    // one held against the limit, and the median of the paired ratios is shown beside it.
    constexpr int repeats = 7;
    double s = 0;
    // The baseline runs about as long as the engine's loop (a C++ pass is some 50 times
    // shorter), so that both see the machine alike.
    const long baselinePasses = 40 * n;
    auto cppLoop = [&]() {
        auto t0 = Clock::now();
        const double total = baselineLoop(baselinePasses);
        auto t1 = Clock::now();
        sink = total;
        s = baselineLoop(n);
        return seconds(t0, t1) / double(baselinePasses);
    };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };

    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    Source source;
    QalixSetCallBack(engine, QalixSourceLine, &source, reinterpret_cast<void*>(&sourceLine));

    // 1. The for loop.
    const std::string loop = "s = 0; for k = 1:" + std::to_string(n) + ", s = s + k*2; end";
    std::vector<double> cppTimes, loopTimes, loopRatios;
    for (int r = 0; r < repeats; ++r) {
        cppTimes.push_back(cppLoop());
        loopTimes.push_back(evaluate(engine, source, loop) / double(n));
        loopRatios.push_back(loopTimes.back() / cppTimes.back());
    }
    std::printf("C++ loop: s = %.0f, %.3f ns per iteration (best), %.3f (median)\n", s, best(cppTimes) * 1e9,
                median(cppTimes) * 1e9);
    std::printf(
        "engine loop: s = %.0f, %.1f ns per iteration (best), ratio %.1f (best times; limit 50), "
        "median ratio %.1f\n",
        readScalar(engine, "s"), best(loopTimes) * 1e9, best(loopTimes) / best(cppTimes), median(loopRatios));

    // 2. Calls of a one-line function file, less the same loop without the call.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "numora_bench_loops";
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / "incr.m", std::ios::binary);
        f << "function y = incr(x)\ny = x + 1;\n";
    }
    evaluate(engine, source, "_NUMOPATH = '" + dir.string() + "';");
    evaluate(engine, source, "y = incr(0);");  // compiled once, before timing
    std::vector<double> callTimes, callCpp, callRatios;
    for (int r = 0; r < repeats; ++r) {
        callCpp.push_back(cppLoop());
        const double emptyLoop = evaluate(engine, source, "for k = 1:" + std::to_string(calls) + ", end");
        const double callLoop = evaluate(engine, source, "for k = 1:" + std::to_string(calls) + ", y = incr(k); end");
        callTimes.push_back((callLoop - emptyLoop) / double(calls));
        callRatios.push_back(callTimes.back() / callCpp.back());
    }
    std::printf("calls: y = %.0f, %.1f ns per call (best), ratio %.1f (best times; limit 300), median ratio %.1f\n",
                readScalar(engine, "y"), best(callTimes) * 1e9, best(callTimes) / best(callCpp), median(callRatios));

    // 3. Heap allocations of a steady-state loop: the difference of two loop lengths.
    auto countFor = [&](long iterations) {
        const long long before = allocations.load();
        evaluate(engine, source, "s = 0; for k = 1:" + std::to_string(iterations) + ", s = s + k*2; end");
        return allocations.load() - before;
    };
    const long long small = countFor(1000);
    const long long large = countFor(11000);
    std::printf("allocations per loop iteration: %.3f (limit 0)\n", double(large - small) / 10000.0);
    const long long callSmall = [&] {
        const long long before = allocations.load();
        evaluate(engine, source, "for k = 1:1000, y = incr(k); end");
        return allocations.load() - before;
    }();
    const long long callLarge = [&] {
        const long long before = allocations.load();
        evaluate(engine, source, "for k = 1:11000, y = incr(k); end");
        return allocations.load() - before;
    }();
    std::printf("allocations per call: %.3f\n", double(callLarge - callSmall) / 10000.0);

    CloseQalix(engine);
    std::filesystem::remove_all(dir);
    return 0;
}
