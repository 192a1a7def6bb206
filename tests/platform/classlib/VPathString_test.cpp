/*
 * Tests how VPathString splits and edits paths. Backslashes are stored as forward slashes, and the
 * directory keeps its trailing slash. The extension is whatever follows the last dot of the file
 * name. Edits replace one part and keep the others.
 */
#include "platform/classlib/VPathString.h"

#include <gtest/gtest.h>

TEST(VPathString, PartsTable) {
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* baseName;
        const char* extension;
        bool absolute;
    } cases[] = {
        {"/usr/lib/sin.m", "/usr/lib/", "sin.m", "sin", "m", true},
        {"c:\\numora\\lib\\Sin.M", "c:/numora/lib/", "Sin.M", "Sin", "M", false},
        {"\\tmp\\a.b.c", "/tmp/", "a.b.c", "a.b", "c", true},
        {"name", "", "name", "name", "", false},
        {"dir/", "dir/", "", "", "", false},
        {"dir.d/file", "dir.d/", "file", "file", "", false},
        {"/home/.profile", "/home/", ".profile", ".profile", "", true},
        {"", "", "", "", "", false},
    };
    // Some cases are not obvious. A drive prefix does not make a path absolute; only a leading
    // slash does. A dot in a directory or at the start of a file name gives no extension. For
    // "a.b.c" only the last dot splits.
    for (const Case& c : cases) {
        VPathString p(c.path);
        EXPECT_EQ(p.directory(), c.directory) << c.path;
        EXPECT_EQ(p.fileName(), c.fileName) << c.path;
        EXPECT_EQ(p.baseName(), c.baseName) << c.path;
        EXPECT_EQ(p.extension(), c.extension) << c.path;
        EXPECT_EQ(p.hasExtension(), *c.extension != '\0') << c.path;
        EXPECT_EQ(p.isAbsolute(), c.absolute) << c.path;
    }
}

TEST(VPathString, Edits) {
    VPathString p("lib\\numora");
    // A leading dot on the new extension is not doubled.
    p.setExtension(".mlb");
    EXPECT_EQ(p, "lib/numora.mlb");
    p.setExtension("mat");
    EXPECT_EQ(p, "lib/numora.mat");
    p.setExtension("");
    EXPECT_EQ(p, "lib/numora");
    p.setDirectory("/data");
    EXPECT_EQ(p, "/data/numora");
    // A trailing slash on the new directory is not doubled.
    p.setDirectory("/data2/");
    EXPECT_EQ(p, "/data2/numora");
    p.setDirectory("");
    EXPECT_EQ(p, "numora");
    p.setFileName("x.m");
    EXPECT_EQ(p, "x.m");

    VPathString d("/a");
    // append adds one separator and converts backslashes in the added part.
    d.append("b\\c.m");
    EXPECT_EQ(d, "/a/b/c.m");
    VPathString e("/a/");
    e.append("c.m");
    EXPECT_EQ(e, "/a/c.m");
    VPathString f;
    f.append("c.m");
    EXPECT_EQ(f, "c.m");
}
