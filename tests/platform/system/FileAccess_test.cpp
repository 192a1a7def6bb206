#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/FileAccess.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

struct ScratchDir {
    fs::path path;
    ScratchDir() {
        char name[] = "/tmp/numora-files-XXXXXX";
        path = mkdtemp(name) != nullptr ? fs::path(name) : fs::path();
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::string contentsOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The umask in force while this lives.
struct Umask {
    const mode_t old;
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
};

// The process acts as another user (nobody) while this lives; only root can.
struct ActingAsNobody {
    bool ok = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    ~ActingAsNobody() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();  // the other cases need root again
    }
};

}  // namespace

// A file written piece by piece replaces what was there only once it is whole: a producer
// that gives up or runs out of memory leaves the old file and no temporary beside it; what
// is not a regular file is refused and left as it is; a link keeps pointing at the file,
// which is replaced (or made, when it is missing).
TEST(FileAccess, AFileWrittenInPiecesReplacesTheOldOnlyWhole) {
    enum Before { nothing, file, fifo, directory, link, linkToNothing };
    enum Producer { writes, givesUp, runsOutOfMemory };
    struct Case {
        const char* what;
        Before before;
        Producer producer;
        bool replaced;
    } cases[] = {
        {"a new file", nothing, writes, true},
        {"an old file", file, writes, true},
        {"an old file, the producer giving up", file, givesUp, false},
        {"an old file, the producer out of memory", file, runsOutOfMemory, false},
        {"a FIFO", fifo, writes, false},
        {"a directory", directory, writes, false},
        {"a link to a file", link, writes, true},
        {"a link to a missing file", linkToNothing, writes, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const fs::path target = dir.path / "out.wmf", linked = dir.path / "real.wmf";
        switch (c.before) {
        case file:
            std::ofstream(target) << "old";
            break;
        case fifo:
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
            break;
        case directory:
            fs::create_directory(target);
            break;
        case link:
            std::ofstream(linked) << "old";
            fs::create_symlink(linked, target);
            break;
        case linkToNothing:
            fs::create_symlink("real.wmf", target);
            break;
        case nothing:
            break;
        }
        const bool done = numora::replaceFileBy(target.string(), [&](const numora::FilePiece& put) {
            if (!put("new ", 4)) return false;
            if (c.producer == runsOutOfMemory) throw std::bad_alloc();
            return put("contents", 8) && c.producer == writes;
        });
        EXPECT_EQ(done, c.replaced) << c.what;
        const bool throughLink = c.before == link || c.before == linkToNothing;
        const fs::path written = throughLink ? linked : target;
        if (c.replaced) {
            EXPECT_EQ(contentsOf(written), "new contents") << c.what;
        } else if (c.before == file) {
            EXPECT_EQ(contentsOf(target), "old") << c.what;
        }
        const bool kept = c.before == fifo        ? fs::is_fifo(target)
                          : c.before == directory ? fs::is_directory(target)
                          : throughLink           ? fs::is_symlink(target)
                                                  : true;
        EXPECT_TRUE(kept) << c.what;
        // Nothing but what was there: no temporary left beside it.
        const size_t expected = throughLink ? 2 : c.before == nothing && !c.replaced ? 0 : 1;
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator())), expected)
            << c.what;
    }
}

// Every way of replacing a file leaves it the file it was but for its contents: its mode,
// owner, group and other names (hard links) stay, a link stays a link to the file it names,
// and a FIFO is refused. A new file's mode is what the umask leaves of 0666. A write past the
// file-size limit fails as on a full disk: the old file stays whole, no temporary is left and
// no signal ends the process.
TEST(FileAccess, AReplacedFileStaysTheFileItWas) {
    using Writer = std::function<bool(const std::string& path, const std::string& data)>;
    const struct {
        const char* what;
        Writer write;
    } writers[] = {
        {"whole", [](const std::string& path, const std::string& data) { return numora::replaceFile(path, data); }},
        {"in pieces",
         [](const std::string& path, const std::string& data) {
             return numora::replaceFileBy(path, [&](const numora::FilePiece& put) {
                 const std::size_t half = data.size() / 2;
                 return put(data.data(), half) && put(data.data() + half, data.size() - half);
             });
         }},
        {"through a stream",
         [](const std::string& path, const std::string& data) {
             std::string temp, target;
             std::FILE* f = numora::openReplacement(path, temp, target);
             const bool written = f != nullptr && std::fwrite(data.data(), 1, data.size(), f) == data.size();
             return numora::finishReplacement(f, temp, target, written);
         }},
    };
    enum Before { nothing, file, hardLinked, link, fifo };
    const uid_t daemon = 1, nobody = 65534;
    struct Row {
        const char* what;
        Before before;
        mode_t mode;    // the old file's
        uid_t owner;    // the old file's (and group, but for a group's file)
        bool group;     // the old file belongs to daemon, its group to nobody
        bool asNobody;  // written by nobody, not root
        mode_t mask;    // the umask
        rlim_t limit;   // a file size limit, 0 for none
        bool written;
        mode_t newMode;  // a new file's
    } rows[] = {
        {"a new file under umask 027", nothing, 0, 0, false, false, 027, 0, true, 0640},
        {"a new file under umask 077", nothing, 0, 0, false, false, 077, 0, true, 0600},
        {"an old file under umask 077", file, 0604, 0, false, false, 077, 0, true, 0},
        {"another user's file", file, 0644, daemon, false, false, 022, 0, true, 0},
        {"another user's file written by a third", file, 0666, daemon, false, true, 022, 0, true, 0},
        {"a group's file written by a member", file, 0664, daemon, true, true, 022, 0, true, 0},
        {"a file of two names", hardLinked, 0640, 0, false, false, 022, 0, true, 0},
        {"a file past the size limit", file, 0640, 0, false, false, 022, 1000, false, 0},
        {"a new file past the size limit", nothing, 0, 0, false, false, 022, 1000, false, 0},
        {"a link to a file", link, 0640, 0, false, false, 022, 0, true, 0},
        {"a FIFO", fifo, 0640, 0, false, false, 022, 0, false, 0},
    };
    const bool root = ::geteuid() == 0;
    const std::string data(4000, 'n');
    for (const Row& row : rows) {
        // Another user's file is made by root, and only root can act as another user.
        if ((row.owner != 0 || row.asNobody) && !root) continue;
        for (const auto& writer : writers) {
            SCOPED_TRACE(std::string(row.what) + ", " + writer.what);
            ScratchDir dir;
            ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);  // the shared folder another user writes in
            const fs::path named = dir.path / "f.mat", other = dir.path / "other.mat";
            const fs::path checked = row.before == link ? other : named;
            if (row.before == fifo) {
                ASSERT_EQ(::mkfifo(named.c_str(), row.mode), 0);
            } else if (row.before != nothing) {
                std::ofstream(checked) << "old";
                ASSERT_EQ(::chmod(checked.c_str(), row.mode), 0);
                ASSERT_EQ(::chown(checked.c_str(), row.owner, row.group ? nobody : row.owner), 0);
                if (row.before == hardLinked) fs::create_hard_link(named, other);
                if (row.before == link) fs::create_symlink("other.mat", named);
            }
            struct stat was {};
            const bool existed = ::lstat(checked.c_str(), &was) == 0;
            const std::set<std::string> before = namesIn(dir.path);
            FileSizeLimit::takeSignals();
            bool done = false;
            {
                Umask mask(row.mask);
                std::optional<FileSizeLimit> limit;
                if (row.limit != 0) limit.emplace(row.limit);
                std::optional<ActingAsNobody> nobodyWrites;
                if (row.asNobody) nobodyWrites.emplace();
                ASSERT_TRUE((!limit || limit->ok()) && (!nobodyWrites || nobodyWrites->ok));
                done = writer.write(named.string(), data);
            }
            EXPECT_EQ(done, row.written);
            EXPECT_EQ(FileSizeLimit::takeSignals(), 0);
            std::set<std::string> expected = before;
            if (row.written) expected.insert(checked.filename().string());
            EXPECT_EQ(namesIn(dir.path), expected);  // no temporary left
            struct stat is {};
            if (!existed) {
                EXPECT_EQ(::lstat(checked.c_str(), &is) == 0, row.written);
                if (row.written) {
                    EXPECT_EQ(contentsOf(checked), data);
                    EXPECT_EQ(is.st_mode & 07777, row.newMode);
                }
                continue;
            }
            ASSERT_EQ(::lstat(checked.c_str(), &is), 0);
            EXPECT_EQ(is.st_mode, was.st_mode);  // the kind of file and its permissions
            EXPECT_EQ(is.st_uid, was.st_uid);
            EXPECT_EQ(is.st_gid, was.st_gid);
            EXPECT_EQ(is.st_nlink, was.st_nlink);
            if (row.before == fifo) continue;
            EXPECT_EQ(contentsOf(checked), row.written ? data : "old");
            if (row.before == hardLinked) {
                EXPECT_EQ(is.st_ino, was.st_ino);
                EXPECT_EQ(contentsOf(other), contentsOf(named));
            }
            if (row.before == link) {
                EXPECT_TRUE(fs::is_symlink(named));
            }
        }
    }
}
