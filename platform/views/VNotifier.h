#pragma once
// VNotifier - the desktop programs' message loop on Qt's event loop. Engine
// runs happen on the GUI thread, so while one runs the programs keep their
// windows alive by running single non-blocking passes (the engine's yield)
// or passes that wait for events until a condition holds (a line awaited
// from the user). The main loop marks itself running, which is how the
// deferred start-up tells the main loop from a nested one. Call on the GUI
// thread.

#include <functional>

class QMenu;

namespace numora {

class VNotifier {
public:
    // One pass over the events already waiting; never blocks.
    static void yield();
    // Runs passes, each waiting for the next event, until done() is true.
    // done() must become true through an event (a key, a posted call).
    static void waitUntil(const std::function<bool()>& done);
    // Runs the application's main loop until it quits; answers its exit code.
    static int run();
    // True while run() is in progress (or a test says so).
    static bool mainLoopRunning();
    static void setMainLoopRunning(bool running);
    // A popup menu is about to open: the frame it belongs to sets its items'
    // states (VMdiFrame::setPopupHandler). Answers the handler's answer;
    // false when there is none.
    static bool popupOpening(QMenu* popup);
};

}  // namespace numora
