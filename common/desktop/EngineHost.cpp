/*
 * Connects an engine to a desktop window. It creates and closes the engine, keeps a busy count
 * across nested calls, writes the diary, and answers input requests and pauses with dialogs.
 * Callbacks are registered as plain functions whose context pointer is the host, and each one runs
 * through guarded, which calls an optional probe and then the matching virtual answer, turning any
 * exception into a debug line, an error box and a fallback result. Every dialog is bracketed by
 * the boxOpened and boxClosed signals. registerCallbacks needs an engine from makeEngine.
 */
#include "common/desktop/EngineHost.h"

#include <QWidget>

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "platform/system/DebugOutput.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"

namespace numora {

namespace {

// Replaceable through setStarter; when it is null, InitQalix starts the engine.
EngineHost::Starter starter = nullptr;
// The engine's prompts are at most this long.
constexpr std::size_t promptChars = 512;
// Called with the callback kind inside the guard, so a probe that throws takes the failure path.
EngineHost::EntryProbe probe = nullptr;

// Announces a nested loop of the host's own for its life.
class BoxLoop {
public:
    // Emits opened at once and closed from the destructor, so the closing signal still fires when
    // the box throws.
    explicit BoxLoop(EngineHost* host, void (EngineHost::*opened)(), void (EngineHost::*closed)())
        : host_(host), closed_(closed) {
        emit(host_->*opened)();
    }
    ~BoxLoop() { emit(host_->*closed_)(); }
    BoxLoop(const BoxLoop&) = delete;
    BoxLoop& operator=(const BoxLoop&) = delete;

private:
    EngineHost* host_;
    void (EngineHost::*closed_)();
};

}  // namespace

void EngineHost::setStarter(Starter s) { starter = s; }

void EngineHost::setEntryProbe(EntryProbe p) { probe = p; }

EngineHost::EngineHost(QWidget* window, const Boxes& boxes, QObject* parent)
    : QObject(parent), window_(window), boxes_(boxes) {}

EngineHost::~EngineHost() { closeEngine(); }

bool EngineHost::makeEngine() {
    // A second call keeps the existing engine; the answer is whether the starter left one in
    // engine_.
    if (engine_ != nullptr) return true;
    (starter != nullptr ? starter : &InitQalix)(&engine_);
    return engine_ != nullptr;
}

void EngineHost::closeEngine() {
    // Nulling engine_ keeps the destructor's call after an explicit close from closing the engine
    // twice.
    if (engine_ != nullptr) CloseQalix(engine_);
    engine_ = nullptr;
    diaryFile_.close();
    diaryOn_ = false;
}

// ---- busy state ----

EngineHost::Call::Call(EngineHost& host) : host_(host) { host_.callBegins(); }

EngineHost::Call::~Call() { host_.callEnds(); }

void EngineHost::callBegins() {
    // Only the outermost call signals busy; nested calls just add to the count.
    if (depth_++ == 0) emit busyChanged(true);
}

void EngineHost::callEnds() {
    // An end without a matching begin at depth zero is ignored, so the count never goes negative.
    if (depth_ > 0 && --depth_ == 0) emit busyChanged(false);
}

// ---- the program's answers, by default the empty ones ----

int EngineHost::onSourceLine(char* buffer) {
    // Answers an empty line and 0, the same result a failed answer gives.
    if (buffer != nullptr) buffer[0] = '\0';
    return 0;
}

void EngineHost::onPrint(int, const QalixValueRecord*, const char*) {}

void EngineHost::onText(const char*) {}

int EngineHost::onKeyboardLine(char*) { return 0; }

void EngineHost::onHostCommand(int) {}

void EngineHost::onDebugLine(const char*, int) {}

void EngineHost::onPhase(const char*, int) {}

void EngineHost::onVariableChanged(const char*, const QalixValueRecord*) {}

// A global screen point just inside the window's corner; with no window, the origin.
QPoint EngineHost::inputPlace() const { return window_ != nullptr ? window_->mapToGlobal(QPoint(10, 10)) : QPoint(); }

QPoint EngineHost::pausePlace() const { return window_ != nullptr ? window_->mapToGlobal(QPoint(40, 40)) : QPoint(); }

// ---- diary ----

bool EngineHost::openDiary() {
    diaryFile_.setName(diaryName_.c_str());
    diaryFile_.setMode("ab");
    // Append mode keeps the diary's earlier text; if the open fails, the diary stays off and an
    // error box is shown.
    diaryOn_ = diaryFile_.open() != nullptr;
    if (!diaryOn_) {
        BoxLoop loop(this, &EngineHost::boxOpened, &EngineHost::boxClosed);
        VMessageBox::showError(window_, "Error Writing Diary", "Could not open diary file");
    }
    return diaryOn_;
}

void EngineHost::onDiary(const char* text) {
    const std::string word = text != nullptr ? text : "";
    if (word.empty()) {
        // An empty word toggles the diary: off closes the file, and on opens it only if it is not
        // already open.
        diaryOn_ = !diaryOn_;
        if (!diaryOn_)
            diaryFile_.close();
        else if (!diaryFile_.isOpen())
            openDiary();
    } else if (strcasecmp(word.c_str(), "on") == 0) {
        diaryOn_ = true;
        if (!diaryFile_.isOpen()) openDiary();
    } else if (strcasecmp(word.c_str(), "off") == 0) {
        diaryOn_ = false;
        diaryFile_.close();
    } else {
        // The word is the whole path: a name cut short could name some other file.
        diaryName_ = word;
        diaryFile_.close();
        openDiary();
    }
}

void EngineHost::toDiary(const std::string& text) {
    if (!diaryOn_ || !diaryFile_.isOpen() || text.empty()) return;
    diaryFile_.write(text.data(), int(text.size()));
    // Flushed after each write so that the file on disk keeps up with the session.
    diaryFile_.flush();
}

// ---- input requests, pauses and yields ----

int EngineHost::answerInput(char* buffer) {
    if (buffer == nullptr) return 0;
    // The request: prompt, a zero byte, then the option letter.
    const std::string prompt(buffer, strnlen(buffer, promptChars));
    // For the prompt "Name?" (5 characters) the letter is buffer[6], just past the zero at
    // buffer[5].
    const char letter = buffer[prompt.size() + 1];
    std::string reply;
    {
        BoxLoop loop(this, &EngineHost::boxOpened, &EngineHost::boxClosed);
        // The letter f asks for a file, m shows the prompt and replies with nothing, y replies 1
        // or 0, and any other letter asks for a line of text.
        if (letter == 'f') {
            reply = VFileDialog::openFile(window_, boxes_.fileTitle, "*.*", prompt).value_or(std::string());
        } else if (letter == 'm') {
            VMessageBox::show(window_, "Input", prompt);
        } else if (letter == 'y') {
            reply.assign(1, VMessageBox::askYesNo(window_, "Input", prompt) ? '1' : '0');
        } else {
            const QPoint at = inputPlace();
            // The input box also closes when waitEnds() turns true; a box that gives no value
            // replies with an empty text.
            reply = InputDialog::ask(prompt, std::string(), window_, at.x(), at.y(), [this] {
                        return waitEnds();
                    }).value_or(std::string());
        }
    }
    // Replies are cut to what the program answers at most.
    const std::size_t n = std::min(reply.size(), std::size_t(boxes_.replyChars));
    // The reply overwrites the request: with replyChars 80, a 300-character reply keeps 80
    // characters and the zero goes at buffer[80].
    std::memcpy(buffer, reply.data(), n);
    buffer[n] = '\0';
    return int(n);
}

void EngineHost::pause(int seconds, int code, const char* caption, const char* text) {
    // Only code 0 shows a box; any other code returns at once.
    if (code != 0) return;
    BoxLoop loop(this, &EngineHost::boxOpened, &EngineHost::boxClosed);
    const QPoint at = pausePlace();
    // Without a positive time the box has no timer: it waits for OK. Long times are held
    // within an int.
    const int ms = int(std::clamp<long long>(seconds * 1000LL, 0, INT_MAX));
    AboutBox::showWaiting(caption != nullptr ? caption : "", text != nullptr ? text : "", window_, ms, at.x(), at.y(),
                          boxes_.pauseWidth, boxes_.pauseHeight, [this] { return waitEnds(); });
}

void EngineHost::yield() {
    // A tight loop yields once per pass; spacing the passes keeps the windows a turn
    // every few milliseconds without the loop paying a pass, or a clock read, per statement.
    if (passes_.take()) VNotifier::yield();
}

// ---- the callback entries: the boundary ----

void EngineHost::reportFailure(int kind, const char* what) {
    // Written to the debug output before any box is shown, so the report survives even if the box
    // fails.
    debugPrintf("Engine callback %d failed: %s\r\n", kind, what);
    try {
        BoxLoop loop(this, &EngineHost::boxOpened, &EngineHost::boxClosed);
        VMessageBox::showError(window_, std::string(),
                               std::string("An internal error stopped the answer to the engine: ") + what);
    } catch (...) {
        // The report itself failed; the debug output has it.
    }
}

// Every callback body runs here: a throw from the probe or from the answer is reported and the
// fallback is returned, so no exception reaches the engine.
template <class Result, class Answer>
Result EngineHost::guarded(void* host, int kind, Result fallback, Answer answer) {
    auto* h = static_cast<EngineHost*>(host);
    try {
        if (probe != nullptr) probe(kind);
        return answer(h);
    } catch (const std::exception& e) {
        h->reportFailure(kind, e.what());
    } catch (...) {
        h->reportFailure(kind, "unknown exception");
    }
    return fallback;
}

// The void form reuses the int form with a result of 0 that is then discarded.
template <class Answer>
void EngineHost::guarded(void* host, int kind, Answer answer) {
    guarded<int>(host, kind, 0, [&](EngineHost* h) {
        answer(h);
        return 0;
    });
}

// The entries the engine calls: plain functions whose context is the host.
void* EngineHost::entryOf(int kind) {
    // Each case builds a captureless lambda, which converts to the plain function type the engine
    // takes; the host arrives as its context argument.
    switch (kind) {
    case QalixSourceLine: {
        QalixSourceLineFn f = [](char* buffer, void* host) {
            // A failed answer ends the text: the engine reads nothing of the buffer then.
            return guarded<int>(host, QalixSourceLine, 0, [&](EngineHost* h) { return h->onSourceLine(buffer); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixInputRequest: {
        QalixInputRequestFn f = [](char* buffer, void* host) {
            // A failed answer (fallback -1) empties the buffer so that the engine does not read
            // the request back as the reply.
            if (guarded<int>(host, QalixInputRequest, -1, [&](EngineHost* h) { return h->answerInput(buffer); }) < 0 &&
                buffer != nullptr)
                buffer[0] = '\0';
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixKeyboardLine: {
        QalixKeyboardLineFn f = [](char* buffer, void* host) {
            return guarded<int>(host, QalixKeyboardLine, 0, [&](EngineHost* h) { return h->onKeyboardLine(buffer); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixPrint: {
        QalixPrintFn f = [](int code, QalixValueRecord* record, const char* text, void* host) {
            guarded(host, QalixPrint, [&](EngineHost* h) { h->onPrint(code, record, text); });
            // Print and yield answer 0 to the engine whatever the host did.
            return 0;
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixPause: {
        QalixPauseFn f = [](int seconds, void* host, int code, const char* caption, const char* text) {
            guarded(host, QalixPause, [&](EngineHost* h) { h->pause(seconds, code, caption, text); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixYield: {
        QalixYieldFn f = [](int, void* host) {
            guarded(host, QalixYield, [](EngineHost* h) { h->yield(); });
            return 0;
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixVariableChanged: {
        QalixVariableChangedFn f = [](const char* caption, QalixValueRecord* record, void* host) {
            guarded(host, QalixVariableChanged, [&](EngineHost* h) { h->onVariableChanged(caption, record); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixText: {
        QalixTextFn f = [](const char* text, void* host) {
            guarded(host, QalixText, [&](EngineHost* h) { h->onText(text); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixDiary: {
        QalixDiaryFn f = [](const char* text, void* host) {
            guarded(host, QalixDiary, [&](EngineHost* h) { h->onDiary(text); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixHostCommand: {
        QalixHostCommandFn f = [](int code, void* host, int, int, int) {
            guarded(host, QalixHostCommand, [&](EngineHost* h) { h->onHostCommand(code); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixDebugLine: {
        QalixDebugLineFn f = [](const char* file, int line, void* host) {
            guarded(host, QalixDebugLine, [&](EngineHost* h) { h->onDebugLine(file, line); });
        };
        return reinterpret_cast<void*>(f);
    }
    case QalixPhaseNotice: {
        QalixPhaseFn f = [](const char* name, int phase, void* host) {
            guarded(host, QalixPhaseNotice, [&](EngineHost* h) { h->onPhase(name, phase); });
        };
        return reinterpret_cast<void*>(f);
    }
    default:
        // Unknown kinds answer null, and registerCallbacks skips them.
        return nullptr;
    }
}

// Records each registered kind so that unregisterCallbacks can clear those kinds; without an
// engine, nothing is registered.
void EngineHost::registerCallbacks(std::initializer_list<int> kinds) {
    if (engine_ == nullptr) return;
    for (int kind : kinds)
        if (void* f = entryOf(kind)) {
            QalixSetCallBack(engine_, kind, this, f);
            registered_.push_back(kind);
        }
}

void EngineHost::unregisterCallbacks() {
    if (engine_ == nullptr) return;
    // Each recorded kind gets a null entry and a null context.
    for (int kind : registered_) QalixSetCallBack(engine_, kind, nullptr, nullptr);
    registered_.clear();
}

}  // namespace numora
