#include "platform/system/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace numora {

namespace {

FileRead readFd(int fd, std::size_t limit, std::string& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::Unreadable;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return FileRead::TooLarge;
    }
    out.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return FileRead::Unreadable;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return FileRead::TooLarge;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return FileRead::Ok;
}

}  // namespace

FileRead readWholeFile(const std::string& path, std::size_t limit, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    return readFd(fd, limit, out);
}

bool readNoFollow(const std::string& path, std::size_t limit, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    return fd >= 0 && readFd(fd, limit, out) == FileRead::Ok;
}

namespace {

// What an open accepts at the path: a regular file (created by w and a), a regular file or a
// device, or a character device only (never created nor emptied).
enum class Accept { Regular, RegularOrDevice, CharacterDevice };

std::FILE* openAccepting(const std::string& path, const char* mode, Accept accept) {
    const char first = mode != nullptr ? mode[0] : 0;
    const bool update = mode != nullptr && std::string(mode).find('+') != std::string::npos;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (update ? O_RDWR : first == 'r' ? O_RDONLY : O_WRONLY);
    const bool creates = accept != Accept::CharacterDevice;
    if (first == 'w')
        flags |= creates ? O_CREAT | O_TRUNC : 0;
    else if (first == 'a')
        flags |= creates ? O_CREAT | O_APPEND : O_APPEND;
    else if (first != 'r') {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    const int status = ::fstat(fd, &st) == 0 ? ::fcntl(fd, F_GETFL) : -1;
    const bool accepted = accept == Accept::CharacterDevice ? S_ISCHR(st.st_mode)
                          : accept == Accept::Regular       ? S_ISREG(st.st_mode)
                                                            : S_ISREG(st.st_mode) || S_ISCHR(st.st_mode);
    if (status < 0 || !accepted || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = accept == Accept::CharacterDevice ? ENODEV : EINVAL;
        return nullptr;
    }
    const std::string streamMode = std::string(1, first) + (update ? "+b" : "b");
    std::FILE* f = ::fdopen(fd, streamMode.c_str());
    if (f == nullptr) {
        ::close(fd);
        return nullptr;
    }
    if (S_ISCHR(st.st_mode)) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

}  // namespace

std::FILE* openStream(const std::string& path, const char* mode, bool devicesToo) {
    return openAccepting(path, mode, devicesToo ? Accept::RegularOrDevice : Accept::Regular);
}

std::FILE* openCharacterDevice(const std::string& path, const char* mode) {
    return openAccepting(path, mode, Accept::CharacterDevice);
}

namespace {

bool writeBytes(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The name a write to path makes when nothing is there: path itself, or for a link to a
// missing file the name the link (through any further links) leads to, so the link stays a
// link; empty when the chain cannot be followed.
std::string missingTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : std::string();
        if (!S_ISLNK(st.st_mode)) return {};
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || std::size_t(n) >= link.size()) return {};
        link.resize(std::size_t(n));
        const std::size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return {};
}

// The file a replacement of path writes: path when nothing is there yet, the file a link
// names (so the link stays a link); empty when path names anything but a regular file.
std::string replacementTarget(const std::string& path) {
    if (path.empty()) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? missingTarget(path) : std::string();
    if (!S_ISREG(st.st_mode)) return {};
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : std::string();
}

// A fresh temporary in target's folder with the given permissions: its descriptor, or -1
// with nothing left. Its name is short and fixed in length, so a target whose own name
// is as long as a name may be still has one.
int openTemporary(const std::string& target, mode_t mode, std::string& temp) {
    const std::size_t slash = target.rfind('/');
    temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".numora.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created exclusively: never an existing name
    if (fd < 0) {
        temp.clear();
        return -1;
    }
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        temp.clear();
        return -1;
    }
    return fd;
}

// The regular file target opened to be written over in place, emptied; -1 when it cannot be.
int openInPlace(const std::string& target) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Where a replacement of target is written: a fresh temporary beside it (temp gets its
// name) with target's permissions (0644 for a new one), or -1 with nothing left. A file
// the user may not write is refused, although a rename would need only its folder to be
// writable. An existing file in a folder that takes no new file is written in place
// (temp stays empty), as a plain write would: there is nowhere to keep the old contents.
int openWriting(const std::string& target, std::string& temp) {
    temp.clear();
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return -1;
    const int fd = openTemporary(target, exists ? (st.st_mode & 07777) : 0644, temp);
    if (fd >= 0 || !exists || (errno != EACCES && errno != EPERM)) return fd;
    return openInPlace(target);
}

// Copies the whole file from into the file to, written in place.
bool copyInPlace(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = openInPlace(to);
    bool good = out >= 0;
    char buf[65536];
    while (good) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            good = n == 0;
            break;
        }
        good = writeBytes(out, buf, std::size_t(n));
    }
    ::close(in);
    if (out < 0) return false;
    good = good && ::fsync(out) == 0;
    return ::close(out) == 0 && good;
}

// Ends a replacement whose file is closed: a temporary written whole is renamed over
// target, and removed otherwise; a file written in place (no temporary) is as it was left.
// Where the folder refuses the rename of a file it took (a sticky folder, another user's
// file), the file is written in place from the temporary.
bool settle(bool good, const std::string& temp, const std::string& target) {
    if (temp.empty()) return good;
    if (good && ::rename(temp.c_str(), target.c_str()) == 0) return true;
    good = good && (errno == EPERM || errno == EACCES) && copyInPlace(temp, target);
    ::unlink(temp.c_str());
    return good;
}

// Writes target through a fresh temporary renamed over it (or in place, as openWriting says).
bool replaceThrough(const std::string& target, const std::function<bool(const FilePiece& put)>& produce) {
    if (target.empty()) return false;
    std::string temp;
    const int fd = openWriting(target, temp);
    if (fd < 0) return false;
    bool good = true;
    // A producer that fails on its own (out of memory) writes nothing more.
    try {
        good = produce([fd](const void* data, std::size_t size) { return writeBytes(fd, data, size); });
    } catch (...) {
        good = false;
    }
    good = good && ::fsync(fd) == 0;
    good = ::close(fd) == 0 && good;
    return settle(good, temp, target);
}

}  // namespace

bool writeAll(int fd, const std::string& data) { return writeBytes(fd, data.data(), data.size()); }

bool replaceFile(const std::string& path, const std::string& data) {
    return replaceThrough(path, [&data](const FilePiece& put) { return put(data.data(), data.size()); });
}

bool replaceFileBy(const std::string& path, const std::function<bool(const FilePiece& put)>& produce) {
    return replaceThrough(replacementTarget(path), produce);
}

std::FILE* openReplacement(const std::string& path, std::string& temp, std::string& target) {
    temp.clear();
    target = replacementTarget(path);
    if (target.empty()) return nullptr;
    const int fd = openWriting(target, temp);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        ::close(fd);
        settle(false, temp, target);
    }
    return f;
}

bool finishReplacement(std::FILE* stream, const std::string& temp, const std::string& target, bool keep) {
    if (stream == nullptr) return false;
    bool good = keep && std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
    good = std::fclose(stream) == 0 && good;
    return settle(good, temp, target);
}

bool writeNewFile(const std::string& path, const std::string& data) {
    ::unlink(path.c_str());  // removes a stale file or link itself, never its target
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool good = writeAll(fd, data);
    good = ::close(fd) == 0 && good;
    if (!good) ::unlink(path.c_str());
    return good;
}

}  // namespace numora
