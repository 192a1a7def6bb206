/*
 * Points XDG_CONFIG_HOME at a new scratch folder while the object lives, then restores or unsets
 * the variable and deletes the folder.
 */
#include "support/controls/ConfigFolder.h"

#include <stdlib.h>

#include <filesystem>

namespace controltest {

ConfigFolder::ConfigFolder() {
    char pattern[] = "/tmp/numora-controls-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then names the new folder.
    path_ = mkdtemp(pattern) != nullptr ? pattern : "";
    if (const char* old = getenv("XDG_CONFIG_HOME")) {
        hadValue_ = true;
        saved_ = old;
    }
    setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
}

ConfigFolder::~ConfigFolder() {
    if (hadValue_)
        setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace controltest
