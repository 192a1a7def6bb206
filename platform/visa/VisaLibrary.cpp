/*
 * Loads a VISA shared library at run time, resolves its nine entry points into member function
 * pointers, and wraps each call. The call wrappers check that load succeeded, printing the
 * caller's name and returning 0 otherwise. They pass each status to report, which prints negative
 * ones through the printer callback with its context. load must succeed before any session call.
 * open configures each new session, and write splits data into pieces with end-of-transfer set
 * only for the last piece.
 */
#include "platform/visa/VisaLibrary.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct StatusName {
    ViStatus status;
    const char* name;
};

// Searched in this order.
const StatusName statusNames[] = {
    {visa::errorTimeout, "VI_ERROR_TMO"},
    {visa::errorInvalidObject, "VI_ERROR_INV_OBJECT"},
    {visa::errorAttributeNotSupported, "VI_ERROR_NSUP_ATTR"},
    {visa::errorAttributeStateNotSupported, "VI_ERROR_NSUP_ATTR_STATE"},
    {visa::errorAllocation, "VI_ERROR_ALLOC"},
    {visa::errorInvalidMask, "VI_ERROR_INV_MASK"},
    {visa::errorSystemError, "VI_ERROR_SYSTEM_ERROR"},
};

constexpr int64_t pieceBytes = 32;

}  // namespace

void VisaLibrary::print(const std::string& text) const {
    if (printer_ != nullptr) printer_(context_, text.c_str());
}

void VisaLibrary::report(const char* function, ViStatus status) const {
    // Zero and positive statuses are not errors and print nothing.
    if (status >= 0) return;
    char line[160];
    for (const StatusName& s : statusNames) {
        if (s.status == status) {
            std::snprintf(line, sizeof line, "\tERROR: %s: %s\r\n", function, s.name);
            print(line);
            return;
        }
    }
    // A status not in the table is printed as its 32-bit pattern in hex, so -1 appears as
    // VXI_ERR=0xffffffff.
    std::snprintf(line, sizeof line, "\tERROR: %s: VXI_ERR=0x%lx\r\n", function,
                  static_cast<unsigned long>(static_cast<uint32_t>(status)));
    print(line);
}

bool VisaLibrary::loaded(const char* caller) const {
    if (!ready_) {
        char line[160];
        std::snprintf(line, sizeof line, "\t%s: VISA.DLL not loaded!\r\n", caller);
        print(line);
    }
    return ready_;
}

int VisaLibrary::load() {
    // Unloading first clears ready_ and every entry point, so a failed load leaves the wrappers
    // refusing calls.
    unload();
    const char* configured = std::getenv("NUMORA_VISA_LIBRARY");
    const bool hasPath = configured != nullptr && configured[0] != 0;
    if (hasPath) {
        struct stat st;
        // Only a path: a bare name here would let the dynamic linker search for it.
        if (configured[0] != '/' || stat(configured, &st) != 0) return 2;
    }
    // A library that does not open gives 3 for a configured path and 2 for the default name.
    if (!library_.open(hasPath ? configured : defaultName)) return hasPath ? 3 : 2;
    struct Entry {
        const char* name;
        void** slot;
    };
    const Entry entries[] = {
        {"viOpenDefaultRM", reinterpret_cast<void**>(&openDefaultRM_)},
        {"viOpen", reinterpret_cast<void**>(&open_)},
        {"viGetAttribute", reinterpret_cast<void**>(&getAttribute_)},
        {"viSetAttribute", reinterpret_cast<void**>(&setAttribute_)},
        {"viClear", reinterpret_cast<void**>(&clear_)},
        {"viWrite", reinterpret_cast<void**>(&write_)},
        {"viRead", reinterpret_cast<void**>(&read_)},
        {"viClose", reinterpret_cast<void**>(&close_)},
        {"viSetBuf", reinterpret_cast<void**>(&setBuf_)},
    };
    for (const Entry& e : entries) {
        *e.slot = library_.symbol(e.name);
        // A missing entry point returns 3 with ready_ still false, so each wrapper that checks
        // loaded refuses.
        if (*e.slot == nullptr) {
            char line[160];
            std::snprintf(line, sizeof line, "\t %s failed to locate %s!\r\n", "VISA32.DLL", e.name);
            print(line);
            return 3;
        }
    }
    ready_ = true;
    return 0;
}

void VisaLibrary::unload() {
    ready_ = false;
    library_.close();
    openDefaultRM_ = nullptr;
    open_ = nullptr;
    getAttribute_ = nullptr;
    setAttribute_ = nullptr;
    clear_ = nullptr;
    write_ = nullptr;
    read_ = nullptr;
    close_ = nullptr;
    setBuf_ = nullptr;
}

ViSession VisaLibrary::openDefaultRM() {
    if (!loaded("VXI_OpenDefaultRM")) return 0;
    ViSession rm = 0;
    report("viOpenDefaultRM", openDefaultRM_(&rm));
    return rm;
}

ViSession VisaLibrary::open(ViSession& resourceManager, const char* resource, ViUInt32 mode, ViUInt32 timeout) {
    if (!loaded("VXI_Open")) return 0;
    ViSession session = 0;
    const ViStatus status = open_(resourceManager, resource, mode, timeout, &session);
    report("viOpen", status);
    // On failure the resource manager passed in is closed and zeroed through the reference, and
    // the session value the call left is returned.
    if (status < 0) {
        close(resourceManager);
        resourceManager = 0;
        return session;
    }
    // Both attributes are read only for their reported status; the values are not kept.
    getAttribute(session, visa::attrManufacturerId);
    getAttribute(session, visa::attrModelCode);
    setAttribute(session, visa::attrTimeoutValue, 10000);
    setAttribute(session, visa::attrWriteBufferMode, visa::flushOnAccess);
    setAttribute(session, visa::attrReadBufferMode, visa::flushOnAccess);
    clear(session);
    setBuffer(session, visa::readBuffer | visa::writeBuffer, 4000);
    return session;
}

ViUInt32 VisaLibrary::getAttribute(ViSession session, ViAttr attribute) {
    if (!loaded("VXI_GetAttribute")) return 0;
    // Wide enough for any attribute the library may store there.
    uint64_t value = 0;
    report("viGetAttribute", getAttribute_(session, attribute, &value));
    // The 64-bit buffer is cut to its low 32 bits on return.
    return static_cast<ViUInt32>(value);
}

ViStatus VisaLibrary::setAttribute(ViSession session, ViAttr attribute, ViUInt32 value) {
    if (!loaded("VXI_SetAttribute")) return 0;
    const ViStatus status = setAttribute_(session, attribute, value);
    report("viSetAttribute", status);
    return status;
}

ViStatus VisaLibrary::setEndOfTransfer(ViSession session, int flag) {
    const ViStatus status = setAttribute_(session, visa::attrSendEndEnable, ViAttrState(flag));
    report("VXI_SetEOT", status);
    return status;
}

ViStatus VisaLibrary::clear(ViSession session) {
    if (!loaded("VXI_Clear")) return 0;
    const ViStatus status = clear_(session);
    report("viClear", status);
    return status;
}

ViStatus VisaLibrary::setBuffer(ViSession session, ViUInt16 mask, ViUInt32 size) {
    if (!loaded("VXI_SetBuf")) return 0;
    const ViStatus status = setBuf_(session, mask, size);
    report("viSetBuf", status);
    return status;
}

int64_t VisaLibrary::write(ViSession session, const unsigned char* bytes, int64_t count) {
    if (!loaded("VXI_Write")) return 0;
    // An empty or negative count writes and reports nothing.
    if (count <= 0) return 0;
    int64_t total = 0;
    ViStatus status = 0;
    for (int64_t at = 0; at < count; at += pieceBytes) {
        // Each piece is 32 bytes or the rest; for 70 bytes, that is 32 at offset 0, 32 at 32 and 6
        // at 64.
        const int64_t piece = count - at < pieceBytes ? count - at : pieceBytes;
        const bool last = at + piece >= count;
        // End-of-transfer is turned off before the first of several pieces and on before the last,
        // so only the last piece ends the message; a single piece only turns it on.
        if (at == 0 && !last) setEndOfTransfer(session, 0);
        if (last) setEndOfTransfer(session, 1);
        ViUInt32 written = 0;
        status = write_(session, bytes + at, ViUInt32(piece), &written);
        total += written;
        // Stops at the first failure or short write; only the last status is reported, once, and
        // the bytes written so far are returned.
        if (status < 0 || int64_t(written) < piece) break;
    }
    report("viWrite", status);
    return total;
}

int64_t VisaLibrary::read(ViSession session, unsigned char* buffer, ViUInt32 count) {
    if (!loaded("VXI_Read")) return 0;
    ViUInt32 got = 0;
    report("viRead", read_(session, buffer, count, &got));
    // The byte count is returned even when the read reported an error.
    return got;
}

ViStatus VisaLibrary::close(ViSession session) {
    if (!loaded("VXI_Close")) return 0;
    const ViStatus status = close_(session);
    report("viClose", status);
    return status;
}
