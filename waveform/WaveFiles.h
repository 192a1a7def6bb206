#pragma once
// File access of the waveform files. Readers take a whole file into memory (regular
// files only, within a size limit, never blocking on a FIFO) and decode it from there.
// Writers build the whole file first and then replace the target through a fresh
// temporary file beside it and a rename, so a failed write never destroys the previous
// file and is always reported.

#include <cstdint>
#include <string>

enum class FileRead { Ok, Missing, Unreadable, TooLarge };

FileRead readWholeFile(const std::string& path, std::size_t limit, std::string& out);

// Writes data to path through a temporary file and a rename; false on any failure.
bool replaceFile(const std::string& path, const std::string& data);

// Writes data into a new file at path created exclusively (an existing file or link of
// that name, left by an earlier run, is removed first; a link is never followed).
bool writeNewFile(const std::string& path, const std::string& data);

// Reads path without following a link at its last component.
bool readNoFollow(const std::string& path, std::size_t limit, std::string& out);
