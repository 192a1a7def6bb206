// ide_latency - how the IDE feels: the time from a typed line to its output
// for a trivial statement, and what loops cost in the IDE, typed and run from
// the Program window with the debugger on and no breakpoint set, with how long
// the event loop stands still while they run on the GUI thread (the engine's
// yield keeps the windows responsive). Baselines from the same run: the same
// statement and the same loops on a bare engine without a yield callback or
// statement notices, as the console runs them.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "ide/Debugger.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "numeng1.h"
#include "platform/views/VMessageBox.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double bareStatementSeconds() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    const double t = bench::bestSeconds(200, [&] { QalixScript(engine, "a = 1", 0, 1); });
    CloseQalix(engine);
    return t;
}

// A loop typed in the Interactive window (one line), or run whole from the Program window.
struct LoopRow {
    const char* what;
    const char* text;
    bool typed;
};

const LoopRow loopRows[] = {
    {"10^7-pass loop typed", "for k = 1:10000000, z = k; end", true},
    {"3e6-pass sum typed", "s = 0; for k = 1:3e6, s = s + k; end", true},
    {"3e6-pass sum on lines, Run", "s = 0;\nfor k = 1:3e6\n  s = s + k;\nend\n", false},
    {"3e5 calls of a function file, Run", "s = 0;\nfor k = 1:3e5\n  s = s + twice(k);\nend\n", false},
    {"3e5 calls of a function file typed", "s = 0; for k = 1:3e5, s = s + twice(k); end", true},
    {"2x10^6 calls of built-ins, Run", "s = 0;\nfor k = 1:1e6\n  s = s + max(abs(k), 2);\nend\n", false},
    {"2x10^6 calls of built-ins typed", "s = 0; for k = 1:1e6, s = s + max(abs(k), 2); end", true},
};

// Runs of each loop, on each side: the best counts.
constexpr int loopRuns = 5;

// The function file the rows of calls call, in a folder put on the search path.
const char* functionFile = "twice.m";
const char* functionText = "function y = twice(x)\ny = 2 * x;\n";

// The loop on a bare engine: a typed line evaluated as the console evaluates it, a
// program's text as a script.
double bareLoopSeconds(const LoopRow& row, const std::string& searchPath) {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    QalixScript(engine, ("_NUMOPATH = '" + searchPath + "';").c_str(), 0, 1);
    bench::Source source;
    QalixSetCallBack(engine, QalixSourceLine, &source, reinterpret_cast<void*>(&bench::sourceLine));
    double t = 1e300;
    for (int run = 0; run < loopRuns; ++run) {
        const double t0 = bench::threadSeconds();
        if (row.typed) {
            source = {row.text, false};
            QalixValueRecord out{};
            int result = 0;
            QalixEvaluate(engine, &out, &result);
        } else {
            QalixScript(engine, row.text, 1, 1);
        }
        t = std::min(t, bench::threadSeconds() - t0);
    }
    CloseQalix(engine);
    return t;
}

// The process's resident memory in bytes, from the kernel's own count.
double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    numora::AboutBox::setModalHook([](const std::string&, const std::string&, int) {});
    numora::VMessageBox::setHook(
        [](const std::string&, const std::string& text) { std::fprintf(stderr, "ide_latency: %s\n", text.c_str()); });
    numora::QalixView view;
    view.show();

    // Typed line to output: the run happens inside the Enter key's handling.
    std::vector<double> typed;
    for (int i = 0; i < 200; ++i) {
        QTest::keyClicks(view.interactive(), "a = 1");
        const size_t before = view.output()->text().size();
        const auto t0 = Clock::now();
        QTest::keyClick(view.interactive(), Qt::Key_Return);
        const auto t1 = Clock::now();
        if (view.output()->text().size() == before) {
            std::fprintf(stderr, "ide_latency: no output for the typed line\n");
            return 1;
        }
        typed.push_back(seconds(t0, t1));
    }
    std::sort(typed.begin(), typed.end());
    const double typedMedian = typed[typed.size() / 2];
    const double bare = bareStatementSeconds();

    // The loops, each with the event loop's longest stall: a 1 ms timer notes the longest
    // gap between its ticks while the loop runs. Loops are timed in CPU seconds of the
    // GUI thread, where the IDE does all its work: on a shared machine, waiting for a core
    // is no part of what either side costs.
    char folder[] = "/tmp/ide_latency.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string searchPath = folder;
    std::ofstream(searchPath + "/" + functionFile) << functionText;
    view.session()->runScript("_NUMOPATH = '" + searchPath + "';");
    // The debugger is on, as after the start-up, with no breakpoint set.
    view.runStartup();
    struct LoopFigures {
        double ide, bare, stallMs;
        int ticks;
    };
    std::vector<LoopFigures> loops;
    for (const LoopRow& row : loopRows) {
        // The best of the runs, as for the bare engine; the longest stall of them all.
        double best = 1e300;
        qint64 longestGapNs = 0;
        int ticks = 0;
        for (int run = 0; run < loopRuns; ++run) {
            QElapsedTimer sinceTick;
            bool ticked = false;
            QTimer ticker;
            ticker.setInterval(1);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (ticked) longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
                ticked = true;
                ++ticks;
                sinceTick.start();
            });
            if (row.typed)
                QTest::keyClicks(view.interactive(), row.text);
            else
                view.program()->setPlainText(QString::fromLatin1(row.text));
            ticker.start();
            const double l0 = bench::threadSeconds();
            if (row.typed)
                QTest::keyClick(view.interactive(), Qt::Key_Return);
            else
                view.debugger()->runProgram();
            best = std::min(best, bench::threadSeconds() - l0);
            ticker.stop();
        }
        loops.push_back({best, bareLoopSeconds(row, searchPath), double(longestGapNs) / 1e6, ticks});
    }
    std::remove((searchPath + "/" + functionFile).c_str());
    rmdir(folder);

    // Large printouts: the window trims its text, and the memory must follow it.
    QTest::keyClicks(view.interactive(), "m = rand(500);");
    QTest::keyClick(view.interactive(), Qt::Key_Return);
    std::vector<double> resident;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClicks(view.interactive(), "m");
        QTest::keyClick(view.interactive(), Qt::Key_Return);
        resident.push_back(residentBytes());
    }
    const double shownBytes = double(view.output()->text().size());
    const double growth = resident[11] - resident[1];

    std::printf("typed line to output (median of %zu): %.1f us; bare engine statement: %.1f us; ratio %.1f\n",
                typed.size(), typedMedian * 1e6, bare * 1e6, typedMedian / bare);
    for (size_t k = 0; k < loops.size(); ++k) {
        const LoopFigures& f = loops[k];
        std::printf(
            "%s: IDE %.3f s CPU; bare engine %.3f s; ratio %.2f; longest event-loop stall %.2f ms over %d timer "
            "ticks\n",
            loopRows[k].what, f.ide, f.bare, f.ide / f.bare, f.stallMs, f.ticks);
    }
    std::printf(
        "500x500 matrix printed 12 times: memory grew %.1f MB from the 2nd printout to the 12th "
        "(%.1f MB after the 12th); the Output window holds %.1f MB of text; growth per text held %.2f\n",
        growth / 1e6, resident[11] / 1e6, shownBytes / 1e6, growth / shownBytes);
    return 0;
}
