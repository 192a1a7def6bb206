/*
 * Tests NumoPathString's comparison of file names, its record fields and its directory listing
 * into a NumoOrdCollect, and that NumoOrdCollect holds members without owning them. The Listing
 * fixture makes a temporary directory holding three .m files whose names and extensions differ in
 * case, plus one .txt. Before removing the directory it destroys whatever the list still holds.
 */
#include "common/NumoPathString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/NumoOrdCollect.h"
#include "platform/classlib/VString.h"

namespace fs = std::filesystem;

TEST(NumoPathString, ComparesFileNamesAsUnsignedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"/x/abc.m", "/y/abc.m", 0},  // directories do not count
        {"c:\\lib\\abc.m", "abc.m", 0},
        {"/a/abc.m", "/a/abd.m", -1},
        {"/z/B.m", "/a/a.m", -1},  // byte order: upper case first
        {"/a/ab", "/a/abc", -1},
        {"/a/\xe9.m", "/a/z.m", 1},  // unsigned
        {"/a/", "/a/x", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumoPathString::compare(NumoPathString(c.a), NumoPathString(c.b)), c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(NumoPathString::compare(NumoPathString(c.b), NumoPathString(c.a)), -c.expected);
    }
}

TEST(NumoPathString, RecordFields) {
    NumoPathString p("/lib/averyveryverylongname.m");
    EXPECT_EQ(p.directoryNumber(), 0);
    EXPECT_STREQ(p.tag(), "");
    EXPECT_EQ(p.marker(), 0);
    p.setTag(p.fileName());
    EXPECT_STREQ(p.tag(), "averyveryverylongna");  // 19 characters
    p.setDirectoryNumber(3);
    p.setMarker(1);
    // A copy keeps the directory number and the marker.
    NumoPathString copy(p);
    EXPECT_EQ(copy.directoryNumber(), 3);
    EXPECT_EQ(copy.marker(), 1);
    // isA shows the copy still counts as a VPathString.
    EXPECT_TRUE(copy.isA(VPathString::classInfo));
    std::unique_ptr<VObject> made(VClass::createByName("NumoPathString"));
    EXPECT_NE(vclassCast<NumoPathString>(made.get()), nullptr);
}

namespace {

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "numora-list-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        for (const char* n : {"Alpha.M", "beta.m", "notes.txt", "GAMMA.m"}) std::ofstream(dir_ / n) << "x";
    }
    void TearDown() override {
        // removeAndDestroyAll deletes the strings the listing added, which the collection itself
        // does not own.
        list_.removeAndDestroyAll();
        fs::remove_all(dir_);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < list_.count(); ++i) out.push_back(static_cast<VString*>(list_.at(i))->str());
        return out;
    }
    fs::path dir_;
    NumoOrdCollect list_;
};

}  // namespace

TEST_F(Listing, ListsRealNamesOfMatchingFiles) {
    list_.add(new VString("stale"));  // destroyed by the listing
    NumoPathString dir(dir_.c_str());
    // Matching ignores case, so *.m finds .M and .m, and the names come back in alphabetical order
    // regardless of case. The call returns 1 in every case shown, even for a missing directory.
    EXPECT_EQ(dir.listDirectory(list_, "*.m", false, 0), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha.M", "beta.m", "GAMMA.m"}));

    // A path ending in a backslash lists the same directory.
    NumoPathString slashed((dir_.string() + "\\").c_str());
    slashed.listDirectory(list_, "*.M", false, 7);  // the flag changes nothing
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha.M", "beta.m", "GAMMA.m"}));

    // Each listing empties the list first, so a pattern with no match leaves it empty.
    dir.listDirectory(list_, "*.mat", false, 0);
    EXPECT_TRUE(names().empty());
    NumoPathString missing((dir_ / "none").c_str());
    EXPECT_EQ(missing.listDirectory(list_, "*.m", false, 0), 1);
    EXPECT_TRUE(names().empty());
}

TEST_F(Listing, FromTheCurrentDirectory) {
    fs::path old = fs::current_path();
    fs::current_path(dir_);
    NumoPathString elsewhere("/nonexistent");
    // With the flag set, the current directory is listed instead of the given path.
    elsewhere.listDirectory(list_, "*.txt", true, 0);
    // Restored before the check, so a failing expectation cannot leave later tests in the
    // temporary directory.
    fs::current_path(old);
    EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"});
}

TEST(NumoOrdCollect, RefersToMembersWithoutOwningThem) {
    VString a("a"), b("b");
    {
        // Destroying the collection while it still holds stack strings shows that it does not
        // delete its members.
        NumoOrdCollect c;
        c.add(&a);
        c.add(&b);
        EXPECT_EQ(c.count(), 2);
        EXPECT_TRUE(c.isA(VOrdCollect::classInfo));
    }
    EXPECT_EQ(a, "a");  // still alive
    std::unique_ptr<VObject> made(VClass::createByName("NumoOrdCollect"));
    EXPECT_NE(vclassCast<NumoOrdCollect>(made.get()), nullptr);
}
