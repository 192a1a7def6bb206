/*
 * Checks WindowMessages, which keeps one procedure per window id. send calls that procedure with
 * the message and its two parameters and returns its result, or 0 when no procedure is set.
 */
#include "platform/system/WindowMessages.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/system/WindowRegistry.h"

using namespace numora;

TEST(WindowMessages, ReachTheWindowsProcedureByIdUntilItIsDropped) {
    int window = 0;
    const int32_t id = WindowRegistry::add(&window, 9);
    std::vector<std::tuple<unsigned, uintptr_t, intptr_t>> seen;
    WindowMessages::setProcedure(id, [&](unsigned m, uintptr_t w, intptr_t l) -> intptr_t {
        seen.emplace_back(m, w, l);
        // The sum shows the result travels back through send: 0xC001 + 5 = 0xC006.
        return intptr_t(m + w);
    });
    EXPECT_EQ(WindowMessages::send(id, 0xC001, 5, -7), 0xC006);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_tuple(0xC001u, uintptr_t(5), intptr_t(-7)));
    // Nobody answers for no window, an id without a procedure, or a dropped procedure.
    EXPECT_EQ(WindowMessages::send(0, 0xC001, 5, 0), 0);
    EXPECT_EQ(WindowMessages::send(id + 1000, 0xC001, 5, 0), 0);
    WindowMessages::setProcedure(id, {});
    EXPECT_EQ(WindowMessages::send(id, 0xC001, 5, 0), 0);
    EXPECT_EQ(seen.size(), 1u);
    WindowRegistry::remove(id);
}

TEST(WindowMessages, AProcedureMayDropItselfAndSendFurtherMessages) {
    // Ids never issued by WindowRegistry: setProcedure and send work on the number alone.
    const int32_t a = 424242, b = 424243;
    WindowMessages::setProcedure(b, [](unsigned, uintptr_t w, intptr_t) -> intptr_t { return intptr_t(w * 2); });
    WindowMessages::setProcedure(a, [&](unsigned m, uintptr_t w, intptr_t) -> intptr_t {
        // a drops its own procedure mid-call and then forwards to b with w + 1; the call already
        // running still finishes.
        WindowMessages::setProcedure(a, {});
        return WindowMessages::send(b, m, w + 1, 0);
    });
    // b returns 21 * 2 = 42; on the second send, a has no procedure, so the result is 0.
    EXPECT_EQ(WindowMessages::send(a, 1, 20, 0), 42);
    EXPECT_EQ(WindowMessages::send(a, 1, 20, 0), 0);
    WindowMessages::setProcedure(b, {});
}
