// The engine control's two threads: the mode switch, requests queued during a
// run, calls behind a queued run, a store behind aborted runs, Abort right after
// Evaluate, evaluations asked for from inside a run, a control without a window,
// calls from a thread not the control's, and destruction while the worker runs or
// waits for the container.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>
#include <thread>

#include "controls/numox/TestContainer.h"
#include "platform/automation/AutoVariant.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlRegistry.h"
#include "platform/automation/Dispatch.h"
#include "support/qt/QtTestApplication.h"

using numora::AutoVariant;
using numora::Dispatch;
using numora::DispatchResult;
using numoxtest::Event;
using numoxtest::TestContainer;

namespace {

double scalar(const DispatchResult& r) {
    const numora::AutoArray a = AutoVariant::arrayOf(r.value);
    return a.elementCount() == 1 ? a.doubles()[0] : -1;
}

// Runs the GUI thread's events until done() holds, or at most ms (a guard against a hang):
// whether it holds.
bool waitAtMost(int ms, const std::function<bool()>& done) {
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(ms);
    QCoreApplication::processEvents();
    while (!done() && guard.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

}  // namespace

TEST(NumoxThreads, MultiThreadedChangesOnlyInDesignModeAndIsKept) {
    TestContainer c(true);
    EXPECT_EQ(c.call("MultiThreaded", {false}).error.code(), 0x800A017Eu);
    EXPECT_EQ(c.call("MultiThreaded").value, true);
    EXPECT_FALSE(c.control()->isModified());
    c.running = false;
    int changed = 0;
    QObject::connect(c.control(), &numora::AutomationControl::propertyChanged, [&](int id) { changed = id; });
    EXPECT_TRUE(c.call("MultiThreaded", {false}).ok());
    EXPECT_EQ(changed, 3);
    EXPECT_TRUE(c.control()->isModified());
    const QVariantMap saved = c.control()->saveProperties();
    EXPECT_EQ(saved.value("_version"), "2.2");
    EXPECT_EQ(saved.value("MultiThreaded"), false);
    EXPECT_EQ(saved.value("DebugInfo"), true);
    EXPECT_EQ(saved.value("OkToAbort"), true);
    // Now single-threaded: Evaluate answers the engine's code.
    c.running = true;
    EXPECT_EQ(c.evaluate("a = 1\n").value, 0);
}

TEST(NumoxThreads, RequestsArrivingDuringARunAreServedInOrder) {
    TestContainer c(true);
    // Each request reads what the one before it left; all of them are accepted at once.
    for (const char* text : {"for k = 1:3000, s = k; end\n", "a = s + 1\n", "b = a * 2\n", "c = b + 1\n"})
        EXPECT_FALSE(c.call("Evaluate", {text}).value.isValid());
    c.waitUntil([&] { return c.count("CalcDone") == 4; });
    EXPECT_EQ(c.count("AppError"), 0);
    EXPECT_EQ(scalar(c.call("GetValue", {"c", ""})), 6003);
    for (const Event& e : c.named("CalcDone")) EXPECT_EQ(e.args, QVariantList{0});
}

// Behind a run that never ends a second Evaluate is queued. No call holds the container
// meanwhile: the reads answer at once from the run in progress, between two of its passes, and
// a store and an option keep their place after the queued run without waiting for it (SetValue
// answers -1, queued), and the reads after the store answer with it, from the queue. Each
// answers well within a second (a guard; they take microseconds).
// Abort then ends both runs, the queued one before its text runs, and the store is made once
// that run is over, before a run asked for after it.
TEST(NumoxThreads, CallsBehindAQueuedRunDoNotWaitForTheRunAhead) {
    TestContainer c(true);
    c.evaluate("x = 5;\n");
    c.clearEvents();
    c.call("Evaluate", {"s = 0;\nwhile 1, s = s + 1; end\n"});
    c.call("Evaluate", {"afterwards = 1;\n"});
    QVariant seven = AutoVariant::fromArray(numoxtest::doubleArray({{0, 1}}, [](int64_t) { return 7; }));
    const struct {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"GetValue",
         [&] {
             EXPECT_EQ(scalar(c.call("GetValue", {"x", ""})), 5);
         }},
        {"GetVarList",
         [&] {
             const numora::AutoArray names = AutoVariant::arrayOf(c.call("GetVarList", {"", ""}).value);
             QStringList listed;
             for (int64_t k = 0; k < names.elementCount(); ++k) listed << names.text(k);
             EXPECT_TRUE(listed.contains("x") && listed.contains("s")) << listed.join(' ').toStdString();
         }},
        {"SetValue",
         [&] {
             EXPECT_EQ(c.call("SetValue", {"v", AutoVariant::byReference(&seven)}).value, -1);
         }},
        {"SetOption",
         [&] {
             EXPECT_EQ(c.call("SetOption", {"EnginePrint", "1"}).value, 0);
         }},
        {"GetValue of the queued store",
         [&] {
             EXPECT_EQ(scalar(c.call("GetValue", {"v", ""})), 7);
         }},
        {"GetVarList with the queued store",
         [&] {
             const numora::AutoArray names = AutoVariant::arrayOf(c.call("GetVarList", {"", ""}).value);
             QStringList listed;
             for (int64_t k = 0; k < names.elementCount(); ++k) listed << names.text(k);
             EXPECT_EQ(listed.filter(QRegularExpression("^[svx]$")), (QStringList{"s", "v", "x"}));
         }},
    };
    for (const auto& k : calls) {
        QElapsedTimer t;
        t.start();
        k.call();
        // The run ahead never ends, so any answer shows the call did not wait for it; the
        // bound is wide so a loaded machine's scheduling never fails it.
        EXPECT_LT(t.elapsed(), 5000) << k.what;
    }
    EXPECT_EQ(c.count("CalcDone"), 0);
    EXPECT_EQ(c.call("Abort").value, 0);
    ASSERT_TRUE(waitAtMost(10000, [&] { return c.count("CalcDone") == 2; }));
    EXPECT_EQ(scalar(c.call("GetValue", {"v", ""})), 7);
    QCoreApplication::processEvents();
    ASSERT_EQ(c.count("AppError"), 2);
    for (const Event& e : c.named("AppError")) EXPECT_TRUE(e.args[0].toString().contains("Aborted"));
    EXPECT_FALSE(c.call("GetValue", {"afterwards", ""}).value.isValid());
    c.evaluate("seen = v + 1\n");
    EXPECT_EQ(scalar(c.call("GetValue", {"seen", ""})), 8);
}

// A store queued behind runs an Abort then ends is made after them, and the relations it
// recomputes run whole, also one whose code loops (its passes yield as a run's do; on one line
// they send no line notices): the target follows the store, VarChanged announces it and a later
// run reads it. Only the runs report the abort.
TEST(NumoxThreads, AStoreQueuedBehindAbortedRunsRecomputesItsRelations) {
    QTemporaryDir dir;
    std::ofstream(dir.filePath("rf.m").toStdString()) << "function y = rf(x)\n  for k = 1:300000, end\n  y = 2 * x;\n";
    for (const char* relation : {"b := rf(a);\n", "b := a * 2;\n"}) {
        SCOPED_TRACE(relation);
        TestContainer c(true);
        c.evaluate(QStringLiteral("_NUMOPATH = '%1'\na = 1;\n%2").arg(dir.path(), QString::fromLatin1(relation)));
        ASSERT_EQ(scalar(c.call("GetValue", {"b", ""})), 2);
        c.clearEvents();
        c.call("Evaluate", {"while 1, end\n"});
        c.call("Evaluate", {"second = 1;\n"});
        c.call("Evaluate", {"third = 1;\n"});
        QVariant five = AutoVariant::fromArray(numoxtest::doubleArray({{0, 1}}, [](int64_t) { return 5; }));
        EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&five)}).value, -1);
        EXPECT_EQ(c.call("Abort").value, 0);
        ASSERT_TRUE(waitAtMost(20000, [&] { return c.count("CalcDone") == 3; }));
        EXPECT_EQ(scalar(c.call("GetValue", {"a", ""})), 5);
        EXPECT_EQ(scalar(c.call("GetValue", {"b", ""})), 10);
        QCoreApplication::processEvents();
        ASSERT_EQ(c.count("VarChanged"), 1);
        EXPECT_EQ(c.named("VarChanged")[0].args, QVariantList{"b"});
        EXPECT_EQ(c.count("AppError"), 3);
        for (const Event& e : c.named("AppError")) EXPECT_TRUE(e.args[0].toString().contains("Aborted"));
        c.evaluate("seen = b + 1\n");
        EXPECT_EQ(scalar(c.call("GetValue", {"seen", ""})), 11);
    }
}

// An Abort made right after Evaluate, before the worker may have begun the run, acts on that
// run: it ends at once and is reported aborted, round after round. An Abort acts on every run
// asked for before it, begun or not, and on none asked for after it.
TEST(NumoxThreads, AnAbortRightAfterEvaluateStopsThatRun) {
    TestContainer c(true);
    const QString loop = QStringLiteral("for k = 1:1e9, q = k; end\n");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        c.clearEvents();
        c.call("Evaluate", {loop});
        EXPECT_EQ(c.call("Abort").value, 0);
        ASSERT_TRUE(waitAtMost(10000, [&] { return c.count("CalcDone") == 1; }));
        EXPECT_LT(scalar(c.call("GetValue", {"q", ""})), 1e9);
        QCoreApplication::processEvents();
        ASSERT_EQ(c.count("AppError"), 1);
        EXPECT_TRUE(c.named("AppError")[0].args[0].toString().contains("Aborted"));
    }
    c.clearEvents();
    c.call("Evaluate", {loop});
    c.call("Evaluate", {"second = 1;\n"});
    EXPECT_EQ(c.call("Abort").value, 0);
    c.call("Evaluate", {"third = 1;\n"});
    ASSERT_TRUE(waitAtMost(10000, [&] { return c.count("CalcDone") == 3; }));
    EXPECT_EQ(scalar(c.call("GetValue", {"third", ""})), 1);
    EXPECT_FALSE(c.call("GetValue", {"second", ""}).value.isValid());
    QCoreApplication::processEvents();
    EXPECT_EQ(c.count("AppError"), 2);
}

// Single-threaded, a run that never ends holds the container's thread; when the container's
// application is asked to quit meanwhile, the run stops whatever OkToAbort says, and so does
// a text asked for behind it, so the application's loop ends. Later runs go their way.
TEST(NumoxThreads, TheContainersQuitStopsASingleThreadedRun) {
    TestContainer c(false);
    EXPECT_TRUE(c.call("OkToAbort", {false}).ok());
    c.onEvent = [&](const Event& e) {
        if (e.name != "AppPrint" || !e.args[1].toString().contains("deep")) return;
        c.call("Evaluate", {"after = 1;\n"});
        QTimer::singleShot(0, c.control(), [] { QCoreApplication::quit(); });
    };
    DispatchResult r;
    QTimer::singleShot(0, c.control(), [&] {
        r = c.call("Evaluate", {"s = 0;\nwhile 1, s = s + 1; if s == 50, disp('deep'), end, end\n"});
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    c.onEvent = nullptr;
    EXPECT_EQ(r.value, 8);
    EXPECT_FALSE(c.call("GetValue", {"after", ""}).value.isValid());
    EXPECT_EQ(c.evaluate("x = 2;\n").value, 0);
    EXPECT_EQ(scalar(c.call("GetValue", {"x", ""})), 2);
}

// Single-threaded, an Evaluate from an event handler of a run cannot start inside
// it (the engine runs one text at a time): it answers at once with nothing, as a
// multithreaded Evaluate does, and its text runs when the run has ended, in the
// order asked, each with its own CalcDone and, on failure, its AppError text.
TEST(NumoxThreads, AnEvaluationFromAHandlerRunsOnceTheRunHasEnded) {
    TestContainer c(false);
    std::vector<DispatchResult> inner;
    c.onEvent = [&](const Event& e) {
        if (e.name != "VarChanged" || !inner.empty()) return;
        inner.push_back(c.call("Evaluate", {"c = vb * 10\n"}));
        inner.push_back(c.call("Evaluate", {"d = nosuch + 1\n"}));
    };
    EXPECT_EQ(c.evaluate("va = 1\nvb := va + 1\nva = 2\nafter = 3\n").value, 0);
    ASSERT_EQ(inner.size(), 2u);
    for (const DispatchResult& r : inner) {
        EXPECT_TRUE(r.ok());
        EXPECT_FALSE(r.value.isValid());
    }
    // The outer run went on to its end first; the inner texts saw its results.
    EXPECT_EQ(scalar(c.call("GetValue", {"after", ""})), 3);
    EXPECT_EQ(scalar(c.call("GetValue", {"c", ""})), 30);
    EXPECT_EQ(c.order({"CalcDone", "AppError"}),
              (std::vector<std::string>{"CalcDone", "CalcDone", "CalcDone", "AppError"}));
    for (const Event& e : c.named("CalcDone")) EXPECT_EQ(e.args, QVariantList{0});
    const QString error = c.named("AppError")[0].args[0].toString();
    EXPECT_TRUE(error.contains("nosuch") && error.contains("Undefined variable")) << error.toStdString();
    EXPECT_EQ(c.call("GetLastError").value, error);
}

// Single-threaded, an Abort from a handler of a run stops the run and acts on the texts asked
// for before it from the run's handlers: they end at once, reported aborted, without running.
// A text asked for after the Abort runs once the run has ended.
TEST(NumoxThreads, AnAbortAfterAnEvaluationFromAHandlerStopsTheRunInProgress) {
    TestContainer c(false);
    DispatchResult inner;
    c.onEvent = [&](const Event& e) {
        if (e.name != "AppPrint" || !e.args[1].toString().contains("deep") || inner.ok()) return;
        inner = c.call("Evaluate", {"y = 2\n"});
        EXPECT_EQ(c.call("Abort").value, 0);
        c.call("Evaluate", {"y2 = 3\n"});
    };
    inner.error = numora::DispatchError(1, "not yet");
    const DispatchResult outer = c.evaluate("for k = 1:1e9, s = k; if k == 20, disp('deep'), end, end\n");
    EXPECT_EQ(outer.value, 8);
    EXPECT_LT(scalar(c.call("GetValue", {"s", ""})), 1e9);
    EXPECT_FALSE(c.call("GetValue", {"y", ""}).value.isValid());
    EXPECT_EQ(scalar(c.call("GetValue", {"y2", ""})), 3);
    EXPECT_EQ(c.count("CalcDone"), 3);
    ASSERT_EQ(c.count("AppError"), 2);
    EXPECT_EQ(c.named("AppError")[1].args[0], "Aborted");
}

// A control belongs to its thread: another thread's call is refused, runs nothing,
// and leaves the control working.
TEST(NumoxThreads, ACallFromAnotherThreadIsRefused) {
    for (const bool multiThreaded : {true, false}) {
        TestContainer c(multiThreaded);
        c.evaluate("a = 1\n");
        std::vector<DispatchResult> results;
        std::thread other([&] {
            for (const char* method : {"Evaluate", "GetValue", "Abort", "DebugInfo"})
                results.push_back(Dispatch::call(c.control(), QString::fromLatin1(method),
                                                 std::string(method) == "Evaluate"   ? QVariantList{"a = 2\n"}
                                                 : std::string(method) == "GetValue" ? QVariantList{"a", ""}
                                                                                     : QVariantList{}));
            results.push_back(Dispatch::call(c.control(), 10, {"a", ""}));
            results.push_back(Dispatch::get(c.control(), 1));
            results.push_back(Dispatch::put(c.control(), "OkToAbort", false));
        });
        other.join();
        for (const DispatchResult& r : results) {
            EXPECT_EQ(r.error.code(), numora::DispatchError::wrongThread);
            EXPECT_EQ(r.error.description(),
                      "The control was called from a thread other than its own; nothing was run.");
            EXPECT_FALSE(r.value.isValid());
        }
        c.evaluate("b = a\n");
        EXPECT_EQ(scalar(c.call("GetValue", {"b", ""})), 1);
        EXPECT_EQ(c.call("OkToAbort").value, true);
    }
}

TEST(NumoxThreads, AControlWithoutAWindowSendsNothingAndWaitsForNothing) {
    numoxtest::ConfigFolder config;
    ASSERT_TRUE(numora::ControlRegistry::registerLibrary(numoxtest::pluginPath()));
    std::unique_ptr<numora::AutomationControl> control(
        numora::ControlRegistry::createControl(TestContainer::progId, nullptr, nullptr));
    ASSERT_NE(control, nullptr);
    int events = 0;
    numora::EventSink sink(control.get(), [&](const Event&) { ++events; });
    // Blocking notifications (lines, the pause) have nobody to answer them: the run goes
    // through without waiting, and b appears.
    EXPECT_TRUE(Dispatch::call(control.get(), "Evaluate", {"a = 1\npause(5)\nb = 2\n"}).ok());
    while (!Dispatch::call(control.get(), "GetValue", {"b", ""}).value.isValid()) std::this_thread::yield();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

TEST(NumoxThreads, DestructionEndsARunningWorkerWhateverOkToAbortSays) {
    TestContainer c(true);
    EXPECT_TRUE(c.call("OkToAbort", {false}).ok());
    c.call("Evaluate", {"for k = 1:1e9, s = k; if k == 20, disp('deep'), end, end\n"});
    c.waitUntil([&] { return c.count("AppPrint") > 0; });
    c.destroyControl();  // comes back: the run was aborted and the worker joined
    EXPECT_EQ(c.count("CalcDone"), 0);
}

TEST(NumoxThreads, DestructionWakesAWorkerWaitingForTheContainer) {
    TestContainer c(true);
    bool destroyed = false;
    c.onEvent = [&](const Event& e) {
        if (e.name != "DebugStep" || destroyed || e.args[1] != 2) return;
        qttest::post([&] {
            // Once the engine lock is free again the worker waits for the reply to the
            // next blocking notice, which this container never handles.
            EXPECT_EQ(scalar(c.call("GetValue", {"a", ""})), 1);
            c.destroyControl();
            destroyed = true;
        });
    };
    c.call("Evaluate", {"a = 1\nb = 2\nc = 3\nd = 4\n"});
    qttest::pumpUntil([&] { return destroyed; });
    EXPECT_EQ(c.count("CalcDone"), 0);
}
