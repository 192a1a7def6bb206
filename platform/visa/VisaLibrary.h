// VisaLibrary - one engine's connection to the instrument library: it loads the library
// at run time, binds its nine entry points by name, and wraps each call so that a failing
// status is printed on that engine's output. Every engine owns its own VisaLibrary, so
// engines in one process keep their own bindings, ready flag and output.
//
// The library comes from the path NUMORA_VISA_LIBRARY names when that is set, else from
// its usual name through the dynamic linker's search; never from the current directory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/DynamicLibrary.h"
#include "platform/visa/VisaTypes.h"

class VisaLibrary {
public:
    // Where the printed lines go.
    using Printer = void (*)(void* context, const char* text);
    static constexpr const char* defaultName = "libvisa.so";

    VisaLibrary(Printer printer, void* context) : printer_(printer), context_(context) {}
    ~VisaLibrary() { unload(); }
    VisaLibrary(const VisaLibrary&) = delete;
    VisaLibrary& operator=(const VisaLibrary&) = delete;

    // 0 loaded and bound, 2 not found, 3 not loaded or an entry point missing (the
    // library then stays loaded but unused).
    int load();
    void unload();
    bool isLoaded() const { return library_.isOpen(); }
    bool ready() const { return ready_; }

    ViSession openDefaultRM();
    // Opens and sets up an instrument session; a failed open closes the resource manager
    // (resourceManager becomes 0) and answers what the library left in the session.
    ViSession open(ViSession& resourceManager, const char* resource, ViUInt32 mode, ViUInt32 timeout);
    ViUInt32 getAttribute(ViSession session, ViAttr attribute);
    ViStatus setAttribute(ViSession session, ViAttr attribute, ViUInt32 value);
    ViStatus setEndOfTransfer(ViSession session, int flag);
    ViStatus clear(ViSession session);
    ViStatus setBuffer(ViSession session, ViUInt16 mask, ViUInt32 size);
    // Writes in pieces of 32 bytes, END only with the last; answers the bytes written.
    int64_t write(ViSession session, const unsigned char* bytes, int64_t count);
    int64_t read(ViSession session, unsigned char* buffer, ViUInt32 count);
    ViStatus close(ViSession session);

private:
    void print(const std::string& text) const;
    void report(const char* function, ViStatus status) const;
    bool loaded(const char* caller) const;

    Printer printer_;
    void* context_;
    numora::DynamicLibrary library_;
    bool ready_ = false;
    visa::OpenDefaultRMFn openDefaultRM_ = nullptr;
    visa::OpenFn open_ = nullptr;
    visa::GetAttributeFn getAttribute_ = nullptr;
    visa::SetAttributeFn setAttribute_ = nullptr;
    visa::ClearFn clear_ = nullptr;
    visa::WriteFn write_ = nullptr;
    visa::ReadFn read_ = nullptr;
    visa::CloseFn close_ = nullptr;
    visa::SetBufFn setBuf_ = nullptr;
};
