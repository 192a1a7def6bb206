/*
 * Holds the editor's document: the waveform list, a clip and a zoom waveform, file values that are
 * written back unchanged, and the engine session and Setup, which supply points, amplitude and
 * timing. A waveform removed from the list moves into retired_ instead of being destroyed, so
 * pointers to it stay valid until releaseRetired. A document is read in two steps: decodeWfm fills
 * a WfmDocument and leaves the model untouched, then adoptWfm takes it over, so a bad file leaves
 * the open document as it was. wfmBytes writes the same layout back as version 3. Until
 * connectEngine runs, calls that need Setup fall back to built-in defaults or return false.
 */
#include "waveform/WaveModel.h"

#include <cmath>

#include "platform/system/PathText.h"
#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "platform/system/FileAccess.h"
#include "waveform/WaveUtilities.h"

WaveModel::WaveModel() : clip_(std::make_unique<Waveform>()), zoom_(std::make_unique<Waveform>()) {}

// Setup was built with the session's pointer, so it is released before engine_; the lists go
// before both.
WaveModel::~WaveModel() {
    zoom_->detachSamples();
    waveformList_.clear();
    retired_.clear();
    libraryList_.clear();
    setup_.reset();
    engine_.reset();
}

void WaveModel::connectEngine(QalixProgram* engine, const std::string& programFiles, const std::string& cataloguePath) {
    // The old Setup holds the old session's pointer, so it goes before engine_ is replaced.
    setup_.reset();
    engine_ = std::make_unique<QalixSession>(engine, programFiles);
    setup_ = std::make_unique<Setup>(engine_.get(), cataloguePath);
    Setup::setProgramSettings(setup_.get());
}

void WaveModel::detachEngine() {
    if (engine_) engine_->detach();
}

bool WaveModel::readSetup(const std::string& path) { return setup_ && setup_->load(path); }

bool WaveModel::writeSetup(const std::string& path) { return setup_ && setup_->save(path); }

bool WaveModel::checkName(const std::string& name) const {
    // Rejected names: t in any case, any name that contains _R, _I, _A or _P (case-sensitive, so
    // sig_Rx fails and sig_rx passes), and names the engine reserves.
    if (numora::equalsCaseBlind(name, "t")) return false;
    for (const char* suffix : {"_R", "_I", "_A", "_P"})
        if (name.find(suffix) != std::string::npos) return false;
    return !(engine_ && engine_->isReservedName(name.c_str()));
}

Waveform* WaveModel::newWaveform() { return addNewWaveform(std::make_unique<Waveform>()); }

Waveform* WaveModel::addNewWaveform(std::unique_ptr<Waveform> w) {
    if (!w) return nullptr;
    // Without a Setup the new waveform spans 2048 points, indices 0 to 2047, with values -1 to 1
    // and amplitude 1.
    std::int32_t points = setup_ ? setup_->numDataPts() : 2048;
    w->setScreenLimits(0, points - 1, -1.0, 1.0);
    w->setAmplitudeScale(setup_ ? setup_->amplitude() : 1.0);
    Waveform* raw = w.get();
    waveformList_.add(std::move(w));
    modified_ = true;
    return raw;
}

std::int32_t WaveModel::deleteWaveform(Waveform* w) {
    if (!w) return 0;
    const int at = waveformList_.indexOf(w);
    if (at < 0) return 0;
    // The engine variable of that name is cleared and its status is returned; a null or unlisted
    // waveform returns 0 and changes nothing.
    std::int32_t code = engine_ ? engine_->clearVariable(w->name().c_str()) : 0;
    retired_.push_back(waveformList_.removeAt(at));
    modified_ = true;
    return code;
}

bool WaveModel::isReferenced(const Waveform* w) const {
    return w && (waveformList_.indexOf(w) >= 0 || w == clip_.get() || w == zoom_.get());
}

bool WaveModel::findWaveform(const std::string& name) const {
    for (int i = 0; i < waveformList_.count(); ++i)
        if (waveformList_.at(i)->nameEquals(name)) return true;
    return false;
}

void WaveModel::setAllFlags(bool flag) {
    modified_ = flag;
    for (int i = 0; i < waveformList_.count(); ++i) waveformList_.at(i)->setChanged(flag, true);
}

void WaveModel::clear() {
    documentName_.clear();
    if (engine_) engine_->reset();
    // Re-applies Setup's current start time and frequency.
    if (setup_) setup_->setTiming(setup_->startTime(), setup_->frequency());
    modified_ = false;
    while (waveformList_.count() > 0) retired_.push_back(waveformList_.removeAt(0));
}

void WaveModel::releaseRetired() { retired_.clear(); }

std::string WaveModel::equationViewList() const {
    std::string out;
    for (int i = 0; i < waveformList_.count(); ++i) {
        const Waveform* w = waveformList_.at(i);
        if (!w->hasEquation()) continue;
        if (!out.empty()) out += ',';
        out += w->name();
    }
    return out;
}

// Any read outcome other than Ok, including a missing or oversized file, reports WaveFileInvalid.
std::int32_t WaveModel::decodeWfmFile(const std::string& path, WfmDocument& out) const {
    if (path.empty()) return WaveFileNoName;
    std::string data;
    if (numora::readWholeFile(path, maxFileBytes, data) != numora::FileRead::Ok) return WaveFileInvalid;
    return decodeWfm(data, out);
}

std::int32_t WaveModel::decodeWfm(const std::string& data, WfmDocument& out) const {
    ArchiveReader in(data);
    WfmDocument d;
    d.version = in.getInt32();
    std::int32_t revision = in.getInt32();
    // Layout: version and revision, 16 skipped bytes, start time, frequency, points, then the two
    // mode ints (present in version 3, or in version 2 with a revision above 0), two doubles, the
    // int and byte values, three doubles, and the waveform collection.
    if (in.failed() || (d.version != 2 && d.version != 3)) return WaveFileInvalid;
    in.setVersion(d.version);
    in.skip(16);
    d.startTime = in.getDouble();
    d.frequency = in.getDouble();
    d.points = in.getInt32();
    d.hasModes = d.version == 3 || revision > 0;
    if (d.hasModes) {
        d.mentalMode = in.getInt32();
        d.overflowControl = in.getInt32();
    }
    d.values.doubles[3] = in.getDouble();
    d.values.doubles[4] = in.getDouble();
    for (std::int32_t& v : d.values.ints) v = in.getInt32();
    // Each byte value is stored as an int32 and only its low byte is kept, so 0x1FF reads as 0xFF.
    for (std::uint8_t& b : d.values.bytes) b = static_cast<std::uint8_t>(in.getInt32() & 0xFF);
    for (int k = 0; k < 3; ++k) d.values.doubles[k] = in.getDouble();
    // Version 2 always has a collection; version 3 puts an int flag before it, where 0 means none.
    bool hasCollection = d.version == 2 || in.getInt32() != 0;
    if (hasCollection && !in.failed()) d.waveforms.readFrom(in);
    if (d.version == 3) {
        in.getInt32();
        in.getInt32();
        d.viewList = in.getString();
        in.getInt32();
    }
    if (in.failed()) return WaveFileInvalid;
    // Asks for three times the file's size before accepting. out is assigned only on success, so a
    // failure leaves it as the caller passed it.
    if (!enoughMemory(3 * static_cast<std::int64_t>(data.size()))) return WaveFileNoMemory;
    out = std::move(d);
    return WaveFileOk;
}

// Setup is updated first, then the old waveforms are retired and the decoded ones moved in.
// setAllFlags(false) marks the adopted document as unmodified, and the name keeps at most
// maxDocumentName characters.
void WaveModel::adoptWfm(WfmDocument& d, const std::string& name) {
    if (setup_) {
        setup_->setNumPoints(d.points, false);
        setup_->setTiming(d.startTime, d.frequency);
        if (d.hasModes) {
            setup_->MentalMode = d.mentalMode;
            setup_->OverflowControl = d.overflowControl;
        }
    }
    for (int i = 0; i < d.waveforms.count(); ++i) d.waveforms.at(i)->applyReadAmplitude();
    fileValues_ = d.values;
    while (waveformList_.count() > 0) retired_.push_back(waveformList_.removeAt(0));
    waveformList_.takeAll(d.waveforms);
    setAllFlags(false);
    documentName_ = name.substr(0, maxDocumentName);
}

std::int32_t WaveModel::readWfm(const std::string& path, std::string& viewList) {
    WfmDocument d;
    return adoptDecoded(decodeWfmFile(path, d), d, path, viewList);
}

std::int32_t WaveModel::readWfmBytes(const std::string& data, const std::string& name, std::string& viewList) {
    WfmDocument d;
    return adoptDecoded(decodeWfm(data, d), d, name, viewList);
}

std::int32_t WaveModel::adoptDecoded(std::int32_t code, WfmDocument& d, const std::string& name,
                                     std::string& viewList) {
    if (code != WaveFileOk) return code;
    adoptWfm(d, name);
    viewList = d.viewList;
    return WaveFileOk;
}

std::int32_t WaveModel::writeWfm(const std::string& path, const std::string& viewList) {
    if (path.empty()) return WaveFileNoName;
    // documentName_ changes only after replaceFile succeeded.
    if (!numora::replaceFile(path, wfmBytes(viewList))) return WaveFileInvalid;
    documentName_ = path.substr(0, maxDocumentName);
    return WaveFileOk;
}

std::string WaveModel::wfmBytes(const std::string& viewList) const {
    ArchiveWriter out;
    out.putInt32(3);
    out.putInt32(1);
    // Zeros fill the 16 bytes that decodeWfm skips.
    static const char reserved[16] = {};
    out.putBytes(reserved, sizeof reserved);
    out.putDouble(setup_ ? setup_->startTime() : 0.0);
    out.putDouble(setup_ ? setup_->frequency() : 100.0);
    out.putInt32(setup_ ? setup_->numDataPts() : 2048);
    out.putInt32(setup_ ? setup_->MentalMode : 1);
    out.putInt32(setup_ ? setup_->OverflowControl : 0);
    out.putDouble(fileValues_.doubles[3]);
    out.putDouble(fileValues_.doubles[4]);
    for (std::int32_t v : fileValues_.ints) out.putInt32(v);
    for (std::uint8_t b : fileValues_.bytes) out.putInt32(b);
    for (int k = 0; k < 3; ++k) out.putDouble(fileValues_.doubles[k]);
    // Writes collection flag 1, then the collection and the version 3 trailer: two zero ints, the
    // view list (null when empty) and a final zero.
    out.putInt32(1);
    waveformList_.putTo(out);
    out.putInt32(0);
    out.putInt32(0);
    out.putString(viewList.empty() ? nullptr : &viewList);
    out.putInt32(0);
    return out.take();
}

// Splits n tiles into rows whose sizes differ by at most one, larger rows first, and returns the
// row count, which is about the rounded square root of n. For n = 7: r = trunc(sqrt(7.25) + 0.5) =
// 3, q = 2 and rest = 1, so the loop sets rows[2] = 2, rows[1] = 2 and rows[0] = 3. A negative n
// gives no rows.
int WaveModel::tileRows(std::vector<int>& rows, int n) {
    rows.clear();
    if (n < 0) return 0;
    int r = static_cast<int>(std::trunc(std::sqrt(n + 0.25) + 0.5));
    if (r == 0) return 0;
    int q = n / r;
    int rest = n - q * r;
    rows.assign(static_cast<std::size_t>(r), 0);
    for (int k = 0; k < r; ++k) {
        int j = r - k;
        int d = rest / j;
        rest -= d;
        rows[static_cast<std::size_t>(j - 1)] = q + d;
    }
    return r;
}
