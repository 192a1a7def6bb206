/*
 * Answers whether a file can be opened for reading, trying the name as given and then that name
 * inside each colon-separated directory of PATH, in order.
 */
#include "engine/core/SystemPathSearch.h"

#include <cstdlib>
#include <string>

#include "common/NumoFile.h"

namespace {
// Counts every PATH entry looked at, empty ones included.
constexpr int maxEntries = 100;
}  // namespace

bool SystemPathSearch::fileExists(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    NumoFile file;
    file.setName(path);
    file.setMode("r");
    const bool open = file.open() != nullptr;
    file.close();
    return open;
}

bool SystemPathSearch::findFileOnSystemPath(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    if (fileExists(name)) return true;
    const char* env = std::getenv("PATH");
    std::string list = env != nullptr ? env : "";
    // The trailing colon ends the last entry, so find always stops inside the list; an unset PATH
    // becomes one empty entry, skipped.
    list += ':';
    size_t at = 0;
    for (int entries = 0; entries < maxEntries && at < list.size(); ++entries) {
        size_t stop = list.find(':', at);
        std::string dir = list.substr(at, stop - at);
        at = stop + 1;
        if (dir.empty()) continue;
        if (dir.back() != '/') dir += '/';
        if (fileExists((dir + name).c_str())) return true;
    }
    return false;
}
