#include "waveform/QalixSession.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/system/PathText.h"
#include "waveform/DataPointList.h"
#include "waveform/WaveUtilities.h"

#ifndef NUMORA_WAVEFORM_PROGRAM_FILES
#define NUMORA_WAVEFORM_PROGRAM_FILES ""
#endif

class QalixSession::Call {
public:
    explicit Call(QalixSession& s) : s_(s) {
        ++s_.depth_;
        if (s_.callHook) s_.callHook(true);
    }
    ~Call() {
        if (s_.callHook) s_.callHook(false);
        if (--s_.depth_ == 0 && s_.idleHook) s_.idleHook();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    QalixSession& s_;
};

namespace {

std::string commandOf(const std::string& text, const char* target, bool relation) {
    return target ? std::string(target) + (relation ? " := " : " = ") + text + ";" : text;
}

bool fitsEngine(const std::string& command) {
    std::size_t start = 0;
    while (start <= command.size()) {
        std::size_t end = command.find_first_of("\r\n", start);
        if (end == std::string::npos) end = command.size();
        if (end - start > QalixSession::maxLineChars) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool QalixSession::commandFits(const std::string& text, const char* target, bool relation) {
    return fitsEngine(commandOf(text, target, relation));
}

std::string QalixSession::defaultProgramFiles() { return NUMORA_WAVEFORM_PROGRAM_FILES; }

QalixSession::QalixSession(QalixProgram* engine, const std::string& programFiles)
    : handle_(engine), programFiles_(programFiles) {
    start();
}

void QalixSession::start() {
    if (!handle_) return;
    if (!programFiles_.empty() && programFiles_.find('\'') == std::string::npos) {
        // The search path is a language variable; the folder is quoted as a text.
        std::string text = "_NUMOPATH = '" + programFiles_ + "';";
        evaluate(text);
    }
    defineTimeVector(0.0, 100.0, 2048);
    lastStatus_ = 0;
}

QalixSession::~QalixSession() = default;

const char* QalixSession::fail(const char* text) {
    errorText_ = text;
    return errorText_.c_str();
}

const char* QalixSession::engineError() {
    char buf[QALIX_ERROR_TEXT_BYTES] = {};
    QalixGetError(handle_, buf);
    buf[sizeof buf - 1] = '\0';
    errorText_ = buf;
    return errorText_.c_str();
}

std::int32_t QalixSession::defineTimeVector(double start, double frequency, std::int32_t points) {
    double step = frequency > 1e-15 ? 1.0 / frequency : 1e-15;
    std::int32_t n = points > 1 ? points : 2;
    double span = n * step;
    double increment = span > 1e-15 ? 1.0 / span : 1e-15;
    double top = 1.0 / step;
    char text[128];
    std::snprintf(text, sizeof text, "%g+(0:%g:%g)", start, increment, top);
    if (!handle_) return -1;
    // The editor's own instant command leaves the status line alone: what it says (a run
    // the user stopped just before) stays.
    const bool outerQuiet = quietStatus_;
    quietStatus_ = true;
    evaluate(text, "t", false, false);
    quietStatus_ = outerQuiet;
    return lastStatus_;
}

const char* QalixSession::putVariable(const DataPointList& list, const std::string& name) {
    if (!handle_) return fail(noEngineText);
    if (!isIdentifierName(name)) return fail(invalidNameText);
    std::vector<double> block(list.data(), list.data() + list.count());
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = list.count();
    rec.type = QalixTypeReal;
    std::strncpy(rec.name, name.c_str(), sizeof rec.name - 1);
    // The engine copies the block; a non-null pointer also for no samples.
    double none = 0.0;
    rec.data = block.empty() ? &none : block.data();
    // Setting a variable recomputes the relations reading it, whose notices reach the host.
    Call call(*this);
    if (QalixSetValue(handle_, name.c_str(), &rec) != 0) return engineError();
    errorText_.clear();
    return nullptr;
}

std::int32_t QalixSession::getValue(int kind, const std::string& name, QalixValueRecord& record) {
    if (!handle_) return 1;
    std::string copy = name;
    Call call(*this);
    return QalixGetValue(handle_, kind, copy.data(), &record);
}

std::vector<std::string> QalixSession::variableNames() {
    std::vector<std::string> names;
    if (!handle_) return names;
    // One byte more than the engine writes, zero, so the text always ends inside it.
    std::vector<char> buffer(QALIX_NAME_LIST_BYTES + 1, '\0');
    {
        Call call(*this);
        QalixGetValue(handle_, QalixInfoVariableNames, nullptr, buffer.data());
    }
    const std::string text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool QalixSession::isVariable(const std::string& name) {
    QalixValueRecord rec{};
    if (getValue(QalixInfoTypeAndSize, name, rec) != 0) return false;
    return rec.type == QalixTypeReal || rec.type == QalixTypeComplex || rec.type == QalixTypeString;
}

bool QalixSession::isStringVariable(const std::string& name) {
    QalixValueRecord rec{};
    return getValue(QalixInfoTypeAndSize, name, rec) == 0 && rec.type == QalixTypeString;
}

bool QalixSession::knowsName(const std::string& name) {
    QalixValueRecord rec{};
    return getValue(QalixInfoTypeAndSize, name, rec) == 0;
}

std::string QalixSession::programFilePath(const std::string& name) {
    if (!handle_) return "";
    QalixValueRecord count{};
    Call call(*this);
    QalixGetValue(handle_, QalixInfoProgramFiles, nullptr, &count);
    const std::string wanted = name + ".m";
    auto file = std::make_unique<QalixProgramFile>();
    for (std::int32_t k = 0; k < count.rows; ++k) {
        *file = QalixProgramFile{};
        file->size = sizeof(QalixProgramFile);
        file->index = k;
        if (QalixGetValue(handle_, QalixInfoProgramFile, nullptr, file.get()) != 0) continue;
        file->path[sizeof file->path - 1] = '\0';
        const std::string path = file->path;
        const std::size_t slash = path.find_last_of("/\\");
        // The index keeps one file a name, the one the search finds first.
        if (numora::equalsCaseBlind(slash == std::string::npos ? path : path.substr(slash + 1), wanted)) return path;
    }
    return "";
}

void QalixSession::abort() {
    if (handle_ && busy()) QalixAbort(handle_);
}

const char* QalixSession::getVariable(const std::string& name, std::unique_ptr<DataPointList>* out, int) {
    if (!handle_) return fail(noEngineText);
    if (!isIdentifierName(name)) return fail(invalidNameText);
    QalixValueRecord rec{};
    // The engine reports an absent variable by its answer alone, with no text of its own.
    if (getValue(QalixInfoVariable, name, rec) != 0) return fail((name + " :  Undefined variable !").c_str());
    errorText_.clear();
    std::unique_ptr<DataPointList> list;
    if (rec.data && rec.cols > 0 && rec.rows > 0) {
        list = DataPointList::make(rec.cols);
        if (!list) return fail("out of memory");
        std::memcpy(list->data(), rec.data, sizeof(double) * static_cast<std::size_t>(rec.cols));
    }
    if (out) *out = std::move(list);
    return nullptr;
}

const char* QalixSession::evaluate(const std::string& text, const char* target, bool relation, bool abortable) {
    if (!handle_) return fail(noEngineText);
    if (target && !isIdentifierName(target)) return fail(invalidNameText);
    const bool tell = statusHook && !quietStatus_;
    if (tell) statusHook("Wait...");
    // Handed over whole: the engine refuses a line longer than its own with its error.
    const std::string command = commandOf(text, target, relation);
    commandText_ = command;
    const bool outerAbortable = abortable_;
    abortable_ = abortable;
    std::int32_t status;
    {
        Call call(*this);
        if (commandStateHook) commandStateHook();
        status = QalixScript(handle_, command.c_str(), 0, 1);
        // A nested command that ran meanwhile has put its own flag back.
        abortable_ = outerAbortable;
        lastStatus_ = status;
        if (commandStateHook) commandStateHook();
    }
    // The run is over, however it ended: its error is the caller's to show, and "Wait..."
    // leaves the line to what it told before.
    if (tell && statusHook) statusHook("");
    if (status != 0) return engineError();
    errorText_.clear();
    return nullptr;
}

std::int32_t QalixSession::clearVariable(const char* name) {
    if (!name || !isIdentifierName(name)) return 1;
    evaluate(std::string("clear ") + name);
    return 0;
}
