// bench_control - round trips through the engine control against the engine's
// C interface called directly, in the same run: SetValue then GetValue of a
// 1000 x 1000 matrix (the control passes the container's array to the engine
// and copies the answer into a new array; the baseline does the same copies
// through QalixSetValue and QalixGetValue), and small Evaluate calls (the
// control evaluates "x = 1;" with its events: on the worker, waited for until
// CalcDone has reached the container, and on the container's thread; the
// baseline runs QalixScript on a bare engine), and GetValue made by the
// container while the worker runs a long loop (`for k = 1:n, end`): the time
// of one such call, also counted in passes of that loop (a pass timed on the
// worker in the same run), and how far the loop went during it (the loop
// variable read by two calls in a row). Then a relation whose expression calls
// a function file of a long loop (`b := rf(a)`), recomputed by the container's
// SetValue of `a` and by the evaluation of a store to `a` on the worker: the
// time of each and their ratio (the store within 1.5 times the evaluation), and
// the same SetValue again while the container runs a 0 ms timer (its ticks during
// the store and the longest gap between two of them show how the container is
// kept working). The control is created by
// ProgID from a registry file in a temporary configuration folder, as a
// container creates it, and called by name. Prints calls per second and the
// ratio of the control to the baseline. Runs on Qt's offscreen platform, in a
// temporary folder of its own that also holds its function files, so files of
// the folder it was started in are never found before them. A value that is
// not the one expected ends it with a message and a failing status.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "numeng1.h"
#include "platform/automation/AutoType.h"
#include "platform/automation/AutoVariant.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlRegistry.h"
#include "platform/automation/ControlSite.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/EventSink.h"

namespace {

using numora::AutoArray;
using numora::AutoVariant;
using numora::Dispatch;

constexpr int side = 1000;
constexpr int matrixRounds = 20;
constexpr int evaluations = 300;
const char* smallProgram = "x = 1;";

// Ends the benchmark when a value is not the one expected: the figures so far, then why.
void expect(bool ok, const char* what) {
    if (ok) return;
    std::fflush(stdout);
    std::fprintf(stderr, "bench_control: %s\n", what);
    std::exit(1);
}

// Calls per second of n calls of fn, the best of three runs.
double rate(int n, const std::function<void()>& fn) {
    return n / bench::bestSeconds(3, [&] {
               for (int i = 0; i < n; ++i) fn();
           });
}

void report(const char* what, double control, double direct) {
    std::printf("%-44s %10.1f/s  direct %10.1f/s  ratio %.3f\n", what, control, direct, control / direct);
}

struct Control {
    numora::ControlSite site;
    std::unique_ptr<numora::AutomationControl> control;
    std::unique_ptr<numora::EventSink> sink;
    int calcDone = 0;

    explicit Control(bool multiThreaded) {
        control.reset(numora::ControlRegistry::createControl("Numora.PanorelCtrl.1", nullptr, &site,
                                                             {{"MultiThreaded", multiThreaded}}));
        if (!control) return;
        sink = std::make_unique<numora::EventSink>(control.get(), [this](const numora::EventSink::Event& e) {
            if (e.name == "CalcDone") ++calcDone;
        });
    }
    ~Control() {
        sink.reset();
        control.reset();
    }
};

double directMatrixRate() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    std::vector<double> mine(std::size_t(side) * side, 1.5), back;
    const double r = rate(matrixRounds, [&] {
        QalixValueRecord rec{};
        rec.rows = side;
        rec.cols = side;
        rec.type = QalixTypeReal;
        std::strcpy(rec.name, "m");
        rec.data = mine.data();
        QalixSetValue(engine, "m", &rec);
        QalixValueRecord got{};
        char name[] = "m";
        QalixGetValue(engine, QalixInfoVariable, name, &got);
        back.assign(got.data, got.data + std::size_t(got.rows) * std::size_t(got.cols));
    });
    CloseQalix(engine);
    return r;
}

double controlMatrixRate(bool multiThreaded) {
    Control c(multiThreaded);
    AutoArray a = AutoArray::create(numora::AutoType::Double, {{0, side}, {0, side}});
    for (int64_t i = 0; i < a.elementCount(); ++i) a.doubles()[i] = 1.5;
    QVariant mine = AutoVariant::fromArray(a);
    return rate(matrixRounds, [&] {
        Dispatch::call(c.control.get(), "SetValue", {"m", AutoVariant::byReference(&mine)});
        const numora::DispatchResult back = Dispatch::call(c.control.get(), "GetValue", {"m", ""});
        expect(AutoVariant::arrayOf(back.value).elementCount() == int64_t(side) * side,
               "GetValue did not give back the matrix stored");
    });
}

double directEvaluateRate() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    const double r = rate(evaluations, [&] { QalixScript(engine, smallProgram, 0, 1); });
    CloseQalix(engine);
    return r;
}

double controlEvaluateRate(bool multiThreaded) {
    Control c(multiThreaded);
    return rate(evaluations, [&] {
        const int before = c.calcDone;
        Dispatch::call(c.control.get(), "Evaluate", {smallProgram});
        while (c.calcDone == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Evaluates text on the control's worker and waits until its CalcDone has reached the container.
void evaluateToEnd(Control& c, const std::string& text) {
    const int before = c.calcDone;
    Dispatch::call(c.control.get(), "Evaluate", {QString::fromStdString(text)});
    while (c.calcDone == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double oneValue(Control& c, const char* name) {
    const numora::DispatchResult r = Dispatch::call(c.control.get(), "GetValue", {name, ""});
    const AutoArray a = AutoVariant::arrayOf(r.value);
    return a.elementCount() == 1 ? a.doubles()[0] : -1;
}

double loopVariable(Control& c) {
    const numora::DispatchResult r = Dispatch::call(c.control.get(), "GetValue", {"k", ""});
    const AutoArray a = AutoVariant::arrayOf(r.value);
    return a.elementCount() == 1 ? a.doubles()[0] : -1;
}

// GetValue while the worker runs a loop: the seconds of one pass, then of one call made
// during the run, and the passes the loop made between the answers of two calls in a row.
void getValueDuringARun() {
    Control c(true);
    const auto runToEnd = [&](const char* text) { evaluateToEnd(c, text); };
    // A pass of the loop on the worker, notices to the container included.
    const double passes = 2e7;
    const double pass = bench::bestSeconds(3, [&] { runToEnd("for j = 1:2e7, end"); }) / passes;
    const int before = c.calcDone;
    Dispatch::call(c.control.get(), "Evaluate", {"for k = 1:1e8, end"});
    // Under way once the variable exists; the first call that finds it is timed too.
    double first = 0;
    for (;;) {
        QCoreApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        const double v = loopVariable(c);
        first = secondsSince(t0);
        if (v >= 0) break;
    }
    constexpr int calls = 200;
    double total = 0, worst = 0, stride = 0;
    for (int k = 0; k < calls; ++k) {
        QCoreApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        const double a = loopVariable(c);
        const double s = secondsSince(t0);
        const double b = loopVariable(c);
        total += s;
        worst = std::max(worst, s);
        stride += b - a;
    }
    const bool stillRunning = c.calcDone == before;
    Dispatch::call(c.control.get(), "Abort");
    while (c.calcDone == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf(
        "GetValue during \"for k = 1:1e8, end\", worker: one pass %.3f us; first call %.1f us; one call %.1f us "
        "(%.0f passes), worst %.1f us; the loop advanced %.0f passes between two calls in a row%s\n",
        pass * 1e6, first * 1e6, total / calls * 1e6, total / calls / pass, worst * 1e6, stride / calls,
        stillRunning ? "" : " (the run had ended: the calls waited for it)");
}

// b := rf(a), where rf loops `relationPasses` times: recomputed by SetValue of a and by an
// evaluated store to a, each checked by b's value. Then SetValue again under a 0 ms timer.
void relationStore(const std::string& folder) {
    constexpr int relationPasses = 300000;
    std::ofstream(folder + "/rf.m") << "function y = rf(x)\n  y = 0;\n  for k = 1:" << relationPasses
                                    << "\n    y = y + x;\n  end\n";
    Control c(true);
    evaluateToEnd(c, "_NUMOPATH = '" + folder + "'\na = 1;\nb := rf(a);\n");
    expect(oneValue(c, "b") == relationPasses, "b := rf(a) does not hold rf's value");
    double next = 2;
    const auto checked = [&](double a) {
        expect(oneValue(c, "b") == a * relationPasses, "b does not follow a store to a");
    };
    const auto setValue = [&] {
        const double a = next++;
        AutoArray one = AutoArray::create(numora::AutoType::Double, {{0, 1}});
        one.doubles()[0] = a;
        QVariant mine = AutoVariant::fromArray(one);
        expect(Dispatch::call(c.control.get(), "SetValue", {"a", AutoVariant::byReference(&mine)}).value == 0,
               "SetValue of a failed");
        checked(a);
    };
    const auto evaluate = [&] {
        const double a = next++;
        evaluateToEnd(c, "a = " + std::to_string(int(a)) + ";");
        checked(a);
    };
    const double stored = bench::bestSeconds(5, setValue);
    const double evaluated = bench::bestSeconds(5, evaluate);
    std::printf(
        "SetValue with relation b := rf(a) (%d passes), caller: %.1f ms; evaluated \"a = n;\" to CalcDone, "
        "worker: %.1f ms; ratio %.3f\n",
        relationPasses, stored * 1e3, evaluated * 1e3, stored / evaluated);
    // Under the timer: the best of three stores, the ticks of each and the longest gap of all.
    int ticks = 0;
    double worstGap = 0;
    auto last = std::chrono::steady_clock::now();
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        worstGap = std::max(worstGap, secondsSince(last));
        last = std::chrono::steady_clock::now();
    });
    std::vector<int> tickCounts;
    const double underTimer = bench::bestSeconds(3, [&] {
        ticks = 0;
        last = std::chrono::steady_clock::now();
        timer.start();
        setValue();
        worstGap = std::max(worstGap, secondsSince(last));
        timer.stop();
        tickCounts.push_back(ticks);
    });
    std::printf(
        "SetValue with relation under a 0 ms timer: %.1f ms (ratio %.3f to the evaluation); ticks during "
        "each store %d, %d, %d; longest gap between ticks %.1f ms\n",
        underTimer * 1e3, underTimer / evaluated, tickCounts[0], tickCounts[1], tickCounts[2], worstGap * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char pattern[] = "/tmp/numora-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("bench_control: temporary folder");
        return 1;
    }
    const std::string config = pattern;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The engines look in the current folder first: the benchmark's own, so that the folder it
    // was started in (an rf.m there, say) changes nothing.
    const std::string functions = config + "/functions";
    std::error_code ec;
    if (!std::filesystem::create_directory(functions, ec) || chdir(functions.c_str()) != 0) {
        std::fprintf(stderr, "bench_control: cannot work in %s\n", functions.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QString error;
    if (!numora::ControlRegistry::registerLibrary(NUMOX_PLUGIN, &error)) {
        std::fprintf(stderr, "bench_control: %s\n", qPrintable(error));
        return 1;
    }
    const double directMatrix = directMatrixRate();
    const double directEvaluate = directEvaluateRate();
    std::printf("round trips per second, control called by name against the engine's C interface\n");
    report("SetValue + GetValue 1000 x 1000, worker", controlMatrixRate(true), directMatrix);
    report("SetValue + GetValue 1000 x 1000, caller", controlMatrixRate(false), directMatrix);
    report("Evaluate \"x = 1;\" to CalcDone, worker", controlEvaluateRate(true), directEvaluate);
    report("Evaluate \"x = 1;\", caller's thread", controlEvaluateRate(false), directEvaluate);
    getValueDuringARun();
    relationStore(functions);
    if (chdir("/") == 0) std::filesystem::remove_all(config, ec);
    return 0;
}
