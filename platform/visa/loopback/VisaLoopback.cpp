// A loopback instrument library for tests, with the nine entry points the engine binds.
// It behaves like a simple instrument: "*IDN?" is answered with an identification line,
// every other complete message is echoed back to the next reads, and a read with
// nothing to answer times out. The message "FAIL <hex status>" makes the next read fail
// with that status, and "SHORT" makes the next write report half its bytes, so tests can
// make each failure show. The resource "LOOP::FAIL::INSTR" cannot be opened. Like an
// arbitrary waveform instrument it also keeps one trace in its memory: "WAVE <text>"
// stores the text (not echoed) and "WAVE?" answers it as a definite-length block,
// "#<digits of the length><length><text>". A few extra exports let tests see what the
// engine did: the writes with their END flags, the messages received, how many sessions
// are open, and the trace memory, which a test may also fill.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/visa/VisaTypes.h"

namespace {

struct Session {
    bool isManager = false;
    bool sendEnd = true;
    std::string message;  // the message being written, until END
    std::string replies;  // what reads answer
    ViStatus nextReadFailure = 0;
    bool nextWriteShort = false;
};

std::mutex lock;
std::map<ViSession, Session> sessions;
ViSession nextSession = 1;
std::string writeLog;
std::string received;  // the complete messages, without their line ends, one a line
std::string memory;    // the trace the instrument holds

const char identification[] = "NUMORA,LOOPBACK,0,1.0\n";

void finishMessage(Session& s) {
    const std::string whole = s.message;
    std::string m = whole;
    s.message.clear();
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
    received += m + "\n";
    if (m.rfind("WAVE ", 0) == 0) {
        memory = m.substr(5);
    } else if (m == "WAVE?") {
        const std::string length = std::to_string(memory.size());
        s.replies += "#" + std::to_string(length.size()) + length + memory;
    } else if (m == "*IDN?") {
        s.replies += identification;
    } else if (m.rfind("FAIL ", 0) == 0) {
        s.nextReadFailure = ViStatus(std::strtoul(m.c_str() + 5, nullptr, 16));
    } else if (m == "SHORT") {
        s.nextWriteShort = true;
    } else {
        s.replies += whole;
    }
}

Session* find(ViSession vi) {
    auto it = sessions.find(vi);
    return it == sessions.end() ? nullptr : &it->second;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) ViStatus viOpenDefaultRM(ViSession* rm) {
    std::lock_guard<std::mutex> g(lock);
    *rm = nextSession++;
    sessions[*rm].isManager = true;
    return visa::success;
}

__attribute__((visibility("default"))) ViStatus viOpen(ViSession rm, const char* resource, ViUInt32, ViUInt32,
                                                       ViSession* vi) {
    std::lock_guard<std::mutex> g(lock);
    *vi = 0;
    Session* m = find(rm);
    if (m == nullptr || !m->isManager) return visa::errorInvalidObject;
    if (std::strcmp(resource, "LOOP::FAIL::INSTR") == 0) return visa::errorResourceNotFound;
    *vi = nextSession++;
    sessions[*vi];
    return visa::success;
}

__attribute__((visibility("default"))) ViStatus viGetAttribute(ViObject vi, ViAttr, void* value) {
    std::lock_guard<std::mutex> g(lock);
    if (find(vi) == nullptr) return visa::errorInvalidObject;
    *static_cast<ViUInt32*>(value) = 0x0F0F;
    return visa::success;
}

__attribute__((visibility("default"))) ViStatus viSetAttribute(ViObject vi, ViAttr attribute, ViAttrState state) {
    std::lock_guard<std::mutex> g(lock);
    Session* s = find(vi);
    if (s == nullptr) return visa::errorInvalidObject;
    if (attribute == visa::attrSendEndEnable) s->sendEnd = state != 0;
    return visa::success;
}

__attribute__((visibility("default"))) ViStatus viClear(ViSession vi) {
    std::lock_guard<std::mutex> g(lock);
    Session* s = find(vi);
    if (s == nullptr) return visa::errorInvalidObject;
    s->message.clear();
    s->replies.clear();
    return visa::success;
}

__attribute__((visibility("default"))) ViStatus viSetBuf(ViSession vi, ViUInt16, ViUInt32) {
    std::lock_guard<std::mutex> g(lock);
    return find(vi) == nullptr ? visa::errorInvalidObject : visa::success;
}

__attribute__((visibility("default"))) ViStatus viWrite(ViSession vi, const unsigned char* bytes, ViUInt32 count,
                                                        ViUInt32* written) {
    std::lock_guard<std::mutex> g(lock);
    *written = 0;
    Session* s = find(vi);
    if (s == nullptr || s->isManager) return visa::errorInvalidObject;
    ViUInt32 n = count;
    if (s->nextWriteShort) {
        n = count / 2;
        s->nextWriteShort = false;
    }
    writeLog += (writeLog.empty() ? "" : " ") + std::to_string(count) + (s->sendEnd ? "+" : "-");
    s->message.append(reinterpret_cast<const char*>(bytes), n);
    *written = n;
    if (s->sendEnd && n == count) finishMessage(*s);
    return visa::success;
}

__attribute__((visibility("default"))) ViStatus viRead(ViSession vi, unsigned char* buffer, ViUInt32 count,
                                                       ViUInt32* got) {
    std::lock_guard<std::mutex> g(lock);
    *got = 0;
    Session* s = find(vi);
    if (s == nullptr || s->isManager) return visa::errorInvalidObject;
    if (s->nextReadFailure != 0) {
        const ViStatus failure = s->nextReadFailure;
        s->nextReadFailure = 0;
        return failure;
    }
    if (s->replies.empty()) return visa::errorTimeout;
    const ViUInt32 n = count < s->replies.size() ? count : ViUInt32(s->replies.size());
    std::memcpy(buffer, s->replies.data(), n);
    s->replies.erase(0, n);
    *got = n;
    return visa::success;
}

__attribute__((visibility("default"))) ViStatus viClose(ViObject vi) {
    std::lock_guard<std::mutex> g(lock);
    return sessions.erase(vi) == 1 ? visa::success : visa::errorInvalidObject;
}

// Test exports: the sessions (managers included) still open, and the writes since the
// last call ("32- 32- 6+": each write's byte count and whether END was on).
__attribute__((visibility("default"))) int loopbackOpenSessions() {
    std::lock_guard<std::mutex> g(lock);
    return int(sessions.size());
}

// The messages received since the last call, one a line; answers the length of the whole
// text (as snprintf does), so a caller can ask again with room for all of it.
__attribute__((visibility("default"))) int loopbackTakeMessages(char* out, int size) {
    std::lock_guard<std::mutex> g(lock);
    const int n = std::snprintf(out, size_t(size), "%s", received.c_str());
    if (n < size) received.clear();
    return n;
}

// The trace memory (answers its length as snprintf does), and a test's own trace.
__attribute__((visibility("default"))) int loopbackMemory(char* out, int size) {
    std::lock_guard<std::mutex> g(lock);
    return std::snprintf(out, size_t(size), "%s", memory.c_str());
}

__attribute__((visibility("default"))) void loopbackSetMemory(const char* text) {
    std::lock_guard<std::mutex> g(lock);
    memory = text != nullptr ? text : "";
}

__attribute__((visibility("default"))) int loopbackTakeWriteLog(char* out, int size) {
    std::lock_guard<std::mutex> g(lock);
    const int n = std::snprintf(out, size_t(size), "%s", writeLog.c_str());
    writeLog.clear();
    return n;
}

}  // extern "C"
