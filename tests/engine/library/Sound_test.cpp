// _playsnd through ALSA on the null device: the sound is handed to the device in full
// while the call returns at once; missing files and devices are status texts, never
// errors, hangs or crashes. Where no ALSA device opens at all, the audible part is
// skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/QalixProgram.h"
#include "engine/library/DevIOList.h"
#include "engine/library/DeviceChecks.h"
#include "platform/sound/SoundPlayer.h"

using namespace builtin_checks;
using namespace device_checks;

namespace {

// Fixture for the sound tests: each test plays on the device named by NUMORA_SOUND_DEVICE and
// writes its sounds into a scratch folder.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("NUMORA_SOUND_DEVICE", "null", 1); }
    // Unsetting here also drops the device override that a test sets midway, so later tests start
    // from the null device again.
    void TearDown() override { unsetenv("NUMORA_SOUND_DEVICE"); }
    // Builds a two-row sound of the given frame count (a sine row and a cosine row) through the
    // MMIO device and returns its path; EXPECT_EQ is used because ASSERT cannot return a value.
    std::string makeSound(int frames) {
        const std::string path = dir.file("beep.wav");
        EXPECT_EQ(run(host, {"h = _devopen('MMIO', 'beep', '" + path + "')",
                             "_devwrite(h, [sin(1:" + std::to_string(frames) + "); cos(1:" + std::to_string(frames) +
                                 ")], [11025 16]);",
                             "_devclose(h)"}),
                  "");
        return path;
    }
    EngineHost host;
    ScratchDir dir;
};

}  // namespace

TEST_F(SoundTest, PlaysTheWholeSoundOnTheConfiguredDevice) {
    const std::string path = makeSound(3000);
    // Clearing first leaves only _playsnd's own text in printedText.
    host.clearRecords();
    ASSERT_EQ(run(host, {"_playsnd('" + path + "')"}), "");
    const std::string printed = host.printedText();
    if (printed.find("Sound device not available") != std::string::npos)
        GTEST_SKIP() << "no ALSA device opens here: " << printed;
    EXPECT_EQ(printed, "");
    ASSERT_NE(host.engine()->devices, nullptr);
    // _playsnd returns at once, so waitFinished blocks until playback ends and reports the frames
    // handed over, here the 3000 from makeSound.
    EXPECT_EQ(host.engine()->devices->soundPlayer()->waitFinished(), 3000);
}

TEST_F(SoundTest, MissingFilesAndDevicesAreStatusTexts) {
    struct Row {
        std::string setup;
        std::string call;
        std::string printed;
    } rows[] = {
        {"", "_playsnd('" + dir.file("none.wav") + "')",
         "Sound not played: could not open " + dir.file("none.wav") + "\r\n"},
        {"", "_playsnd('" + dir.file("bad.wav") + "')", "Sound not played: This is not a WAVE file.\r\n"},
    };
    // The rows only hold paths, so the bad file can be written after they are built.
    writeBytes(dir.file("bad.wav"), "not a sound");
    for (const Row& row : rows) {
        host.clearRecords();
        EXPECT_EQ(run(host, {row.call}), "") << row.call;
        EXPECT_EQ(host.printedText(), row.printed) << row.call;
    }
    const std::string path = makeSound(10);
    setenv("NUMORA_SOUND_DEVICE", "numora_no_such_device", 1);
    host.clearRecords();
    EXPECT_EQ(run(host, {"_playsnd('" + path + "')"}), "");
    // Only the prefix is checked; the text inside the parentheses depends on the system.
    EXPECT_EQ(host.printedText().rfind("Sound not played: Sound device not available (", 0), 0u) << host.printedText();
    EXPECT_EQ(run(host, {"_playsnd()"}), failure("_playsnd", "Wrong number of input or output arguments !"));
    // The argument-count failure leaves an error on the host, which must be cleared before the
    // next run.
    host.clearError();
    EXPECT_EQ(run(host, {"_playsnd('')"}), failure("_playsnd", "Invalid operand !"));
}
