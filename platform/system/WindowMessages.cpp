/*
 * Keeps one procedure per window id in a mutex-guarded map, and dispatches sent messages by
 * calling the matching procedure.
 */
#include "platform/system/WindowMessages.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace numora {

namespace {

struct Procedures {
    std::mutex mutex;
    std::unordered_map<int32_t, WindowMessages::Procedure> byWindow;
};

Procedures& procedures() {
    static Procedures p;
    return p;
}

}  // namespace

void WindowMessages::setProcedure(int32_t window, Procedure procedure) {
    // Id 0 names no window, so it never gets a procedure.
    if (window == 0) return;
    Procedures& p = procedures();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (procedure)
        p.byWindow[window] = std::move(procedure);
    else
        p.byWindow.erase(window);
}

intptr_t WindowMessages::send(int32_t window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    Procedure procedure;
    {
        Procedures& p = procedures();
        std::lock_guard<std::mutex> lock(p.mutex);
        auto it = p.byWindow.find(window);
        if (it == p.byWindow.end()) return 0;
        // The copy keeps the call valid even if the procedure replaces or removes its own entry
        // while it runs.
        procedure = it->second;
    }
    // Run outside the lock: a procedure may send messages of its own or drop itself.
    return procedure(message, wParam, lParam);
}

}  // namespace numora
