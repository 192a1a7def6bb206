// The I/O commands: the active waveform sent to an instrument (download) or read back
// from one (upload). The program never talks to an instrument itself: it runs one call of
// the engine function that the instrument catalogue names for the selected model, with
// the addresses and texts of the set-up, and the engine function does the device work.
//
// What a transfer passes: the settings' device number, destination and address; as the
// trace name the one the user typed in the set-up dialog, else the selected trace's name;
// as the three optional texts the set-up's preamble and postamble (which the dialogs take
// from the selected trace and let the user edit) and the trace's engine name, the text
// the catalogue gives to pass to the transfer function.
#include "waveform/views/WaveTransfers.h"

#include <algorithm>

#include "waveform/BusyScope.h"
#include "waveform/DataPointList.h"
#include "waveform/CommandText.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/VDevice.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/WaveCommandSite.h"
#include "waveform/views/WaveEditView.h"

namespace {

// The bus kinds a transfer goes to: GPIB, VXI, file and serial port.
bool transferBus(std::int32_t bus) { return bus == 0 || bus == 2 || bus == 3 || bus == 4; }

CommandText::Transfer transferOf(VDevice& endpoint, const std::string& waveform) {
    CommandText::Transfer t;
    const VDevice::TraceInfo info = endpoint.traceInfo();
    t.function = info.function;
    t.waveform = waveform;
    t.traceName = endpoint.userTraceName().empty() ? info.traceName : endpoint.userTraceName();
    t.text1 = info.engineName;
    t.text2 = endpoint.preamble;
    t.text3 = endpoint.postamble;
    t.traceNumber = info.traceNumber;
    t.start = endpoint.StartAddress;
    t.stop = endpoint.StopAddress;
    return t;
}

}  // namespace

std::optional<std::string> WaveTransfers::runTransferCall(const std::optional<std::string>& call,
                                                          const std::string& problem, const char* what,
                                                          const std::string& function, std::int32_t bus) {
    if (!call) {
        showError(problem);
        return std::nullopt;
    }
    if (!QalixSession::commandFits(*call, nullptr, false)) {
        showError(std::string("The ") + what +
                  " command is too long for the engine's line: shorten the set-up's addresses and texts");
        return std::nullopt;
    }
    bool stopped = false;
    const std::string error = site_.runUserCommand(*call, &stopped);
    if (stopped) return error;
    // The engine's devices keep a missing instrument library as a device status, which an
    // instrument function may print or not, and a call of an unknown function fails as a
    // syntax error: the user is told which is missing.
    if (bus == 0 || bus == 2) {
        const std::string library = instrumentLibraryProblem();
        if (!library.empty())
            return "The instrument library (VISA) could not be loaded, so the " + std::string(what) +
                   " did not reach the instrument: " + library + ".";
    }
    if (!error.empty() && !engineKnows(function))
        return "The function " + function + " that the instrument catalogue names for the " + what +
               " was not found: no built-in and no " + function + ".m on the engine's search path.";
    return error;
}

std::string WaveTransfers::instrumentLibraryProblem() {
    QalixSession* engine = model_.engine();
    if (engine == nullptr) return "";
    // An instrument device opened on no address: without the library the open fails and
    // says why; with it the device is closed again.
    const char* const handle = "tracewright_h";
    const char* const status = "tracewright_s";
    if (engine->evaluate(std::string("[") + handle + ", " + status + "] = _devopen('VXI', 'tracewright', ''); if " +
                         handle + " >= 0, _devclose(" + handle + "); end") != nullptr)
        return "";
    std::unique_ptr<DataPointList> h, s;
    engine->getVariable(handle, &h);
    engine->getVariable(status, &s);
    engine->clearVariable(handle);
    engine->clearVariable(status);
    if (h == nullptr || h->count() < 1 || h->data()[0] >= 0 || s == nullptr) return "";
    std::string text;
    for (int k = 0; k < s->count(); ++k) text += char(int(s->data()[k]));
    return text;
}

bool WaveTransfers::engineKnows(const std::string& name) {
    QalixSession* engine = model_.engine();
    if (engine == nullptr || !isIdentifierName(name)) return true;
    const char* const answer = "tracewright_exist";
    // Told as unknown only when the engine says so.
    if (engine->evaluate("exist('" + name + "')", answer) != nullptr) return true;
    std::unique_ptr<DataPointList> value;
    const bool read = engine->getVariable(answer, &value) == nullptr;
    engine->clearVariable(answer);
    return !read || value == nullptr || value->count() < 1 || value->data()[0] != 0;
}

bool WaveTransfers::execDownload() { return transfer(true); }

bool WaveTransfers::execUpload() { return transfer(false); }

WaveTransfers::WaveTransfers(WaveModel& model, WaveCommandSite& site, QObject* parent)
    : QObject(parent), model_(model), site_(site) {}

bool WaveTransfers::transfer(bool download) {
    BusyScope busy;
    WaveEditView* view = WaveEditView::activeView();
    if (view == nullptr || !view->holdsWaveform()) {
        showError(WaveEditView::selectWaveformText);
        return true;
    }
    if (download)
        downloadWaveform(view);
    else
        uploadWaveform(view);
    return true;
}

bool WaveTransfers::downloadWaveform(WaveEditView* view) {
    Setup* setup = model_.settings();
    if (setup == nullptr || !view->holdsWaveform()) return false;
    const std::string published = view->publishToEngine();
    if (!published.empty()) {
        showError(published);
        return false;
    }
    if (!transferBus(setup->DownloadBus)) return false;
    VDevice& endpoint = setup->downloadDevice();
    if (endpoint.currentModel() == nullptr) {
        showError("No instrument is selected: choose one with Options > Setup Download...");
        return false;
    }
    CommandText::Transfer t = transferOf(endpoint, view->waveform()->name());
    t.device = setup->DownloadDevice;
    t.board = setup->DownloadBoardAddr;
    t.address = setup->DownloadDeviceAddr;
    t.amplitude = view->waveform()->amplitudeScale();
    t.frequency = setup->frequency();
    int modes = 0;
    const char* const* modeTexts = Setup::downloadModes(modes);
    t.mode = modeTexts[std::clamp(setup->DownloadMode, 0, modes - 1)];
    std::string problem;
    const std::optional<std::string> error =
        runTransferCall(CommandText::downloadCall(t, problem), problem, "download", t.function, setup->DownloadBus);
    if (!error) return false;
    site_.showEngineError(error->c_str());
    return error->empty();
}

bool WaveTransfers::uploadWaveform(WaveEditView* view) {
    Setup* setup = model_.settings();
    if (setup == nullptr || !view->holdsWaveform() || !transferBus(setup->UploadBus)) return false;
    VDevice& endpoint = setup->uploadDevice();
    if (endpoint.currentModel() == nullptr) {
        showError("No instrument is selected: choose one with Options > Setup Upload...");
        return false;
    }
    CommandText::Transfer t = transferOf(endpoint, view->waveform()->name());
    t.device = setup->UploadDevice;
    t.board = setup->UploadBoardAddr;
    t.address = setup->UploadDeviceAddr;
    std::string problem;
    const std::optional<std::string> error =
        runTransferCall(CommandText::uploadCall(t, problem), problem, "upload", t.function, setup->UploadBus);
    if (!error) return false;
    // Whatever the call did, the window shows what the variable now holds; an upload that
    // brought no samples (an instrument's empty trace) leaves the waveform as it was, and
    // the engine holds it again.
    if (!view->fetchFromEngine()) {
        view->publishSamples();
        if (error->empty()) {
            showError("The upload brought no samples: " + view->waveform()->name() + " keeps the samples it had");
            return false;
        }
    }
    view->followZoom();
    site_.showEngineError(error->c_str());
    return error->empty();
}
