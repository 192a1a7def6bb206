#pragma once
// WindowRegistry - the process-wide table of window handles. Windows that
// cross an interface (the exports, callbacks, messages between programs) are
// named by 32-bit ids from this table, never by pointers: 0 means no window,
// and an id is not given out again while the process lives, so a stale id
// finds nothing instead of another window. Each entry carries a kind, so a
// lookup for one kind of window never answers another. The table exists once
// in the process (the shared library numora_handles), so an id one binary gives
// a window (a container's widget, the engine's graph window) is the same in
// the engine library and every control. Safe from any thread; the object an
// id names is only touched on the thread that owns it.

#include <cstdint>

namespace numora {

class WindowRegistry {
public:
    // Adds an object; answers its new id (never 0), or 0 when object is null.
    static int32_t add(void* object, int kind);
    // The object of an id when its kind matches; null otherwise.
    static void* find(int32_t id, int kind);
    // The kind of a live id, or -1.
    static int kindOf(int32_t id);
    // The id of an object, 0 when it is not registered.
    static int32_t idOf(const void* object);
    static void remove(int32_t id);
};

}  // namespace numora
