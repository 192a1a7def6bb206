// ScratchDirectory - a fresh directory for tests of commands that read and write files
// in the current directory: the process's working directory moves into it while the
// object lives and comes back afterwards, and the directory is removed.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchDirectory {
public:
    ScratchDirectory() {
        saved_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("numora_files_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::current_path(root_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(root_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return root_; }
    // Makes a directory below the scratch directory and answers its path.
    std::filesystem::path subdirectory(const std::string& name) const {
        std::filesystem::create_directories(root_ / name);
        return root_ / name;
    }

    static void write(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs a command and answers what it printed on standard output; status gets its exit status.
    static std::string capture(const std::string& command, int* status = nullptr) {
        std::string out;
        std::FILE* p = ::popen(command.c_str(), "r");
        if (p == nullptr) return out;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int rc = ::pclose(p);
        if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return out;
    }

private:
    std::filesystem::path saved_;
    std::filesystem::path root_;
};
