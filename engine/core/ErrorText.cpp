// The error text of QalixGetError: traceback, operation, error name and message.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/OpcodeTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/QalixRouter.h"
#include "engine/core/SymbolTable.h"
#include "platform/system/DebugOutput.h"

namespace {

constexpr size_t traceLineChars = 80;

// Appends to a bounded buffer, cutting rather than overflowing.
class BoundedText {
public:
    BoundedText(char* buf, size_t capacity) : buf_(buf), capacity_(capacity) { buf_[0] = '\0'; }
    void append(const char* text) {
        while (*text != '\0' && used_ + 1 < capacity_) buf_[used_++] = *text++;
        buf_[used_] = '\0';
    }
    void append(const std::string& text) { append(text.c_str()); }
    size_t length() const { return used_; }

private:
    char* buf_;
    size_t capacity_;
    size_t used_ = 0;
};

// Line `start` of the trace text: up to and including its line feed, at most 80 characters.
std::string traceLine(const std::string& trace, size_t& at) {
    size_t end = trace.find('\n', at);
    end = end == std::string::npos ? trace.size() : end + 1;
    std::string line = trace.substr(at, std::min(end - at, traceLineChars));
    at = end;
    return line;
}

}  // namespace

int QalixProgram::getErrorText(char* buf) {
    // While a run is in progress without an error of its own, a host's store that failed
    // during it is described (the store's answer).
    const bool ofStore = errorCode == 0 && evaluating != 0 && hostStoreFailure.code != 0;
    if (buf == nullptr) return ofStore ? hostStoreFailure.code : errorCode.load();
    if (ofStore) {
        const SetAsideError& f = hostStoreFailure;
        return writeErrorText(buf, f.code, f.operation, f.detail, f.name, f.trace);
    }
    return writeErrorText(buf, errorCode, currentOperation,
                          std::string(detailText, strnlen(detailText, sizeof detailText)),
                          std::string(errorName, strnlen(errorName, sizeof errorName)), traceText);
}

int QalixProgram::writeErrorText(char* buf, int code, int operation, const std::string& detail, const std::string& name,
                                 const std::string& trace) {
    BoundedText text(buf, QALIX_ERROR_TEXT_BYTES);
    if (!trace.empty()) {
        size_t at = 0;
        text.append(traceLine(trace, at));
        text.append("\r\n");
        at = 0;
        while (at < trace.size()) printText(traceLine(trace, at).c_str(), 1);
        printText("\r\n", 1);
    }
    const size_t shownFrom = text.length();

    // After a run without error the last operation caused nothing: the text is
    // the message of code 0 alone, with no operation named.
    const int op = code != 0 ? operation : 0;
    if (op >= 1 && op <= opcodeCount - 1 && opcodeTable != nullptr && opcodeTable[op].name[0] != '\0') {
        text.append("while executing '");
        text.append(opcodeTable[op].name);
        text.append("'\r\n");
    }
    if (op < 0) {
        debugBreak();
        const std::string* key = globalTable != nullptr ? globalTable->keyAt(-op) : nullptr;
        if (key != nullptr && !key->empty()) {
            text.append("while executing '");
            text.append(*key);
            text.append("'\r\n");
        }
    }
    if (!name.empty()) {
        text.append(name);
        text.append(" :  ");
    }
    const char* message = router != nullptr ? router->errorText(code < 0 ? -code : code) : "***BUG***";
    if (code < 0) {
        debugBreak();
        text.append(message);
        text.append(detail);
    } else {
        text.append(detail);
        text.append(message);
    }
    text.append("\r\n");
    printText(buf + shownFrom, 1);
    return 1;
}
