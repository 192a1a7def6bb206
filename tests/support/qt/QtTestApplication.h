#pragma once
// QtTestApplication - the one QApplication of a widget test program, made
// before the first test on the main thread (which becomes the GUI thread) on
// Qt's offscreen platform, so no test opens a display. Also helps tests wait
// on the GUI thread for something to happen, without sleeping, and act from
// inside a run: a posted call runs at the run's next pass of the event loop.

#include <functional>

namespace qttest {

// Runs the GUI thread's events until done() is true; each pass blocks until
// an event arrives, so the condition must become true through an event.
void pumpUntil(const std::function<bool()>& done);

// Runs f at the next pass of the GUI thread's event loop.
void post(std::function<void()> f);

}  // namespace qttest
