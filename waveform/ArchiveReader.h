#pragma once
// Reads the object archive encoding of the waveform files from a byte buffer. Archives
// come from outside (files of any origin, the clipboard), so the reader trusts nothing:
// every read is checked against the bytes left, object entries create only the classes
// the caller allows for that place, a back-reference ('O') is refused because every
// collection here owns its items, and class numbers must have been defined. The first
// failure leaves the reader failed: later reads answer zeros, and callers test failed()
// once and then give their file's error code and no object.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class ArchiveReader {
public:
    // The record of one object entry: absent ('0') or a new object of an allowed class.
    struct Entry {
        bool present = false;
        std::string className;  // as allowed (the canonical spelling)
    };

    explicit ArchiveReader(std::string_view data) : data_(data) {}

    // The archive version of the file being read (2 or 3); records follow it.
    int version() const { return version_; }
    void setVersion(int v) { version_ = v; }

    bool failed() const { return failed_; }
    void fail() { failed_ = true; }
    std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    std::size_t position() const { return pos_; }
    // True when n more bytes are there; otherwise the reader fails.
    bool require(std::uint64_t n);

    std::int32_t getInt32();
    double getDouble();
    std::uint8_t getByte();
    bool getBytes(void* out, std::size_t n);
    void skip(std::size_t n);

    // int32 L then L bytes (the text ends at its first NUL inside them); present is
    // false for L = 0. A negative L or one beyond the bytes left fails.
    std::string getString(bool* present = nullptr);
    // Five int32 of which the fourth is the count L, then L characters without a NUL.
    std::string getStringV2();

    // Reads an object entry whose class must be one of allowed (a name read without the
    // class library's "V" prefix also matches the allowed name with it). Anything else
    // fails the reader and answers an absent entry.
    Entry getEntry(std::initializer_list<std::string_view> allowed);

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    int version_ = 3;
    std::vector<std::string> classes_;
};
