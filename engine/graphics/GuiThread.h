#pragma once
// GuiThread - runs widget work on the GUI thread. Graph windows live on the
// thread of the Qt application; an engine may run on any thread. Work asked
// for from another thread is handed to the GUI thread and waited for, so the
// caller sees its result as if it had run the work itself. The GUI thread must
// keep its event loop running meanwhile (a GUI thread that blocks waiting for
// an engine thread which in turn waits here would never return).

#include <functional>

class GuiThread {
public:
    // True when a Qt application exists to own windows.
    static bool available();
    static bool isCurrent();
    // Runs the work on the GUI thread and returns when it has run; false (and the
    // work not run) when there is no application.
    static bool run(const std::function<void()>& work);
};
