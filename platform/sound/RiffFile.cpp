/*
 * Reads and writes the chunk structure of a RIFF file through one stdio stream opened for update.
 * A Chunk record carries the identifier, size and data offset, and the methods pass it between
 * them. descendRiff and descendChunk walk headers from the current position, skipping each chunk
 * by its padded size. createChunk writes a header whose size field is zero. The caller then writes
 * the data, and ascend measures that data and patches the size in. So createChunk, the writes and
 * ascend must come in that order on the same record.
 */
#include "platform/sound/RiffFile.h"

#include <sys/stat.h>

#include <cstring>

namespace {

// Little-endian: the bytes 'R','I','F','F' give the code that code("RIFF") gives.
uint32_t le32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void put32(unsigned char* b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[k] = static_cast<unsigned char>(v >> (8 * k));
}

}  // namespace

RiffFile::~RiffFile() { close(); }

// Stops at a NUL and pads with spaces, so "fmt" yields the same code as "fmt ".
uint32_t RiffFile::code(const char* text) {
    unsigned char b[4] = {' ', ' ', ' ', ' '};
    for (int k = 0; k < 4 && text[k] != 0; ++k) b[k] = static_cast<unsigned char>(text[k]);
    return le32(b);
}

// "r+b" comes first so an existing file keeps its contents; "w+b", which empties the file, is used
// only with create.
bool RiffFile::open(const char* path, bool create) {
    close();
    file_ = std::fopen(path, "r+b");
    if (file_ == nullptr && create) file_ = std::fopen(path, "w+b");
    if (file_ == nullptr) return false;
    struct stat st;
    // Only a regular file is kept, since chunk walking depends on seeking and on fstat's size.
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    return true;
}

void RiffFile::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

int64_t RiffFile::position() const { return file_ != nullptr ? int64_t(std::ftell(file_)) : 0; }

// Flushes first so that bytes still in the stdio buffer count toward the size.
int64_t RiffFile::length() const {
    struct stat st;
    if (file_ == nullptr) return 0;
    std::fflush(file_);
    return fstat(fileno(file_), &st) == 0 ? int64_t(st.st_size) : 0;
}

bool RiffFile::seekTo(int64_t at) { return file_ != nullptr && at >= 0 && std::fseek(file_, long(at), SEEK_SET) == 0; }

// Leaves the position just past the 8 header bytes, where descendRiff then reads the form type.
bool RiffFile::readHeader(int64_t at, uint32_t& id, uint32_t& size) {
    unsigned char b[8];
    if (!seekTo(at) || read(b, 8) != 8) return false;
    id = le32(b);
    size = le32(b + 4);
    return true;
}

bool RiffFile::descendRiff(Chunk& chunk) {
    const int64_t end = length();
    int64_t at = position();
    const uint32_t riff = code("RIFF");
    // A RIFF header plus its form type needs 12 bytes, so a shorter tail ends the search.
    while (at + 12 <= end) {
        uint32_t id, size;
        if (!readHeader(at, id, size)) return false;
        unsigned char form[4];
        if (read(form, 4) != 4) return false;
        if (id == riff && le32(form) == chunk.formType) {
            chunk.id = id;
            chunk.size = size;
            // The data offset points at the form type, which descendChunk later skips.
            chunk.dataOffset = at + 8;
            chunk.created = false;
            return true;
        }
        // A chunk's data is padded to even length: size 5 at offset 0 puts the next header at 14.
        at += 8 + int64_t(size) + (size & 1);
    }
    return false;
}

bool RiffFile::descendChunk(Chunk& chunk, const Chunk& parent) {
    const int64_t fileEnd = length();
    const int64_t parentEnd = parent.dataOffset + int64_t(parent.size);
    // Sub-chunks are searched only where both the parent and the file still have bytes.
    const int64_t end = parentEnd < fileEnd ? parentEnd : fileEnd;
    int64_t at = position();
    // Starts no earlier than just past the parent's form type.
    if (at < parent.dataOffset + 4) at = parent.dataOffset + 4;
    while (at + 8 <= end) {
        uint32_t id, size;
        if (!readHeader(at, id, size)) return false;
        if (id == chunk.id) {
            chunk.size = size;
            chunk.dataOffset = at + 8;
            chunk.created = false;
            return true;
        }
        at += 8 + int64_t(size) + (size & 1);
    }
    // When nothing matches, the position is left at the end of the searched range.
    seekTo(end);
    return false;
}

// A created chunk's size is measured from its data offset to the current position. With data at 20
// and position 33, size is 13, a pad byte follows, 13 goes into the field at 16, and the position
// ends at 34.
bool RiffFile::ascend(Chunk& chunk) {
    if (file_ == nullptr) return false;
    if (chunk.created) {
        const int64_t end = position();
        const int64_t size = end - chunk.dataOffset;
        if (size < 0 || size > int64_t(UINT32_MAX)) return false;
        chunk.size = uint32_t(size);
        if (size & 1) {
            const unsigned char pad = 0;
            if (write(&pad, 1) != 1) return false;
        }
        const int64_t after = position();
        unsigned char b[4];
        put32(b, chunk.size);
        if (!seekTo(chunk.dataOffset - 4) || write(b, 4) != 4 || !seekTo(after)) return false;
        chunk.created = false;
        return std::fflush(file_) == 0;
    }
    // A chunk that was found is left by seeking past its padded data.
    return seekTo(chunk.dataOffset + int64_t(chunk.size) + (chunk.size & 1));
}

// A RIFF header is 12 bytes, with the form type inside the data, so that type counts in the size
// ascend measures; a plain header is 8.
bool RiffFile::createChunk(Chunk& chunk, bool riff) {
    if (file_ == nullptr) return false;
    unsigned char b[12];
    if (riff) chunk.id = code("RIFF");
    put32(b, chunk.id);
    put32(b + 4, 0);
    put32(b + 8, chunk.formType);
    const int64_t at = position();
    const int64_t n = riff ? 12 : 8;
    if (write(b, n) != n) return false;
    chunk.dataOffset = at + 8;
    chunk.size = 0;
    chunk.created = true;
    return true;
}

// A closed file or a count of zero or less moves nothing and answers 0.
int64_t RiffFile::read(void* buffer, int64_t count) {
    if (file_ == nullptr || count <= 0) return 0;
    return int64_t(std::fread(buffer, 1, size_t(count), file_));
}

int64_t RiffFile::write(const void* buffer, int64_t count) {
    if (file_ == nullptr || count <= 0) return 0;
    return int64_t(std::fwrite(buffer, 1, size_t(count), file_));
}
