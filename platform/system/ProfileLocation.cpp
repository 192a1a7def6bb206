/*
 * Finds the per-user configuration directory from $XDG_CONFIG_HOME or the home directory, builds
 * file paths inside it, and reads or writes keys of "profile.ini" there through ProfileFile. When
 * no absolute home can be found, each path helper answers "", and callers turn that into the
 * fallback value or false. Only writing creates the directory chain; reading never touches the
 * disk without a path.
 */
#include "platform/system/ProfileLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/system/ProfileFile.h"

namespace numora {
namespace {

// $HOME is used only when it is absolute; otherwise the home comes from the password database
// entry for the real user id, and "" when neither gives an absolute path.
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    // When the entry does not fit in this buffer, getpwuid_r fails and the answer is "".
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && pw.pw_dir && pw.pw_dir[0] == '/')
        return pw.pw_dir;
    return "";
}

std::string withSlash(std::string dir) {
    // "/home/a" becomes "/home/a/", and "" becomes "/".
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

std::string userConfigDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are not valid for this variable and are ignored.
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "numora/";
    std::string home = homeDirectory();
    if (home.empty()) return "";
    return withSlash(home) + ".config/numora/";
}

std::string userSettingsPath(std::string_view fileName) {
    std::string dir = userConfigDirectory();
    if (dir.empty()) return "";
    return dir + std::string(fileName);
}

std::string userProfilePath() { return userSettingsPath("profile.ini"); }

bool ensureUserConfigDirectory() {
    std::string dir = userConfigDirectory();
    if (dir.empty()) return false;
    // Create each missing component in turn, as mkdir -p does.
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        // For "/home/a/.config/numora/" this stops at each slash, giving "/home", "/home/a",
        // "/home/a/.config", and finally the whole path at pos == size.
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        // EEXIST is also reported when a component exists as a plain file, so the stat below
        // checks that the result is a directory.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string readUserProfileString(std::string_view section, std::string_view key, std::string_view fallback) {
    std::string path = userProfilePath();
    // With no directory, the fallback is answered without touching any file.
    if (path.empty()) return std::string(fallback);
    return ProfileFile::readString(path, section, key, fallback);
}

bool writeUserProfileString(std::string_view section, std::string_view key, std::string_view value) {
    if (!ensureUserConfigDirectory()) return false;
    return ProfileFile::writeString(userProfilePath(), section, key, value);
}

}  // namespace numora
