// Helpers for the device tests: a private scratch directory per test, whole files
// read and written as bytes, and string results of the engine as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/library/BuiltinChecks.h"

namespace device_checks {

// A directory that lives as long as the object, removed with what it holds.
class ScratchDir {
public:
    ScratchDir() {
        char name[] = "/tmp/numora-devices-XXXXXX";
        const char* made = mkdtemp(name);
        path_ = made != nullptr ? made : "";
    }
    ~ScratchDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The characters of a string variable ("" when it is not one).
inline std::string textOf(EngineHost& host, const char* name) {
    const builtin_checks::Value v = builtin_checks::valueOf(host, name);
    std::string s;
    for (double d : v.data) s += static_cast<char>(static_cast<int>(d));
    return s;
}

// A string literal of the language holding text (quotes doubled).
inline std::string quoted(const std::string& text) { return "'" + doubledQuotes(text) + "'"; }

}  // namespace device_checks
