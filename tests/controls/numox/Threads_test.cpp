// The engine control's two threads: the mode switch, requests queued during a
// run, nested evaluations, a control without a window, and destruction while
// the worker runs or waits for the container.
#include <gtest/gtest.h>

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

TEST(NumoxThreads, AnInnerEvaluationEndingLeavesTheOuterOneAbortable) {
    TestContainer c(false);
    DispatchResult inner;
    c.onEvent = [&](const Event& e) {
        if (e.name != "AppPrint" || !e.args[1].toString().contains("deep") || inner.value.isValid()) return;
        // An evaluation from an event handler while one runs: the engine refuses it...
        inner = c.call("Evaluate", {"y = 2\n"});
        // ...and its end leaves the outer one running, so Abort still reaches it.
        EXPECT_EQ(c.call("Abort").value, 0);
    };
    const DispatchResult outer = c.evaluate("for k = 1:1e9, s = k; if k == 20, disp('deep'), end, end\n");
    EXPECT_NE(inner.value.toInt(), 0);
    EXPECT_EQ(outer.value, 8);
    const std::vector<Event> done = c.named("CalcDone");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].args, QVariantList{1});
    EXPECT_EQ(done[1].args, QVariantList{0});
    EXPECT_LT(scalar(c.call("GetValue", {"s", ""})), 1e9);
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
    // through without waiting. The engine lock shows when it has: GetValue waits for it.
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
