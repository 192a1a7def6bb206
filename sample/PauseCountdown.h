#pragma once
// PauseCountdown - the count of a timed pause: it ends when the given seconds
// have passed and tells the seconds left, rounded, for the pause window. It
// counts on a clock that never goes back (the machine's monotonic clock), so
// a pause that spans midnight, or a change of the system time, ends on time;
// a clock of seconds since midnight would start again at 0 and hold the pause
// for a day. The clock can be replaced for tests.

#include <QString>
#include <functional>

namespace sample {

class PauseCountdown {
public:
    // Seconds on a clock that only goes forward.
    using Clock = std::function<double()>;

    explicit PauseCountdown(double seconds, Clock clock = monotonicSeconds);

    bool finished() const;
    // The seconds left, rounded to a whole number, and " sec".
    QString remainingText() const;

    static double monotonicSeconds();

private:
    Clock clock_;
    double end_;
};

}  // namespace sample
