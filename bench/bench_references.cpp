// The engine against the best tools of the field, on the same work in the same
// run: the Lua 5.4 interpreter (run as a subprocess on a script) for scalar
// loops and calls, FFTW 3 (linked into this program only) for Fourier
// transforms, and plain C++ loops for filling and element-wise work.
//
// Each row alternates the engine and its reference, one timing each per
// round, so drift in the machine's load hits both alike; the ratio held
// against the target is that of the best times, and the median of the
// per-round ratios is printed beside it. Times are CPU time of the measuring
// thread (the Lua script reads its own with os.clock, which covers only the
// loop, not the interpreter's start or the script's compilation): on a
// shared machine, waiting for a core is no part of either side's cost, while
// page faults are, and count on both sides.
//
// Usage: bench_references [rounds] [rows]   (default 5 rounds; rows: any of
// "calls", "memory", "fourier", "arrays", "assign", "constants", "eig",
// comma-separated; default all)
#include <fftw3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "numeng1.h"
#include "platform/numerics/UniformGenerator.h"

namespace {

std::atomic<long long> allocations{0};

using bench::threadSeconds;

double timed(const std::function<void()>& fn) {
    const double t0 = threadSeconds();
    fn();
    return threadSeconds() - t0;
}

double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One measured row: the times of both sides, round by round.
struct Row {
    std::vector<double> engine, reference;
    void add(double e, double r) {
        engine.push_back(e);
        reference.push_back(r);
    }
};

int overTarget = 0;

void report(const char* what, const Row& row, double target, const char* unit = "ms", double scale = 1e3) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < row.engine.size(); ++i) ratios.push_back(row.engine[i] / row.reference[i]);
    const double ratio = best(row.engine) / best(row.reference);
    const bool met = ratio <= target;
    overTarget += met ? 0 : 1;
    std::printf("%-46s engine %10.3f %s  reference %10.3f %s  ratio %6.2f (median %6.2f)  target <= %.2f  %s\n", what,
                best(row.engine) * scale, unit, best(row.reference) * scale, unit, ratio, median(ratios), target,
                met ? "met" : "NOT MET");
}

using bench::Engine;

// Runs a Lua script that prints one number (its own os.clock figure); NaN
// when the interpreter is missing or fails.
double runLua(const std::filesystem::path& script) {
    const std::string command = "lua5.4 '" + script.string() + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return std::nan("");
    double seconds = std::nan("");
    if (std::fscanf(p, "%lf", &seconds) != 1) seconds = std::nan("");
    pclose(p);
    return seconds;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

volatile double sink = 0;

// ---- the rows ----

void scalarLoopAndCalls(int rounds, const std::filesystem::path& dir) {
    const long n = 10000000;
    const std::string N = std::to_string(n);
    writeFile(dir / "loop.lua",
              "s = 0\nlocal t = os.clock()\nfor k = 1, " + N + " do s = s + k*2 end\nprint(os.clock() - t)\n");
    writeFile(dir / "empty.lua", "local t = os.clock()\nfor k = 1, " + N + " do end\nprint(os.clock() - t)\n");
    writeFile(dir / "call.lua", "function incr(x) return x + 1 end\nlocal t = os.clock()\nfor k = 1, " + N +
                                    " do y = incr(k) end\nprint(os.clock() - t)\n");
    writeFile(dir / "incr.m", "function y = incr(x)\ny = x + 1;\n");
    if (std::isnan(runLua(dir / "empty.lua"))) {
        std::printf("lua5.4 not found: scalar loop and call rows skipped (scripts/bench-deps.sh installs it)\n");
        return;
    }
    Engine e;
    e.run("_NUMOPATH = '" + dir.string() + "';");
    e.run("y = incr(0);");  // compiled once, before timing
    Row loop, call;
    for (int r = 0; r < rounds; ++r) {
        loop.add(e.run("s = 0; for k = 1:" + N + ", s = s + k*2; end"), runLua(dir / "loop.lua"));
        const double engineEmpty = e.run("for k = 1:" + N + ", end");
        const double engineCalls = e.run("for k = 1:" + N + ", y = incr(k); end");
        const double luaEmpty = runLua(dir / "empty.lua");
        const double luaCalls = runLua(dir / "call.lua");
        call.add((engineCalls - engineEmpty) / double(n), (luaCalls - luaEmpty) / double(n));
    }
    std::printf("(engine s = %.0f, y = %.0f)\n", e.scalar("s"), e.scalar("y"));
    report("scalar loop 10^7, range included, vs Lua", loop, 1.5);
    report("one-line function call, per call, vs Lua", call, 4.0, "ns", 1e9);

    // Heap allocations of the steady state: the difference of two lengths.
    auto count = [&](const std::string& text) {
        const long long before = allocations.load();
        e.run(text);
        return allocations.load() - before;
    };
    const double perIteration =
        double(count("s = 0; for k = 1:11000, s = s + k*2; end") - count("s = 0; for k = 1:1000, s = s + k*2; end")) /
        10000.0;
    const double perCall =
        double(count("for k = 1:11000, y = incr(k); end") - count("for k = 1:1000, y = incr(k); end")) / 10000.0;
    std::printf("%-46s per iteration %.3f, per call %.3f  target 0  %s\n", "heap allocations (operator new)",
                perIteration, perCall, perIteration == 0 && perCall == 0 ? "met" : "NOT MET");
    overTarget += perIteration == 0 && perCall == 0 ? 0 : 1;
}

// Peak resident memory of one statement, in a child process of its own so
// that an earlier peak does not hide it; the address space is limited to
// 4 GB as a user's machine might be. Answers the peak in MB, or -1 when the
// statement failed.
double childPeakMB(const std::string& text) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
        setrlimit(RLIMIT_AS, &limit);
        Engine e;
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        _exit(e.run(text) < 0 ? 1 : 0);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

void loopMemory() {
    const double empty = childPeakMB("for k = 1:3, end");
    const double broken = childPeakMB("for k = 1:1e9, if k == 3, break, end, end");
    if (broken < 0)
        std::printf("%-46s FAILED under a 4 GB address-space limit (empty loop %.1f MB)  NOT MET\n",
                    "memory of for k = 1:1e9 with break at 3", empty);
    else
        std::printf("%-46s peak %.1f MB, empty loop %.1f MB  target: no more  %s\n",
                    "memory of for k = 1:1e9 with break at 3", broken, empty,
                    broken <= empty + 1.0 ? "met" : "NOT MET");
    overTarget += broken >= 0 && broken <= empty + 1.0 ? 0 : 1;
}

void fourier(int rounds) {
    struct Length {
        long n;
        const char* name;
        double target;
    } lengths[] = {{1 << 20, "_fft 2^20 vs FFTW planned", 3.0},
                   {1000000, "_fft 10^6 (plan cached) vs FFTW planned", 4.0},
                   {999983, "_fft 999983 (plan cached) vs FFTW planned", 4.0}};
    Engine e;
    for (const Length& len : lengths) {
        const std::string N = std::to_string(len.n);
        e.run("z = rand(1, " + N + ") + sqrt(-1) * rand(1, " + N + ");");
        e.run("w = _fft(z);");  // plans and twiddles made before timing
        auto* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::size_t(len.n)));
        auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::size_t(len.n)));
        double planning = 0;
        fftw_plan plan = nullptr;
        planning = timed([&] { plan = fftw_plan_dft_1d(int(len.n), in, out, FFTW_FORWARD, FFTW_MEASURE); });
        for (long k = 0; k < len.n; ++k) {  // after planning: FFTW_MEASURE overwrites the arrays
            in[k][0] = std::sin(0.37 * double(k));
            in[k][1] = std::cos(0.11 * double(k));
        }
        Row row;
        for (int r = 0; r < rounds; ++r)
            row.add(e.run("w = _fft(z);"), timed([&] {
                        fftw_execute(plan);
                        sink = out[1][0];
                    }));
        report(len.name, row, len.target);
        std::printf("%-46s FFTW planning (FFTW_MEASURE, apart) %.1f ms\n", "", planning * 1e3);
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);
    }

    // The first transform of a length makes its plan: each round in a new engine.
    Row first;
    for (int r = 0; r < rounds; ++r) {
        Engine fresh;
        fresh.run("z = rand(1, 999983) + sqrt(-1) * rand(1, 999983);");
        const double t1 = fresh.run("w = _fft(z);");
        const double t2 = fresh.run("w = _fft(z);");
        first.add(t1, t2);
    }
    report("first _fft 999983, plan included, vs second", first, 3.0);
}

// The reference for fresh arrays: a C++ loop writing every element of a
// buffer it has just allocated, as the engine does for its result.
template <class F>
double freshLoop(long n, F f) {
    return timed([&] {
        std::unique_ptr<double[]> out(new double[std::size_t(n)]);
        for (long k = 0; k < n; ++k) out[std::size_t(k)] = f(k);
        sink = out[std::size_t(n / 2)];
    });
}

void arrays(int rounds) {
    const long n = 4000000;
    const double dn = double(n);
    Engine e;
    e.run("x = (1:4000000) / 4000000;");
    std::vector<double> x(static_cast<std::size_t>(n));
    for (long k = 0; k < n; ++k) x[std::size_t(k)] = double(k + 1) / dn;
    UniformGenerator generator(7);  // the engine's own generator, so both sides draw alike
    auto draw = [&generator](long) { return generator.draw(); };
    struct Case {
        const char* name;
        const char* statement;
        std::function<double()> reference;
    } cases[] = {
        {"zeros(1, 4e6) vs C++ fresh fill", "a = zeros(1, 4000000);",
         [&] { return freshLoop(n, [](long) { return 0.0; }); }},
        {"rand(1, 4e6) vs C++ fresh fill, same generator", "a = rand(1, 4000000);", [&] { return freshLoop(n, draw); }},
        {"(1:4e6) / 4e6 vs C++ fresh fill", "a = (1:4000000) / 4000000;",
         [&] { return freshLoop(n, [dn](long k) { return double(k + 1) / dn; }); }},
        {"sin(x).*exp(-x)+sqrt(x), 4e6, vs C++ fresh", "a = sin(x) .* exp(-x) + sqrt(x);",
         [&] {
             return freshLoop(n, [&x](long k) {
                 const double v = x[std::size_t(k)];
                 return std::sin(v) * std::exp(-v) + std::sqrt(v);
             });
         }},
    };
    for (const Case& c : cases) {
        e.run(c.statement);
        Row row;
        for (int r = 0; r < rounds; ++r) row.add(e.run(c.statement), c.reference());
        report(c.name, row, 1.5);
    }
}

// Element-wise work on 10^7 elements makes temporaries of 80 MB, which the engine's kept large
// blocks serve after the first statement; the C loop allocates its one result afresh.
void largeTemporaries(int rounds) {
    const long n = 10000000;
    Engine e;
    e.run("x = (1:10000000) / 10000000;");
    std::vector<double> x(static_cast<std::size_t>(n));
    for (long k = 0; k < n; ++k) x[std::size_t(k)] = double(k + 1) / double(n);
    const char* statement = "a = sin(x) .* exp(-x) + sqrt(x);";
    e.run(statement);
    Row row;
    for (int r = 0; r < rounds; ++r)
        row.add(e.run(statement), freshLoop(n, [&x](long k) {
                    const double v = x[std::size_t(k)];
                    return std::sin(v) * std::exp(-v) + std::sqrt(v);
                }));
    report("sin(x).*exp(-x)+sqrt(x), 1e7, vs C++ fresh", row, 1.5);
}

// A plain assignment of a variable costs no more than one that computes: no copy that nothing
// could observe is made. Per loop iteration, both loops alike.
void plainAssignment(int rounds) {
    const long n = 10000000;
    const std::string N = std::to_string(n);
    Engine e;
    e.run("k = 0; z = 0;");
    Row row;
    for (int r = 0; r < rounds; ++r)
        row.add(e.run("for k = 1:" + N + ", z = k; end") / double(n),
                e.run("for k = 1:" + N + ", z = k + 0; end") / double(n));
    std::printf("(engine z = %.0f)\n", e.scalar("z"));
    report("z = k vs z = k + 0, per iteration", row, 1.2, "ns", 1e9);
}

// A function body reads a constant as fast as a variable of its own: it asks what the name
// means only when its calls can hold a variable of that name, also after another function
// had variables named pi and eps. Per pass of the same loop, reading the constant or the local.
void constantReads(int rounds, const std::filesystem::path& dir) {
    const long n = 3000000;
    const std::string N = std::to_string(n);
    writeFile(dir / "ownpi.m", "function y = ownpi()\ny = pi + eps;\npi = 3;\neps = 2;\n");
    writeFile(dir / "readpi.m", "function s = readpi(n)\ns = 0;\nfor k = 1:n, s = s + pi; end\n");
    writeFile(dir / "readeps.m", "function s = readeps(n)\ns = 0;\nfor k = 1:n, s = s + eps; end\n");
    writeFile(dir / "readq.m", "function s = readq(n)\nq = 3.14159;\ns = 0;\nfor k = 1:n, s = s + q; end\n");
    Engine e;
    e.run("_NUMOPATH = '" + dir.string() + "';");
    e.run("y = ownpi(); a = readpi(1); a = readeps(1); a = readq(1);");  // compiled once, before timing
    Row pi, eps;
    for (int r = 0; r < rounds; ++r) {
        pi.add(e.run("a = readpi(" + N + ");") / double(n), e.run("a = readq(" + N + ");") / double(n));
        eps.add(e.run("a = readeps(" + N + ");") / double(n), e.run("a = readq(" + N + ");") / double(n));
    }
    report("pi in a function body vs a local, per pass", pi, 1.2, "ns", 1e9);
    report("eps in a function body vs a local, per pass", eps, 1.2, "ns", 1e9);
}

// The eigenvalues alone do no eigenvector work: _eig with one output against four.
void eigenvaluesAlone(int rounds) {
    Engine e;
    e.run("A = rand(500, 500);");
    e.run("d = _eig(A);");
    Row row;
    for (int r = 0; r < rounds; ++r) row.add(e.run("d = _eig(A);"), e.run("[d, al, be, V] = _eig(A);"));
    report("_eig 500x500 values only vs with vectors", row, 1.0 / 1.5);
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("numora_bench_references_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string rows = argc > 2 ? argv[2] : "calls,memory,fourier,arrays,assign,constants,eig";
    auto wanted = [&rows](const char* name) { return rows.find(name) != std::string::npos; };
    std::printf("engine against references, %d rounds, thread CPU time, ratio of best times\n", rounds);
    if (wanted("calls")) scalarLoopAndCalls(rounds, dir);
    if (wanted("memory")) loopMemory();
    if (wanted("fourier")) fourier(rounds);
    if (wanted("arrays")) {
        arrays(rounds);
        largeTemporaries(rounds);
    }
    if (wanted("assign")) plainAssignment(rounds);
    if (wanted("constants")) constantReads(rounds, dir);
    if (wanted("eig")) eigenvaluesAlone(rounds);
    std::filesystem::remove_all(dir);
    std::printf("%d row(s) not met\n", overTarget);
    return 0;
}
