/*
 * Reads and writes archive items on a stdio file in a fixed little-endian byte order, independent
 * of the host. Items pass through writeRaw and readRaw (getBytes reads directly), which advance
 * position_ and turn the first short transfer into the sticky failed_ flag. Every length read from
 * the file is checked against remaining() before memory is allocated. Objects are written as a
 * class name followed by their storeOn items and read back only for classes in allowed_, with
 * NestingGuard bounding recursion.
 */
#include "platform/classlib/VArchiver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/classlib/VClass.h"
#include "platform/classlib/VContainer.h"
#include "platform/classlib/VObject.h"
#include "platform/classlib/VString.h"
#include "platform/system/FileAccess.h"
#include "platform/system/PathText.h"

namespace {

constexpr std::int32_t maxClassNameLength = 255;

void encode32(unsigned char* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t decode32(const unsigned char* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(in[i]) << (8 * i);
    return v;
}

// Counts nested object reads or writes and refuses to go deeper than the limit.
class NestingGuard {
public:
    // The depth is raised even when over the limit, so the destructor's decrement always balances
    // it; with limit 32 the 33rd nested call is refused.
    NestingGuard(int& depth, int limit) : depth_(depth), ok_(++depth <= limit) {}
    ~NestingGuard() { --depth_; }
    bool ok() const { return ok_; }

private:
    int& depth_;
    bool ok_;
};

}  // namespace

VArchiver::~VArchiver() { close(); }

bool VArchiver::open(const char* name, Mode mode) {
    close();
    failed_ = false;
    position_ = 0;
    size_ = 0;
    nesting_ = 0;
    mode_ = mode;
    // A null name, or one that maps to empty, fails without touching a file, leaving a closed
    // archive that is not marked failed.
    name_ = name ? numora::mapPath(name) : std::string();
    if (name_.empty()) return false;
    // The open never waits on a FIFO: a reader takes regular files only, a writer also a
    // character device (/dev/null, /dev/full).
    file_ = numora::openStream(name_, mode == Read ? "rb" : "wb", mode == Create);
    if (!file_) return false;
    // Only a reader records the size, which remaining() and require() check every read against; a
    // failed fstat closes the file again.
    if (mode == Read) {
        struct stat st;
        if (fstat(fileno(file_), &st) != 0) {
            std::fclose(file_);
            file_ = nullptr;
            return false;
        }
        size_ = st.st_size;
    }
    return true;
}

bool VArchiver::close() {
    if (!file_) return !failed_;
    // Only a writer's failed fclose counts, since buffered data may then be lost; a reader's close
    // result is ignored.
    if (std::fclose(file_) != 0 && mode_ == Create) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

std::int64_t VArchiver::remaining() const {
    if (!file_ || failed_ || mode_ != Read) return 0;
    return size_ > position_ ? size_ - position_ : 0;
}

bool VArchiver::require(std::int64_t n) {
    // A negative n or more than is left fails the archive, so an oversized length from the file is
    // refused before allocation.
    if (n < 0 || n > remaining()) {
        failed_ = true;
        return false;
    }
    return true;
}

bool VArchiver::writeRaw(const void* data, std::size_t n) {
    // Writing on a reader, on a closed archive or after a failure is itself a failure, which keeps
    // failed_ sticky.
    if (!file_ || failed_ || mode_ != Create) {
        failed_ = true;
        return false;
    }
    if (n == 0) return true;
    std::size_t done = std::fwrite(data, 1, n, file_);
    position_ += std::int64_t(done);
    if (done != n) failed_ = true;
    return !failed_;
}

bool VArchiver::readRaw(void* data, std::size_t n) {
    if (!require(std::int64_t(n))) return false;
    if (n == 0) return true;
    std::size_t done = std::fread(data, 1, n, file_);
    position_ += std::int64_t(done);
    if (done != n) {
        failed_ = true;
        // The unread tail is zeroed, so a short read hands back zeros past the bytes that arrived.
        std::memset(static_cast<unsigned char*>(data) + done, 0, n - done);
    }
    return !failed_;
}

// ---- writing

bool VArchiver::putInteger(std::int32_t v) {
    unsigned char b[4];
    encode32(b, static_cast<std::uint32_t>(v));
    return writeRaw(b, 4);
}

bool VArchiver::putDouble(double v) {
    std::uint64_t bits;
    // The double's bits are stored as two 32-bit halves, low half first, giving the same eight
    // little-endian bytes on any host.
    std::memcpy(&bits, &v, 8);
    unsigned char b[8];
    encode32(b, static_cast<std::uint32_t>(bits));
    encode32(b + 4, static_cast<std::uint32_t>(bits >> 32));
    return writeRaw(b, 8);
}

bool VArchiver::putString(const char* text) { return text ? putString(std::string(text)) : putInteger(0); }

bool VArchiver::putString(const std::string& text) {
    if (text.size() > std::size_t(maxStringLength)) {
        failed_ = true;
        return false;
    }
    if (!putInteger(static_cast<std::int32_t>(text.size()))) return false;
    if (text.empty()) return true;
    // Example: "ab" is written as 02 00 00 00 then 'a' 'b' 0, seven bytes in all; the empty string
    // is just four zero bytes.
    return writeRaw(text.c_str(), text.size() + 1);  // the text and its zero byte
}

bool VArchiver::putString(const VString& text) { return putString(text.str()); }

int VArchiver::putBytes(const void* data, int n) {
    if (n <= 0 || !data) return 0;
    std::int64_t before = position_;
    writeRaw(data, std::size_t(n));
    return static_cast<int>(position_ - before);
}

bool VArchiver::putContainer(const VContainer& c) {
    // Both integers are written even after a failure, when they do nothing; the sticky flag
    // decides the result.
    putInteger(c.count());
    putInteger(c.elementSize());
    if (c.count() > 0) writeRaw(c.data(), std::size_t(c.count()) * std::size_t(c.elementSize()));
    return !failed_;
}

bool VArchiver::putObject(const VObject* obj) {
    // Counts this call even for a null object; at most maxNesting nested putObject calls succeed.
    NestingGuard guard(nesting_, maxNesting);
    if (!guard.ok()) {
        failed_ = true;
        return false;
    }
    if (!obj) return putInteger(0);
    if (!putString(obj->iam()->name())) return false;
    return obj->storeOn(*this) && !failed_;
}

// ---- reading

bool VArchiver::getInteger(std::int32_t& v) {
    unsigned char b[4] = {0, 0, 0, 0};
    bool ok = readRaw(b, 4);
    v = ok ? static_cast<std::int32_t>(decode32(b)) : 0;
    return ok;
}

std::int32_t VArchiver::getInteger() {
    std::int32_t v;
    getInteger(v);
    return v;
}

bool VArchiver::getDouble(double& v) {
    unsigned char b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool ok = readRaw(b, 8);
    std::uint64_t bits = ok ? (std::uint64_t(decode32(b + 4)) << 32) | decode32(b) : 0;
    std::memcpy(&v, &bits, 8);
    return ok;
}

double VArchiver::getDouble() {
    double v;
    getDouble(v);
    return v;
}

bool VArchiver::getString(std::string& text) {
    text.clear();
    std::int32_t len = 0;
    if (!getInteger(len)) return false;
    if (len == 0) return true;
    // The length must fit the fixed limit and the bytes left, counting the zero byte, before buf
    // is allocated; L = 5 needs 6 bytes left.
    if (len < 0 || len > maxStringLength || !require(std::int64_t(len) + 1)) {
        failed_ = true;
        return false;
    }
    std::string buf(std::size_t(len) + 1, '\0');
    if (!readRaw(buf.data(), buf.size())) return false;
    if (buf.back() != '\0') {  // the text must end in its zero byte
        failed_ = true;
        return false;
    }
    buf.pop_back();
    text = std::move(buf);
    return true;
}

bool VArchiver::getString(VString& text) { return getString(text.str()); }

int VArchiver::getBytes(void* data, int n) {
    // A request for n > 0 bytes that cannot start (null data, no file, failed or writing) fails
    // the archive; n <= 0 just returns 0.
    if (n <= 0 || !data || !file_ || failed_ || mode_ != Read) {
        if (n > 0) failed_ = true;
        return 0;
    }
    // A short file gives what it has; the archive then counts as failed.
    std::size_t want = std::size_t(n);
    // Reads at most what is left: n = 10 with 4 bytes left reads 4, returns 4 and fails because 4
    // != 10.
    std::size_t avail = std::size_t(std::min<std::int64_t>(remaining(), n));
    std::size_t done = avail ? std::fread(data, 1, avail, file_) : 0;
    position_ += std::int64_t(done);
    if (done != want) failed_ = true;
    return static_cast<int>(done);
}

bool VArchiver::getContainer(VContainer& c) {
    std::int32_t count = 0, elementSize = 0;
    // Remembered so an empty container read back keeps its element size when the archive stored 0.
    int oldSize = c.elementSize();
    c.clear();
    if (!getInteger(count) || !getInteger(elementSize)) return false;
    if (count < 0 || elementSize < 0 || (count > 0 && elementSize == 0)) {
        failed_ = true;
        return false;
    }
    // Multiplied in 64 bits so two 32-bit values cannot overflow; 1000 x 8 = 8000 bytes must fit
    // both maxBlockBytes and what is left.
    std::int64_t bytes = std::int64_t(count) * elementSize;
    if (bytes > maxBlockBytes || !require(bytes)) {
        failed_ = true;
        return false;
    }
    if (count == 0) {
        c.reset(elementSize > 0 ? elementSize : oldSize);
        return true;
    }
    std::vector<unsigned char> buf(static_cast<std::size_t>(bytes));
    if (!readRaw(buf.data(), buf.size())) return false;
    c.assign(count, elementSize, buf.data());
    return true;
}

VObject* VArchiver::getObject(bool* ok) {
    if (ok) *ok = false;
    NestingGuard guard(nesting_, maxNesting);
    if (!guard.ok()) {
        failed_ = true;
        return nullptr;
    }
    std::int32_t len = 0;
    if (!getInteger(len)) return nullptr;
    if (len == 0) {
        if (ok) *ok = true;
        return nullptr;
    }
    // Length 0 was the null object; otherwise the name needs 1 to 255 characters plus its zero
    // byte, all within the file.
    if (len < 0 || len > maxClassNameLength || !require(std::int64_t(len) + 1)) {
        failed_ = true;
        return nullptr;
    }
    std::string name(std::size_t(len) + 1, '\0');
    if (!readRaw(name.data(), name.size()) || name.back() != '\0') {
        failed_ = true;
        return nullptr;
    }
    name.pop_back();
    const VClass* c = VClass::find(name.c_str());
    if (!c || !isAllowed(*c)) {
        failed_ = true;
        return nullptr;
    }
    // The unique_ptr deletes a half-read object on every failure path below; only success hands it
    // to the caller.
    std::unique_ptr<VObject> obj(c->create());
    if (!obj) {
        failed_ = true;
        return nullptr;
    }
    // readFrom may report success while an inner read failed, so failed_ is checked too.
    if (!obj->readFrom(*this) || failed_) {
        failed_ = true;
        return nullptr;
    }
    if (ok) *ok = true;
    return obj.release();
}

void VArchiver::allowClass(const VClass& c) {
    if (!isAllowed(c)) allowed_.push_back(&c);
}

bool VArchiver::isAllowed(const VClass& c) const {
    // Compared by address, so a subclass of an allowed class is not itself allowed.
    return std::find(allowed_.begin(), allowed_.end(), &c) != allowed_.end();
}
