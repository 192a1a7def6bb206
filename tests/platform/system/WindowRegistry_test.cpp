/*
 * Checks WindowRegistry, which gives each registered object pointer a nonzero id tied to a kind
 * number, and RegisteredMessages, which maps a name to a number between first and last. find needs
 * both the id and the matching kind, while idOf and kindOf look up the other way. A removed id
 * resolves to nothing, and adding the object again gives a new id. Ids stay distinct when threads
 * add objects at once.
 */
#include "platform/system/RegisteredMessages.h"
#include "platform/system/WindowRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace numora;

TEST(WindowRegistry, IdsNameObjectsOfTheirKindOnly) {
    int a = 0, b = 0;
    const int32_t idA = WindowRegistry::add(&a, 1);
    const int32_t idB = WindowRegistry::add(&b, 2);
    EXPECT_NE(idA, 0);
    EXPECT_NE(idB, 0);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(WindowRegistry::add(&a, 1), idA);  // registered once
    EXPECT_EQ(WindowRegistry::find(idA, 1), &a);
    // Right id, wrong kind: find returns null.
    EXPECT_EQ(WindowRegistry::find(idA, 2), nullptr);
    EXPECT_EQ(WindowRegistry::kindOf(idB), 2);
    EXPECT_EQ(WindowRegistry::idOf(&b), idB);
    // A null object gets id 0, and id 0 finds nothing.
    EXPECT_EQ(WindowRegistry::add(nullptr, 1), 0);
    EXPECT_EQ(WindowRegistry::find(0, 1), nullptr);

    WindowRegistry::remove(idA);
    EXPECT_EQ(WindowRegistry::find(idA, 1), nullptr);
    // kindOf reports -1 for an id that is no longer registered.
    EXPECT_EQ(WindowRegistry::kindOf(idA), -1);
    EXPECT_EQ(WindowRegistry::idOf(&a), 0);
    // The same object again gets a new id: a stale id never names it.
    const int32_t again = WindowRegistry::add(&a, 1);
    EXPECT_NE(again, idA);
    WindowRegistry::remove(again);
    WindowRegistry::remove(idB);
}

TEST(WindowRegistry, ThreadsGetDistinctIds) {
    constexpr int perThread = 500;
    std::vector<int> objects(4 * perThread);
    std::vector<std::vector<int32_t>> ids(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Four threads each add 500 distinct objects at once; 2000 distinct nonzero ids show
            // that no two adds shared an id.
            for (int i = 0; i < perThread; ++i) ids[t].push_back(WindowRegistry::add(&objects[t * perThread + i], 7));
        });
    for (auto& th : threads) th.join();
    std::set<int32_t> all;
    for (auto& v : ids) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), objects.size());
    EXPECT_EQ(all.count(0), 0u);
    // Removed again so the registry no longer holds these objects for later tests.
    for (int32_t id : all) WindowRegistry::remove(id);
}

TEST(RegisteredMessages, SameNameSameNumberInAnyCase) {
    const unsigned m = RegisteredMessages::registerMessage("uMsgNumoGrpCtrlNotify");
    EXPECT_GE(m, RegisteredMessages::first);
    EXPECT_LE(m, RegisteredMessages::last);
    // Names compare case-blind, so the upper-case spelling gets the same number.
    EXPECT_EQ(RegisteredMessages::registerMessage("UMSGNUMOGRPCTRLNOTIFY"), m);
    const unsigned other = RegisteredMessages::registerMessage("uMsgNumoThreadNotify");
    EXPECT_NE(other, m);
    EXPECT_GE(other, RegisteredMessages::first);
    // Empty and null names register nothing and give 0.
    EXPECT_EQ(RegisteredMessages::registerMessage(""), 0u);
    EXPECT_EQ(RegisteredMessages::registerMessage(nullptr), 0u);
}
