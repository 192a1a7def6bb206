// HelpFile - the reader of the binary help file.
//
// The file holds a topic count at byte 3 (16-bit, the count plus one), a directory of
// 52-byte entries from byte 63 (a 32-bit topic offset, then a 48-byte field whose text
// from its second byte is the topic's name) and, at each topic's offset, a 4-byte header
// whose bytes 2-3 give the length of the text that follows. The file comes from outside:
// it is read whole up to a size limit and every count, offset and length is checked
// against what was read before it is used, so a damaged file is refused, never overrun.
// A name that fills its field without a terminator ends at the field's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NumoFile;

class HelpFile {
public:
    static constexpr size_t countOffset = 3;
    static constexpr size_t directoryOffset = 63;
    static constexpr size_t entryBytes = 52;
    static constexpr size_t nameFieldBytes = 48;
    static constexpr size_t topicHeaderBytes = 4;
    // Larger files are taken as damaged rather than read into memory.
    static constexpr size_t maxFileBytes = size_t(32) << 20;

    enum class Result { Found, Missing, Damaged };

    // Reads the open file whole and checks its directory; false when it cannot be read or
    // its directory does not fit in it.
    bool load(NumoFile& file);
    // The text of the topic named word (compared without regard to case); Damaged when the
    // matching entry points outside the file.
    Result topic(const std::string& word, std::string& text) const;
    size_t topicCount() const { return topics_; }

private:
    uint32_t word16(size_t at) const { return uint32_t(bytes_[at]) | uint32_t(bytes_[at + 1]) << 8; }
    uint32_t word32(size_t at) const { return word16(at) | word16(at + 2) << 16; }

    std::vector<unsigned char> bytes_;
    size_t topics_ = 0;
};
