#pragma once
// Directory listing and case-blind file lookup. File names on the search list are
// matched without regard to case, as the language's programs expect, while the file
// system here is case-sensitive: listings therefore keep each entry's real on-disk name
// (used for opening and for showing) and compare through lower-cased keys only.
// Wildcard patterns follow the search patterns programs use: `*` any run of characters,
// `?` one character, matched case-blind; "*.*" matches every name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace numora {

struct DirectoryEntry {
    std::string name;  // real on-disk name
    bool isDirectory = false;
};

// True when name matches the wildcard pattern (case-blind). An empty pattern matches all.
bool matchesPattern(std::string_view name, std::string_view pattern);

// Entries of dir (a `\` read as `/`; empty means the current directory) whose names
// match pattern ("." and ".." included as the search reports them; directories before
// the pattern's last `/` are searched from dir), sorted with
// collateNames. An unreadable or missing directory gives an empty list.
std::vector<DirectoryEntry> listDirectory(std::string_view dir, std::string_view pattern);

// The real on-disk name of the entry of dir that equals name case-blind: the exact name
// when it exists, else the first case-blind match in byte order; nothing when none.
std::optional<std::string> findRealName(std::string_view dir, std::string_view name);

// dir joined with the real name of name (as findRealName finds it); nothing when none.
std::optional<std::string> findRealPath(std::string_view dir, std::string_view name);

// The process's current directory ("" when it cannot be read).
std::string currentDirectory();

}  // namespace numora
