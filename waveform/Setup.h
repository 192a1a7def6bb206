#pragma once
// The program-wide block settings of the waveform editor: size, amplitude, frequency and
// start time of the waveforms, display mode and overflow handling, the two transfer
// endpoints, the views' grid and the transfer destinations. It validates every value it
// is given, keeps the engine's time vector "t" in step with the block frequency, and
// loads and saves itself in the settings file "waveform.ini" of the user's configuration
// directory, with the instrument catalogue "waveform.cfg" beside it.

#include <cstdint>
#include <string>

#include "waveform/GridLines.h"
#include "waveform/VDevice.h"

class QalixSession;

namespace numora {
class ProfileFile;
}

class Setup {
public:
    // engine may be null (no time vector is then defined).
    explicit Setup(QalixSession* engine, const std::string& cataloguePath = "");
    ~Setup();
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    // The one settings object of the program (null when none exists).
    static Setup* programSettings();
    static void setProgramSettings(Setup* s);
    static double defaultTimeInterval() { return 1.0 / (2048.0 * 100.0); }
    static std::string defaultSettingsPath();

    double amplitude() const { return amplitude_; }
    double frequency() const { return frequency_; }
    double timeInterval() const { return timeInterval_; }
    double startTime() const { return startTime_; }
    std::int32_t numDataPts() const { return numDataPts_; }

    std::int32_t setAmplitude(double a);
    // Refuses (WaveFrequencyRange) a frequency whose sample time with the block size is
    // not a positive normal number.
    std::int32_t setFrequency(double f);
    static bool timingValid(std::int32_t points, double frequency);
    std::int32_t setTiming(double start, double frequency);
    std::int32_t setNumPoints(std::int32_t n, bool reapplyFrequency);
    void updateGrid();

    VDevice& uploadDevice() { return upload_; }
    VDevice& downloadDevice() { return download_; }
    GridLines& grid() { return grid_; }
    static const char* const* downloadModes(int& count);

    // The settings file: load keeps the current values where the file has none. A file
    // that cannot be read, or that holds a value outside its range (amplitude, frequency,
    // start time, size, overflow control, download mode), is refused whole: nothing
    // changes and problem (when given) receives the reason. save answers false when the
    // file could not be written whole (the old file then stays).
    bool load(const std::string& path = defaultSettingsPath(), std::string* problem = nullptr);
    bool save(const std::string& path = defaultSettingsPath());

    std::int32_t comPort = 0;
    std::int32_t DownloadDevice = 0;
    std::string DownloadBoardAddr, DownloadDeviceAddr, DownloadFileName;
    std::int32_t UploadDevice = 0;
    std::string UploadBoardAddr, UploadDeviceAddr;
    std::int32_t DownloadBus = 0, UploadBus = 0;
    std::int32_t MentalMode = 1;
    std::int32_t OverflowControl = 0;
    std::int32_t DownloadMode = 0;

private:
    void resetDownloadAddresses();
    // The first value of the [Setup] section outside its range, as "Key=value is out of
    // range"; empty when all are within.
    std::string rangeProblem(const numora::ProfileFile& file) const;

    QalixSession* engine_;
    double amplitude_ = 1.0;
    double frequency_ = 100.0;
    double timeInterval_ = 0.0;
    double startTime_ = 0.0;
    std::int32_t numDataPts_ = 2048;
    VDevice upload_;
    VDevice download_;
    GridLines grid_;
};
