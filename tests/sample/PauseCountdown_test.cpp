#include "sample/PauseCountdown.h"

#include <gtest/gtest.h>

using sample::PauseCountdown;

// The count runs on a clock that never goes back: started a second and a half
// before the clock's reading of a day (where a clock of seconds since midnight
// would start again at 0), a pause of 3 seconds ends 3 seconds later.
TEST(PauseCountdown, EndsWhenItsSecondsHavePassedOnAClockThatNeverGoesBack) {
    double now = 86398.5;
    const PauseCountdown c(3, [&] { return now; });
    const struct {
        double at;
        const char* shown;
        bool finished;
    } steps[] = {{86398.5, "3 sec", false}, {86399.2, "2 sec", false}, {86400.1, "1 sec", false},
                 {86401.2, "0 sec", false}, {86401.5, "0 sec", true},  {86500.0, "0 sec", true}};
    for (const auto& s : steps) {
        now = s.at;
        EXPECT_EQ(c.remainingText(), s.shown) << s.at;
        EXPECT_EQ(c.finished(), s.finished) << s.at;
    }
}

TEST(PauseCountdown, TheMachinesClockGoesForward) {
    const double a = PauseCountdown::monotonicSeconds(), b = PauseCountdown::monotonicSeconds();
    EXPECT_LE(a, b);
    EXPECT_TRUE(PauseCountdown(0).finished());
    EXPECT_FALSE(PauseCountdown(3600).finished());
}
