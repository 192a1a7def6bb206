#pragma once
// Whole-file access shared by everything that keeps files of its own (workspaces, pictures,
// settings, waveform files). Readers take a whole file into memory (regular files only, within
// a size limit, never blocking on a FIFO). A file is replaced through a fresh temporary beside
// it (a short name of its own, so any file name leaves room for it) and a rename, so a failed
// write never destroys the previous file and is always reported; a write that would pass the
// file-size limit fails as one on a full disk does, rather than ending the process. Only a
// file the user may write is replaced, although a rename needs only its folder to be writable.
// A replaced file stays the file it was but for its contents: its permissions, owner and group
// and its other names (hard links). Where a rename would change any of them, or the folder
// takes no new file, the file is written in place, as a plain write would (from the
// temporary, once whole, where there is one).

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace numora {

enum class FileRead { Ok, Missing, Unreadable, TooLarge };

// Reads the whole regular file at path into out, refusing more than limit bytes.
FileRead readWholeFile(const std::string& path, std::size_t limit, std::string& out);

// Reads path without following a link at its last component.
bool readNoFollow(const std::string& path, std::size_t limit, std::string& out);

// Opens path as std::fopen does with mode (r, w or a, then + and b), binary, but never
// waits: a FIFO would hold the open until another process opened its other end. Only a
// regular file (or one the mode creates) is opened; a FIFO, socket or directory, and a
// device unless devicesToo (a serial port), is refused with errno EINVAL and nothing left
// open. A device opened is unbuffered, so each write reaches it at once.
std::FILE* openStream(const std::string& path, const char* mode, bool devicesToo = false);

// Opens path as openStream does, but only when it names a character device (a serial port):
// nothing is created or emptied, whatever the mode, and any other file is refused with errno
// ENODEV.
std::FILE* openCharacterDevice(const std::string& path, const char* mode);

// Writes all of data to fd, retrying short writes and interrupted calls; false (EFBIG) for data
// that would pass the file-size limit.
bool writeAll(int fd, const std::string& data);

// Writes data to path as replaceFileBy does.
bool replaceFile(const std::string& path, const std::string& data);

// Hands one piece of a file's contents on; false when it could not be written.
using FilePiece = std::function<bool(const void* data, std::size_t size)>;

// Writes the regular file at path through a temporary file and a rename (see above), with
// contents that produce gives piece by piece through put (a large file is never gathered in
// memory first); produce answers false to give up. False on any failure, with no temporary
// left; a file not written whole leaves what was at path as it was, unless its folder takes
// no new file (then it is left as far as it was written). A file the user may not write is
// refused, and so is a path naming anything but a regular file or nothing (a FIFO, a device,
// a directory); a link is followed, so the file it names is the one replaced (a link to a
// missing file makes that file). A new file's permissions are 0666 less the umask, as for
// any new file.
bool replaceFileBy(const std::string& path, const std::function<bool(const FilePiece& put)>& produce);

// A replacement written through a stream, for records written one by one: a fresh
// temporary (temp gets its name) beside the file path names (target gets it: path, or the
// file a link names), made as replaceFileBy makes it. Null, with nothing
// left, when none can be made, path names anything but a regular file or nothing, or the
// user may not write the file. A file written in place gets the stream on itself, and
// temp stays empty.
std::FILE* openReplacement(const std::string& path, std::string& temp, std::string& target);
// Ends a replacement: with keep, its data reach the disk and the temporary is renamed over
// target; on any failure, and without keep, the temporary is removed and target is untouched
// (unless written in place). Answers whether target now holds what was written.
bool finishReplacement(std::FILE* stream, const std::string& temp, const std::string& target, bool keep);

// Writes data into a new file at path created exclusively (an existing file or link of
// that name, left by an earlier run, is removed first; a link is never followed).
bool writeNewFile(const std::string& path, const std::string& data);

}  // namespace numora
