// SingleDevIO - one open device of the device list: a file or serial port, an
// instrument session, or a WAVE sound file. It keeps what its kind needs open and the
// status of its last failure, which the info built-in reports; destroying it closes
// what it holds (an instrument's session and its resource manager through the
// instrument library it was opened with).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/NumoFile.h"
#include "platform/classlib/VObject.h"
#include "platform/sound/RiffFile.h"
#include "platform/visa/VisaTypes.h"

class VisaLibrary;

class SingleDevIO : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    enum Kind : int32_t { File = 1, Com = 2, Vxi = 4, Mmio = 5, Building = 7 };
    // The name field holds at most this many characters and its end.
    static constexpr int nameBytes = 260;

    SingleDevIO();
    ~SingleDevIO() override;
    SingleDevIO(const SingleDevIO&) = delete;
    SingleDevIO& operator=(const SingleDevIO&) = delete;

    void setStatus(int code, const char* text) {
        statusCode = code;
        statusText = text;
    }
    void clearStatus() { setStatus(0, ""); }

    int32_t kind = Building;
    std::string name;
    int32_t statusCode = 0;
    std::string statusText;
    NumoFile file;
    ViSession resourceManager = 0;
    ViSession session = 0;
    // The instrument library the sessions belong to (the list's own), null for other kinds.
    VisaLibrary* visa = nullptr;
    std::unique_ptr<RiffFile> waveFile;
    int32_t riffEntered = 0;
    RiffFile::Chunk riffChunk;
    RiffFile::Chunk chunk;
};
