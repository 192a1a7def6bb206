// Element-wise a + b and a .* b on 10^7 elements run through the engine
// (values stored with QalixSetValue, "c = a + b;" evaluated through the
// exported interface) against a plain C++ loop over the same data. Two
// baselines are timed in the same run: the loop writing into a buffer that
// already exists, and the loop writing into a freshly allocated buffer (the
// engine, too, makes a new result matrix for every evaluation). Each figure
// is the best of several runs; the ratios (engine / loop) are printed; the
// target is at most 2 against the fresh-buffer loop.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "numeng1.h"

namespace {

constexpr int64_t elementCount = 10000000;
constexpr int runs = 7;

double bestSeconds(const std::function<void()>& fn) { return bench::bestSeconds(runs, fn); }

int evaluate(QalixProgram* engine, bench::Source& line, const char* text) {
    line.text = text;
    line.given = false;
    QalixValueRecord record{};
    int result = 0;
    return QalixEvaluate(engine, &record, &result);
}

// Keeps the compiler from dropping a loop whose result is not read.
volatile double sink = 0.0;

}  // namespace

int main() {
    std::vector<double> a(static_cast<size_t>(elementCount)), b(a.size()), c(a.size());
    for (int64_t k = 0; k < elementCount; ++k) {
        a[size_t(k)] = 1.0 + double(k % 1000) * 0.5;
        b[size_t(k)] = 2.0 - double(k % 777) * 0.25;
    }

    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    if (engine == nullptr) {
        std::fprintf(stderr, "engine not created\n");
        return 1;
    }
    bench::Source line;
    QalixSetCallBack(engine, QalixSourceLine, &line, reinterpret_cast<void*>(&bench::sourceLine));
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = int32_t(elementCount);
    rec.type = QalixTypeReal;
    rec.data = a.data();
    QalixSetValue(engine, "a", &rec);
    rec.data = b.data();
    QalixSetValue(engine, "b", &rec);

    struct Op {
        const char* name;
        const char* statement;
        double (*f)(double, double);
    } ops[] = {
        {"a + b", "c = a + b;", [](double x, double y) { return x + y; }},
        {"a .* b", "c = a .* b;", [](double x, double y) { return x * y; }},
    };
    std::printf("%-8s %12s %12s %12s %10s %10s\n", "op", "engine ms", "loop ms", "fresh ms", "vs loop", "vs fresh");
    int status = 0;
    for (const Op& op : ops) {
        if (evaluate(engine, line, op.statement) != 0) {
            std::fprintf(stderr, "engine failed on %s\n", op.statement);
            status = 1;
            continue;
        }
        const double engineTime = bestSeconds([&] { evaluate(engine, line, op.statement); });
        const double loopTime = bestSeconds([&] {
            for (size_t k = 0; k < c.size(); ++k) c[k] = op.f(a[k], b[k]);
            sink = c[c.size() / 2];
        });
        const double freshTime = bestSeconds([&] {
            std::unique_ptr<double[]> out(new double[a.size()]);
            for (size_t k = 0; k < a.size(); ++k) out[k] = op.f(a[k], b[k]);
            sink = out[a.size() / 2];
        });
        // The engine's answer must be the loop's.
        QalixValueRecord result{};
        char name[] = "c";
        if (QalixGetValue(engine, QalixInfoVariable, name, &result) != 0 || result.cols != int32_t(elementCount) ||
            std::memcmp(result.data, c.data(), c.size() * sizeof(double)) != 0) {
            std::fprintf(stderr, "engine result differs for %s\n", op.name);
            status = 1;
        }
        std::printf("%-8s %12.2f %12.2f %12.2f %10.2f %10.2f\n", op.name, engineTime * 1e3, loopTime * 1e3,
                    freshTime * 1e3, engineTime / loopTime, engineTime / freshTime);
    }
    CloseQalix(engine);
    return status;
}
