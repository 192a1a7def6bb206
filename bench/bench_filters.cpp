// _filter and _remez timed through the engine beside their baselines in the same run:
// a 10^6-sample signal through an order-8 IIR low-pass against the same direct form II
// recursion written here in C++ (target: at most 5 times its time), and a 101-tap equiripple
// band-pass design against the same design by SciPy's signal.remez (run by /usr/bin/python3,
// which times itself; left out when it is missing). Each figure is the best of several runs.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "numeng1.h"

namespace {

using bench::bestSeconds;
using bench::Source;
using bench::sourceLine;

bool evaluate(QalixProgram* engine, Source& source, const std::string& text) {
    source.text = text;
    source.given = false;
    int result = 0;
    QalixValueRecord record{};
    if (QalixEvaluate(engine, &record, &result) == 0) return true;
    char message[QALIX_ERROR_TEXT_BYTES];
    QalixGetError(engine, message);
    std::printf("error in \"%s\": %s\n", text.c_str(), message);
    return false;
}

void setRow(QalixProgram* engine, const char* name, std::vector<double>& v) {
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = int(v.size());
    rec.type = QalixTypeReal;
    rec.data = v.data();
    QalixSetValue(engine, name, &rec);
}

// Order-8 Butterworth low-pass, cut-off 0.2 of the Nyquist frequency.
std::vector<double> butterA = {1.0,
                               -4.784514894995809,
                               10.445041065534664,
                               -13.45771989024155,
                               11.129331039163972,
                               -6.0252603972976475,
                               2.0792738030118763,
                               -0.417217156989782,
                               0.037200100704845224};
std::vector<double> butterB = {2.3959644103776194e-05, 0.00019167715283020955, 0.0006708700349057334,
                               0.0013417400698114668,  0.0016771750872643335,  0.0013417400698114668,
                               0.0006708700349057334,  0.00019167715283020955, 2.3959644103776194e-05};

// The baseline: direct form II with the state shifted each sample, out of line so that the
// compiler treats it as it would any caller's code.
[[gnu::noipa]] void directForm2(const double* x, size_t n, const double* a, int na, const double* b, int nb, double* w,
                                int length, double* y) {
    for (size_t i = 0; i < n; ++i) {
        double w0 = x[i];
        for (int k = 1; k < na; ++k) w0 -= a[k] * w[k];
        w[0] = w0;
        double acc = 0.0;
        for (int k = 0; k < nb; ++k) acc += b[k] * w[k];
        y[i] = acc;
        for (int k = length - 1; k >= 1; --k) w[k] = w[k - 1];
    }
}
volatile double sink = 0;

// SciPy's time for the design, in seconds, or a negative value when it cannot be had.
double scipyRemezSeconds() {
    const char* command =
        "/usr/bin/python3 -c \""
        "import timeit\n"
        "from scipy import signal\n"
        "f = lambda: signal.remez(101, [0, 0.1, 0.15, 0.3, 0.35, 0.5], [0, 1, 0], weight=[1, 2, 1], fs=1.0)\n"
        "print(min(timeit.repeat(f, number=20, repeat=5)) / 20)\n"
        "\" 2>/dev/null";
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr) return -1.0;
    double seconds = -1.0;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
    pclose(pipe);
    return seconds;
}

}  // namespace

int main() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    Source source;
    QalixSetCallBack(engine, QalixSourceLine, &source, reinterpret_cast<void*>(&sourceLine));
    const int runs = 5;

    {
        const size_t n = 1000000;
        std::vector<double> x(n);
        uint64_t s = 99;
        for (double& v : x) {
            s = s * 6364136223846793005ULL + 1442695040888963407ULL;
            v = double(s >> 11) / 4503599627370496.0 - 1.0;
        }
        std::vector<double> z(butterA.size(), 0.0);
        setRow(engine, "x", x);
        setRow(engine, "a", butterA);
        setRow(engine, "b", butterB);
        setRow(engine, "z", z);
        bool ok = true;
        const double ours =
            bestSeconds(runs, [&] { ok = evaluate(engine, source, "[y, zf] = _filter(x, a, b, z);") && ok; });
        std::vector<double> y(n);
        const double cpp = bestSeconds(runs, [&] {
            std::vector<double> w(butterA.size(), 0.0);
            directForm2(x.data(), n, butterA.data(), int(butterA.size()), butterB.data(), int(butterB.size()), w.data(),
                        int(w.size()), y.data());
            sink = y[n - 1];
        });
        std::printf("_filter 1e6 samples, order-8 IIR  ours %8.2f ms   C++ %8.2f ms   ratio %.2f (target <= 5)\n",
                    ours * 1e3, cpp * 1e3, ours / cpp);
        if (!ok) std::printf("  (a run reported an error)\n");
    }
    {
        bool ok = true;
        const std::string design = "h = _remez(100, [0 0.1 0.15 0.3 0.35 0.5], [0 0 1 1 0 0], [1 2 1], 1);";
        const double ours = bestSeconds(runs, [&] { ok = evaluate(engine, source, design) && ok; });
        const double scipy = scipyRemezSeconds();
        if (scipy > 0)
            std::printf("_remez 101-tap band-pass           ours %8.3f ms   SciPy %8.3f ms   ratio %.2f\n", ours * 1e3,
                        scipy * 1e3, ours / scipy);
        else
            std::printf("_remez 101-tap band-pass           ours %8.3f ms   (SciPy not available)\n", ours * 1e3);
        if (!ok) std::printf("  (a run reported an error)\n");
    }
    CloseQalix(engine);
    return 0;
}
