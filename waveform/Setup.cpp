/*
 * Keeps the editor's block settings and checks each value against its range before storing it.
 * setFrequency and setTiming ask the engine, when there is one, to define its time vector before
 * they record the new timing. The block size also fixes the download stop address, so setNumPoints
 * refreshes that device's addresses. load validates a whole settings file with rangeProblem before
 * reading any key, then re-applies the setters so derived values follow; save merges the fields
 * into the existing file and writes it only when every key was set. One instance may be registered
 * as the program-wide settings, and it unregisters itself when destroyed.
 */
#include "waveform/Setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/system/ProfileFile.h"
#include "platform/system/ProfileLocation.h"
#include "waveform/QalixSession.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveUtilities.h"

namespace {

// Set through setProgramSettings; the destructor of the registered instance resets it to null.
Setup* programWide = nullptr;
constexpr std::size_t profileTextChars = 127;
// One pointer shared by the check table and the key reads. rangeProblem compares section pointers
// against it to tell [Setup] keys from device keys.
const char* const setupSection = "Setup";

}  // namespace

Setup* Setup::programSettings() { return programWide; }

void Setup::setProgramSettings(Setup* s) { programWide = s; }

std::string Setup::defaultSettingsPath() { return numora::userSettingsPath("waveform.ini"); }

Setup::Setup(QalixSession* engine, const std::string& cataloguePath) : engine_(engine) {
    setAmplitude(1.0);
    // The size is set before the frequency so the first time vector is defined over 2048 points.
    setNumPoints(2048, false);
    setFrequency(100.0);
    upload_.setCataloguePath(cataloguePath);
    download_.setCataloguePath(cataloguePath);
    // Each device reads its own catalogue section; a device that already holds makes does not read
    // again.
    upload_.readCatalogue("UploadList");
    download_.readCatalogue("DownloadList");
}

Setup::~Setup() {
    if (programWide == this) programWide = nullptr;
}

std::int32_t Setup::setAmplitude(double a) {
    // Written as a negated test so that NaN is refused too.
    if (!(a > 0 && a <= 100000)) return WaveAmplitudeRange;
    amplitude_ = a;
    return 0;
}

bool Setup::timingValid(std::int32_t points, double frequency) {
    // Example: 2048 points at 100 Hz give a sample time of about 4.88e-6, which is accepted; NaN
    // fails the first test.
    if (!(frequency > 0) || !std::isfinite(frequency)) return false;
    // The sample time: 1e308 Hz makes it 0, a denormal frequency infinite.
    return std::isnormal(1.0 / (double(points) * frequency));
}

std::int32_t Setup::setFrequency(double f) {
    // Checked against the current block size, so set the size first when changing both.
    if (!timingValid(numDataPts_, f)) return WaveFrequencyRange;
    frequency_ = f;
    return setTiming(startTime_, f);
}

std::int32_t Setup::setTiming(double start, double frequency) {
    if (engine_) {
        // The engine is asked first; if it refuses, its code is returned and setTiming changes
        // none of its fields.
        std::int32_t code = engine_->defineTimeVector(start, frequency, numDataPts_);
        if (code != 0) return code;
    }
    startTime_ = start;
    frequency_ = frequency;
    double product = numDataPts_ * frequency;
    // 2048 points at 100 Hz give 1/204800, about 4.88e-6 s per sample; a zero product gives 0
    // instead of a division by zero.
    timeInterval_ = product == 0 ? 0.0 : 1.0 / product;
    return 0;
}

void Setup::resetDownloadAddresses() {
    download_.StartAddress = 0;
    // In 64 bits: a catalogue may give any 32-bit maximum.
    const std::int64_t stop = std::int64_t(std::min(numDataPts_, download_.MaxAddress)) - 1;
    // Example: 2048 points with a maximum of 1000 give stop 999, and a maximum of 0 gives -1. The
    // clamp only keeps a very negative maximum within 32 bits.
    download_.StopAddress = std::int32_t(std::max<std::int64_t>(stop, INT32_MIN));
}

std::int32_t Setup::setNumPoints(std::int32_t n, bool reapplyFrequency) {
    std::int32_t code = 0;
    if (n < 8 || n > 2048) {
        code = WaveSizeRange;
    } else {
        numDataPts_ = n;
        // Its result is not passed on: the new size stays even when setFrequency refuses the
        // frequency.
        if (reapplyFrequency) setFrequency(frequency_);
    }
    // Runs whether or not the size was accepted.
    resetDownloadAddresses();
    return code;
}

void Setup::updateGrid() {
    grid_.valueSpacing = amplitude_ * 0.5;
    // Example: amplitude 1 gives value lines every 0.5. With MentalMode 1 and 100 Hz, time lines
    // come every 0.00125; otherwise 2048 points give 0.000256.
    grid_.timeSpacing = MentalMode == 1 ? 0.125 / frequency_ : numDataPts_ * 0.125 * 1e-6;
}

const char* const* Setup::downloadModes(int& count) {
    // Their order matches the DownloadMode values 0 and 1 that rangeProblem accepts.
    static const char* const modes[] = {"Point To Point", "Stretch To Fit"};
    count = 2;
    return modes;
}

std::string Setup::rangeProblem(const numora::ProfileFile& file) const {
    // Each value is read here as load reads it (an integer key as an integer), so the
    // value checked is the value used: "0x10" is 16 to the double reader but 0 to the
    // integer one.
    struct Check {
        const char* section;
        const char* key;
        bool integer;
        bool (*valid)(double);
    };
    static const Check checks[] = {
        {setupSection, "Amplitude", false, [](double v) { return v > 0 && v <= 100000; }},
        {setupSection, "Frequency", false, [](double v) { return v > 0 && std::isfinite(v); }},
        {setupSection, "StartTime", false, [](double v) { return std::isfinite(v); }},
        {setupSection, "NumDataPts", true, [](double v) { return v >= 8 && v <= 2048; }},
        {setupSection, "OverflowControl", true, [](double v) { return v >= 0 && v <= 2; }},
        {setupSection, "DownloadMode", true, [](double v) { return v >= 0 && v <= 1; }},
        // A capacity, never negative. 0 stays valid: a catalogue model that names no capacity
        // has 0, Save Setup writes it, and the next start must not refuse its own file (the
        // transfer set-up then refuses every address with its own message).
        {"Upload", "MaxAddress", true, [](double v) { return v >= 0; }},
        {"Download", "MaxAddress", true, [](double v) { return v >= 0; }},
        // Addresses of the instrument's memory: a start is never negative, and a stop is at
        // least -1, which a capacity of 0 gives (the last address of an empty memory).
        {"Upload", "StartAddress", true, [](double v) { return v >= 0; }},
        {"Upload", "StopAddress", true, [](double v) { return v >= -1; }},
        {"Upload", "LimitsStart", true, [](double v) { return v >= 0; }},
        {"Upload", "LimitsStop", true, [](double v) { return v >= -1; }},
        {"Download", "StartAddress", true, [](double v) { return v >= 0; }},
        {"Download", "StopAddress", true, [](double v) { return v >= -1; }},
        {"Download", "LimitsStart", true, [](double v) { return v >= 0; }},
        {"Download", "LimitsStop", true, [](double v) { return v >= -1; }},
    };
    for (const Check& c : checks) {
        std::optional<std::string> text = file.value(c.section, c.key);
        if (!text) continue;
        // Values are judged on their first profileTextChars characters, and the message quotes
        // that same cut text.
        std::string cut = text->substr(0, profileTextChars);
        const double v = c.integer ? double(textToInt32(cut)) : textToDouble(cut);
        if (c.valid(v)) continue;
        std::string problem = std::string(c.key) + "=" + cut + " is out of range";
        // Compared by pointer: the table's [Setup] rows hold setupSection itself, so only device
        // rows get a section name, as in "MaxAddress=-5 is out of range in [Upload]".
        if (c.section != setupSection) problem += std::string(" in [") + c.section + "]";
        return problem;
    }
    // The frequency also gives the sample time with the block size the file leaves (both
    // checked above): a time that is no positive normal number is out of range as well.
    if (std::optional<std::string> text = file.value(setupSection, "Frequency")) {
        const std::string cut = text->substr(0, profileTextChars);
        // Without a NumDataPts key the current block size is used, as load would keep it.
        std::int32_t points = numDataPts_;
        if (std::optional<std::string> n = file.value(setupSection, "NumDataPts"))
            points = textToInt32(n->substr(0, profileTextChars));
        // Example: Frequency=1e308 with 2048 points makes the product infinite and the sample time
        // 0. The file is then refused, though the frequency alone passed the table.
        if (!timingValid(points, textToDouble(cut))) return "Frequency=" + cut + " is out of range";
    }
    return "";
}

bool Setup::load(const std::string& path, std::string* problem) {
    bool ok = false;
    numora::ProfileFile file = numora::ProfileFile::load(path, &ok);
    // Nothing has been changed yet, so a refused file leaves every field as it was.
    std::string why = ok ? rangeProblem(file) : "the file cannot be read";
    if (!why.empty()) {
        if (problem) *problem = why;
        return false;
    }
    const char* s = setupSection;
    // Each read passes the current value as its default, so a key missing from the file keeps that
    // value.
    amplitude_ = readProfileDouble(amplitude_, "Amplitude", file, s);
    frequency_ = readProfileDouble(frequency_, "Frequency", file, s);
    // The TimeInterval read here is recomputed by setFrequency below whenever the engine accepts
    // the timing.
    timeInterval_ = readProfileDouble(timeInterval_, "TimeInterval", file, s);
    startTime_ = readProfileDouble(startTime_, "StartTime", file, s);
    numDataPts_ = readProfileLong(numDataPts_, "NumDataPts", file, s);
    DownloadDevice = readProfileLong(DownloadDevice, "DownloadDevice", file, s);
    DownloadBoardAddr = readProfileString(DownloadBoardAddr, profileTextChars, "DownloadBoardAddr", file, s);
    DownloadDeviceAddr = readProfileString(DownloadDeviceAddr, profileTextChars, "DownloadDeviceAddr", file, s);
    DownloadFileName = readProfileString(DownloadFileName, profileTextChars, "DownloadFileName", file, s);
    UploadDevice = readProfileLong(UploadDevice, "UploadDevice", file, s);
    UploadBoardAddr = readProfileString(UploadBoardAddr, profileTextChars, "UploadBoardAddr", file, s);
    UploadDeviceAddr = readProfileString(UploadDeviceAddr, profileTextChars, "UploadDeviceAddr", file, s);
    DownloadBus = readProfileLong(DownloadBus, "DownloadBus", file, s);
    UploadBus = readProfileLong(UploadBus, "UploadBus", file, s);
    MentalMode = readProfileLong(MentalMode, "MentalMode", file, s);
    OverflowControl = readProfileLong(OverflowControl, "OverflowControl", file, s);
    DownloadMode = readProfileLong(DownloadMode, "DownloadMode", file, s);
    // Each device re-selects its catalogue entries by the saved names, then takes the saved
    // addresses.
    upload_.load(file, "Upload");
    download_.load(file, "Download");
    // Re-apply: the derived values follow the fields.
    setNumPoints(numDataPts_, false);
    setAmplitude(amplitude_);
    setFrequency(frequency_);
    return ok;
}

bool Setup::save(const std::string& path) {
    bool ok = false;
    // Loaded first so that keys and sections this class does not write stay in the file.
    numora::ProfileFile file = numora::ProfileFile::load(path, &ok);
    // A settings file that exists but cannot be read is not replaced by ours.
    if (!ok) return false;
    const char* s = setupSection;
    // Each write comes before && ok, so it still runs after an earlier failure.
    ok = writeProfileDouble(amplitude_, "Amplitude", file, s);
    ok = writeProfileDouble(frequency_, "Frequency", file, s) && ok;
    ok = writeProfileDouble(timeInterval_, "TimeInterval", file, s) && ok;
    ok = writeProfileDouble(startTime_, "StartTime", file, s) && ok;
    ok = writeProfileLong(numDataPts_, "NumDataPts", file, s) && ok;
    ok = writeProfileLong(DownloadDevice, "DownloadDevice", file, s) && ok;
    ok = writeProfileString(DownloadBoardAddr, "DownloadBoardAddr", file, s) && ok;
    ok = writeProfileString(DownloadDeviceAddr, "DownloadDeviceAddr", file, s) && ok;
    ok = writeProfileString(DownloadFileName, "DownloadFileName", file, s) && ok;
    ok = writeProfileLong(UploadDevice, "UploadDevice", file, s) && ok;
    ok = writeProfileString(UploadBoardAddr, "UploadBoardAddr", file, s) && ok;
    ok = writeProfileString(UploadDeviceAddr, "UploadDeviceAddr", file, s) && ok;
    ok = writeProfileLong(DownloadBus, "DownloadBus", file, s) && ok;
    ok = writeProfileLong(UploadBus, "UploadBus", file, s) && ok;
    ok = writeProfileLong(MentalMode, "MentalMode", file, s) && ok;
    ok = writeProfileLong(OverflowControl, "OverflowControl", file, s) && ok;
    ok = writeProfileLong(DownloadMode, "DownloadMode", file, s) && ok;
    ok = upload_.save(file, "Upload") && ok;
    ok = download_.save(file, "Download") && ok;
    // A directory is created only for the default location; for any other path, none is created.
    if (path == defaultSettingsPath()) numora::ensureUserConfigDirectory();
    // The file is written only when every key was set.
    return ok && file.save(path);
}
