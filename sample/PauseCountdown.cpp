/*
 * Times a pause against a replaceable clock: the end is fixed once at construction, and each query
 * compares it with the clock's current reading.
 */
#include "sample/PauseCountdown.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace sample {

PauseCountdown::PauseCountdown(double seconds, Clock clock) : clock_(std::move(clock)), end_(clock_() + seconds) {}

bool PauseCountdown::finished() const { return clock_() >= end_; }

QString PauseCountdown::remainingText() const {
    // Clamped at 0 once the end has passed; with 2.5 s left, lround gives "3 sec".
    return QString::number(std::lround(std::max(0.0, end_ - clock_()))) + QStringLiteral(" sec");
}

double PauseCountdown::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace sample
