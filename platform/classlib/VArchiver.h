#pragma once
// An archive on a named file, written and read item by item in the encoding the
// library files rely on (all little-endian):
//   integer    4 bytes, two's complement
//   double     8 bytes, IEEE 754
//   string     integer L (length without terminator); when L > 0, L + 1 bytes follow:
//              the text and a zero byte; an empty or absent string is the integer 0
//   byte block the n bytes as they are (n is not stored)
//   container  integer count, integer element size, then count x size bytes
//   object     its class name as a string (empty for none), then its storeOn items;
//              only object arrays use this form (VObjArray)
//
// Archives come from outside, so the reader trusts nothing: every length and count is
// checked against the bytes left in the file and against a fixed limit before anything
// is allocated, objects are made only of the classes the caller allowed for this file,
// and nesting is bounded. The first failure leaves the archive failed: later reads
// answer zeros without reading, later writes write nothing, and the caller tests
// failed() once at the end.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class VClass;
class VContainer;
class VObject;
class VString;

class VArchiver {
public:
    enum Mode { Read, Create };

    static constexpr std::int32_t maxStringLength = 16 * 1024 * 1024;
    static constexpr std::int64_t maxBlockBytes = std::int64_t(1) << 30;
    static constexpr int maxNesting = 32;

    VArchiver() = default;
    VArchiver(const char* name, Mode mode) { open(name, mode); }
    ~VArchiver();
    VArchiver(const VArchiver&) = delete;
    VArchiver& operator=(const VArchiver&) = delete;

    // Opens name (a `\` read as `/`) for reading an existing file or for creating it
    // anew; closes any file held before. False when it cannot be opened.
    bool open(const char* name, Mode mode);
    // Closes the file; false when the archive had failed or the last writes could not
    // be flushed.
    bool close();
    bool isOpen() const { return file_ != nullptr; }
    bool failed() const { return failed_; }
    bool isReading() const { return mode_ == Read; }
    const std::string& name() const { return name_; }

    // Bytes left to read (0 when writing, failed or closed).
    std::int64_t remaining() const;
    // True when n more bytes can be read; otherwise the archive fails.
    bool require(std::int64_t n);
    // Marks the archive failed (a reader found data it refuses).
    void fail() { failed_ = true; }

    bool putInteger(std::int32_t v);
    bool putDouble(double v);
    bool putString(const char* text);  // null writes the absent string
    bool putString(const std::string& text);
    bool putString(const VString& text);
    int putBytes(const void* data, int n);  // answers the count written
    bool putContainer(const VContainer& c);
    bool putObject(const VObject* obj);  // null writes the empty class name

    bool getInteger(std::int32_t& v);
    std::int32_t getInteger();
    bool getDouble(double& v);
    double getDouble();
    bool getString(std::string& text);
    bool getString(VString& text);
    int getBytes(void* data, int n);  // answers the count read
    bool getContainer(VContainer& c);
    // Reads an object written by putObject. Answers null for the empty name; on a
    // refused or unreadable object the archive fails and null is answered (ok false).
    VObject* getObject(bool* ok = nullptr);

    // Classes that getObject may create for this file (exact classes; none by default).
    void allowClass(const VClass& c);
    bool isAllowed(const VClass& c) const;

private:
    bool writeRaw(const void* data, std::size_t n);
    bool readRaw(void* data, std::size_t n);

    std::FILE* file_ = nullptr;
    Mode mode_ = Read;
    bool failed_ = false;
    std::string name_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    int nesting_ = 0;
    std::vector<const VClass*> allowed_;
};
