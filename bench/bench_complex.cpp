// Complex ordering and sign on a million ordinary values against the same work written as
// plain C++ loops, measured in the same run: sign(z), max(z) with min(z), max(z, w) and
// sort(z), through the engine's exported interface (one evaluation each, which makes its
// result matrix) beside a loop that computes the modulus as sqrt(re^2 + im^2) and writes
// into a freshly allocated buffer. The engine scales the parts only where a square would
// overflow or underflow, so on these values its answers must be the loops' to the bit; the
// program checks that. Each figure is the best thread CPU time of several rounds, the two
// sides alternating so a change in the machine's load hits both alike. Target: every ratio
// (engine / loop) at most 1.5.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "numeng1.h"

namespace {

constexpr int elementCount = 1000000;
constexpr int rounds = 15;
constexpr double target = 1.5;

struct Part {
    double re, im;
};

double modulus(Part z) { return std::sqrt(z.re * z.re + z.im * z.im); }

// The complex values of a variable, or none.
std::vector<Part> valuesOf(QalixProgram* engine, const char* name) {
    QalixValueRecord rec{};
    std::vector<char> n(name, name + std::strlen(name) + 1);
    if (QalixGetValue(engine, QalixInfoVariable, n.data(), &rec) != 0 || rec.data == nullptr) return {};
    const size_t count = size_t(rec.rows) * size_t(rec.cols);
    std::vector<Part> out(count);
    for (size_t k = 0; k < count; ++k)
        out[k] = rec.type == QalixTypeComplex ? Part{rec.data[2 * k], rec.data[2 * k + 1]} : Part{rec.data[k], 0};
    return out;
}

bool same(const std::vector<Part>& a, const Part* b, size_t n) {
    return a.size() == n && b != nullptr && std::memcmp(a.data(), b, n * sizeof(Part)) == 0;
}

// max and min over all elements as the engine defines them, one pass each as the two
// statements make: max starts from 0 and takes a strictly larger modulus, min starts from
// the first element and takes a strictly smaller one.
Part largestOf(const Part* z, int n) {
    Part best{0, 0};
    double bestMod = 0;
    for (int k = 0; k < n; ++k) {
        const double m = modulus(z[k]);
        if (m > bestMod) {
            best = z[k];
            bestMod = m;
        }
    }
    return best;
}

Part smallestOf(const Part* z, int n) {
    Part best = z[0];
    double bestMod = modulus(best);
    for (int k = 0; k < n; ++k) {
        const double m = modulus(z[k]);
        if (m < bestMod) {
            best = z[k];
            bestMod = m;
        }
    }
    return best;
}

// A result as a fresh buffer, as the engine makes a new matrix for each; replacing the
// last one frees it, as assigning the engine's variable frees its old value.
struct Result {
    std::unique_ptr<Part[]> values;
    size_t count = 0;
    Part* make(size_t n) {
        std::unique_ptr<Part[]> fresh(new Part[n]);
        values = std::move(fresh);
        count = n;
        return values.get();
    }
};

// The values ordered by modulus, with their positions, as sort gives them.
void sortByModulus(const std::vector<Part>& z, Result& sorted, std::unique_ptr<double[]>& index) {
    Part* out = sorted.make(z.size());
    std::unique_ptr<double[]> positions(new double[z.size()]);
    std::vector<int> order(z.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return modulus(z[size_t(a)]) < modulus(z[size_t(b)]); });
    for (size_t k = 0; k < z.size(); ++k) {
        out[k] = z[size_t(order[k])];
        positions[k] = order[k] + 1.0;
    }
    index = std::move(positions);
}

struct Row {
    const char* name;
    const char* statement;
    std::function<void()> loop;
    std::function<bool()> agrees;  // the engine's answer against the loop's
};

}  // namespace

int main() {
    bench::Engine e;

    const std::string n = std::to_string(elementCount);
    if (e.run("z = (1:" + n + ")*1i + cos(1:" + n + ");") < 0 ||
        e.run("w = (" + n + ":-1:1)*1i + sin(1:" + n + ");") < 0)
        return 1;
    // z in a random order, and w, whose moduli fall: sort meets data in no order and reversed.
    if (e.run("[r, p] = sort(rand(1, " + n + ")); v = z(p);") < 0) return 1;
    const std::vector<Part> z = valuesOf(e.handle(), "z"), w = valuesOf(e.handle(), "w"), v = valuesOf(e.handle(), "v");
    if (z.size() != size_t(elementCount) || w.size() != z.size() || v.size() != z.size()) {
        std::fprintf(stderr, "the data were not made\n");
        return 1;
    }

    Result signs, chosen, sorted;
    std::unique_ptr<double[]> index;
    Part largest{}, smallest{};
    auto agrees = [&](const char* name, const Result& r) {
        return same(valuesOf(e.handle(), name), r.values.get(), r.count);
    };
    Row rows[] = {
        {"sign(z)", "s = sign(z);",
         [&] {
             Part* out = signs.make(z.size());
             for (size_t k = 0; k < z.size(); ++k) {
                 const double m = modulus(z[k]);
                 out[k] = m == 0 ? Part{0, 0} : Part{z[k].re / m, z[k].im / m};
             }
         },
         [&] { return agrees("s", signs); }},
        {"max(z) with min(z)", "m = max(z); k = min(z);",
         [&] {
             largest = largestOf(z.data(), int(z.size()));
             smallest = smallestOf(z.data(), int(z.size()));
         },
         [&] { return same(valuesOf(e.handle(), "m"), &largest, 1) && same(valuesOf(e.handle(), "k"), &smallest, 1); }},
        {"max(z, w)", "c = max(z, w);",
         [&] {
             Part* out = chosen.make(z.size());
             for (size_t k = 0; k < z.size(); ++k) out[k] = modulus(z[k]) > modulus(w[k]) ? z[k] : w[k];
         },
         [&] { return agrees("c", chosen); }},
        {"sort(z)", "y = sort(z);", [&] { sortByModulus(z, sorted, index); }, [&] { return agrees("y", sorted); }},
        {"sort(z), shuffled", "y = sort(v);", [&] { sortByModulus(v, sorted, index); },
         [&] { return agrees("y", sorted); }},
        {"sort(w), falling", "y = sort(w);", [&] { sortByModulus(w, sorted, index); },
         [&] { return agrees("y", sorted); }},
    };

    std::printf("%-20s %12s %12s %8s\n", "row", "engine ms", "loop ms", "ratio");
    int status = 0;
    for (Row& r : rows) {
        double engineTime = 1e300, loopTime = 1e300;
        for (int round = 0; round < rounds; ++round) {
            const double t = e.run(r.statement);
            if (t < 0) return 1;
            engineTime = std::min(engineTime, t);
            const double t0 = bench::threadSeconds();
            r.loop();
            loopTime = std::min(loopTime, bench::threadSeconds() - t0);
        }
        const bool agrees = r.agrees();
        const double ratio = engineTime / loopTime;
        std::printf("%-20s %12.2f %12.2f %8.2f  (target <= %.1f) %s%s\n", r.name, engineTime * 1e3, loopTime * 1e3,
                    ratio, target, ratio <= target ? "ok" : "OVER", agrees ? "" : "  RESULTS DIFFER");
        if (!agrees) status = 1;
    }
    return status;
}
