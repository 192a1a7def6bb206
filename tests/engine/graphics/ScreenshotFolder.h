#pragma once
// Where the widget tests keep pictures for people to look at (never compared):
// $NUMORA_SCREENSHOT_DIR when set, else screenshots/ in the build tree beside bin/.

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path screenshotFolder() {
    std::error_code ec;
    std::filesystem::path dir;
    if (const char* env = std::getenv("NUMORA_SCREENSHOT_DIR"); env != nullptr && *env != '\0')
        dir = env;
    else
        dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "screenshots";
    std::filesystem::create_directories(dir, ec);
    return dir;
}
