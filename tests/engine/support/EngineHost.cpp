/*
 * Implements the test host. The constructor routes the engine's debug output into the host,
 * creates the engine and, unless told not to, registers one static handler per callback kind with
 * the host as context. Each handler casts that context back and appends what it received to the
 * public record vectors, and most also add a tag to events. Program text is split by setSource
 * into source_ and handed out by onSourceLine; input and keyboard requests take their replies from
 * the queues, or an empty reply once a queue is empty.
 */
#include "engine/support/EngineHost.h"

#include "engine/core/QalixProgram.h"

#include <cstring>
#include <limits>

namespace {
// Both sizes include the terminating zero, so at most 511 characters are ever copied into a buffer
// the engine passes.
constexpr int lineBufferBytes = 512;
constexpr int replyBufferBytes = 512;
}  // namespace

EngineHost::EngineHost(bool registerAll) {
    // The sink is set before InitQalix so that output during creation is captured; the previous
    // one is kept for the destructor to restore.
    previousSink_ = numora::setDebugSink(&EngineHost::onDebugOutput, this);
    InitQalix(&engine_);
    if (registerAll) registerCallbacks();
}

EngineHost::~EngineHost() {
    // The engine is closed before the old sink is restored, so output while closing still lands in
    // debugOutput.
    CloseQalix(engine_);
    numora::setDebugSink(previousSink_);
}

void EngineHost::registerCallbacks() {
    // onText serves two kinds, so the table pairs kinds with handlers rather than naming one
    // handler per kind.
    const struct {
        int kind;
        void* fn;
    } table[] = {
        {QalixSourceLine, reinterpret_cast<void*>(&onSourceLine)},
        {QalixInputRequest, reinterpret_cast<void*>(&onInputRequest)},
        {QalixKeyboardLine, reinterpret_cast<void*>(&onKeyboardLine)},
        {QalixWindowTitle, reinterpret_cast<void*>(&onText)},  // stored only, never called
        {QalixPrint, reinterpret_cast<void*>(&onPrint)},
        {QalixPause, reinterpret_cast<void*>(&onPause)},
        {QalixYield, reinterpret_cast<void*>(&onYield)},
        {QalixVariableChanged, reinterpret_cast<void*>(&onVariableChanged)},
        {QalixText, reinterpret_cast<void*>(&onText)},
        {QalixHostCommand, reinterpret_cast<void*>(&onHostCommand)},
        {QalixDebugLine, reinterpret_cast<void*>(&onDebugLine)},
        {QalixPhaseNotice, reinterpret_cast<void*>(&onPhase)},
        {QalixGraphWindow, reinterpret_cast<void*>(&onGraphWindow)},
    };
    // The host itself is the context of every kind, which is how each static handler finds the
    // host.
    for (const auto& t : table) QalixSetCallBack(engine_, t.kind, this, t.fn);
}

// Splits on '\n' and keeps no line ends; a final newline adds no empty line: "a\nb\n" gives "a"
// and "b", while "a\n\nb" gives "a", "" and "b".
void EngineHost::setSource(const std::string& text) {
    source_.clear();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        source_.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

int EngineHost::evaluate(const std::string& text) {
    setSource(text);
    // The line counter restarts at 1 so that the parser's line-number query reports 1 before the
    // first line is handed out.
    nextLine_ = 1;
    // Set to -1 first, so a run that never writes a result leaves -1 behind.
    lastResult = -1;
    return QalixEvaluate(engine_, &lastRecord, &lastResult);
}

std::string EngineHost::errorText() {
    char buf[QALIX_ERROR_TEXT_BYTES];
    // The buffer is filled beforehand and read with strnlen bounded by its size, so text without a
    // terminating zero stops at the buffer's end.
    std::memset(buf, 0x55, sizeof buf);
    QalixGetError(engine_, buf);
    return std::string(buf, strnlen(buf, sizeof buf));
}

int EngineHost::setReal(const char* name, int rows, int cols, const std::vector<double>& data) {
    QalixValueRecord rec{};
    rec.rows = rows;
    rec.cols = cols;
    rec.type = QalixTypeReal;
    // The record points straight into the caller's vector, which must stay alive for the call.
    rec.data = const_cast<double*>(data.data());
    return QalixSetValue(engine_, name, &rec);
}

int EngineHost::getRecord(const char* name, QalixValueRecord* out, int kind) {
    return QalixGetValue(engine_, kind, const_cast<char*>(name), out);
}

QalixValueRecord EngineHost::record(const char* name) {
    QalixValueRecord rec{};
    // getRecord's answer is ignored here; when the engine does not fill the record, type stays -1.
    rec.type = -1;
    getRecord(name, &rec);
    return rec;
}

std::vector<std::string> EngineHost::traceLines() const {
    std::vector<std::string> lines;
    const std::string& t = engine_->traceText;
    // Unlike setSource, each entry keeps its '\n'; a last line without one becomes an entry
    // without one.
    for (size_t at = 0; at < t.size();) {
        size_t end = t.find('\n', at);
        end = end == std::string::npos ? t.size() : end + 1;
        lines.push_back(t.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::vector<double> EngineHost::elementsOf(const QalixValueRecord& rec) const {
    if (rec.data == nullptr || rec.rows <= 0 || rec.cols <= 0) return {};
    // A complex value takes two doubles per element: a 2 by 3 complex record gives 12 doubles.
    size_t n = size_t(rec.rows) * size_t(rec.cols) * (rec.type == QalixTypeComplex ? 2 : 1);
    return std::vector<double>(rec.data, rec.data + n);
}

std::string EngineHost::printedText() const {
    std::string all;
    // Prints that carried a record are skipped even when they also had text.
    for (const Printed& p : printed)
        if (p.hasText && !p.hasRecord) all += p.text;
    return all;
}

std::string EngineHost::debugText() const {
    std::string all;
    for (const std::string& s : debugOutput) all += s;
    return all;
}

// Only the records are cleared; queued source, inputs and keyboard lines, the reply settings and
// atYield/atChange stay as they were.
void EngineHost::clearRecords() {
    printed.clear();
    phases.clear();
    debugLines.clear();
    hostCommands.clear();
    inputPrompts.clear();
    inputRequests.clear();
    keyboardNotices.clear();
    texts.clear();
    changedVariables.clear();
    changedCaptions.clear();
    changedValues.clear();
    pauses.clear();
    graphRequests.clear();
    debugOutput.clear();
    events.clear();
    sourceRequests = 0;
    yields = 0;
}

int EngineHost::fillLine(std::deque<std::string>& queue, char* buf) {
    // An empty queue answers 0, which the callers pass on as no more lines.
    if (queue.empty()) return 0;
    std::string line = queue.front();
    queue.pop_front();
    // Longer lines are cut to 511 characters so the copy with its zero fits the 512-byte buffer.
    if (line.size() > size_t(lineBufferBytes - 1)) line.resize(lineBufferBytes - 1);
    std::memcpy(buf, line.c_str(), line.size() + 1);
    // A line of no characters still counts as a line: hand out a blank.
    if (line.empty()) {
        buf[0] = ' ';
        buf[1] = '\0';
        return 1;
    }
    return int(line.size());
}

int EngineHost::onSourceLine(char* buf, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    ++host->sourceRequests;
    // A null buffer is a query for the number of the next line, and it also counts in
    // sourceRequests.
    if (buf == nullptr) return host->nextLine_;
    int n = fillLine(host->source_, buf);
    // The counter advances only when a line was actually handed out.
    if (n > 0) ++host->nextLine_;
    return n;
}

void EngineHost::onInputRequest(char* buf, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    host->inputPrompts.push_back(buf != nullptr ? std::string(buf, strnlen(buf, replyBufferBytes)) : "");
    if (buf != nullptr) {
        // The prompt, a zero, the letter and the flag: at most 516 bytes in all.
        InputRequest request;
        request.prompt = host->inputPrompts.back();
        // The letter and flag are read from the two bytes after the prompt's terminating zero.
        request.letter = buf[request.prompt.size() + 1];
        request.flag = buf[request.prompt.size() + 2];
        host->inputRequests.push_back(request);
    }
    std::string reply;
    if (!host->inputs_.empty()) {
        reply = host->inputs_.front();
        host->inputs_.pop_front();
    }
    if (reply.size() > size_t(replyBufferBytes - 1)) reply.resize(replyBufferBytes - 1);
    // The reply is written into the same buffer the prompt came in.
    if (buf != nullptr) std::memcpy(buf, reply.c_str(), reply.size() + 1);
}

int EngineHost::onKeyboardLine(char* buf, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    // A buffer holding just byte 1 or 2 is a notice: it is recorded as that one character and
    // answered 0 without taking a queued line.
    if (buf != nullptr && (buf[0] == 1 || buf[0] == 2) && buf[1] == '\0') {
        host->keyboardNotices.push_back(std::string(1, buf[0]));
        return 0;
    }
    host->keyboardNotices.push_back("");
    // A null buffer is answered 1 and takes no line from the queue.
    if (buf == nullptr) return 1;
    return fillLine(host->keyboardQueue_, buf);
}

int EngineHost::onPrint(int code, QalixValueRecord* rec, const char* text, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    Printed p;
    p.code = code;
    if (text != nullptr) {
        p.hasText = true;
        p.text = text;
    }
    if (rec != nullptr) {
        p.hasRecord = true;
        p.record = *rec;
        // The elements are copied as well, so the record's data can be checked after the callback
        // has returned.
        p.data = host->elementsOf(*rec);
    }
    host->printed.push_back(std::move(p));
    host->events.push_back("print");
    return 0;
}

void EngineHost::onPause(int seconds, void* ctx, int code, const char*, const char* text) {
    static_cast<EngineHost*>(ctx)->pauses.push_back({seconds, code, text != nullptr ? text : ""});
}

int EngineHost::onYield(int, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    ++host->yields;
    host->events.push_back("yield");
    // atYield runs before yieldReply is read, so it can change the reply to this very yield.
    if (host->atYield) host->atYield();
    return host->yieldReply;
}

void EngineHost::onVariableChanged(const char* caption, QalixValueRecord* rec, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    host->changedVariables.push_back(rec != nullptr ? std::string(rec->name) : "");
    host->changedCaptions.push_back(caption != nullptr ? caption : "");
    const bool hasElement = rec != nullptr && rec->data != nullptr && rec->rows > 0 && rec->cols > 0;
    // The first element is taken at notice time; NaN marks a record with no elements, or no record
    // at all.
    host->changedValues.push_back(hasElement ? rec->data[0] : std::numeric_limits<double>::quiet_NaN());
    if (host->atChange && rec != nullptr) host->atChange(std::string(rec->name));
}

void EngineHost::onText(const char* text, void* ctx) {
    static_cast<EngineHost*>(ctx)->texts.push_back(text != nullptr ? text : "");
}

void EngineHost::onHostCommand(int code, void* ctx, int, int, int) {
    auto* host = static_cast<EngineHost*>(ctx);
    host->hostCommands.push_back(code);
    host->events.push_back("command " + std::to_string(code));
}

void EngineHost::onDebugLine(const char* file, int line, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    // hasFile tells a null file name apart from an empty one; onPhase does the same for names.
    host->debugLines.push_back({file != nullptr ? file : "", file != nullptr, line});
    host->events.push_back("line " + std::to_string(line));
}

void EngineHost::onPhase(const char* name, int phase, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    host->phases.push_back({name != nullptr ? name : "", name != nullptr, phase});
    host->events.push_back("phase " + std::to_string(phase));
}

int EngineHost::onGraphWindow(int a, int b, void* out, void* ctx) {
    auto* host = static_cast<EngineHost*>(ctx);
    host->graphRequests.push_back({a, b});
    // The reply is both written through out, as an int, and returned.
    if (out != nullptr) *static_cast<int*>(out) = host->graphWindowReply;
    return host->graphWindowReply;
}

void EngineHost::onDebugOutput(void* ctx, const char* text) {
    static_cast<EngineHost*>(ctx)->debugOutput.push_back(text != nullptr ? text : "");
}

void EngineHost::clearError(QalixProgram* engine) {
    // A null engine is ignored.
    if (engine != nullptr) engine->errorCode.store(0);
}
