#pragma once
// Debug-output sink: where the system's debugger messages ("SetErrorCode: %d\r\n",
// "BUG: %s - %d\r\n", ...) go. Silent by default so that normal runs print nothing;
// standard error when the environment variable NUMORA_DEBUG is set (read once, at the
// first message). A test or a program may install a sink of its own, which then
// receives every message whatever the environment says. Safe to call from any thread.

#include <cstdarg>

namespace numora {

// A sink receives one message as it was produced (texts carry their own "\r\n").
using DebugSink = void (*)(void* context, const char* text);

// Writes one message to the current sink.
void debugOutput(const char* text);

// printf-style form; messages longer than 1024 bytes are cut there.
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugVPrintf(const char* format, va_list args);

// Installs a sink (null restores the default) and answers the previous one.
struct DebugSinkSlot {
    DebugSink sink = nullptr;
    void* context = nullptr;
};
DebugSinkSlot setDebugSink(DebugSink sink, void* context);
DebugSinkSlot setDebugSink(DebugSinkSlot slot);

}  // namespace numora
