/*
 * Resolves the names of files that commands read against a search list: the current directory,
 * then the entries of the _NUMOPATH text. directories splits that text at semicolons; candidates
 * tests a name holding a directory directly, and otherwise asks findRealPath in each directory;
 * locate and open take the first hit. open skips the search entirely for the writing modes.
 */
#include "engine/library/SearchPathFile.h"

#include <sys/stat.h>

#include <cstring>

#include "common/NumoFile.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolTable.h"
#include "platform/system/DirectoryListing.h"
#include "platform/system/PathText.h"

namespace {

// Only existence is tested; a directory of that name also counts.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isWriteMode(const char* mode) {
    // Only these three exact strings count as writing; modes such as "a" or "r+" go through the
    // search.
    return std::strcmp(mode, "w") == 0 || std::strcmp(mode, "wb") == 0 || std::strcmp(mode, "w+") == 0;
}

}  // namespace

std::vector<std::string> SearchPathFile::directories(const QalixProgram& engine) {
    // The empty string first stands for the current directory, which is searched even when there
    // is no search list.
    std::vector<std::string> out{std::string()};
    const std::string list = engine.globalTable != nullptr ? engine.globalTable->searchPathText() : std::string();
    size_t start = 0;
    while (start < list.size()) {
        size_t stop = list.find(';', start);
        if (stop == std::string::npos) stop = list.size();
        std::string dir = numora::mapPath(list.substr(start, stop - start));
        start = stop + 1;
        // Empty pieces, from ";;" or a trailing ";", are dropped: "a;;b;" gives "", "a", "b".
        if (!dir.empty()) out.push_back(std::move(dir));
    }
    return out;
}

std::vector<std::string> SearchPathFile::candidates(const QalixProgram& engine, const std::string& name) {
    std::vector<std::string> out;
    const std::string mapped = numora::mapPath(name);
    if (mapped.empty()) return out;
    // A slash after mapping marks a directory part: such a name is only tested, never searched
    // for.
    if (mapped.find('/') != std::string::npos) {
        if (exists(mapped)) out.push_back(mapped);
        return out;
    }
    for (const std::string& dir : directories(engine))
        if (auto found = numora::findRealPath(dir, mapped)) out.push_back(*found);
    return out;
}

std::string SearchPathFile::locate(const QalixProgram& engine, const std::string& name) {
    const std::vector<std::string> found = candidates(engine, name);
    return found.empty() ? numora::mapPath(name) : found.front();
}

bool SearchPathFile::open(const QalixProgram& engine, const std::string& name, const std::string& extension,
                          NumoFile& file, const char* mode) {
    // Closing first means a failed call never leaves an earlier file open.
    file.close();
    if (name.empty()) return false;
    const std::string full = numora::mapPath(name + extension);
    file.setMode(mode);
    if (isWriteMode(mode)) {
        file.setName(full.c_str());
        return file.open() != nullptr;
    }
    for (const std::string& path : candidates(engine, full)) {
        file.setName(path.c_str());
        if (file.openRegular() != nullptr) return true;
    }
    // The file carries the requested name rather than the last candidate tried.
    file.setName(full.c_str());
    return false;
}
