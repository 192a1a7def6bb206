#pragma once
// A scratch directory for the IDE's tests: made on construction, removed with
// everything in it on destruction, and made the working directory on enter()
// until then (the IDE reads and writes its files there).

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace idetest {

class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/numora-ide-XXXXXX";
        path_ = mkdtemp(pattern) != nullptr ? pattern : "";
        old_ = std::filesystem::current_path();
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    void enter() { std::filesystem::current_path(path_); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string p = path_ + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static void write(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string path_;
    std::filesystem::path old_;
};

}  // namespace idetest
