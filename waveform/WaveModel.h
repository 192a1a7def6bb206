#pragma once
// The document of the waveform editor: the document's waveforms, the clipboard and zoom
// waveforms, the waveform library, the engine session and the program-wide settings,
// and the name of the open document file. It makes and deletes waveforms, checks their
// names, and reads and writes the document file (.wfm) and the library (waveform.wlb,
// WaveLibrary.cpp).
//
// Files from elsewhere are decoded whole before anything changes: a damaged file gives
// its reader's code and leaves the document, the library and the settings as they were.
// A document file is decoded apart from the open document (decodeWfm) and only then
// adopted, so a program can discard the open work once the new document has been read.
//
// Waveforms that leave the document (deleted, or the document cleared) are retired: the
// document no longer holds them, so a window that still shows one does nothing with it,
// but their memory stays until the program releases it (releaseRetired) once nothing on
// the stack can still be using them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "numeng1.h"
#include "waveform/WaveformList.h"

class QalixSession;
class Setup;

class WaveModel {
public:
    static constexpr std::size_t maxDocumentName = 576;
    static constexpr std::size_t maxFileBytes = 64u << 20;
    static constexpr const char* libraryFileName = "waveform.wlb";
    static constexpr const char* libraryTempName = "wf670422.tmp";

    // Values a document file carries and nothing reads: 5 doubles, 4 int32, 2 bytes.
    struct FileValues {
        double doubles[5] = {0, 0, 0, 0, 0};
        std::int32_t ints[4] = {0, 0, 0, 0};
        std::uint8_t bytes[2] = {0, 0};
    };

    // A document file decoded and not yet adopted.
    struct WfmDocument {
        std::int32_t version = 3;
        bool hasModes = true;
        double startTime = 0.0, frequency = 100.0;
        std::int32_t points = 2048, mentalMode = 0, overflowControl = 0;
        FileValues values;
        WaveformList waveforms;
        std::string viewList;
    };

    WaveModel();
    ~WaveModel();
    WaveModel(const WaveModel&) = delete;
    WaveModel& operator=(const WaveModel&) = delete;

    // Creates the engine session over an engine a desktop program's engine host made and
    // closes, and the settings bound to it (the program-wide ones); the session lets go
    // of the engine (detachEngine) before the host closes it.
    void connectEngine(QalixProgram* engine, const std::string& programFiles, const std::string& cataloguePath = "");
    void detachEngine();
    QalixSession* engine() const { return engine_.get(); }
    Setup* settings() const { return setup_.get(); }
    bool readSetup(const std::string& path);
    bool writeSetup(const std::string& path);

    bool checkName(const std::string& name) const;
    Waveform* newWaveform();
    Waveform* addNewWaveform(std::unique_ptr<Waveform> w);
    std::int32_t deleteWaveform(Waveform* w);
    const WaveformList& waveforms() const { return waveformList_; }
    int waveformCount() const { return waveformList_.count(); }
    Waveform* clipWaveform() const { return clip_.get(); }
    Waveform* zoomWaveform() const { return zoom_.get(); }
    Waveform* libraryWaveform() const { return libraryPick_; }
    bool isReferenced(const Waveform* w) const;
    bool findWaveform(const std::string& name) const;
    void setAllFlags(bool flag);
    void setDrawMode(bool v) { drawMode_ = v; }
    bool isDrawMode() const { return drawMode_; }
    void setZoomMode(bool v) { zoomMode_ = v; }
    bool isZoomMode() const { return zoomMode_; }
    // Library-insert mode: a drag in a waveform window places the picked library waveform.
    void setInsertMode(bool v) { insertMode_ = v; }
    bool isInsertMode() const { return insertMode_; }
    const std::string& fileName() const { return documentName_; }
    bool modified() const { return modified_; }
    const FileValues& fileValues() const { return fileValues_; }
    // Empties the document (its waveforms are retired) and its name.
    void clear();
    // Frees the retired waveforms.
    void releaseRetired();
    int retiredCount() const { return int(retired_.size()); }

    // Document file: codes of WaveFileCode. viewList receives the names the file lists.
    // decodeWfmFile and decodeWfm leave the model as it is; adoptWfm makes a decoded
    // document the open one (its settings, values and waveforms; name its file name).
    std::int32_t decodeWfmFile(const std::string& path, WfmDocument& out) const;
    std::int32_t decodeWfm(const std::string& data, WfmDocument& out) const;
    void adoptWfm(WfmDocument& document, const std::string& name);
    std::int32_t readWfm(const std::string& path, std::string& viewList);
    std::int32_t writeWfm(const std::string& path, const std::string& viewList);
    // The same from and to memory: the file's bytes (name becomes the document name).
    std::int32_t readWfmBytes(const std::string& data, const std::string& name, std::string& viewList);
    std::string wfmBytes(const std::string& viewList) const;
    // The names of the document's waveforms defined by an equation, separated by ','.
    std::string equationViewList() const;

    static int tileRows(std::vector<int>& rows, int n);

    // Library: codes of WaveErrorCode. The files live in the library directory ("" for
    // the current directory).
    void setLibraryDirectory(const std::string& dir) { libraryDirectory_ = dir; }
    std::string libraryPath() const;
    std::string libraryTempPath() const;
    std::vector<std::string> libraryNames(int& count);
    std::int32_t libraryPick(int index);
    std::int32_t libraryAdd(Waveform* w, const std::string& name);
    std::int32_t libraryDelete(int index);
    Waveform* libraryFind(const std::string& name) const;
    const WaveformList& library() const { return libraryList_; }
    // 0, or the code of a library file that exists and cannot be read.
    std::int32_t readLibrary(WaveformList& list, const std::string& path, bool* damaged = nullptr);
    // Decodes a library file's bytes into list (unchanged unless the code is 0).
    std::int32_t readLibraryBytes(WaveformList& list, const std::string& data);
    std::int32_t writeLibrary(const WaveformList& list, const std::string& path);

private:
    std::int32_t ensureLibrary(bool* damaged);
    // Adopts d when code says it was decoded; answers code.
    std::int32_t adoptDecoded(std::int32_t code, WfmDocument& d, const std::string& name, std::string& viewList);

    WaveformList waveformList_;
    std::vector<std::unique_ptr<Waveform>> retired_;
    std::unique_ptr<Waveform> clip_;
    std::unique_ptr<Waveform> zoom_;
    WaveformList libraryList_;
    Waveform* libraryPick_ = nullptr;
    std::unique_ptr<QalixSession> engine_;
    std::unique_ptr<Setup> setup_;
    std::string documentName_;
    bool modified_ = false;
    bool drawMode_ = false;
    bool zoomMode_ = false;
    bool insertMode_ = false;
    FileValues fileValues_;
    std::string libraryDirectory_;
};
