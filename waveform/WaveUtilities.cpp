/*
 * Small helpers of the waveform editor: a process-wide busy counter that tells a cursor hook when
 * waiting starts and ends, text and number conversions, a memory check built on sysinfo, and
 * profile-file accessors that store values as text and parse them back. The busy functions share
 * three file-scope values and expect beginBusy and endBusy in pairs. suspendBusy and resumeBusy
 * only hide and show the cursor while the count is above zero. Every profile read goes through
 * readProfileString, so an absent key yields the current value formatted and parsed again.
 */
#include "waveform/WaveUtilities.h"

#include <sys/sysinfo.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/system/ProfileFile.h"

namespace {

// Depth of nested beginBusy calls; the wait cursor shows while it is above zero, unless suspended.
int busyCounter = 0;
bool busyIsSuspended = false;
BusyCursorHook busyHook = nullptr;

void showWaiting(bool waiting) {
    if (busyHook) busyHook(waiting);
}

constexpr std::size_t profileValueChars = 127;

}  // namespace

double roundHalfAway(double x) { return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

// The loop stops at 2^30, so any n above 2^30 gives 2^30 and p never overflows. For n = 5, p runs
// 1, 2, 4, 8 and the answer is 8.
std::int32_t nextPowerOfTwo(std::int32_t n) {
    if (n < 1) return n;
    std::int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

void swapInts(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }

void swapDoubles(double& a, double& b) { std::swap(a, b); }

void setBusyCursorHook(BusyCursorHook hook) { busyHook = hook; }

void beginBusy() {
    // A negative count is reset, so the first begin after it still shows the cursor.
    if (busyCounter < 0) busyCounter = 0;
    if (busyCounter == 0) showWaiting(true);
    ++busyCounter;
}

void endBusy() {
    // An endBusy with no matching beginBusy only holds the count at zero and tells the hook
    // nothing.
    if (busyCounter <= 0) {
        busyCounter = 0;
        return;
    }
    // Only the outermost end hides the cursor. It also ends any suspension, so the next beginBusy
    // starts unsuspended.
    if (--busyCounter == 0) {
        busyIsSuspended = false;
        showWaiting(false);
    }
}

void suspendBusy() {
    // Suspending twice, or with no busy state, does nothing, so one resumeBusy always undoes it.
    if (busyCounter > 0 && !busyIsSuspended) {
        showWaiting(false);
        busyIsSuspended = true;
    }
}

void resumeBusy() {
    if (busyIsSuspended) {
        showWaiting(true);
        busyIsSuspended = false;
    }
}

int busyCount() { return busyCounter; }

bool busySuspended() { return busyIsSuspended; }

void trimText(std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        text.clear();
        return;
    }
    std::size_t end = text.size();
    while (end > start && (text[end - 1] == ' ' || (text[end - 1] >= '\t' && text[end - 1] <= '\r'))) --end;
    text = text.substr(start, end - start);
}

bool enoughMemory(std::int64_t bytes) {
    struct sysinfo info {};
    if (bytes < 0 || sysinfo(&info) != 0) return false;
    // What can still be committed: free memory, reclaimable buffers and free swap.
    unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
    unsigned long long avail = (static_cast<unsigned long long>(info.freeram) + info.bufferram + info.freeswap) * unit;
    // The request gets 131072 bytes of headroom, and it must be strictly below what is available.
    unsigned long long need = static_cast<unsigned long long>(bytes) + 131072ull;
    return need < avail;
}

MemoryFigures memoryFigures() {
    MemoryFigures m;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return m;
    const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
    m.freeBytes =
        static_cast<long long>((static_cast<unsigned long long>(info.freeram) + info.bufferram + info.freeswap) * unit);
    // The percentage counts free RAM and buffers against total RAM, without swap. All three are in
    // mem_unit units, so the unit cancels out.
    if (info.totalram > 0)
        m.freePercent =
            static_cast<int>((static_cast<unsigned long long>(info.freeram) + info.bufferram) * 100ull / info.totalram);
    return m;
}

bool isIdentifierName(std::string_view name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || name.size() > 32 || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !digit(c) && c != '_') return false;
    return true;
}

std::string formatG(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

double textToDouble(std::string_view text) {
    std::string s(text);
    return std::strtod(s.c_str(), nullptr);
}

std::int32_t textToInt32(std::string_view text) {
    std::string s(text);
    errno = 0;
    // strtoll reads into 64 bits, so the clamps below hold values beyond 32 bits at the nearest
    // end instead of letting them wrap.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

double readProfileDouble(double current, const char* key, const numora::ProfileFile& file, const char* section) {
    // The current value is formatted as the fallback, so an absent key returns it after a %g round
    // trip, which keeps six significant digits: 0.123456789 comes back as 0.123457.
    return textToDouble(readProfileString(formatG(current), profileValueChars, key, file, section));
}

bool writeProfileDouble(double value, const char* key, numora::ProfileFile& file, const char* section) {
    return file.setValue(section, key, formatG(value));
}

std::int32_t readProfileLong(std::int32_t current, const char* key, const numora::ProfileFile& file,
                             const char* section) {
    return textToInt32(readProfileString(std::to_string(current), profileValueChars, key, file, section));
}

bool writeProfileLong(std::int32_t value, const char* key, numora::ProfileFile& file, const char* section) {
    return file.setValue(section, key, std::to_string(value));
}

std::string readProfileString(std::string_view fallback, std::size_t maxChars, const char* key,
                              const numora::ProfileFile& file, const char* section) {
    auto v = file.value(section, key);
    std::string out = v ? *v : std::string(fallback);
    if (out.size() > maxChars) out.resize(maxChars);
    return out;
}

bool writeProfileString(std::string_view text, const char* key, numora::ProfileFile& file, const char* section) {
    return file.setValue(section, key, text);
}
