#include "platform/system/FileAccess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>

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

// Bytes that may still be written to the file fd, from where its next write goes, before the
// file-size limit: past it the system would end the process (SIGXFSZ).
std::uint64_t roomBeforeLimit(int fd) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return UINT64_MAX;  // the limit holds for files only
    const int flags = ::fcntl(fd, F_GETFL);
    const off_t at = flags >= 0 && (flags & O_APPEND) != 0 ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    const std::uint64_t from = at > 0 ? std::uint64_t(at) : 0;
    return limit.rlim_cur > from ? std::uint64_t(limit.rlim_cur) - from : 0;
}

// Writes all of data to fd within room (what roomBeforeLimit gave, less what was written since):
// a write that would pass the file-size limit fails (EFBIG) before it is made, as one on a full
// disk fails, and the process lives on.
bool writeBytes(int fd, const void* data, std::size_t size, std::uint64_t& room) {
    if (size > room) {
        errno = EFBIG;
        return false;
    }
    room -= size;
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

// A fresh file beside target, created exclusively (never an existing name, nor through a
// link) with mode, which the umask trims as it trims any new file's: its descriptor, or -1
// with nothing left. Its name is short and fixed in length, so a target whose own name is as
// long as a name may be still has one.
int createTemporary(const std::string& target, mode_t mode, std::string& temp) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 pick{std::random_device{}()};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    for (int tries = 0; tries < 100; ++tries) {
        temp = folder + ".numora.";
        for (int k = 0; k < 6; ++k) temp += letters[pick() % (sizeof letters - 1)];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    const int failure = errno;
    temp.clear();
    errno = failure;
    return -1;
}

// Gives the temporary fd the owner, group and permissions of the file st describes. The owner
// and group go first, since a change of them clears the set-id bits; a user who may not give
// them (another user's file, a group the user is not in) leaves them as they are, and the
// replacement is then copied in place (see renameKeepsTheFile).
bool takeFileOf(int fd, const struct stat& st) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    if (made.st_uid != st.st_uid || made.st_gid != st.st_gid) (void)::fchown(fd, st.st_uid, st.st_gid);
    return ::fchmod(fd, st.st_mode & 07777) == 0;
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
// name) with target's owner, group and permissions (a new file's as any new file's), or -1
// with nothing left. A file the user may not write is refused, although a rename would need
// only its folder to be writable. An existing file in a folder that takes no new file is
// written in place (temp stays empty), as a plain write would: there is nowhere to keep the
// old contents.
int openWriting(const std::string& target, std::string& temp) {
    temp.clear();
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return -1;
    const int fd = createTemporary(target, exists ? S_IRUSR | S_IWUSR : 0666, temp);
    if (fd < 0) return exists && (errno == EACCES || errno == EPERM) ? openInPlace(target) : -1;
    if (exists && !takeFileOf(fd, st)) {
        ::close(fd);
        ::unlink(temp.c_str());
        temp.clear();
        return -1;
    }
    return fd;
}

// Whether renaming temp over target leaves the file as it was but for its contents: a rename
// would give another user's file (or a group's) to the writer, and would split a file of
// several names (hard links) from the others, which would keep the old contents.
bool renameKeepsTheFile(const std::string& temp, const std::string& target) {
    struct stat was {
    }, made{};
    if (::stat(target.c_str(), &was) != 0) return errno == ENOENT;
    return ::stat(temp.c_str(), &made) == 0 && was.st_nlink == 1 && was.st_uid == made.st_uid &&
           was.st_gid == made.st_gid;
}

// Copies the whole file from into the file to, written in place.
bool copyInPlace(const std::string& from, const std::string& to) {
    ::chmod(from.c_str(), S_IRUSR | S_IWUSR);  // the writer's own temporary, readable whatever it copies
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = openInPlace(to);
    bool good = out >= 0;
    std::uint64_t room = good ? roomBeforeLimit(out) : 0;
    char buf[65536];
    while (good) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            good = n == 0;
            break;
        }
        good = writeBytes(out, buf, std::size_t(n), room);
    }
    ::close(in);
    if (out < 0) return false;
    good = good && ::fsync(out) == 0;
    return ::close(out) == 0 && good;
}

// Ends a replacement whose file is closed: a temporary written whole is renamed over
// target, and removed otherwise; a file written in place (no temporary) is as it was left.
// Where the rename would change the file other than in its contents (renameKeepsTheFile), or
// the folder refuses the rename of a file it took (a sticky folder), the file is written in
// place from the temporary, so the old contents stay whole until the new ones are.
bool settle(bool good, const std::string& temp, const std::string& target) {
    if (temp.empty()) return good;
    if (good && !renameKeepsTheFile(temp, target)) {
        good = copyInPlace(temp, target);
    } else if (good && ::rename(temp.c_str(), target.c_str()) != 0) {
        good = (errno == EPERM || errno == EACCES) && copyInPlace(temp, target);
    } else if (good) {
        return true;
    }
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
    std::uint64_t room = roomBeforeLimit(fd);
    // A producer that fails on its own (out of memory) writes nothing more.
    try {
        good = produce([fd, &room](const void* data, std::size_t size) { return writeBytes(fd, data, size, room); });
    } catch (...) {
        good = false;
    }
    good = good && ::fsync(fd) == 0;
    good = ::close(fd) == 0 && good;
    return settle(good, temp, target);
}

// What a replacement's stream writes goes through writeBytes, within the file-size limit as
// every other replacement (stdio would write past it and end the process).
struct StreamSink {
    int fd;
    std::uint64_t room;
    bool whole;
};

ssize_t sinkWrite(void* cookie, const char* data, std::size_t size) {
    auto* sink = static_cast<StreamSink*>(cookie);
    sink->whole = sink->whole && writeBytes(sink->fd, data, size, sink->room);
    return sink->whole ? ssize_t(size) : 0;
}

// Closing the stream brings what it wrote whole to the disk.
int sinkClose(void* cookie) {
    const StreamSink sink = *static_cast<StreamSink*>(cookie);
    delete static_cast<StreamSink*>(cookie);
    bool good = sink.whole && ::fsync(sink.fd) == 0;
    good = ::close(sink.fd) == 0 && good;
    return good ? 0 : -1;
}

}  // namespace

bool writeAll(int fd, const std::string& data) {
    std::uint64_t room = roomBeforeLimit(fd);
    return writeBytes(fd, data.data(), data.size(), room);
}

bool replaceFile(const std::string& path, const std::string& data) {
    return replaceFileBy(path, [&data](const FilePiece& put) { return put(data.data(), data.size()); });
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
    auto* sink = new (std::nothrow) StreamSink{fd, roomBeforeLimit(fd), true};
    std::FILE* f = sink != nullptr ? ::fopencookie(sink, "wb", {nullptr, sinkWrite, nullptr, sinkClose}) : nullptr;
    if (f == nullptr) {
        delete sink;
        ::close(fd);
        settle(false, temp, target);
    }
    return f;
}

bool finishReplacement(std::FILE* stream, const std::string& temp, const std::string& target, bool keep) {
    if (stream == nullptr) return false;
    bool good = keep && std::fflush(stream) == 0 && std::ferror(stream) == 0;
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
