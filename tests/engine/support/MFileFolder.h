// MFileFolder - a folder of function files for one test fixture: made under
// the system's temporary folder with the process id in its name (the cases of
// one test program run in processes of their own, side by side), written file
// by file, and removed with the object. searchPath() is the statement that
// puts it on the engine's search path.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/support/EngineHost.h"

class MFileFolder {
public:
    explicit MFileFolder(const std::string& prefix)
        : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
    }
    ~MFileFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    MFileFolder(const MFileFolder&) = delete;
    MFileFolder& operator=(const MFileFolder&) = delete;

    void write(const char* name, const char* text) const { std::ofstream(dir / name, std::ios::binary) << text; }
    std::string searchPath() const { return "_NUMOPATH = '" + dir.string() + "';"; }

    const std::filesystem::path dir;
};

// The first element of a variable's value: -999 when there is no such variable, -998 when
// its value has no elements.
inline double firstElement(EngineHost& host, const char* name) {
    QalixValueRecord rec{};
    if (host.getRecord(name, &rec) != 0) return -999.0;
    const std::vector<double> d = host.elementsOf(rec);
    return d.empty() ? -998.0 : d[0];
}
