/*
 * Decodes and encodes the IDE's layout file as a flat stream of little-endian fields. decode runs
 * a Reader over the whole buffer and fills a fresh SetupFile field by field in file order. It
 * moves that object into the caller's only when every field passed its range check and no bytes
 * remain. read adds the file access and maps its outcomes to a Status. encode writes the same
 * fields in the same order, and writes the breakpoint list in the slot layout that readList
 * checks.
 */
#include "ide/SetupFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/system/FileAccess.h"

namespace numora {
namespace {

// Leaves out the literal's NUL, so the 20 characters of the header are compared.
constexpr std::size_t headerLength = sizeof SetupFile::header - 1;
// Files over 64 MiB are not read.
constexpr std::size_t maxFileBytes = 64u << 20;
constexpr char arrayClass[] = "VObjArray\r\n";
constexpr char stringClass[] = "VString\r\n";

// Reads the fields in file order; the first field that is missing or out of its
// range fails the whole reader, after which every read answers false.
class Reader {
public:
    // The Reader keeps a reference to bytes, so the string must outlive it.
    explicit Reader(const std::string& bytes) : data_(bytes) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return at_ == data_.size(); }

    bool bytes(const char* expect, std::size_t n) {
        if (!take(n)) return false;
        // Compares the n bytes that take has just passed over.
        if (std::memcmp(data_.data() + at_ - n, expect, n) != 0) failed_ = true;
        return !failed_;
    }
    bool byte(char& c) {
        if (!take(1)) return false;
        c = data_[at_ - 1];
        return true;
    }
    bool integer(std::int32_t& v, std::int64_t low = INT32_MIN, std::int64_t high = INT32_MAX) {
        if (!take(4)) return false;
        std::uint32_t u = 0;
        // The loop starts from the highest byte, so bytes 01 00 00 00 give 1 and FF FF FF FF give
        // -1 after the cast.
        for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(data_[at_ - 4 + k]);
        v = static_cast<std::int32_t>(u);
        if (v < low || v > high) failed_ = true;
        return !failed_;
    }
    bool real(double& v) {
        if (!take(8)) return false;
        std::uint64_t u = 0;
        for (int k = 7; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(data_[at_ - 8 + k]);
        std::memcpy(&v, &u, sizeof v);
        // A NaN or infinite value fails the reader.
        if (!std::isfinite(v)) failed_ = true;
        return !failed_;
    }
    bool record(SetupFile::WindowRecord& r) {
        // Positions must lie within ±32767 and sizes within 0..32767; the three flags accept any
        // value.
        const std::int32_t c = SetupFile::maxCoordinate;
        return integer(r.x, -c, c) && integer(r.y, -c, c) && integer(r.width, 0, c) && integer(r.height, 0, c) &&
               integer(r.visible) && integer(r.minimized) && integer(r.maximized);
    }
    // After a failure left answers 0, so a later size check against it also refuses.
    std::size_t left() const { return failed_ ? 0 : data_.size() - at_; }

private:
    bool take(std::size_t n) {
        // at_ only moves forward by amounts already checked here, so the subtraction cannot wrap;
        // once failed, every take fails.
        if (failed_ || data_.size() - at_ < n) {
            failed_ = true;
            return false;
        }
        at_ += n;
        return true;
    }
    const std::string& data_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The breakpoint list in the object encoding: count, the slot array's object, then
// its slots (an entry object or the empty-slot byte each).
bool readList(Reader& in, std::vector<std::string>& list, std::int32_t& slots) {
    std::int32_t count = 0;
    if (!in.integer(count, 0, SetupFile::maxSlots) || !in.bytes("Bc", 2) ||
        !in.bytes(arrayClass, sizeof arrayClass - 1) || !in.bytes("o", 1))
        return false;
    // Every slot takes at least one byte, so a slot count past the file's end is refused
    // before anything is kept for it.
    if (!in.integer(slots, std::max<std::int32_t>(count, SetupFile::initialSlots), SetupFile::maxSlots) ||
        std::size_t(slots) > in.left())
        return false;
    list.clear();
    for (std::int32_t k = 0; k < slots; ++k) {
        char tag = 0;
        if (!in.byte(tag)) return false;
        if (k >= count) {
            // Each slot past the entries must be the single byte '0'.
            if (tag != '0') return false;
            continue;
        }
        char kind = 0;
        if (tag != 'B' || !in.byte(kind)) return false;
        // The first entry carries tag 'c' and the string class name; every later entry carries tag
        // 'C' and the four fixed bytes.
        if (k == 0 ? (kind != 'c' || !in.bytes(stringClass, sizeof stringClass - 1))
                   : (kind != 'C' || !in.bytes("\1\0\0\0", 4)))
            return false;
        std::int32_t length = 0;
        if (!in.bytes("o", 1) || !in.integer(length, 0, SetupFile::maxEntryLength)) return false;
        std::string text;
        // A zero-length entry has no bytes and no NUL, as encode writes it.
        if (length > 0) {
            // The length is checked against the remaining bytes, plus one for the NUL, before
            // resize allocates anything.
            if (std::size_t(length) + 1 > in.left()) return false;
            text.resize(std::size_t(length));
            for (char& c : text)
                if (!in.byte(c) || c == '\0') return false;
            if (!in.bytes("", 1)) return false;  // the terminating NUL
        }
        list.push_back(std::move(text));
    }
    return true;
}

void putInteger(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Writes the low byte first, as Reader::integer expects.
    for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xff);
}

void putRecord(std::string& out, const SetupFile::WindowRecord& r) {
    for (std::int32_t v : {r.x, r.y, r.width, r.height, r.visible, r.minimized, r.maximized}) putInteger(out, v);
}

}  // namespace

void SetupFile::addBreakpoint(const std::string& entry) {
    // Grows only when the list is full: 10 slots become 15, then 22, then 33.
    if (std::int32_t(breakpointList.size()) >= slotCount) slotCount = grownSlots(slotCount);
    breakpointList.push_back(entry);
}

SetupFile::Status SetupFile::decode(const std::string& bytes, SetupFile& out) {
    Reader in(bytes);
    // A file too short for the header also fails here and gives BadHeader.
    if (!in.bytes(header, headerLength)) return Status::BadHeader;
    std::int32_t fileVersion = 0, reserved = 0;
    if (!in.integer(fileVersion) || !in.integer(reserved) || fileVersion != version || reserved != 0)
        return in.failed() ? Status::Damaged : Status::BadVersion;
    // Decoding into a fresh object leaves out unchanged on any failure.
    SetupFile f;
    const std::int32_t c = maxCoordinate;
    bool ok = in.integer(f.displayMode, 0, maxDisplayMode) && in.integer(f.compact) &&
              in.integer(f.digits, 1, maxDigits) && in.real(f.precision) && in.integer(f.mainX, -c, c) &&
              in.integer(f.mainY, -c, c) && in.integer(f.mainWidth, 0, c) && in.integer(f.mainHeight, 0, c) &&
              in.record(f.program) && in.record(f.interactive) && in.record(f.output) && in.integer(f.toolBar) &&
              in.integer(f.status) && in.record(f.stack) && in.record(f.breakpoints) &&
              readList(in, f.breakpointList, f.slotCount) && in.record(f.variables) && in.atEnd();
    if (!ok) return Status::Damaged;
    out = std::move(f);
    return Status::Ok;
}

SetupFile::Status SetupFile::read(const std::string& path, SetupFile& out) {
    std::string bytes;
    switch (readWholeFile(path, maxFileBytes, bytes)) {
    case FileRead::Ok:
        return decode(bytes, out);
    case FileRead::Missing:
        return Status::Missing;
    case FileRead::TooLarge:
        // An oversized file is treated as damaged rather than missing.
        return Status::Damaged;
    case FileRead::Unreadable:
        break;
    }
    // An unreadable file, and any outcome not listed above, reports Missing.
    return Status::Missing;  // cannot be opened, as for a missing file
}

std::string SetupFile::encode() const {
    std::string out(header, headerLength);
    for (std::int32_t v : {version, 0, displayMode, compact, digits}) putInteger(out, v);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &precision, sizeof bits);
    // The raw bits of precision, low byte first, as Reader::real reads them back.
    for (int k = 0; k < 8; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xff);
    for (std::int32_t v : {mainX, mainY, mainWidth, mainHeight}) putInteger(out, v);
    putRecord(out, program);
    putRecord(out, interactive);
    putRecord(out, output);
    putInteger(out, toolBar);
    putInteger(out, status);
    putRecord(out, stack);
    putRecord(out, breakpoints);
    const auto count = std::int32_t(breakpointList.size());
    putInteger(out, count);
    out += "Bc";
    out += arrayClass;
    out += 'o';
    // slots is never below count or initialSlots, so the written count passes readList's lower
    // bound even when slotCount is smaller.
    const std::int32_t slots = std::max({slotCount, count, std::int32_t(initialSlots)});
    putInteger(out, slots);
    for (std::int32_t k = 0; k < count; ++k) {
        // These object headers match the ones readList checks for the first entry and for later
        // ones.
        out += k == 0 ? std::string("Bc") + stringClass : std::string("BC\1\0\0\0", 6);
        out += 'o';
        const std::string& text = breakpointList[std::size_t(k)];
        putInteger(out, std::int32_t(text.size()));
        // An empty entry writes only its zero length, with no NUL.
        if (!text.empty()) {
            out += text;
            out += '\0';
        }
    }
    // One '0' byte for each empty slot.
    out.append(std::size_t(slots - count), '0');
    putRecord(out, variables);
    return out;
}

// The whole file is encoded before replaceFile is called.
bool SetupFile::write(const std::string& path) const { return replaceFile(path, encode()); }

}  // namespace numora
