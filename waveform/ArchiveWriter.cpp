/*
 * Appends little-endian values, archive strings and object entries to one buffer. objects_ and
 * classes_ keep each object pointer and class name in the order each is first written, so its
 * position is the number a later 'O' or 'C' entry writes. This numbering follows the order in
 * which the reader collects class names.
 */
#include "waveform/ArchiveWriter.h"

#include <algorithm>
#include <cstring>

void ArchiveWriter::putInt32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void ArchiveWriter::putDouble(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void ArchiveWriter::putByte(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }

void ArchiveWriter::putBytes(const void* data, std::size_t n) { out_.append(static_cast<const char*>(data), n); }

void ArchiveWriter::putString(const std::string* text) {
    if (!text) {
        putInt32(0);
        return;
    }
    // The text ends at its first NUL, as a C string would.
    std::size_t n = std::strlen(text->c_str());
    // The length counts the NUL: "ab" writes 3, then 'a', 'b' and 0.
    putInt32(static_cast<std::int32_t>(n + 1));
    putBytes(text->c_str(), n + 1);
}

bool ArchiveWriter::beginObject(const void* obj, std::string_view className) {
    if (!obj) {
        putByte('0');
        return false;
    }
    putByte('B');
    // Objects are told apart by address alone.
    auto seen = std::find(objects_.begin(), objects_.end(), obj);
    if (seen != objects_.end()) {
        putByte('O');
        putInt32(static_cast<std::int32_t>(seen - objects_.begin()));
        return false;
    }
    objects_.push_back(obj);
    // A class is numbered only when a new object of it is written, never for a back-reference.
    auto known = std::find(classes_.begin(), classes_.end(), className);
    if (known != classes_.end()) {
        putByte('C');
        putInt32(static_cast<std::int32_t>(known - classes_.begin()));
    } else {
        classes_.emplace_back(className);
        putByte('c');
        putBytes(className.data(), className.size());
        putBytes("\r\n", 2);
    }
    putByte('o');
    return true;
}
