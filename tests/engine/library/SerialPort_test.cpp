// Serial ports over a pseudo-terminal: the engine opens the terminal end that the
// port's setting names, the test drives the other end.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/library/DeviceChecks.h"

using namespace builtin_checks;
using namespace device_checks;

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&controller, &terminal, name, nullptr, nullptr), 0);
        // Raw on the port's side: no echo and no line-end translation in either direction.
        termios t{};
        ASSERT_EQ(tcgetattr(terminal, &t), 0);
        cfmakeraw(&t);
        ASSERT_EQ(tcsetattr(terminal, TCSANOW, &t), 0);
        setenv("NUMORA_COM7", name, 1);
    }
    void TearDown() override {
        unsetenv("NUMORA_COM7");
        if (controller >= 0) close(controller);
        if (terminal >= 0) close(terminal);
    }
    // Reads exactly n bytes from the test's end (each read waits for the engine's bytes).
    std::string receive(size_t n) {
        std::string got;
        char buf[256];
        while (got.size() < n) {
            const ssize_t k = read(controller, buf, std::min(sizeof buf, n - got.size()));
            if (k <= 0) break;
            got.append(buf, size_t(k));
        }
        return got;
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(controller, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    int controller = -1;
    int terminal = -1;
    EngineHost host;
};

}  // namespace

TEST_F(SerialPortTest, RoundTripInBothDirections) {
    ASSERT_EQ(run(host, {"[h, t] = _devopen('com', '7x', 'r+')", "o = _devinfo('open', 'FILE')"}), "");
    ASSERT_EQ(valueOf(host, "h").data, std::vector<double>{3});
    EXPECT_EQ(valueOf(host, "t").type, QalixTypeString);
    EXPECT_EQ(textOf(host, "t"), "");
    // The port is listed with the files.
    EXPECT_EQ(valueOf(host, "o").data, std::vector<double>{3});

    ASSERT_EQ(run(host, {"k = fprintf(h, 'V=%d;', [12 -3])", "w = _devwrite(h, [1 255], 'uc')"}), "");
    EXPECT_EQ(valueOf(host, "k").data, std::vector<double>{2});
    EXPECT_EQ(valueOf(host, "w").data, std::vector<double>{2});
    EXPECT_EQ(receive(12), std::string("V=12;V=-3;\x01\xff", 12));

    send("42 17\nhello port\nAB");
    ASSERT_EQ(run(host, {"[y, n] = fscanf(h, '%d', 2)"}), "");
    EXPECT_EQ(valueOf(host, "y").data, (std::vector<double>{42, 17}));
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{2});
    ASSERT_EQ(run(host, {"s = _devgets(h)", "l = _devgets(h)", "[b, m] = _devread(h, 2, 'c')"}), "");
    EXPECT_EQ(textOf(host, "s"), "\n");
    EXPECT_EQ(textOf(host, "l"), "hello port\n");
    EXPECT_EQ(textOf(host, "b"), "AB");
    EXPECT_EQ(valueOf(host, "m").data, std::vector<double>{2});
    ASSERT_EQ(run(host, {"n = _devclose(h)"}), "");
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{1});
}

TEST_F(SerialPortTest, APortWithoutATerminalFailsToOpen) {
    setenv("NUMORA_COM8", "/nonexistent/tty", 1);
    ASSERT_EQ(run(host, {"[h, t] = _devopen('COM', '8', 'r+')", "[g, u] = _devopen('COM', 'z', 'r+')"}), "");
    unsetenv("NUMORA_COM8");
    EXPECT_EQ(valueOf(host, "h").data, std::vector<double>{-1});
    EXPECT_EQ(textOf(host, "t"), "Could not open file");
    EXPECT_EQ(valueOf(host, "g").data, std::vector<double>{-1});
    EXPECT_EQ(textOf(host, "u"), "Could not open file");
}

TEST_F(SerialPortTest, APortOpensNothingButACharacterDevice) {
    // A port whose setting names a missing file, a regular file, a folder or a FIFO fails
    // every mode of the open: nothing is created there and no file is emptied.
    ScratchDir dir;
    const std::string regular = dir.file("plain"), missing = dir.file("absent"), fifo = dir.file("pipe");
    writeBytes(regular, "kept bytes");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {regular, missing, dir.path(), fifo}) {
        setenv("NUMORA_COM6", path.c_str(), 1);
        for (const char* mode : {"w", "w+", "a", "a+", "r", "r+"}) {
            host.clearError();
            ASSERT_EQ(run(host, {std::string("[h, t] = _devopen('COM', '6', '") + mode + "')"}), "") << path << mode;
            EXPECT_EQ(valueOf(host, "h").data, std::vector<double>{-1}) << path << " " << mode;
            EXPECT_EQ(textOf(host, "t"), "Could not open file") << path << " " << mode;
        }
    }
    unsetenv("NUMORA_COM6");
    struct stat st {};
    EXPECT_NE(stat(missing.c_str(), &st), 0);
    EXPECT_EQ(readBytes(regular), "kept bytes");
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The terminal the fixture made still opens for writing.
    ASSERT_EQ(run(host, {"[h, t] = _devopen('COM', '7', 'w')", "n = _devclose(h)"}), "");
    EXPECT_EQ(valueOf(host, "n").data, std::vector<double>{1});
}
