// Instrument devices against the loopback instrument library built in the tree: open,
// write in pieces, read, time-outs and each status text, closing, two engines side by
// side; and the same programs with no instrument library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/library/DeviceChecks.h"

using namespace builtin_checks;
using namespace device_checks;

namespace {

// The loopback library's own test exports, reached through the copy the engine loaded.
struct Loopback {
    Loopback() {
        // RTLD_NOW resolves every symbol at once; dlclose in the destructor gives back this
        // reference.
        handle = dlopen(NUMORA_VISA_LOOPBACK, RTLD_NOW);
        if (handle != nullptr) {
            openSessions = reinterpret_cast<int (*)()>(dlsym(handle, "loopbackOpenSessions"));
            takeWriteLog = reinterpret_cast<int (*)(char*, int)>(dlsym(handle, "loopbackTakeWriteLog"));
        }
    }
    ~Loopback() {
        if (handle != nullptr) dlclose(handle);
    }
    // The tests rely on each call returning only the writes made since the previous call, in a
    // 512-byte zeroed buffer read back as text.
    std::string writeLog() {
        char buf[512] = {};
        takeWriteLog(buf, sizeof buf);
        return buf;
    }
    void* handle = nullptr;
    int (*openSessions)() = nullptr;
    int (*takeWriteLog)(char*, int) = nullptr;
};

class InstrumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable is set before the engine is made, so the new engine loads the loopback
        // library. baseline is the count of sessions already open, and calling writeLog throws
        // away any earlier writes.
        setenv("NUMORA_VISA_LIBRARY", NUMORA_VISA_LOOPBACK, 1);
        ASSERT_NE(loopback.handle, nullptr) << dlerror();
        baseline = loopback.openSessions();
        loopback.writeLog();
        host = std::make_unique<EngineHost>();
    }
    void TearDown() override {
        // The engine is destroyed first, so it closes its sessions before the setting is removed.
        host.reset();
        unsetenv("NUMORA_VISA_LIBRARY");
    }
    // loopback is declared before host, so it is destroyed after host and the library handle stays
    // open while the engine closes its sessions.
    Loopback loopback;
    int baseline = 0;
    std::unique_ptr<EngineHost> host;
};

}  // namespace

TEST_F(InstrumentsTest, OpenIdentifyEchoAndClose) {
    // The second output of _devopen is the device status text, and _devinfo('open', ...) accepts
    // the kind in lower case.
    ASSERT_EQ(run(*host, {"[h, t] = _devopen('VXI', 'scope', 'LOOP::INSTR')", "o = _devinfo('open', 'vxi')"}), "");
    EXPECT_EQ(valueOf(*host, "h").data, std::vector<double>{3});
    EXPECT_EQ(textOf(*host, "t"), "Device not open");
    // _devinfo('open') gives the same value as the handle h.
    EXPECT_EQ(valueOf(*host, "o").data, std::vector<double>{3});
    // A resource manager and a session.
    EXPECT_EQ(loopback.openSessions(), baseline + 2);

    // The loopback answers the identify query, the 'c' read gives the 22 characters as text, and
    // the status text is empty after a good read.
    ASSERT_EQ(
        run(*host, {"k = fprintf(h, '*IDN?\\n')", "[s, n] = _devread(h, 22, 'c')", "[t, c] = _devinfo('ferror', h)"}),
        "");
    EXPECT_EQ(valueOf(*host, "k").data, std::vector<double>{1});
    EXPECT_EQ(textOf(*host, "s"), "NUMORA,LOOPBACK,0,1.0\n");
    EXPECT_EQ(valueOf(*host, "n").data, std::vector<double>{22});
    EXPECT_EQ(textOf(*host, "t"), "");

    // With 's', the values 258 and -2 are written and read back unchanged; the empty printed text
    // shows no error line appeared.
    ASSERT_EQ(run(*host, {"w = _devwrite(h, [258 -2], 's')", "[v, n] = _devread(h, 2, 's')"}), "");
    EXPECT_EQ(valueOf(*host, "w").data, std::vector<double>{2});
    EXPECT_EQ(valueOf(*host, "v").data, (std::vector<double>{258, -2}));
    EXPECT_EQ(host->printedText(), "");

    ASSERT_EQ(run(*host, {"n = _devclose(h)"}), "");
    // Closing the device closes both the session and the resource manager.
    EXPECT_EQ(loopback.openSessions(), baseline);
}

TEST_F(InstrumentsTest, WritesGoOutInPiecesWithEndOnTheLastOnly) {
    ASSERT_EQ(run(*host, {"h = _devopen('VXI', 'scope', 'LOOP::INSTR')"}), "");
    loopback.writeLog();
    struct Row {
        int length;
        const char* log;
    } rows[] = {{10, "10+"}, {32, "32+"}, {33, "32- 1+"}, {70, "32- 32- 6+"}};
    for (const Row& row : rows) {
        ASSERT_EQ(run(*host, {"k = fprintf(h, '" + std::string(size_t(row.length), 'x') + "')"}), "");
        EXPECT_EQ(loopback.writeLog(), row.log) << row.length;
    }
    // A piece stored short ends the write and shows in the device status.
    ASSERT_EQ(run(*host, {"fprintf(h, 'SHORT')", "k = fprintf(h, '" + std::string(40, 'y') + "')",
                          "[t, c] = _devinfo('ferror', h)"}),
              "");
    // The 'SHORT' write is logged as one 5-character piece. The 40-character write stops after its
    // first 32-character piece, and the other 8 characters are never sent.
    EXPECT_EQ(loopback.writeLog(), "5+ 32-");
    EXPECT_EQ(textOf(*host, "t"), "Write error (EOF?)");
}

TEST_F(InstrumentsTest, TimeOutsAndEachStatusTextArePrinted) {
    // Nothing was written before this read, so it times out: the line is printed, n is 0, and the
    // status text reports a read error.
    ASSERT_EQ(run(*host, {"h = _devopen('VXI', 'scope', 'LOOP::INSTR')", "[s, n] = _devread(h, 1, 'c')",
                          "[t, c] = _devinfo('ferror', h)"}),
              "");
    EXPECT_EQ(host->printedText(), "\tERROR: viRead: VI_ERROR_TMO\r\n");
    EXPECT_EQ(valueOf(*host, "n").data, std::vector<double>{0});
    EXPECT_EQ(textOf(*host, "t"), "Read error (end of file?)");
    struct Row {
        const char* status;
        // Each "FAIL" write makes the next read end with that status, and the line shows the
        // status by name. A status without a name is printed as its hexadecimal value.
        const char* line;
    } rows[] = {
        {"BFFF0015", "\tERROR: viRead: VI_ERROR_TMO\r\n"},
        {"BFFF000E", "\tERROR: viRead: VI_ERROR_INV_OBJECT\r\n"},
        {"BFFF001D", "\tERROR: viRead: VI_ERROR_NSUP_ATTR\r\n"},
        {"BFFF001E", "\tERROR: viRead: VI_ERROR_NSUP_ATTR_STATE\r\n"},
        {"BFFF003C", "\tERROR: viRead: VI_ERROR_ALLOC\r\n"},
        {"BFFF0062", "\tERROR: viRead: VI_ERROR_INV_MASK\r\n"},
        {"BFFF0000", "\tERROR: viRead: VI_ERROR_SYSTEM_ERROR\r\n"},
        {"BFFF0072", "\tERROR: viRead: VXI_ERR=0xbfff0072\r\n"},
    };
    for (const Row& row : rows) {
        // The records are cleared each time so that only this row's line is compared.
        host->clearRecords();
        ASSERT_EQ(run(*host, {std::string("fprintf(h, 'FAIL ") + row.status + "')", "[s, n] = _devread(h, 1)"}), "");
        EXPECT_EQ(host->printedText(), row.line) << row.status;
    }
}

TEST_F(InstrumentsTest, AResourceThatCannotBeOpenedStillGivesAHandle) {
    // The failed open still gives handle 3. A read on that handle prints the open's status and
    // then the invalid-object line, and n is 0.
    ASSERT_EQ(run(*host, {"[h, t] = _devopen('VXI', 'gone', 'LOOP::FAIL::INSTR')", "[s, n] = _devread(h, 1)"}), "");
    EXPECT_EQ(valueOf(*host, "h").data, std::vector<double>{3});
    EXPECT_EQ(host->printedText(), "\tERROR: viOpen: VXI_ERR=0xbfff0011\r\n\tERROR: viRead: VI_ERROR_INV_OBJECT\r\n");
    EXPECT_EQ(valueOf(*host, "n").data, std::vector<double>{0});
    // The resource manager was closed with the failed open; closing the device closes nothing twice.
    ASSERT_EQ(run(*host, {"_devclose(h)"}), "");
    EXPECT_EQ(loopback.openSessions(), baseline);
}

TEST_F(InstrumentsTest, EngineEndClosesItsSessionsAndEnginesKeepTheirOwnOutput) {
    EngineHost other;
    ASSERT_EQ(run(*host, {"h = _devopen('VXI', 'a', 'LOOP::INSTR')", "h2 = _devopen('VXI', 'b', 'LOOP::INSTR')"}), "");
    ASSERT_EQ(run(other, {"g = _devopen('VXI', 'c', 'LOOP::INSTR')"}), "");
    // The three devices in the two engines count two sessions each: a resource manager and a
    // session.
    EXPECT_EQ(loopback.openSessions(), baseline + 6);
    ASSERT_EQ(run(other, {"[s, n] = _devread(g, 1)"}), "");
    // The timeout line appears only in the output of the engine that did the read.
    EXPECT_EQ(other.printedText(), "\tERROR: viRead: VI_ERROR_TMO\r\n");
    EXPECT_EQ(host->printedText(), "");
    host.reset();
    // Ending the first engine closes its four sessions, and the other engine's two stay open.
    EXPECT_EQ(loopback.openSessions(), baseline + 2);
    ASSERT_EQ(run(other, {"k = fprintf(g, '*IDN?\\n')", "[s, n] = _devread(g, 6, 'c')"}), "");
    // The other engine's device still answers after the first engine has gone.
    EXPECT_EQ(textOf(other, "s"), "NUMORA");
}

TEST_F(InstrumentsTest, AFailedWaveReadLeavesInstrumentOpensWorking) {
    ScratchDir dir;
    // The file begins like a WAVE file but is far too short to be a valid one.
    writeBytes(dir.file("bad.wav"), "RIFF" + std::string("\x04\x00\x00\x00", 4) + "WAVE");
    ASSERT_EQ(run(*host, {"w = _devopen('MMIO', 'x', '" + dir.file("bad.wav") + "')", "_devread(w, 1);",
                          "h = _devopen('VXI', 'scope', 'LOOP::INSTR')", "k = fprintf(h, '*IDN?\\n')",
                          "[s, n] = _devread(h, 6, 'c')"}),
              "");
    // The failed wave read prints only its corruption line, and the instrument opened afterwards
    // still answers.
    EXPECT_EQ(host->printedText(), "WAVE file is corrupted (1)\r\n");
    EXPECT_EQ(textOf(*host, "s"), "NUMORA");
}

TEST_F(InstrumentsTest, WithoutTheLibraryInstrumentsDoNotOpen) {
    // The fixture's engine is ended first, so only the engines made in this loop are involved.
    host.reset();
    for (const char* setting : {"/nonexistent/libvisa.so", "relative/libvisa.so"}) {
        setenv("NUMORA_VISA_LIBRARY", setting, 1);
        // Each engine reads the setting when it is made; neither the absolute path nor the
        // relative one loads a library.
        EngineHost bare;
        ASSERT_EQ(run(bare, {"[h, t] = _devopen('VXI', 'scope', 'LOOP::INSTR')", "o = _devinfo('open', 'VXI')"}), "")
            << setting;
        // With no library, the handle is -1, the status text says the library is not loaded,
        // _devinfo gives an empty value, and nothing is printed.
        EXPECT_EQ(valueOf(bare, "h").data, std::vector<double>{-1}) << setting;
        EXPECT_EQ(textOf(bare, "t"), "VISA.DLL not loaded") << setting;
        EXPECT_EQ(valueOf(bare, "o").type, QalixTypeEmpty) << setting;
        EXPECT_EQ(bare.printedText(), "") << setting;
    }
}
