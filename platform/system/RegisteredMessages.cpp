/*
 * Gives each name a number from the range first..last, stored in a process-wide map under a mutex.
 */
#include "platform/system/RegisteredMessages.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace numora {

unsigned RegisteredMessages::registerMessage(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    std::string key(name);
    // Lowercasing the key makes "Copy" and "COPY" share one number.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static std::mutex mutex;
    static std::map<std::string, unsigned> numbers;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = numbers.find(key);
    if (it != numbers.end()) return it->second;
    // Numbers follow the order of first registration: the first name gets 0xC000, the second
    // 0xC001. The 16385th name would get 0x10000, so it gets 0 and is not stored.
    const unsigned number = first + static_cast<unsigned>(numbers.size());
    if (number > last) return 0;
    numbers.emplace(std::move(key), number);
    return number;
}

}  // namespace numora
