/*
 * Routes debug messages to an installed sink or, by default, to standard error when the
 * environment asks for it. One mutex guards the single sink slot. Each message copies the slot
 * under that mutex and calls the sink after releasing it.
 */
#include "platform/system/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace numora {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

DebugSinkSlot& currentSlot() {
    static DebugSinkSlot slot;
    return slot;
}

bool environmentWantsOutput() {
    // Read once; later changes to the environment are ignored.
    static const bool wanted = [] {
        const char* v = std::getenv("NUMORA_DEBUG");
        return v != nullptr;
    }();
    return wanted;
}

}  // namespace

void debugOutput(const char* text) {
    if (!text) return;
    DebugSinkSlot slot;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        slot = currentSlot();
    }
    // The sink runs outside the lock so that it may itself write debug output.
    if (slot.sink) {
        slot.sink(slot.context, text);
    } else if (environmentWantsOutput()) {
        std::fputs(text, stderr);
    }
}

void debugVPrintf(const char* format, va_list args) {
    // 1024 characters plus the terminating NUL; vsnprintf cuts longer messages there.
    char buf[1025];
    std::vsnprintf(buf, sizeof buf, format, args);
    debugOutput(buf);
}

void debugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    debugVPrintf(format, args);
    va_end(args);
}

DebugSinkSlot setDebugSink(DebugSink sink, void* context) { return setDebugSink(DebugSinkSlot{sink, context}); }

DebugSinkSlot setDebugSink(DebugSinkSlot slot) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    DebugSinkSlot old = currentSlot();
    // A null sink also drops its context, so the slot is entirely empty.
    currentSlot() = slot.sink ? slot : DebugSinkSlot{};
    return old;
}

}  // namespace numora
