/*
 * Checks where per-user settings live. userConfigDirectory uses an absolute XDG_CONFIG_HOME and
 * otherwise HOME/.config, each followed by a "numora" folder and one trailing slash;
 * userSettingsPath and userProfilePath append file names to it. readUserProfileString and
 * writeUserProfileString use profile.ini there. Reading creates nothing, the first write creates
 * the directory, and a write fails if that directory can't be made.
 */
#include "platform/system/ProfileLocation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using namespace numora;
namespace fs = std::filesystem;

namespace {

// Points XDG_CONFIG_HOME and HOME at a fresh temporary directory so no test reaches the
// real home directory, and puts both variables back afterwards.
class UserConfig : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "numora-cfg-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        // Saved before setenv, so TearDown puts back the original values, or their absence.
        save("XDG_CONFIG_HOME", xdg_);
        save("HOME", home_);
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    }
    void TearDown() override {
        restore("XDG_CONFIG_HOME", xdg_);
        restore("HOME", home_);
        fs::remove_all(root_);
    }
    // Leaves the slot empty when the variable is unset, and restore turns that into unsetenv.
    static void save(const char* name, std::optional<std::string>& slot) {
        const char* v = getenv(name);
        if (v) slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }
    fs::path root_;
    std::optional<std::string> xdg_, home_;
};

}  // namespace

TEST_F(UserConfig, DirectoryFromTheEnvironmentTable) {
    const std::string xdg = (root_ / "xdg").string();
    const std::string home = (root_ / "home").string();
    struct Case {
        const char* xdgValue;  // nullptr: unset
        std::string expected;
    } cases[] = {
        {"set", xdg + "/numora/"},
        {"slash", xdg + "/numora/"},  // a trailing slash is not doubled
        {nullptr, home + "/.config/numora/"},
        {"", home + "/.config/numora/"},
        {"relative/dir", home + "/.config/numora/"},  // relative values are invalid
    };
    // "set" and "slash" stand for the temporary xdg path without and with a trailing slash, known
    // only at run time; every other value is set as written, so "relative/dir" falls back to HOME.
    for (const Case& c : cases) {
        if (!c.xdgValue)
            unsetenv("XDG_CONFIG_HOME");
        else if (std::string(c.xdgValue) == "set")
            setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
        else if (std::string(c.xdgValue) == "slash")
            setenv("XDG_CONFIG_HOME", (xdg + "/").c_str(), 1);
        else
            setenv("XDG_CONFIG_HOME", c.xdgValue, 1);
        // In every case the directory ends in exactly one slash, so file names are appended
        // directly.
        EXPECT_EQ(userConfigDirectory(), c.expected) << (c.xdgValue ? c.xdgValue : "(unset)");
        EXPECT_EQ(userSettingsPath("waveform.ini"), c.expected + "waveform.ini");
        EXPECT_EQ(userProfilePath(), c.expected + "profile.ini");
    }
}

TEST_F(UserConfig, UserProfileIsCreatedOnFirstWrite) {
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
    EXPECT_EQ(readUserProfileString("windows", "device", ",,,"), ",,,");
    // A read of a missing profile returns the default and makes neither folder.
    EXPECT_FALSE(fs::exists(root_ / "xdg"));  // reading creates nothing

    ASSERT_TRUE(writeUserProfileString("Tracewright", "EnableRelations", "0"));
    ASSERT_TRUE(writeUserProfileString("windows", "device", "PDF,pdf,file:"));
    // The first write made xdg/numora, parent included.
    EXPECT_TRUE(fs::is_directory(root_ / "xdg" / "numora"));
    EXPECT_EQ(readUserProfileString("WINDOWS", "Device", ",,,"), "PDF,pdf,file:");
    EXPECT_EQ(readUserProfileString("tracewright", "enablerelations", "1"), "0");

    std::ifstream in(root_ / "xdg" / "numora" / "profile.ini", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Sections appear in the order they were first written, with LF ends and no blank lines
    // between them.
    EXPECT_EQ(s.str(), "[Tracewright]\nEnableRelations=0\n[windows]\ndevice=PDF,pdf,file:\n");
}

TEST_F(UserConfig, ADirectoryThatCannotBeMadeFailsTheWrite) {
    // A plain file where the configuration directory's parent should be.
    std::ofstream(root_ / "xdg", std::ios::binary) << "not a directory";
    // With a regular file at the xdg path, xdg/numora can't be made, and both calls report false.
    EXPECT_FALSE(ensureUserConfigDirectory());
    EXPECT_FALSE(writeUserProfileString("windows", "device", "x"));
}
