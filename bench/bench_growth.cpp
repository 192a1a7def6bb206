// Arrays and strings grown a piece at a time, the commonest idiom of the
// language, beside outside references in the same run: a C++ std::vector
// push_back loop and a std::string append loop (in this program), Python's
// list append, NumPy's array concatenation and Python's string building
// (through /usr/bin/python3, which scripts/bench-deps.sh installs). Targets:
// the time per element stays flat within 2x from 10^4 to 10^6 elements (the
// growth is linear), and at 10^5 it is at most 3 times a std::vector
// push_back plus the engine's own cost of a scalar loop pass.
//
// A second part chooses how large blocks are reused: the engine's kept large
// blocks (platform/numerics/KitBlocks) against the C allocator alone and
// against jemalloc and mimalloc put in place of the C allocator
// (LD_PRELOAD), each workload in a child process of its own, with its minor
// page faults.
//
// Usage: bench_growth [rounds]   (default 3). Times are thread CPU time, the
// best of the rounds.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/numerics/KitBlocks.h"

namespace {

using bench::Engine;
using bench::threadSeconds;

int notMet = 0;
volatile double sink = 0;

const char* verdict(bool met) {
    notMet += met ? 0 : 1;
    return met ? "met" : "NOT MET";
}

// The best of `rounds` engine runs of text, in seconds.
double bestRun(Engine& e, int rounds, const std::string& text) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) best = std::min(best, e.run(text));
    return best;
}

template <class F>
double bestOf(int rounds, F f) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = threadSeconds();
        f();
        best = std::min(best, threadSeconds() - t0);
    }
    return best;
}

[[gnu::noipa]] double vectorPushBack(long n) {
    std::vector<double> w;
    for (long k = 1; k <= n; ++k) w.push_back(double(k));
    return w[std::size_t(n / 2)];
}

[[gnu::noipa]] std::size_t stringAppend(long n) {
    std::string s;
    char piece[32];
    for (long k = 1; k <= n; ++k) {
        std::snprintf(piece, sizeof piece, "%ld,", k);
        s += piece;
    }
    return s.size();
}

// Python's figures, seconds per element by name; empty when python3 or NumPy is missing.
struct PythonFigures {
    bool present = false;
    double append[3] = {}, concat = 0, string[2] = {};
};

PythonFigures runPython(const std::filesystem::path& dir) {
    const std::filesystem::path script = dir / "growth.py";
    std::ofstream(script) << R"(import time
import numpy as np
def best(f, n, rounds=3):
    t = 1e300
    for r in range(rounds):
        t0 = time.process_time(); f(n); t = min(t, time.process_time() - t0)
    return t / n
def append(n):
    w = []
    for k in range(1, n + 1): w.append(k)
def concat(n):
    w = np.zeros(0)
    for k in range(1, n + 1): w = np.concatenate((w, [k]))
def string(n):
    s = ''
    for k in range(1, n + 1): s += '%d,' % k
print(best(append, 10000), best(append, 100000), best(append, 1000000), best(concat, 10000, 1),
      best(string, 10000), best(string, 100000))
)";
    PythonFigures p;
    FILE* f = popen(("/usr/bin/python3 '" + script.string() + "' 2>/dev/null").c_str(), "r");
    if (f == nullptr) return p;
    p.present = std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &p.append[0], &p.append[1], &p.append[2], &p.concat,
                            &p.string[0], &p.string[1]) == 6;
    pclose(f);
    return p;
}

void growth(int rounds, const std::filesystem::path& dir) {
    const long sizes[] = {10000, 100000, 1000000};
    double index[3], join[3], scalar[3], vec[3];
    Engine e;
    for (int s = 0; s < 3; ++s) {
        const std::string N = std::to_string(sizes[s]);
        const double n = double(sizes[s]);
        index[s] = bestRun(e, rounds, "w = []; for k = 1:" + N + ", w(k) = k; end") / n;
        join[s] = bestRun(e, rounds, "w = []; for k = 1:" + N + ", w = [w k]; end") / n;
        scalar[s] = bestRun(e, rounds, "for k = 1:" + N + ", z = k; end") / n;
        vec[s] = bestOf(rounds, [&] { sink = vectorPushBack(sizes[s]); }) / n;
    }
    double text[2], cppText[2];
    for (int s = 0; s < 2; ++s) {
        const std::string N = std::to_string(sizes[s]);
        text[s] = bestRun(e, rounds, "t = ''; for k = 1:" + N + ", t = [t sprintf('%d,', k)]; end") / double(sizes[s]);
        cppText[s] = bestOf(rounds, [&] { sink = double(stringAppend(sizes[s])); }) / double(sizes[s]);
    }
    const PythonFigures py = runPython(dir);
    if (!py.present) std::printf("(/usr/bin/python3 with NumPy not found: its columns are left out)\n");

    std::printf("\ngrowth, ns per element     %12s %12s %12s\n", "1e4", "1e5", "1e6");
    auto line = [](const char* what, const double* v, int count) {
        std::printf("  %-26s", what);
        for (int s = 0; s < count; ++s) std::printf(" %12.1f", v[s] * 1e9);
        std::printf("\n");
    };
    line("engine w(k) = k", index, 3);
    line("engine w = [w k]", join, 3);
    line("engine z = k (scalar loop)", scalar, 3);
    line("C++ std::vector push_back", vec, 3);
    if (py.present) {
        line("Python list append", py.append, 3);
        std::printf("  %-26s %12.1f   (NumPy concatenation copies the array: 1e4 only)\n", "NumPy w = concatenate",
                    py.concat * 1e9);
    }
    std::printf("\nstrings, ns per element    %12s %12s\n", "1e4", "1e5");
    line("engine t = [t sprintf()]", text, 2);
    line("C++ std::string append", cppText, 2);
    if (py.present) line("Python s += '%d,' % k", py.string, 2);

    std::printf("\n");
    auto flat = [](const char* what, double small, double large) {
        const double ratio = large / small;
        std::printf("%-52s %6.2f  target <= 2.0  %s\n", what, ratio, verdict(ratio <= 2.0));
    };
    flat("flat: w(k) = k per element, 1e6 / 1e4", index[0], index[2]);
    flat("flat: w = [w k] per element, 1e6 / 1e4", join[0], join[2]);
    flat("flat: t = [t sprintf()] per element, 1e5 / 1e4", text[0], text[1]);
    const double budget = vec[1] + scalar[1];
    auto near = [&](const char* what, double t) {
        const double ratio = t / budget;
        std::printf("%-52s %6.2f  target <= 3.0  %s\n", what, ratio, verdict(ratio <= 3.0));
    };
    std::printf("at 1e5, against push_back + scalar loop pass (%.1f + %.1f ns):\n", vec[1] * 1e9, scalar[1] * 1e9);
    near("  w(k) = k", index[1]);
    near("  w = [w k]", join[1]);
}

// ---- how large blocks are reused ----

struct Workload {
    const char* name;
    const char* setup;
    const char* statement;
};
const Workload workloads[] = {
    {"a = sin(x).*exp(-x)+sqrt(x), 1e7", "x = (1:10000000) / 10000000;", "a = sin(x) .* exp(-x) + sqrt(x);"},
    {"for 30 times: a = zeros(1, 2e6) + k", "", "for k = 1:30, a = zeros(1, 2000000) + k; end"},
    {"w(k) = k, 1e6", "", "w = []; for k = 1:1000000, w(k) = k; end"},
};

// In a child: runs one workload (two warm-ups, which leave the steady state, then rounds) and
// prints its best time and the minor page faults of one run.
int child(bool keep, int which, int rounds) {
    KitBlocks::setKeeping(keep);
    Engine e;
    const Workload& w = workloads[which];
    if (w.setup[0] != 0) e.run(w.setup);
    e.run(w.statement);
    e.run(w.statement);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const double best = bestRun(e, rounds, w.statement);
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.9f %.1f\n", best, double(after.ru_minflt - before.ru_minflt) / rounds);
    return 0;
}

struct Allocator {
    const char* name;
    const char* preload;  // null: the C allocator of the system
    bool keep;
};

void allocators(int rounds, const std::string& self) {
    const Allocator kinds[] = {
        {"kept large blocks (ours)", nullptr, true},
        {"C allocator alone", nullptr, false},
        {"jemalloc", "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2", false},
        {"mimalloc", "/usr/lib/x86_64-linux-gnu/libmimalloc.so.2", false},
    };
    std::printf("\nlarge blocks, best ms and minor faults per run, each in a process of its own\n");
    std::printf("  %-38s", "");
    for (const Allocator& a : kinds) std::printf(" %24s", a.name);
    std::printf("\n");
    for (int w = 0; w < int(sizeof workloads / sizeof workloads[0]); ++w) {
        std::printf("  %-38s", workloads[w].name);
        for (const Allocator& a : kinds) {
            if (a.preload != nullptr && !std::filesystem::exists(a.preload)) {
                std::printf(" %24s", "(not installed)");
                continue;
            }
            std::string command;
            if (a.preload != nullptr) command = std::string("LD_PRELOAD=") + a.preload + " ";
            command +=
                "'" + self + "' --child " + (a.keep ? "1 " : "0 ") + std::to_string(w) + " " + std::to_string(rounds);
            double seconds = -1, faults = -1;
            if (FILE* f = popen(command.c_str(), "r")) {
                if (std::fscanf(f, "%lf %lf", &seconds, &faults) != 2) seconds = -1;
                pclose(f);
            }
            char cell[64];
            if (seconds < 0)
                std::snprintf(cell, sizeof cell, "failed");
            else
                std::snprintf(cell, sizeof cell, "%9.1f ms %9.0f pf", seconds * 1e3, faults);
            std::printf(" %24s", cell);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(std::atoi(argv[2]) != 0, std::atoi(argv[3]), std::max(1, std::atoi(argv[4])));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    self[length] = 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("numora_bench_growth_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::printf("growth of arrays and strings, %d rounds, thread CPU time, best of the rounds\n", rounds);
    growth(rounds, dir);
    allocators(rounds, self);
    std::filesystem::remove_all(dir);
    std::printf("%d target(s) not met\n", notMet);
    return 0;
}
