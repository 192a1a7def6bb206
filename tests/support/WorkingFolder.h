#pragma once
// WorkingFolder - the process's working folder set to a folder for the life of a test
// step and given back afterwards, for tests of what a program does with files found in
// its working folder.

#include <filesystem>

class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingFolder() { std::filesystem::current_path(old_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path old_;
};
