/*
 * Lists directory entries that match a case-blind wildcard and sorts them with collateNames. It
 * also finds a file's real name when the requested name differs from it only in case. Paths go
 * through mapPath, and an empty directory means ".".
 */
#include "platform/system/DirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/system/Collation.h"
#include "platform/system/PathText.h"

namespace numora {
namespace {

// Iterative wildcard match with single-star backtracking: linear memory, no recursion.
bool wildcardMatch(std::string_view name, std::string_view pattern) {
    // A star records where it is in the pattern and the name. On a mismatch the match resumes one
    // name character later. "ab.m" against "*.m" retries at 'b' and then at '.', where ".m"
    // matches.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string directoryPath(std::string_view dir) {
    std::string d = mapPath(dir);
    return d.empty() ? std::string(".") : d;
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string out = mapPath(dir);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    // These patterns skip matching entirely.
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    return wildcardMatch(name, pattern);
}

std::vector<DirectoryEntry> listDirectory(std::string_view dir, std::string_view patternText) {
    std::vector<DirectoryEntry> out;
    // A pattern may name directories before its wildcard part ("sub/*.m").
    std::string pattern = mapPath(patternText);
    std::string path = directoryPath(dir);
    std::size_t slash = pattern.rfind('/');
    if (slash != std::string::npos) {
        std::string sub = pattern.substr(0, slash + 1);
        path = isAbsolutePath(sub) ? sub : joinPath(path, sub);
        pattern.erase(0, slash + 1);
    }
    std::unique_ptr<DIR, DirCloser> d(opendir(path.c_str()));
    if (!d) return out;
    while (dirent* e = readdir(d.get())) {
        std::string_view name(e->d_name);
        if (!matchesPattern(name, pattern)) continue;
        DirectoryEntry entry;
        entry.name.assign(name);
        if (e->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            std::string full = joinPath(path, name);
            entry.isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    // Byte order settles any tie collateNames leaves.
    std::sort(out.begin(), out.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        int c = collateNames(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

std::optional<std::string> findRealName(std::string_view dir, std::string_view name) {
    // A separator would look outside dir, so such names find nothing.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return std::nullopt;
    std::string path = directoryPath(dir);
    struct stat st;
    // An exact name that exists wins without scanning.
    if (stat(joinPath(path, name).c_str(), &st) == 0) return std::string(name);
    std::unique_ptr<DIR, DirCloser> d(opendir(path.c_str()));
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = readdir(d.get())) {
        std::string_view entry(e->d_name);
        // Among several case-blind matches the smallest in byte order is kept, whatever order
        // readdir gives.
        if (equalsCaseBlind(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    return best;
}

std::optional<std::string> findRealPath(std::string_view dir, std::string_view name) {
    std::optional<std::string> real = findRealName(dir, name);
    if (!real) return std::nullopt;
    return joinPath(dir, *real);
}

std::string currentDirectory() {
    std::string buf(4096, '\0');
    // A path longer than the buffer makes getcwd fail, and "" is answered; the resize trims the
    // buffer at the NUL.
    if (!getcwd(buf.data(), buf.size())) return std::string();
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

}  // namespace numora
