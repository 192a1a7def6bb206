#pragma once
// RegisteredMessages - message numbers that programs agree on by name. The
// first registration of a name gives it a number from 0xC000 up; every later
// registration of the same name, in any letter case, answers that number, so
// separately built parts of the process reach each other through it (the
// numbers live once in the process, in the shared library numora_handles).
// Safe from any thread.

namespace numora {

class RegisteredMessages {
public:
    static constexpr unsigned first = 0xC000;
    static constexpr unsigned last = 0xFFFF;
    // The number of the name; 0 for an empty name or when the range is used up.
    static unsigned registerMessage(const char* name);
};

}  // namespace numora
