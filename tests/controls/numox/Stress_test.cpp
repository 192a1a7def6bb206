// The engine control's threads under load: the container moves a matrix in
// and out in a tight loop while the worker evaluates (and while it waits in
// blocking notices, when the container's handlers use the engine too), posts
// evaluation requests during the run (its stores then queue behind them, for
// the worker to make, and its reads answer with them), and destroys controls
// at any moment of a run. Nothing may race, be lost, hang or leak: the program
// runs under ThreadSanitizer (test_numox_tsan) and, with the other tests, under
// AddressSanitizer's leak check.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "controls/numox/TestContainer.h"
#include "platform/automation/AutoVariant.h"

using numora::AutoArray;
using numora::AutoVariant;
using numora::DispatchResult;
using numoxtest::Event;
using numoxtest::TestContainer;

namespace {

double scalarOf(const DispatchResult& r) {
    const AutoArray a = AutoVariant::arrayOf(r.value);
    return a.elementCount() == 1 ? a.doubles()[0] : -1;
}

}  // namespace

TEST(NumoxStress, TheContainerUsesTheEngineWhileTheWorkerEvaluates) {
    TestContainer c(true);
    c.evaluate("a = 0\nb := a + 1\n");
    c.clearEvents();
    // Every change of a recomputes b: a blocking notice, in which the handler uses the engine.
    int handled = 0;
    c.onEvent = [&](const Event& e) {
        if (e.name != "VarChanged") return;
        ++handled;
        const double b = scalarOf(c.call("GetValue", {"b", ""}));
        EXPECT_EQ(b, scalarOf(c.call("GetValue", {"a", ""})) + 1);
    };
    const int passes = 150, requests = 20;
    c.call("Evaluate", {QStringLiteral("for k = 1:%1, a = k; end\n").arg(passes)});
    QVariant m =
        AutoVariant::fromArray(numoxtest::doubleArray({{1, 10}, {1, 10}}, [](int64_t i) { return double(i); }));
    int posted = 0, rounds = 0, queued = 0;
    while (c.count("CalcDone") < 1 + requests) {
        AutoArray mine = m.value<AutoArray>();
        mine.doubles()[0] = rounds;
        m = AutoVariant::fromArray(mine);
        // Made at once, or (behind requests not begun) queued for the worker to make: the
        // stores are made in order, and a read answers with the last one, made or queued.
        const int answer = c.call("SetValue", {"m", AutoVariant::byReference(&m)}).value.toInt();
        ASSERT_TRUE(answer == 0 || answer == -1) << answer;
        queued += answer == -1;
        const DispatchResult back = c.call("GetValue", {"m", ""});
        const AutoArray got = AutoVariant::arrayOf(back.value);
        ASSERT_EQ(got.elementCount(), 100);
        ASSERT_EQ(got.doubles()[0], rounds);
        ASSERT_EQ(got.doubles()[99], 99);
        if (posted < requests) {
            ++posted;
            c.call("Evaluate", {QStringLiteral("r%1 = %1 + m(1, 1) * 0\n").arg(posted)});
        }
        QCoreApplication::processEvents();
        ++rounds;
    }
    EXPECT_EQ(c.count("AppError"), 0);
    EXPECT_GT(queued, 0);
    // Every store was made, the last one last.
    EXPECT_EQ(AutoVariant::arrayOf(c.call("GetValue", {"m", ""}).value).doubles()[0], rounds - 1);
    EXPECT_EQ(handled, passes);
    EXPECT_EQ(scalarOf(c.call("GetValue", {"b", ""})), passes + 1);
    for (int i = 1; i <= requests; ++i)
        EXPECT_EQ(scalarOf(c.call("GetValue", {QStringLiteral("r%1").arg(i), ""})), i) << "request " << i;
}

TEST(NumoxStress, ControlsDestroyedAtAnyMomentOfARun) {
    for (int i = 0; i < 12; ++i) {
        TestContainer c(true);
        c.evaluate("a = 0\nb := a + 1\n");
        c.call("Evaluate", {"for k = 1:1e6, a = k; end\n"});
        c.call("Evaluate", {"z = 1\n"});  // still queued: goes with the control
        // The worker may be evaluating, waiting for a reply, or have notices queued.
        const std::size_t n = c.events().size() + std::size_t(i) * 3;
        c.waitUntil([&] { return c.events().size() >= n; });
        c.destroyControl();
    }
}

// Two runs asked for, a store queued behind them and an Abort made at any moment of the first
// run: both runs end, reported aborted, and the worker makes the store after them, with the
// relation it recomputes, whatever the moment; a read of the relation made right after the
// Abort waits for that store.
TEST(NumoxStress, AbortsAtAnyMomentWithAStoreQueuedBehindTheRuns) {
    TestContainer c(true);
    c.evaluate("a = 0\nb := a + 1\n");
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        c.clearEvents();
        c.call("Evaluate", {"for k = 1:1e6, a = k; end\n"});
        c.call("Evaluate", {"z = 1\n"});
        QVariant value = AutoVariant::fromArray(numoxtest::doubleArray({{0, 1}}, [&](int64_t) { return -i; }));
        ASSERT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&value)}).value, -1);
        // The first run waits for the container at each of its variable-changed notices.
        const std::size_t n = std::size_t(i) * 3;
        c.waitUntil([&] { return c.events().size() >= n; });
        EXPECT_EQ(c.call("Abort").value, 0);
        // b follows the queued store: read once the store has been made, while the runs end.
        EXPECT_EQ(scalarOf(c.call("GetValue", {"b", ""})), 1 - i);
        c.waitUntil([&] { return c.count("CalcDone") == 2; });
        EXPECT_EQ(scalarOf(c.call("GetValue", {"a", ""})), -i);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.count("AppError"), 2);
    }
}
