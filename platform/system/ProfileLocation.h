#pragma once
// Where per-user settings live. Programs written for another platform keep their settings
// beside the program and in a user-wide profile; here both go to the user's configuration
// directory, "$XDG_CONFIG_HOME/numora/" or, when that variable is unset, empty or not an
// absolute path, "~/.config/numora/" (the home directory from $HOME, else the password
// database). The user-wide profile is the file "profile.ini" there.

#include <string>
#include <string_view>

namespace numora {

// The directory, ending in "/"; "" when no home directory can be found.
std::string userConfigDirectory();

// fileName inside userConfigDirectory() ("" when there is none).
std::string userSettingsPath(std::string_view fileName);

// The user-wide profile file.
std::string userProfilePath();

// Creates userConfigDirectory() and its missing parents; true when it exists afterwards.
bool ensureUserConfigDirectory();

// The user-wide profile's value of key in section, fallback when absent.
std::string readUserProfileString(std::string_view section, std::string_view key, std::string_view fallback);

// Writes key in section of the user-wide profile, creating the directory when needed.
bool writeUserProfileString(std::string_view section, std::string_view key, std::string_view value);

}  // namespace numora
