// RiffFile - chunk-level input and output of RIFF files (WAVE sound files), the
// stand-in for the multimedia file API the WAVE reader and writer are written against.
//
// A chunk record tells where a chunk's data starts and how long it is. Descending
// finds a chunk (a RIFF chunk of a form type, or a sub-chunk by its identifier) from the
// current position and leaves the position at its data; ascending moves past it. A chunk
// made with createChunk gets its size written when it is ascended out of, with the pad
// byte that an odd size needs. Every size read from the file is checked against the
// file's length before it is used to move.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class RiffFile {
public:
    struct Chunk {
        uint32_t id = 0;
        uint32_t size = 0;
        uint32_t formType = 0;
        int64_t dataOffset = 0;  // of the data; for a RIFF chunk the form type is its first 4 bytes
        bool created = false;    // made by createChunk: its size is written on ascending
    };

    RiffFile() = default;
    ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // The four-character code of text ("RIFF", "fmt ").
    static uint32_t code(const char* text);

    // Opens an existing file for reading and writing; with create, makes it (empty) when
    // it cannot be opened. False when neither worked.
    bool open(const char* path, bool create);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Finds a RIFF chunk of the chunk's form type from the current position.
    bool descendRiff(Chunk& chunk);
    // Finds a sub-chunk with the chunk's identifier inside parent, from the current position.
    bool descendChunk(Chunk& chunk, const Chunk& parent);
    // Moves past the chunk; a created chunk gets its size and pad byte written. False when
    // that writing failed.
    bool ascend(Chunk& chunk);
    // Starts a chunk at the current position: its identifier (RIFF with the form type
    // when riff is set) and a size to be filled in by ascend.
    bool createChunk(Chunk& chunk, bool riff);

    // Raw transfers at the current position; answer the bytes moved.
    int64_t read(void* buffer, int64_t count);
    int64_t write(const void* buffer, int64_t count);
    int64_t position() const;
    int64_t length() const;

private:
    bool readHeader(int64_t at, uint32_t& id, uint32_t& size);
    bool seekTo(int64_t at);

    std::FILE* file_ = nullptr;
};
