#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/FileAccess.h"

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
