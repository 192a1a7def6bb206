// ErrorMessages - the engine's error codes and their message table.
//
// Handlers report failures by setting an error code on the engine; the text a
// host reads is built from the message of that code. The table has 45
// messages in sixty slots; a code without a message reads "***BUG***".
#pragma once

namespace ErrorMessages {

constexpr int slotCount = 60;
constexpr int messageCount = 45;
constexpr int returnToHost = 4096;  // exit and quit: back to the host, not a failure
constexpr int syntaxError = -5;     // compile errors; the text uses message 5

// The built-in message of slot `code` (0-44), or null for an empty slot.
const char* builtinMessage(int code);

}  // namespace ErrorMessages
