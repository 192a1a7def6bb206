#pragma once
// IdeTestApplication - the one QApplication of the IDE's widget tests, made
// before the first test on Qt's offscreen platform, so no test opens a
// display. Also lets a test act from inside a run: a posted call runs at the
// run's next pass of the event loop (its yield or a line wait).

#include <functional>

namespace idetest {

// Runs f at the next pass of the GUI thread's event loop.
void post(std::function<void()> f);

}  // namespace idetest
