#pragma once
// VBeep - the desktop programs' error signal through one replaceable hook: the
// desktop's beep by default, a counter in tests.

#include <functional>

namespace numora {

class VBeep {
public:
    using Hook = std::function<void()>;
    static void beep();
    // Replaces the beep; an empty hook restores it.
    static void setHook(Hook hook);
};

}  // namespace numora
