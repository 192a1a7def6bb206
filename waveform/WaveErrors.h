#pragma once
// The waveform editor's status codes and their texts, and the message boxes that show
// them. Boxes go through the system's message-box hook (a modal box in the program, a
// recorder in tests) with the busy state suspended while they are up, so a box never
// appears under a wait cursor.

#include <cstdint>
#include <string>

// The program's name, the caption of its questions and other boxes.
inline constexpr const char* waveProductName = "Tracewright";

enum WaveErrorCode : std::int32_t {
    WaveOk = 0,
    WaveAmplitudeRange = 13,
    WaveFrequencyRange = 14,
    WaveSizeRange = 15,
    WaveLibraryNotFound = 16,
    WaveLibraryAddFailed = 17,
    WaveLibraryDeleteFailed = 18,
    WaveLibraryLoadFailed = 19,
    WaveLibrarySaveFailed = 20,
    WaveLibraryVersion = 21,
    WaveOutOfMemory = 28,
    WaveInsufficientMemory = 50,
};

// Codes of the document file reader and writer.
enum WaveFileCode : std::int32_t {
    WaveFileOk = 0,
    WaveFileNoName = 1,
    WaveFileInvalid = 2,  // also a write that did not complete (the previous file stays)
    WaveFileNoMemory = 3,
};

// The text of a code: the table's entry for 0 ... 70 (empty for entries without text),
// entries 10 to 12 for 1000 to 1002, and the empty text for every other code.
std::string messageText(std::int32_t code);

void showErrorCode(std::int32_t code);
void showError(const std::string& text);
void showMessage(const std::string& caption, const std::string& text);
