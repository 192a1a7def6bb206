// The shared search along the search list: the current directory first, then the
// _NUMOPATH directories, names matched without regard to case, an earlier directory hiding
// a later one, names with a directory and writing modes opened as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/ScratchDirectory.h"
#include "engine/library/SearchPathFile.h"

using namespace builtin_checks;

namespace {

TEST(SearchPathFile, OpensTheFirstMatchAlongTheList) {
    ScratchDirectory dir;
    EngineHost host;
    const auto one = dir.subdirectory("one");
    const auto two = dir.subdirectory("two");
    ScratchDirectory::write(dir.path() / "here.dat", "current");
    ScratchDirectory::write(one / "HERE.DAT", "one");
    ScratchDirectory::write(one / "Shared.Dat", "one");
    ScratchDirectory::write(two / "shared.dat", "two");
    ScratchDirectory::write(two / "deep.dat", "two");
    dir.subdirectory("one/folder.dat");
    ScratchDirectory::write(two / "folder.dat", "a file behind a directory");
    ASSERT_EQ(run(host, {"_NUMOPATH = '" + one.string() + ";;" + two.string() + "'"}), "");
    struct Case {
        std::string name;
        std::string extension;
        const char* mode;
        bool opens;
        std::string content;  // what the opened file holds
    };
    const std::vector<Case> cases = {
        {"here", ".dat", "rb", true, "current"},
        {"SHARED", ".dat", "rb", true, "one"},
        {"deep", ".DAT", "rb", true, "two"},
        {"folder", ".dat", "rb", true, "a file behind a directory"},
        {"nothing", ".dat", "rb", false, ""},
        {"", ".dat", "rb", false, ""},
        {(two / "deep").string(), ".dat", "rb", true, "two"},
        {"one\\Shared", ".Dat", "rb", true, "one"},
    };
    for (const Case& c : cases) {
        NumoFile file;
        EXPECT_EQ(SearchPathFile::open(*host.engine(), c.name, c.extension, file, c.mode), c.opens) << c.name;
        EXPECT_EQ(file.isOpen(), c.opens) << c.name;
        if (!c.opens) continue;
        char buf[64] = {};
        file.read(buf, sizeof buf - 1);
        EXPECT_EQ(std::string(buf), c.content) << c.name;
    }
    // A missing file is left closed under the name it was asked for.
    NumoFile missing;
    EXPECT_FALSE(SearchPathFile::open(*host.engine(), "nothing", ".dat", missing, "rb"));
    EXPECT_EQ(std::string(missing.name()), "nothing.dat");
    // Writing never searches: the file is made where the name says.
    NumoFile written;
    ASSERT_TRUE(SearchPathFile::open(*host.engine(), "deep", ".dat", written, "wb"));
    written.write("new", 3);
    written.close();
    EXPECT_EQ(ScratchDirectory::read(dir.path() / "deep.dat"), "new");
    EXPECT_EQ(ScratchDirectory::read(two / "deep.dat"), "two");
    EXPECT_EQ(SearchPathFile::locate(*host.engine(), "DEEP.dat"), "deep.dat");
}

}  // namespace
