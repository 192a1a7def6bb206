#pragma once
// Whole-file access shared by everything that keeps files of its own (settings,
// waveform files). Readers take a whole file into memory (regular files only, within
// a size limit, never blocking on a FIFO). A file is replaced through a fresh
// temporary beside it and a rename, so a failed write never destroys the previous
// file and is always reported.

#include <cstddef>
#include <string>

namespace numora {

enum class FileRead { Ok, Missing, Unreadable, TooLarge };

// Reads the whole regular file at path into out, refusing more than limit bytes.
FileRead readWholeFile(const std::string& path, std::size_t limit, std::string& out);

// Reads path without following a link at its last component.
bool readNoFollow(const std::string& path, std::size_t limit, std::string& out);

// Writes all of data to fd, retrying short writes and interrupted calls.
bool writeAll(int fd, const std::string& data);

// Writes data to path through a temporary file and a rename, keeping the old file's
// permissions (0644 for a new one); false on any failure, with no temporary left.
bool replaceFile(const std::string& path, const std::string& data);

// Writes data into a new file at path created exclusively (an existing file or link of
// that name, left by an earlier run, is removed first; a link is never followed).
bool writeNewFile(const std::string& path, const std::string& data);

}  // namespace numora
