// WAVE files through MMIO devices, checked by an independent reader (Python's wave
// module): files the engine writes are read there and compared byte for byte with
// files that reader makes; files it makes are read by the engine; damaged files are
// refused with their texts.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/library/DeviceChecks.h"
#include "platform/system/MessageBox.h"

using namespace builtin_checks;
using namespace device_checks;

namespace {

const char* const python = "/usr/bin/python3";

// Runs a Python script with arguments; answers what it printed.
std::string runPython(const std::string& script, const std::string& arguments) {
    // The script sits inside single quotes, so the scripts here use only double quotes; 2>&1 puts
    // Python's errors into the answer, and such an answer fails the comparison.
    const std::string command = std::string(python) + " -c '" + script + "' " + arguments + " 2>&1";
    std::string out;
    // When no process can be started, the answer is a text that no expected output equals.
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return "popen failed";
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The exit status is dropped, so a failed script shows only through its error text.
    pclose(p);
    return out;
}

// Prints channels, sample width, rate, frame count and the frames as hex.
const char* const describeWave =
    "import sys, wave\n"
    "w = wave.open(sys.argv[1], \"rb\")\n"
    "f = w.readframes(w.getnframes())\n"
    "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), f.hex())\n";

// Describes a file as describeWave does and writes the reader's own file of the same
// sound to the second path.
const char* const describeAndRewrite =
    "import sys, wave\n"
    "w = wave.open(sys.argv[1], \"rb\")\n"
    "f = w.readframes(w.getnframes())\n"
    "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), f.hex())\n"
    "o = wave.open(sys.argv[2], \"wb\")\n"
    "o.setnchannels(w.getnchannels()); o.setsampwidth(w.getsampwidth()); o.setframerate(w.getframerate())\n"
    "o.writeframes(f)\n"
    "o.close()\n";

// Writes a file: path, channels, sample width, rate, frames as hex.
const char* const makeWave =
    "import sys, wave\n"
    "w = wave.open(sys.argv[1], \"wb\")\n"
    "w.setnchannels(int(sys.argv[2])); w.setsampwidth(int(sys.argv[3])); w.setframerate(int(sys.argv[4]))\n"
    "w.writeframes(bytes.fromhex(sys.argv[5]))\n"
    "w.close()\n";

// Stands in for the message box: it keeps the text in the vector given as context and answers OK,
// so the engine goes on as if the box was acknowledged.
int recordBox(void* context, const char* text, const char*, unsigned) {
    static_cast<std::vector<std::string>*>(context)->push_back(text);
    return numora::mbResultOk;
}

class WaveFilesTest : public ::testing::Test {
protected:
    // TearDown puts back the hook this replaced, so boxes from later tests never reach this
    // fixture's vector.
    void SetUp() override { previous = numora::setMessageBoxHook(&recordBox, &boxes); }
    void TearDown() override { numora::setMessageBoxHook(previous); }

    // An empty format leaves out the second argument, so the engine's defaults apply, which the
    // first test's rows show as 22050 per second and 16 bits. Matrix rows are channels and columns
    // are frames: [0.25 -0.25; 1 -1] stores 0x2000 and 0x7fff as its first frame.
    std::string writeWithEngine(const std::string& name, const std::string& data, const std::string& format) {
        const std::string path = dir.file(name);
        const std::string result =
            run(host, {"h = _devopen('MMIO', 'sound', '" + path + "')",
                       "_devwrite(h, " + data + (format.empty() ? "" : ", " + format) + ");", "_devclose(h)"});
        // Any text from run is an engine error; the path is still returned for the byte checks.
        EXPECT_EQ(result, "") << data;
        return path;
    }

    EngineHost host;
    ScratchDir dir;
    std::vector<std::string> boxes;
    numora::MessageBoxSlot previous;
};

// The format is the argument as typed, empty for none.
struct WriteRow {
    const char* data;
    const char* format;
    std::string description;  // what the reader reports
};

}  // namespace

TEST_F(WaveFilesTest, FilesWrittenAreReadBackByAnIndependentReaderByteForByte) {
    // At 16 bits 0.5 is 0x4000, stored low byte first as 0040; at 8 bits it is 0xc0 around a
    // silence of 0x80. A third matrix row is not written, 12 bits is written as 16, rates of
    // 30000, 40000 and 8000 come back at the rates shown, and NaN is stored as silence.
    const std::vector<WriteRow> rows = {
        // clipped at both ends: 1.5 and -1.5 store the highest and lowest samples
        {"[0 0.5 -0.5 1 -1 1.5 -1.5 -2]", "[44100 16]", "1 2 44100 8 0000004000c0ff7f0080ff7f00800080"},
        {"[0 0.5 -0.5 1 -1 1.5 -1.5 -2]", "[44100 8]", "1 1 44100 8 80c040ff00ff0000"},
        {"[0.25 -0.25; 1 -1]", "", "2 2 22050 2 0020ff7f00e00080"},
        {"[0 1; 0.5 -0.5; 9 9]", "[11025 8]", "2 1 11025 2 80c0ff40"},
        {"[0 0]", "30000", "1 2 22050 2 00000000"},
        {"[0 0]", "40000", "1 2 11025 2 00000000"},
        {"[0 0]", "[22050 12]", "1 2 22050 2 00000000"},
        {"[0 NaN]", "[8000 8]", "1 1 11025 2 8080"},
    };
    // Each row gets its own file, so a row that writes nothing cannot pass on the bytes of the row
    // before.
    int fileNumber = 0;
    for (const WriteRow& row : rows) {
        const std::string ours = writeWithEngine("ours" + std::to_string(++fileNumber) + ".wav", row.data, row.format);
        const std::string theirs = dir.file("theirs.wav");
        EXPECT_EQ(runPython(describeAndRewrite, ours + " " + theirs), row.description + "\n")
            << row.data << " " << row.format;
        // The reader's own file of the same sound is the same bytes.
        EXPECT_EQ(readBytes(ours), readBytes(theirs)) << row.data << " " << row.format;
    }
}

TEST_F(WaveFilesTest, OddDataSizesArePaddedAndShorterSoundsOverwriteInPlace) {
    // A 12-byte RIFF header, a 24-byte format chunk, an 8-byte data header, 3 samples and one pad
    // byte make 48.
    const std::string path = writeWithEngine("odd.wav", "[1 0 -1]", "[11025 8]");
    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x28\x00\x00\x00", 4));  // 40: the pad byte counted
    // The data size at offset 40 stays 3 because the pad byte is not counted; samples 1, 0 and -1
    // are ff, 80 and 00.
    EXPECT_EQ(bytes.substr(40, 8), std::string("\x03\x00\x00\x00\xff\x80\x00\x00", 8));
    EXPECT_EQ(runPython(describeWave, path), "1 1 11025 3 ff8000\n");

    // 100 samples at 16 bits are 200 data bytes, which follow a 44-byte header to make 244.
    const std::string longer = writeWithEngine("over.wav", "zeros(1, 100)", "");
    writeWithEngine("over.wav", "[0.5 0.5]", "");
    const std::string after = readBytes(longer);
    // The length stays the same, yet the reader sees two frames, so the headers were rewritten for
    // the shorter sound.
    EXPECT_EQ(after.size(), 244u);
    EXPECT_EQ(runPython(describeWave, longer), "1 2 22050 2 00400040\n");
}

TEST_F(WaveFilesTest, FilesOfTheIndependentWriterAreReadAsSampleMatrices) {
    const std::string stereo = dir.file("stereo.wav");
    // makeWave prints nothing when it succeeds.
    ASSERT_EQ(runPython(makeWave, stereo + " 2 2 44100 0080ff7f00400000"), "");
    const std::string mono = dir.file("mono.wav");
    ASSERT_EQ(runPython(makeWave, mono + " 1 1 8000 8000ffc0"), "");
    // The device type also matches in lower case. Reads scale by 32768 at 16 bits and by 128
    // around 0x80 at 8 bits: 0x7fff gives 32767/32768 and 0xff gives 127/128.
    ASSERT_EQ(run(host, {"h = _devopen('mmio', 'x', '" + stereo + "')", "s = _devread(h, 1)",
                         "g = _devopen('MMIO', 'y', '" + mono + "')", "m = _devread(g, 1)"}),
              "");
    EXPECT_TRUE(matches(valueOf(host, "s"), {QalixTypeReal, 2, 2, {-1, 32767.0 / 32768, 0.5, 0}}))
        << describe(valueOf(host, "s"));
    EXPECT_TRUE(matches(valueOf(host, "m"), {QalixTypeReal, 1, 4, {0, -1, 127.0 / 128, 0.5}}))
        << describe(valueOf(host, "m"));
    // A second read finds no further format chunk.
    host.clearRecords();
    ASSERT_EQ(run(host, {"_devread(h, 1);"}), "");
    EXPECT_EQ(host.printedText(), "WAVE file is corrupted (1)\r\n");
}

namespace {

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[size_t(k)] = char(v >> (8 * k));
    return s;
}

std::string le16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }

// Rate 8000, byte rate 8000 and block size 1 are fixed, so only the tag, the channels and the bits
// vary.
std::string format(uint16_t tag, uint16_t channels, uint16_t bits) {
    return "fmt " + le32(16) + le16(tag) + le16(channels) + le32(8000) + le32(8000) + le16(1) + le16(bits);
}

// The size counts the WAVE tag plus the body, so a 12-byte body stores 16.
std::string riff(const std::string& body) { return "RIFF" + le32(uint32_t(body.size() + 4)) + "WAVE" + body; }

struct DamagedRow {
    const char* what;
    std::string bytes;
    std::string printed;
    std::string box;
};

}  // namespace

TEST_F(WaveFilesTest, DamagedFilesAreRefusedWithTheirTexts) {
    const std::string data4 = "data" + le32(4) + "abcd";
    // Refusals of the outer header come as a message box with nothing printed, while refusals of
    // the chunks are printed. A size past the end reports the bytes read against the bytes asked
    // for.
    const std::vector<DamagedRow> rows = {
        {"not riff", "RIFX" + le32(4) + "WAVE", "", "This is not a WAVE file."},
        {"other form", "RIFF" + le32(4) + "AVI ", "", "This is not a WAVE file."},
        {"empty", "", "", "This is not a WAVE file."},
        {"no format", riff(data4), "WAVE file is corrupted (1)\r\n", ""},
        {"format too small", riff("fmt " + le32(8) + std::string(8, '\0') + data4),
         "'fmt ' chunk too small for PCM file.", ""},
        {"format cut short", riff("fmt " + le32(16) + std::string("\x01\x00", 2)),
         "Failed to read format chunk (2 != 16)\r\n", ""},
        {"not pcm", riff(format(3, 1, 8) + data4), "The file is not a PCM file (3)\r\n", ""},
        {"three channels", riff(format(1, 3, 8) + data4), "The file is not a mono/stereo PCM file (3)\r\n", ""},
        {"24 bits", riff(format(1, 1, 24) + data4), "The file is not an 8bit or 16bit PCM file (24)\r\n", ""},
        {"no data", riff(format(1, 1, 8)), "WAVE file has no data chunk (1)\r\n", ""},
        {"empty data", riff(format(1, 1, 8) + "data" + le32(0)), "WAVE file data chunk has no data\r\n", ""},
        {"data past the end", riff(format(1, 1, 8) + "data" + le32(4000000000u) + "abcd"),
         "Failed to read data chunk (4 != 4000000000)\r\n", ""},
        {"riff size past the end", "RIFF" + le32(0xFFFFFFF0u) + "WAVE" + format(1, 1, 8) + "data" + le32(100) + "ab",
         "Failed to read data chunk (2 != 100)\r\n", ""},
    };
    for (const DamagedRow& row : rows) {
        // Texts from the previous row must not count for this one.
        host.clearRecords();
        boxes.clear();
        const std::string path = dir.file("bad.wav");
        writeBytes(path, row.bytes);
        // Refused files still open and close without a script error; only the texts show the
        // refusal.
        ASSERT_EQ(run(host, {"h = _devopen('MMIO', 'x', '" + path + "')", "_devread(h, 1);", "_devclose(h)"}), "")
            << row.what;
        EXPECT_EQ(host.printedText(), row.printed) << row.what;
        EXPECT_EQ(boxes, row.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.box}) << row.what;
    }
}

TEST_F(WaveFilesTest, AWriteThatCannotBeStoredSetsTheDeviceStatus) {
    // Not a regular file: it cannot be a WAVE device at all.
    EXPECT_EQ(run(host, {"h = _devopen('MMIO', 'x', '/dev/full')"}), failure("_devopen", "Dev I/O error"));
    // Clears the error that the failed open left, before the next run.
    host.clearError();
    const std::string path = dir.file("limited.wav");
    ASSERT_EQ(run(host, {"h = _devopen('MMIO', 'x', '" + path + "')"}), "");
    // A file size limit stands in for a full disk: writes past it fail.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail instead of ending the test process.
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 5000 samples at 16 bits need 10000 data bytes, far past the limit of 1000.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string result = run(host, {"_devwrite(h, zeros(1, 5000));", "[t, c] = _devinfo('ferror', h)"});
    // The limit and the signal are restored before any assertion, since a failed ASSERT returns
    // from the test and would leave them in force.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    ASSERT_EQ(result, "");
    EXPECT_EQ(textOf(host, "t"), "Write error - device full?)");
    EXPECT_NE(valueOf(host, "c").data, std::vector<double>{0});
    // The next write that is stored clears the status.
    ASSERT_EQ(run(host, {"_devwrite(h, [0 0]);", "[t, c] = _devinfo('ferror', h)"}), "");
    // Four bytes fit under the restored limit, so the status text is empty again.
    EXPECT_EQ(textOf(host, "t"), "");
}
