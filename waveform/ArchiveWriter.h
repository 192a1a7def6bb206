#pragma once
// Writes the object archive encoding of the waveform files into a byte buffer: little-
// endian int32 and doubles, single bytes, archive strings, and object entries with their
// class and object numbering ('0' for none; 'B' then 'O' and a number for an object
// already written; else 'c' and the class-name line or 'C' and a class number, then 'o'
// and the object's own record). The buffer is written to a file whole by the caller, so
// a write either lands complete or not at all.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ArchiveWriter {
public:
    void putInt32(std::int32_t v);
    void putDouble(double v);
    void putByte(std::uint8_t v);
    void putBytes(const void* data, std::size_t n);
    // int32 L = characters + 1 and the characters with their NUL; int32 0 when absent.
    void putString(const std::string* text);
    void putString(const std::string& text) { putString(&text); }

    // Writes the entry header of obj (of class className). True when the object is new
    // here and the caller must now write its record; false for an absent object ('0') or
    // one written before ('B' 'O' n).
    bool beginObject(const void* obj, std::string_view className);

    const std::string& bytes() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
    std::vector<const void*> objects_;
    std::vector<std::string> classes_;
};
