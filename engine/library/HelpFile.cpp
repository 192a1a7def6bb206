/*
 * Loads the help file into memory and finds a topic by name in its directory, checking every
 * offset and length against the loaded size before reading.
 */
#include "engine/library/HelpFile.h"

#include <strings.h>

#include <cstring>

#include "common/NumoFile.h"

bool HelpFile::load(NumoFile& file) {
    bytes_.clear();
    topics_ = 0;
    const int size = file.size();
    if (size < 0 || size_t(size) > maxFileBytes || file.seek(0) != 0) return false;
    bytes_.resize(size_t(size));
    if (size > 0 && file.read(reinterpret_cast<char*>(bytes_.data()), size) != size) return false;
    if (bytes_.size() < countOffset + 2) return false;
    const uint32_t countPlusOne = word16(countOffset);
    // The stored count is one more than the topic count, so a stored 0 or 1 gives no topics. A
    // stored 11 gives 10 topics, whose directory ends at 63 + 10 * 52 = 583 bytes.
    topics_ = countPlusOne > 0 ? countPlusOne - 1 : 0;
    // The whole directory must lie in the file.
    if (topics_ > 0 && directoryOffset + topics_ * entryBytes > bytes_.size()) return false;
    return true;
}

HelpFile::Result HelpFile::topic(const std::string& word, std::string& text) const {
    text.clear();
    // Entries are scanned in order, and the first matching name wins.
    for (size_t k = 0; k < topics_; ++k) {
        const size_t entry = directoryOffset + k * entryBytes;
        const char* name = reinterpret_cast<const char*>(&bytes_[entry + 5]);
        // The name is read for at most 47 characters.
        const size_t nameBytes = strnlen(name, nameFieldBytes - 1);
        if (nameBytes != word.size() || strncasecmp(name, word.c_str(), nameBytes) != 0) continue;
        const size_t at = word32(entry);
        // at is compared with the size before size - at is formed, so the subtraction cannot wrap.
        if (at > bytes_.size() || bytes_.size() - at < topicHeaderBytes) return Result::Damaged;
        const size_t length = word16(at + 2);
        if (bytes_.size() - at - topicHeaderBytes < length) return Result::Damaged;
        const char* start = reinterpret_cast<const char*>(&bytes_[at + topicHeaderBytes]);
        // The text ends at its length, or at an earlier NUL byte.
        text.assign(start, strnlen(start, length));
        return Result::Found;
    }
    return Result::Missing;
}
