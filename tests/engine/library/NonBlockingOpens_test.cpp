// Commands that write or read a file never wait in the open: a FIFO under the name is
// refused at once (error 18, or the device's status for _devopen), with or without a
// process at its other end, and so is a device where a file is meant. A serial port still
// opens its character device (SerialPort_test). Should an open wait all the same, the
// test opens the FIFO's other end itself after a while, which ends the wait, and fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/ScratchDirectory.h"
#include "engine/support/Watchdog.h"

using namespace builtin_checks;

namespace {

// Runs text on host; a run still in an open after a few seconds is set free by opening the
// FIFOs' other ends, and counts as having waited.
int runWithoutWaiting(EngineHost& host, const std::string& text, const std::vector<std::string>& fifos, bool& waited) {
    return Watchdog::run(
        std::chrono::seconds(10), [&] { return host.evaluate(text); },
        [&fifos] {
            // Read-write opens of a FIFO never wait, and they give a waiting open its other end.
            std::vector<int> ends;
            for (const std::string& f : fifos) ends.push_back(::open(f.c_str(), O_RDWR | O_NONBLOCK));
            return std::function<void()>([ends] {
                for (int fd : ends)
                    if (fd >= 0) ::close(fd);
            });
        },
        &waited);
}

class NonBlockingOpens : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"pipe", "pipe.mlb", "pipe.dry"}) ASSERT_EQ(::mkfifo(name, 0600), 0) << name;
        ASSERT_EQ(run(host, {"x = [1 2 3];"}), "");
    }

    ScratchDirectory dir;
    EngineHost host;
};

TEST_F(NonBlockingOpens, AFifoIsRefusedAtOnce) {
    struct Case {
        const char* what;
        const char* text;
        int code;
    } cases[] = {
        {"save", "save pipe x /ascii", errorOpenFile},
        {"_savelib", "_savelib pipe", errorOpenFile},
        {"diary", "diary pipe.dry", errorOpenFile},
        {"_devopen for writing", "[h, t] = _devopen('FILE', 'pipe', 'w')", 0},
        {"_devopen for reading", "[h, t] = _devopen('FILE', 'pipe', 'r')", 0},
        {"_devopen for both", "[h, t] = _devopen('FILE', 'pipe', 'r+')", 0},
        {"_devopen of a device", "[h, t] = _devopen('FILE', '/dev/null', 'w')", 0},
    };
    const std::vector<std::string> fifos = {"pipe", "pipe.mlb", "pipe.dry"};
    for (int withReader = 0; withReader < 2; ++withReader) {
        // A process holding the read end: an open for writing would then succeed.
        std::vector<int> readers;
        if (withReader != 0)
            for (const std::string& f : fifos) readers.push_back(::open(f.c_str(), O_RDONLY | O_NONBLOCK));
        for (const Case& c : cases) {
            EngineHost::clearError(host.engine());
            ASSERT_EQ(host.evaluate("h = 0; t = 'none';"), 0);
            bool waited = false;
            const int code = runWithoutWaiting(host, c.text, fifos, waited);
            EXPECT_FALSE(waited) << c.what;
            EXPECT_EQ(code, c.code) << c.what << " " << host.errorText();
            if (c.code == 0) {
                EXPECT_TRUE(matches(valueOf(host, "h"), {R, 1, 1, {-1}})) << c.what;
                EXPECT_TRUE(matches(valueOf(host, "t"), {S, 1, 19, codesOf("Could not open file")})) << c.what;
            }
        }
        for (int fd : readers)
            if (fd >= 0) ::close(fd);
    }
    // The commands still write and read regular files.
    EngineHost::clearError(host.engine());
    ASSERT_EQ(run(host, {"save plain x /ascii", "[h, t] = _devopen('FILE', 'plain', 'r')", "s = _devgets(h);"}), "");
    EXPECT_TRUE(matches(valueOf(host, "h"), {R, 1, 1, {3}}));
}

}  // namespace
