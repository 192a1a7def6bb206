/*
 * Reads and writes one source at a time, either an in-memory copy of text or a C stream opened
 * from the stored path and mode, because every setter and opener calls close first. Opening adopts
 * the stream and measures its size once, and later only writes can make that size larger. The text
 * source keeps its own cursor and mirrors it into position_. Reads go through rawGet and rawUnget,
 * and getChar and ungetChar share lastReadAtEnd_ so that an unget after a failed read does not
 * step back.
 */
#include "common/NumoFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "platform/system/DebugOutput.h"
#include "platform/system/FileAccess.h"

const VClass NumoFile::classInfo("NumoFile", vclassFactory<NumoFile>(), sizeof(NumoFile), {&VObject::classInfo});

namespace {

// The stream mode for a caller's mode text: r, w or a, then at most one each of +, b
// and t, always opened binary. Anything else (such as the C library's own extensions,
// which a program's text must not reach) is refused with an empty result.
std::string streamMode(const char* mode) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return std::string();
    bool plus = false, b = false, t = false;
    for (const char* p = mode + 1; *p; ++p) {
        bool* seen = *p == '+' ? &plus : *p == 'b' ? &b : *p == 't' ? &t : nullptr;
        if (!seen || *seen) return std::string();
        *seen = true;
    }
    // Example: "w+t" gives "w+b"; t is accepted but dropped, and b is always added.
    std::string out(1, mode[0]);
    if (plus) out += '+';
    out += 'b';
    return out;
}

// Keeps sizes and positions in int range; a failed ftell (-1) becomes 0.
int clampToInt(long long v) { return v < 0 ? 0 : (v > INT_MAX ? INT_MAX : static_cast<int>(v)); }

}  // namespace

NumoFile::NumoFile(const VString& text) : text_(std::make_unique<VString>(text.str())) { size_ = text_->length(); }

NumoFile::~NumoFile() { close(); }

void NumoFile::setName(const char* path) {
    // The new name takes effect at the next open, never on a stream already open.
    close();
    path_.setPath(path ? path : "");
}

void NumoFile::setMode(const char* mode) {
    close();
    mode_.puts(mode ? mode : "");
}

std::FILE* NumoFile::open() { return openStream(false); }

std::FILE* NumoFile::openDevice() { return openStream(true); }

std::FILE* NumoFile::openStream(bool device) {
    close();
    // An empty path fails silently; only a refused mode reports a fault.
    if (path_.isEmpty()) return nullptr;
    std::string m = streamMode(mode_.gets());
    if (m.empty()) {
        reportFault();
        return nullptr;
    }
    std::FILE* f =
        device ? numora::openCharacterDevice(path_.gets(), m.c_str()) : numora::openStream(path_.gets(), m.c_str());
    return f != nullptr ? adopt(f) : nullptr;
}

std::FILE* NumoFile::openRegular() {
    close();
    if (path_.isEmpty()) return nullptr;
    std::FILE* f = numora::openStream(path_.gets(), "rb");
    return f != nullptr ? adopt(f) : nullptr;
}

std::FILE* NumoFile::adopt(std::FILE* f) {
    stream_ = f;
    position_ = 0;
    // The size is found by seeking to the end and back. If that seek fails, size_ is 0, so atEnd
    // reports the end at once.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        size_ = clampToInt(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
    } else {
        size_ = 0;
    }
    lastReadAtEnd_ = false;
    return stream_;
}

void NumoFile::close() {
    text_.reset();
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    position_ = 0;
    size_ = 0;
    textPosition_ = 0;
    lastReadAtEnd_ = false;
}

void NumoFile::setText(const char* text) {
    close();
    text_ = std::make_unique<VString>(text ? text : "");
    size_ = text_->length();
}

int NumoFile::size() {
    // Order of precedence: the text's length, then the open stream's measured size, then stat of
    // the path. Anything that is not a regular file counts as 0.
    if (text_) return text_->length();
    if (stream_) return size_;
    // Measured without opening: opening with a write mode would empty the file.
    if (path_.isEmpty()) return 0;
    struct stat st;
    if (stat(path_.gets(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return clampToInt(st.st_size);
}

void NumoFile::syncPosition() {
    if (text_) {
        position_ = textPosition_;
    } else if (stream_) {
        long p = std::ftell(stream_);
        // A failed ftell keeps the previous position.
        position_ = p < 0 ? position_ : clampToInt(p);
    }
}

int NumoFile::seek(int pos) {
    lastReadAtEnd_ = false;
    if (text_) {
        int len = text_->length();
        // Example with length 10: seek(12) gives 10, and seek(0) or seek(-3) gives 0.
        textPosition_ = pos >= len ? len : (pos < 1 ? 0 : pos);
        syncPosition();
        return position_;
    }
    if (!stream_) return 0;
    // The seek's result is not checked; the returned position comes from ftell.
    std::fseek(stream_, pos, SEEK_SET);
    syncPosition();
    return position_;
}

bool NumoFile::atEnd() const {
    if (text_) return textPosition_ >= text_->length();
    if (!stream_) return true;
    return position_ >= size_ || std::feof(stream_) != 0;
}

int NumoFile::rawGet() {
    if (text_) {
        if (textPosition_ >= text_->length()) return -1;
        // Read as unsigned so that bytes above 127 never equal the -1 end marker.
        int c = static_cast<unsigned char>(text_->str()[std::size_t(textPosition_++)]);
        position_ = textPosition_;
        return c;
    }
    if (!stream_) return -1;
    int c = std::fgetc(stream_);
    // Counted per byte here, without ftell, so atEnd can compare it with size_.
    if (c != EOF) ++position_;
    return c == EOF ? -1 : c;
}

void NumoFile::rawUnget() {
    if (text_) {
        if (textPosition_ > 0) --textPosition_;
        position_ = textPosition_;
    } else if (stream_) {
        // A failed step back leaves position_ as it was.
        if (std::fseek(stream_, -1, SEEK_CUR) == 0) syncPosition();
    }
}

int NumoFile::getChar() {
    int c = rawGet();
    lastReadAtEnd_ = c < 0;
    // At the end, the text source gives 0 and the stream gives -1. Text bytes come back
    // sign-extended.
    if (text_) return c < 0 ? 0 : static_cast<signed char>(static_cast<unsigned char>(c));
    return c;
}

int NumoFile::ungetChar(int ch) {
    // A read that hit the end consumed nothing, so stepping back would give up a real character.
    if (!lastReadAtEnd_) rawUnget();
    lastReadAtEnd_ = false;
    return ch;
}

int NumoFile::peekChar() {
    if (text_) {
        if (textPosition_ >= text_->length()) return 0;
        return static_cast<signed char>(text_->str()[std::size_t(textPosition_)]);
    }
    if (!stream_) return -1;
    int c = std::fgetc(stream_);
    if (c == EOF) return -1;
    std::ungetc(c, stream_);
    return c;
}

int NumoFile::readLine(char* buf, int size) {
    if (!buf || size < 1) return 0;
    buf[0] = '\0';
    lastReadAtEnd_ = false;
    const int limit = size - 1;  // characters that fit before the zero
    int n = 0;
    while (n < limit) {
        int c = rawGet();
        if (c < 0) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
        // A CR ends the line. A following LF is kept with it, and any other character is pushed
        // back for the next call.
        if (c == '\r') {
            int next = rawGet();
            if (next == '\n') {
                if (n < limit) {
                    buf[n++] = '\n';
                } else if (n > 1) {
                    // No room for the pair: leave both for the next line rather than
                    // splitting CR LF into two line ends.
                    rawUnget();
                    rawUnget();
                    // Example with size 3: "a\r\n" returns "a", and the next call returns "\r\n".
                    --n;
                } else {
                    // The CR filled the only slot (size 2): the LF goes back and arrives alone
                    // next call.
                    rawUnget();
                }
            } else if (next >= 0) {
                rawUnget();
            }
            break;
        }
    }
    // A final ctrlZ is turned into "\r\n".
    if (n > 0 && buf[n - 1] == ctrlZ) {
        if (n < limit) {
            buf[n - 1] = '\r';
            buf[n++] = '\n';
        } else if (n > 1) {
            rawUnget();  // the Ctrl-Z becomes the next call's "\r\n"
            --n;
        } else {
            // With room for one character only, the ctrlZ becomes "\n".
            buf[0] = '\n';
        }
    }
    buf[n] = '\0';
    // strlen is used, so a zero byte inside the line shortens the count returned.
    return static_cast<int>(std::strlen(buf));
}

int NumoFile::read(char* buf, int n) {
    if (!buf || n <= 0) return 0;
    lastReadAtEnd_ = false;
    if (text_) {
        int k = text_->length() - textPosition_;
        // Copies at most the text that remains, and adds a terminator only when fewer than n bytes
        // were copied.
        if (k > n) k = n;
        if (k > 0) std::memcpy(buf, text_->str().data() + textPosition_, std::size_t(k));
        textPosition_ += k;
        position_ = textPosition_;
        if (k < n) buf[k] = '\0';
        return k;
    }
    if (!stream_) {
        reportFault();
        return 0;
    }
    std::size_t got = std::fread(buf, 1, std::size_t(n), stream_);
    position_ += static_cast<int>(got);
    // Any short read reports a fault, plain end of file included.
    if (got != std::size_t(n)) reportFault();
    return static_cast<int>(got);
}

int NumoFile::write(const char* buf, int n) {
    // The text source can't be written; that case, like no stream at all, reports a fault.
    if (!stream_ || text_) {
        reportFault();
        return 0;
    }
    if (!buf || n <= 0) return 0;
    std::size_t put = std::fwrite(buf, 1, std::size_t(n), stream_);
    syncPosition();
    // Only a write makes the file longer; a seek past its end leaves the size alone.
    if (put > 0 && position_ > size_) size_ = position_;
    if (put != std::size_t(n)) reportFault();
    return static_cast<int>(put);
}

int NumoFile::flush() { return stream_ ? std::fflush(stream_) : 0; }

void NumoFile::reportFault() { numora::debugPrintf("debugHelp: %s - %d\r\n", "NUMO_FILE", 616); }
