#pragma once
// OutsideProgram - runs an independent reader of our files (wmf2svg, say) by
// its full path, without a shell, and answers its exit status (-1 when it
// could not be started or did not exit normally). Its output is discarded.

#include <string>
#include <vector>

namespace controltest {

int runOutsideProgram(std::vector<std::string> args);

// The whole content of a file, empty when it cannot be read.
std::vector<unsigned char> fileBytes(const std::string& path);

}  // namespace controltest
