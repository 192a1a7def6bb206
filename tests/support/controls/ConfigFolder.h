#pragma once
// ConfigFolder - a fresh configuration folder for the controls' tests: while it
// lives, XDG_CONFIG_HOME points at a new scratch directory, so the registry
// file of the user's controls that a test writes is its own and the user's is
// never touched. The variable and the folder are put back and removed after.

#include <string>

namespace controltest {

class ConfigFolder {
public:
    ConfigFolder();
    ~ConfigFolder();
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string saved_;
    bool hadValue_ = false;
};

}  // namespace controltest
