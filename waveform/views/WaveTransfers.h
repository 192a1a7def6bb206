#pragma once
// WaveTransfers - the waveform editor's I/O commands: the active waveform sent to an
// instrument (download) or read back from one (upload), each one call of the engine
// function the instrument catalogue names for the selected model. It works for the main
// window through a narrow interface (WaveCommandSite): the call runs as a command the
// user gave, which Stop may end, and its error is shown as such a command's is.

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

class WaveCommandSite;
class WaveEditView;
class WaveModel;

class WaveTransfers : public QObject {
    Q_OBJECT

public:
    WaveTransfers(WaveModel& model, WaveCommandSite& site, QObject* parent = nullptr);

    bool downloadWaveform(WaveEditView* view);
    bool uploadWaveform(WaveEditView* view);

public slots:
    // I/O: the active waveform to and from an instrument.
    bool execDownload();
    bool execUpload();

private:
    bool transfer(bool download);
    // Runs a transfer call of function over bus (none: refused with problem); answers the
    // engine's error text, empty after success, or nothing when the call did not run. When
    // the instrument library is not loaded (for a GPIB or VXI bus), or the function does
    // not exist, the answer says that instead.
    std::optional<std::string> runTransferCall(const std::optional<std::string>& call, const std::string& problem,
                                               const char* what, const std::string& function, std::int32_t bus);
    // Whether the engine knows name as a variable, a built-in or a program file.
    bool engineKnows(const std::string& name);
    // Why the engine's instrument devices cannot open ("" when they can).
    std::string instrumentLibraryProblem();

    WaveModel& model_;
    WaveCommandSite& site_;
};
