#pragma once
// SetupFile - the IDE's saved layout, numora.cfg: number display settings, the
// placements of the main window and of the six child windows, and the breakpoint
// list, in one binary file of fixed layout (little-endian 32-bit integers, one
// double, and the list in the class library's object encoding).
//
// The file is outside input, so it is decoded whole into this value before
// anything is applied: every field is checked against the bytes there are and
// against sane limits, and a file that fails any check is refused as a whole
// (the caller keeps its layout) rather than applied up to the damage.

#include <cstdint>
#include <string>
#include <vector>

namespace numora {

class SetupFile {
public:
    // One window's placement: rectangle relative to its parent's client area,
    // and its state flags (nonzero = set).
    struct WindowRecord {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        std::int32_t visible = 0, minimized = 0, maximized = 0;
        bool operator==(const WindowRecord&) const = default;
    };
    enum class Status { Ok, Missing, BadHeader, BadVersion, Damaged };

    static constexpr char header[] = "Numora Configuration";  // 20 bytes in the file, no NUL
    static constexpr std::int32_t version = 3;
    static constexpr int initialSlots = 10;
    static constexpr std::int32_t maxSlots = 100000;
    static constexpr std::int32_t maxEntryLength = 4096 + 32;  // a path and " at line n"
    static constexpr std::int32_t maxCoordinate = 32767;
    static constexpr std::int32_t maxDigits = 99;
    static constexpr std::int32_t maxDisplayMode = 7;

    std::int32_t displayMode = 0;  // index of the checked Format item, 0 = general
    std::int32_t compact = 0;
    std::int32_t digits = 6;
    double precision = 3e-16;
    std::int32_t mainX = 0, mainY = 0, mainWidth = 0, mainHeight = 0;
    WindowRecord program, interactive, output;
    std::int32_t toolBar = 1, status = 1;
    WindowRecord stack, breakpoints;
    std::vector<std::string> breakpointList;  // "file at line n", in list order
    std::int32_t slotCount = initialSlots;    // slots of the list's array, never fewer than entries
    WindowRecord variables;

    // Appends an entry, growing the slots as the list's array grows (by half,
    // rounded down, when full).
    void addBreakpoint(const std::string& entry);
    static std::int32_t grownSlots(std::int32_t n) { return n + n / 2; }

    // Decodes bytes; out is changed only when the answer is Ok.
    static Status decode(const std::string& bytes, SetupFile& out);
    static Status read(const std::string& path, SetupFile& out);
    std::string encode() const;
    // Replaces the file at path (through a temporary and a rename); false on any failure.
    bool write(const std::string& path) const;

    bool operator==(const SetupFile&) const = default;
};

}  // namespace numora
