#pragma once
// WindowMessages - messages sent to windows by id: one part of the process
// commands a window that another part made (a control asks the engine's graph
// window to copy, print or write its picture) knowing only the window's id and
// a registered message number. A window that answers messages gives its id a
// procedure; sending runs that procedure on the sender's thread and answers
// its result, and a window without one (gone, never a window, or one that
// answers nothing) answers 0. Procedures are dropped with their windows, and
// ids are never given out again (WindowRegistry), so a stale id reaches
// nobody. The table is safe from any thread; send on the window's own thread.

#include <cstdint>
#include <functional>

namespace numora {

class WindowMessages {
public:
    using Procedure = std::function<intptr_t(unsigned message, uintptr_t wParam, intptr_t lParam)>;

    // Gives a window its procedure, replacing one it had; an empty one removes it.
    static void setProcedure(int32_t window, Procedure procedure);
    // The window's procedure's answer; 0 when the window has none.
    static intptr_t send(int32_t window, unsigned message, uintptr_t wParam, intptr_t lParam);
};

}  // namespace numora
