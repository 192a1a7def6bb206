#pragma once
// QtTestApplication - the one QApplication of a widget test program, made
// before the first test on the main thread (which becomes the GUI thread) on
// Qt's offscreen platform, so no test opens a display. Also helps tests pump
// the GUI thread until something has happened, without sleeping.

#include <functional>

namespace qttest {

// Runs the GUI thread's events until done() is true; each pass blocks until
// an event arrives, so the condition must become true through an event.
void pumpUntil(const std::function<bool()>& done);

}  // namespace qttest
