// A program file is a regular file. The path scan only lists names, so by the
// time a name is loaded its file may have been replaced by something that is
// not a file at all; a FIFO in particular would make a plain open wait for a
// writer for ever, beyond the reach of QalixAbort. Such a name is not found.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/support/EngineHost.h"
#include "engine/support/Watchdog.h"

namespace {

namespace fs = std::filesystem;

class NonRegularProgramFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("numora_fifo_files_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "fromfile.m", std::ios::binary) << "function y = fromfile(x)\ny = x + 1;\n";
        std::ofstream(dir / "setsw.m", std::ios::binary) << "w = 5;\n";
        ASSERT_EQ(host.evaluate("_NUMOPATH = '" + dir.string() + "';"), 0) << host.errorText();
    }
    void TearDown() override { fs::remove_all(dir); }

    void replaceByFifo(const char* name) {
        fs::remove(dir / name);
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
        fifos.push_back(dir / name);
    }

    // Evaluates text. Should the engine still wait in an open after a minute,
    // a watchdog opens the FIFOs for writing, which lets the open return, and
    // the test fails.
    int evaluateWatched(const std::string& text, bool& blocked) {
        return Watchdog::run(
            std::chrono::seconds(60), [&] { return host.evaluate(text); },
            [this] {
                for (const fs::path& p : fifos) {
                    const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) ::close(fd);
                }
                return std::function<void()>();
            },
            &blocked);
    }

    EngineHost host;
    fs::path dir;
    std::vector<fs::path> fifos;
};

}  // namespace

TEST_F(NonRegularProgramFiles, AFunctionFileReplacedByAFifoIsNotFound) {
    replaceByFifo("fromfile.m");
    bool blocked = false;
    EXPECT_EQ(evaluateWatched("y = fromfile(1);", blocked), errorUndefinedVariableOrFunction) << host.errorText();
    EXPECT_FALSE(blocked);
    EXPECT_NE(host.errorText().find("fromfile :  Undefined variable or function !"), std::string::npos)
        << host.errorText();
    EXPECT_EQ(host.record("y").type, QalixTypeUndefined);
    // Once it is a file again, it is found.
    fs::remove(dir / "fromfile.m");
    std::ofstream(dir / "fromfile.m", std::ios::binary) << "function y = fromfile(x)\ny = x + 2;\n";
    ASSERT_EQ(host.evaluate("y = fromfile(1);"), 0) << host.errorText();
    EXPECT_EQ(host.elementsOf(host.record("y")), std::vector<double>{3.0});
}

TEST_F(NonRegularProgramFiles, AScriptReplacedByAFifoFailsToOpen) {
    ASSERT_EQ(host.evaluate("setsw"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("w = 0;"), 0);
    replaceByFifo("setsw.m");
    bool blocked = false;
    EXPECT_NE(evaluateWatched("setsw", blocked), 0);
    EXPECT_FALSE(blocked);
    EXPECT_NE(host.errorText().find("setsw"), std::string::npos) << host.errorText();
    EXPECT_EQ(host.elementsOf(host.record("w")), std::vector<double>{0.0});
}
