#pragma once
// Small helpers of the waveform editor: rounding and power-of-two sizes, the nested busy
// state (the windows show a wait cursor through a hook while it is on), text trimming,
// the memory check before a file is loaded, the settings-file accessors over a profile
// file, and the test every name passes before it is spliced into an engine command.

#include <cstdint>
#include <string>
#include <string_view>

namespace numora {
class ProfileFile;
}

// x >= 0: trunc(x + 0.5); else trunc(x - 0.5).
double roundHalfAway(double x);
// n itself below 1; otherwise the smallest power of two not below n (capped at 2^30).
std::int32_t nextPowerOfTwo(std::int32_t n);
void swapInts(std::int32_t& a, std::int32_t& b);
void swapDoubles(double& a, double& b);

// The busy state nests; the hook (when set) is told whether the wait cursor should show.
using BusyCursorHook = void (*)(bool waiting);
void setBusyCursorHook(BusyCursorHook hook);
void beginBusy();
void endBusy();
void suspendBusy();
void resumeBusy();
int busyCount();
bool busySuspended();

// Removes leading blanks (' ' only) and trailing white space, in place.
void trimText(std::string& text);

// True when bytes + 131072 fit in the memory the system can still give this process.
bool enoughMemory(std::int64_t bytes);
// What the memory box shows: the bytes the system can still give (as enoughMemory
// counts them) and the part of the memory that is free, in percent.
struct MemoryFigures {
    long long freeBytes = 0;
    int freePercent = 0;
};
MemoryFigures memoryFigures();

// A name that may be spliced into an engine command: a letter, then letters, digits or
// '_', at most 32 characters in all.
bool isIdentifierName(std::string_view name);

// Settings-file values. Reads take at most 127 characters; an absent key keeps the
// current value (formatted and read back, as the file would hold it).
double readProfileDouble(double current, const char* key, const numora::ProfileFile& file, const char* section);
bool writeProfileDouble(double value, const char* key, numora::ProfileFile& file, const char* section);
std::int32_t readProfileLong(std::int32_t current, const char* key, const numora::ProfileFile& file,
                             const char* section);
bool writeProfileLong(std::int32_t value, const char* key, numora::ProfileFile& file, const char* section);
// At most maxChars characters of the value; fallback when the key is absent.
std::string readProfileString(std::string_view fallback, std::size_t maxChars, const char* key,
                              const numora::ProfileFile& file, const char* section);
bool writeProfileString(std::string_view text, const char* key, numora::ProfileFile& file, const char* section);

// "%g" and "%ld" in the C locale's form, as the settings file holds them.
std::string formatG(double v);
// The leading number of a text as strtod / strtol read it (0 when there is none); an
// integer beyond 32 bits is held at the nearest end.
double textToDouble(std::string_view text);
std::int32_t textToInt32(std::string_view text);
