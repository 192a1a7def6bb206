/*
 * Decodes little-endian integers, doubles, length-prefixed strings and object entries from a
 * borrowed byte view, moving one cursor forward. Every read goes through require, which checks the
 * bytes left and sets the failed flag for good; after that, reads answer zero, false or an empty
 * string. getEntry keeps the class names in the order their 'c' lines appear, so a later 'C'
 * number indexes that list. Entries must therefore be read in archive order.
 */
#include "waveform/ArchiveReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t maxClassNameLength = 50;

}  // namespace

bool ArchiveReader::require(std::uint64_t n) {
    // Comparing against size - pos rather than pos + n cannot overflow, because pos never passes
    // size. Once failed, even require(0) answers false.
    if (failed_ || n > data_.size() - pos_) {
        failed_ = true;
        return false;
    }
    return true;
}

std::int32_t ArchiveReader::getInt32() {
    if (!require(4)) return 0;
    std::uint32_t u = 0;
    // Low byte first: bytes 01 00 00 00 give 1, and FF FF FF FF becomes -1 through the signed
    // cast.
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(u);
}

double ArchiveReader::getDouble() {
    if (!require(8)) return 0.0;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += 8;
    double v;
    // memcpy carries the 64 bits over into the double unchanged.
    std::memcpy(&v, &u, sizeof v);
    return v;
}

std::uint8_t ArchiveReader::getByte() {
    if (!require(1)) return 0;
    return static_cast<std::uint8_t>(data_[pos_++]);
}

bool ArchiveReader::getBytes(void* out, std::size_t n) {
    if (!require(n)) return false;
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
}

void ArchiveReader::skip(std::size_t n) {
    if (require(n)) pos_ += n;
}

std::string ArchiveReader::getString(bool* present) {
    if (present) *present = false;
    std::int32_t len = getInt32();
    // A negative length is refused before its conversion to a 64-bit count, which would be huge.
    // The comma expression sets the failed flag and then answers an empty string.
    if (len < 0 || !require(static_cast<std::uint64_t>(len))) return fail(), std::string();
    std::string_view raw = data_.substr(pos_, static_cast<std::size_t>(len));
    pos_ += static_cast<std::size_t>(len);
    if (present) *present = len > 0;
    // With no NUL, find gives npos and substr keeps all bytes. For example, the 4 bytes "ab\0c"
    // give "ab".
    return std::string(raw.substr(0, raw.find('\0')));
}

std::string ArchiveReader::getStringV2() {
    std::int32_t words[5];
    for (std::int32_t& w : words) w = getInt32();
    // Only the fourth word is used; the other four are read just to step past them.
    std::int32_t len = words[3];
    if (len < 0 || !require(static_cast<std::uint64_t>(len))) return fail(), std::string();
    std::string_view raw = data_.substr(pos_, static_cast<std::size_t>(len));
    pos_ += static_cast<std::size_t>(len);
    return std::string(raw.substr(0, raw.find('\0')));
}

ArchiveReader::Entry ArchiveReader::getEntry(std::initializer_list<std::string_view> allowed) {
    Entry none;
    std::uint8_t first = getByte();
    if (failed_) return none;
    // A '0' is an absent object, a valid answer that leaves the reader working.
    if (first == '0') return none;
    // Only the binary form is written by this system; the text form is refused.
    if (first != 'B') return fail(), none;
    std::uint8_t tag = getByte();
    std::string name;
    if (tag == 'c') {
        // The window is at most 52 bytes and never passes the end, so the name must end with CRLF
        // within 50 characters or the read fails.
        std::size_t limit = std::min(data_.size() - pos_, maxClassNameLength + 2);
        std::size_t end = data_.substr(pos_, limit).find("\r\n");
        if (end == std::string_view::npos || end > maxClassNameLength) return fail(), none;
        name = std::string(data_.substr(pos_, end));
        pos_ += end + 2;
        // A newly named class takes the next number, which is the number later 'C' entries give.
        classes_.push_back(name);
    } else if (tag == 'C') {
        std::int32_t index = getInt32();
        if (failed_ || index < 0 || static_cast<std::size_t>(index) >= classes_.size()) return fail(), none;
        name = classes_[static_cast<std::size_t>(index)];
    } else {
        // 'O' (a back-reference) and every other byte: no object may be shared here.
        return fail(), none;
    }
    std::uint8_t tracking = getByte();
    if (failed_ || (tracking != 'o' && tracking != 't')) return fail(), none;
    for (std::string_view a : allowed) {
        // For example, a read name "Foo" matches the allowed "VFoo", and the entry reports "VFoo".
        if (name == a || (a.size() == name.size() + 1 && a[0] == 'V' && a.substr(1) == name)) {
            Entry e;
            e.present = true;
            e.className = std::string(a);
            return e;
        }
    }
    return fail(), none;
}
