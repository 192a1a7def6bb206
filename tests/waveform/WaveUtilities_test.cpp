/*
 * Checks the waveform helpers for rounding, powers of two, trimming, identifier names and memory
 * sizing, then busy-cursor nesting, recording both the cursor hook and the message-box hook into
 * one event list in call order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/MessageBox.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveUtilities.h"

namespace {

std::vector<std::string> events;

void recordCursor(bool waiting) { events.push_back(waiting ? "wait" : "normal"); }

int recordBox(void*, const char* text, const char* caption, unsigned) {
    events.push_back(std::string("box ") + caption + ": " + text);
    return numora::mbResultOk;
}

}  // namespace

// Halves round away from zero; non-positive counts come back unchanged, exact powers stay, and the
// largest int32 caps at 1 << 30 since 1 << 31 does not fit.
TEST(WaveNumbers, RoundingAndPowersOfTwo) {
    struct Round {
        double x, expected;
    } rounds[] = {{2.5, 3.0}, {-2.5, -3.0}, {-0.4, 0.0}, {0.49, 0.0}, {1.5, 2.0}, {-1.5, -2.0}};
    for (const auto& r : rounds) EXPECT_EQ(roundHalfAway(r.x), r.expected) << r.x;
    struct Pow {
        std::int32_t n, expected;
    } pows[] = {{0, 0}, {-3, -3}, {1, 1}, {2, 2}, {5, 8}, {8, 8}, {2049, 4096}, {0x7fffffff, 1 << 30}};
    for (const auto& p : pows) EXPECT_EQ(nextPowerOfTwo(p.n), p.expected) << p.n;
}

// Leading spaces and trailing blanks and tabs go, but a leading tab stays; names start with an
// ASCII letter, take letters, digits and underscores, and run to at most 32 characters.
TEST(WaveText, TrimAndIdentifiers) {
    std::string t = "  ab c \t";
    trimText(t);
    EXPECT_EQ(t, "ab c");
    t = "\tkeep ";
    trimText(t);
    EXPECT_EQ(t, "\tkeep");
    t = "   ";
    trimText(t);
    EXPECT_EQ(t, "");

    struct Name {
        const char* name;
        bool ok;
    } names[] = {{"a", true},    {"Sig_2", true}, {"", false},        {"2a", false},       {"_a", false},
                 {"a-b", false}, {"a b", false},  {"a;clear", false}, {"\xe9t\xe9", false}};
    for (const auto& n : names) EXPECT_EQ(isIdentifierName(n.name), n.ok) << n.name;
    EXPECT_TRUE(isIdentifierName(std::string(32, 'x')));
    EXPECT_FALSE(isIdentifierName(std::string(33, 'x')));
}

TEST(WaveMemory, ChecksInSixtyFourBits) {
    EXPECT_TRUE(enoughMemory(0));
    EXPECT_FALSE(enoughMemory(std::int64_t(1) << 62));  // would wrap in 32 bits
    EXPECT_FALSE(enoughMemory(-1));
}

// Trace: only the first beginBusy shows the wait cursor; the box sets the cursor back to normal
// and then restores wait; the last endBusy clears it, an extra one stays at zero, and a box while
// idle touches no cursor.
TEST(WaveBusy, NestsAndStepsAsideForMessageBoxes) {
    events.clear();
    setBusyCursorHook(&recordCursor);
    numora::MessageBoxSlot previous = numora::setMessageBoxHook(&recordBox, nullptr);
    beginBusy();
    beginBusy();
    endBusy();
    EXPECT_EQ(busyCount(), 1);
    showErrorCode(WaveSizeRange);
    endBusy();
    endBusy();  // never below zero
    EXPECT_EQ(busyCount(), 0);
    showError("plain");
    numora::setMessageBoxHook(previous);
    setBusyCursorHook(nullptr);
    std::vector<std::string> expected = {"wait", "normal", "box Error: Waveform size is out of range, try again",
                                         "wait", "normal", "box Error: plain"};
    EXPECT_EQ(events, expected);
}
