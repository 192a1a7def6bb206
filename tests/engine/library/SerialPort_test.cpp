// Serial ports over a pseudo-terminal: the engine opens the terminal end that the
// port's setting names, the test drives the other end.
#include <gtest/gtest.h>
#include <pty.h>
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
