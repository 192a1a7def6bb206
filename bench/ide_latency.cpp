// ide_latency - how the IDE feels: the time from a typed line to its output
// for a trivial statement, and how long the event loop stands still while a
// 10^7-pass loop runs on the GUI thread (the engine's yield keeps the windows
// responsive). Baselines from the same run: the same statement evaluated by a
// bare engine, and the same loop on a bare engine without a yield callback.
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

#include "BenchSupport.h"
#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "ide/InteractiveWindow.h"
#include "ide/QalixView.h"
#include "numeng1.h"
#include "platform/views/VMessageBox.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

const char* loopText = "for k = 1:10000000, z = k; end";

double bareStatementSeconds() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    const double t = bench::bestSeconds(200, [&] { QalixScript(engine, "a = 1", 0, 1); });
    CloseQalix(engine);
    return t;
}

double bareLoopSeconds() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    const double t = bench::bestSeconds(1, [&] { QalixScript(engine, loopText, 0, 1); });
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

    // Event-loop stall: a 1 ms timer notes the longest gap between its ticks.
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (ticks++ > 0) longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    ticker.start();
    QTest::keyClicks(view.interactive(), loopText);
    const auto l0 = Clock::now();
    QTest::keyClick(view.interactive(), Qt::Key_Return);
    const auto l1 = Clock::now();
    ticker.stop();
    const double loop = seconds(l0, l1);
    const double bareLoop = bareLoopSeconds();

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
    std::printf("10^7-pass loop in the IDE: %.3f s; bare engine: %.3f s; ratio %.2f\n", loop, bareLoop,
                loop / bareLoop);
    std::printf("longest event-loop stall during the loop: %.2f ms over %d timer ticks (%.4f of the loop)\n",
                double(longestGapNs) / 1e6, ticks, double(longestGapNs) / 1e9 / loop);
    std::printf(
        "500x500 matrix printed 12 times: memory grew %.1f MB from the 2nd printout to the 12th "
        "(%.1f MB after the 12th); the Output window holds %.1f MB of text; growth per text held %.2f\n",
        growth / 1e6, resident[11] / 1e6, shownBytes / 1e6, growth / shownBytes);
    return 0;
}
