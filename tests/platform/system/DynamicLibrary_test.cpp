/*
 * Tests DynamicLibrary on the system maths library. It must open by name through the system
 * search, find cos, set an error text when a symbol is missing, leave the source closed after a
 * move, and return no symbols once closed. A second test copies the library under a name that only
 * the current directory holds: the bare name must fail, while the "./" path must load.
 */
#include "platform/system/DynamicLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace numora;
namespace fs = std::filesystem;

TEST(DynamicLibrary, LoadsFromTheSystemSearchAndFindsSymbols) {
    DynamicLibrary lib;
    ASSERT_TRUE(lib.open("libm.so.6")) << lib.errorText();
    auto cosFn = lib.function<double (*)(double)>("cos");
    ASSERT_NE(cosFn, nullptr);
    EXPECT_DOUBLE_EQ(cosFn(0.0), 1.0);
    EXPECT_EQ(lib.symbol("no_such_symbol_here"), nullptr);
    EXPECT_FALSE(lib.errorText().empty());
    // After the move only the new object holds the open library.
    DynamicLibrary moved(std::move(lib));
    EXPECT_FALSE(lib.isOpen());
    EXPECT_TRUE(moved.isOpen());
    moved.close();
    EXPECT_EQ(moved.symbol("cos"), nullptr);
}

TEST(DynamicLibrary, BareNameNeverLoadsFromTheCurrentDirectory) {
    // A real shared library copied under a name only the current directory holds.
    fs::path libm;
    // Looks in the usual library directories for a real libm to copy.
    for (const char* d : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64"})
        if (fs::exists(fs::path(d) / "libm.so.6")) {
            libm = fs::path(d) / "libm.so.6";
            break;
        }
    if (libm.empty()) GTEST_SKIP() << "no libm.so.6 to copy";
    std::string tmpl = (fs::temp_directory_path() / "numora-dl-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    fs::path dir = tmpl;
    fs::copy_file(libm, dir / "libnumoracwdonly.so");
    fs::path old = fs::current_path();
    // The process's working directory is changed here and set back before the temporary directory
    // is removed.
    fs::current_path(dir);

    DynamicLibrary lib;
    EXPECT_FALSE(lib.open("libnumoracwdonly.so"));
    EXPECT_FALSE(lib.errorText().empty());
    EXPECT_TRUE(lib.open("./libnumoracwdonly.so")) << lib.errorText();
    lib.close();

    fs::current_path(old);
    fs::remove_all(dir);
    // Empty and null names must both be refused.
    EXPECT_FALSE(lib.open(""));
    EXPECT_FALSE(lib.open(nullptr));
}
