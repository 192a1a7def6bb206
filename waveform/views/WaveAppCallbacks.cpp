// The engine's callbacks of the main window: printed texts and values go to the
// debug/output window (shown or not) and to the diary while it is on; input requests are
// answered by the desktop's dialogs and boxes; pauses show a box that waits while the
// windows keep working; phases and debug lines set the status line's message; a variable
// the engine recomputed is read back by the window that shows it. Each entry is a plain
// function whose context is the window; nothing is thrown back into the engine.
#include <QPoint>
#include <QStatusBar>

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"
#include "waveform/QalixSession.h"
#include "waveform/ValuePrinter.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveEditView.h"

namespace {

// The program's own phase: the given text becomes the status line's message.
constexpr int statusPhase = 8;
// Replies to input requests hold at most this many characters and their terminator.
constexpr std::size_t replyBytes = 512;
// Prompts of input requests are at most this long.
constexpr std::size_t promptBytes = 512;
constexpr std::size_t diaryNameChars = 184;

WaveAppView* viewOf(void* context) { return static_cast<WaveAppView*>(context); }

// Runs a handler, keeping any failure on this side of the engine.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

int printEntry(int code, QalixValueRecord* record, const char* text, void* context) {
    guarded([&] { viewOf(context)->onPrintValue(code, record, text); });
    return 0;
}

void pauseEntry(int seconds, void* context, int code, const char* caption, const char* text) {
    guarded([&] { viewOf(context)->onPause(seconds, code, caption, text); });
}

void inputEntry(char* buffer, void* context) {
    guarded([&] { viewOf(context)->onInput(buffer); });
}

void diaryEntry(const char* text, void* context) {
    guarded([&] { viewOf(context)->onDiary(text); });
}

void phaseEntry(const char* name, int phase, void* context) {
    guarded([&] { viewOf(context)->onPhase(name, phase); });
}

void debugLineEntry(const char* file, int line, void* context) {
    guarded([&] { viewOf(context)->onDebugLine(file, line); });
}

void variableChangedEntry(const char* caption, QalixValueRecord* record, void* context) {
    guarded([&] { viewOf(context)->onEngineVariableChanged(caption, record); });
}

}  // namespace

void WaveAppView::registerCallbacks(bool on) {
    // In the order the program has always registered them.
    const struct {
        int kind;
        void* function;
    } table[] = {
        {QalixPrint, reinterpret_cast<void*>(&printEntry)},
        {QalixPause, reinterpret_cast<void*>(&pauseEntry)},
        {QalixInputRequest, reinterpret_cast<void*>(&inputEntry)},
        {QalixDiary, reinterpret_cast<void*>(&diaryEntry)},
        {QalixPhaseNotice, reinterpret_cast<void*>(&phaseEntry)},
        {QalixDebugLine, reinterpret_cast<void*>(&debugLineEntry)},
        {QalixYield, reinterpret_cast<void*>(&WaveAppView::onYield)},
        {QalixVariableChanged, reinterpret_cast<void*>(&variableChangedEntry)},
    };
    for (const auto& t : table) QalixSetCallBack(engineHandle_, t.kind, on ? this : nullptr, on ? t.function : nullptr);
}

int WaveAppView::onInput(char* buffer) {
    if (buffer == nullptr) return 0;
    const std::string prompt(buffer, strnlen(buffer, promptBytes));
    const char letter = buffer[prompt.size() + 1];
    std::string reply;
    {
        Hold hold(this);
        if (letter == 'f') {
            reply = numora::VFileDialog::openFile(this, "Select A Waveform File:", "*.*", prompt).value_or("");
        } else if (letter == 'm') {
            numora::VMessageBox::show(this, "Input", prompt);
        } else if (letter == 'y') {
            reply = numora::VMessageBox::askYesNo(this, "Input", prompt) ? "1" : "0";
        } else {
            const QPoint at = mapToGlobal(QPoint(10, 10));
            reply = numora::InputDialog::ask(prompt, "", this, at.x(), at.y(), [this] {
                        return closePending_;
                    }).value_or("");
        }
    }
    const std::size_t n = std::min(reply.size(), replyBytes - 1);
    std::memcpy(buffer, reply.data(), n);
    buffer[n] = '\0';
    return int(n);
}

int WaveAppView::onPrintValue(int, const QalixValueRecord* record, const char* text) {
    ValuePrinter::print(
        record, text,
        [this](const std::string& piece) {
            if (piece.empty()) return;
            if (debugView_) debugView_->writeText(piece, 1);
            writeDiary(piece);
        },
        [] { numora::VNotifier::yield(); });
    return 0;
}

int WaveAppView::onPause(int seconds, int code, const char* caption, const char* text) {
    if (code != 0) return 0;
    Hold hold(this);
    const QPoint at = mapToGlobal(QPoint(40, 40));
    // A negative time has no timer: the box waits for OK. Long times are held within an int.
    const int ms = int(std::clamp<long long>(seconds * 1000LL, INT_MIN, INT_MAX));
    numora::AboutBox::showWaiting(caption != nullptr ? caption : "", text != nullptr ? text : "", this, ms, at.x(),
                                  at.y(), 200, 200, [this] { return closePending_; });
    return 0;
}

int WaveAppView::onEngineVariableChanged(const char*, const QalixValueRecord* record) {
    if (refreshSuppressed_ || record == nullptr) return 0;
    const std::string name(record->name, strnlen(record->name, sizeof record->name));
    if (WaveEditView* v = findViewByName(name)) {
        v->fetchFromEngine();
        v->redraw();
        // The zoom window shares the list the view held before.
        if (zoomView_ != nullptr && zoomView_->followed() == v) v->followZoom();
    }
    return 0;
}

void WaveAppView::refreshNamedViews(const std::string& names, const std::vector<const Waveform*>& unsourced) {
    refreshSuppressed_ = true;
    std::vector<WaveEditView*> named;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        trimText(name);
        WaveEditView* v = name.empty() ? nullptr : findViewByName(name);
        if (v != nullptr && v->holdsWaveform() && std::find(named.begin(), named.end(), v) == named.end() &&
            std::find(unsourced.begin(), unsourced.end(), v->waveform()) == unsourced.end())
            named.push_back(v);
        start = end + 1;
    }
    // What could not be evaluated keeps the samples the document holds; one message says so.
    std::vector<std::string> failures;
    const auto failed = [&failures](WaveEditView* v, std::string why) {
        // A waveform the document dropped meanwhile is no longer the user's concern.
        if (!v->holdsWaveform()) return;
        why.erase(std::remove(why.begin(), why.end(), '\r'), why.end());
        std::replace(why.begin(), why.end(), '\n', ' ');
        while (!why.empty() && why.back() == ' ') why.pop_back();
        failures.push_back(v->waveform()->name() + " = " + v->waveform()->expression() + "  (" + why + ")");
    };
    // Time waveforms first: the transforms read them. Their own families are refreshed
    // below, not dropped as stale.
    std::vector<WaveEditView*> evaluated;
    for (WaveEditView* v : named)
        if (v->holdsWaveform() && v->waveform()->kind == Waveform::TimeSignal) {
            std::string why;
            if (v->evaluate(true, &why))
                evaluated.push_back(v);
            else
                failed(v, why);
        }
    refreshFamilies(named, evaluated, [&failed](WaveEditView* v, const std::string& why) { failed(v, why); });
    refreshSuppressed_ = false;
    if (failures.empty()) return;
    std::string text = failures.size() == 1 ? "This expression could not be evaluated; its window keeps"
                                            : "These expressions could not be evaluated; their windows keep";
    text += " the samples saved with the document:";
    for (const std::string& f : failures) text += "\n" + f;
    showError(text);
}

bool WaveAppView::openDiary() {
    // Appended to at its end; made when it does not exist.
    diaryFile_.reset(std::fopen(diaryName_.c_str(), "ab"));
    diaryOn_ = diaryFile_ != nullptr;
    if (!diaryOn_) showMessage("Error Writing Diary", "Could not open diary file");
    return diaryOn_;
}

void WaveAppView::closeDiary() { diaryFile_.reset(); }

void WaveAppView::writeDiary(const std::string& text) {
    if (!diaryOn_ || !diaryFile_ || text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), diaryFile_.get());
    std::fflush(diaryFile_.get());
}

int WaveAppView::onDiary(const char* text) {
    const std::string word = text != nullptr ? text : "";
    if (word.empty()) {
        diaryOn_ = !diaryOn_;
        if (!diaryOn_)
            closeDiary();
        else if (!diaryFile_)
            openDiary();
    } else if (strcasecmp(word.c_str(), "on") == 0) {
        diaryOn_ = true;
        if (!diaryFile_) openDiary();
    } else if (strcasecmp(word.c_str(), "off") == 0) {
        diaryOn_ = false;
        closeDiary();
    } else {
        diaryName_ = word.substr(0, diaryNameChars);
        closeDiary();
        openDiary();
    }
    return 0;
}

int WaveAppView::onDebugLine(const char* file, int line) {
    if (file != nullptr) debugFileName_ = file;
    // The line notices come with every statement notice the yields need; while one of the
    // program's commands runs, its "Wait..." stays in the status line.
    if (const QalixSession* session = model_.engine(); session != nullptr && session->busy()) return 1;
    char text[64];
    std::snprintf(text, sizeof text, "(%d)", line);
    statusBar()->showMessage(QString::fromLatin1((debugFileName_ + text).c_str()));
    return 1;
}

int WaveAppView::onPhase(const char* name, int phase) {
    QString text;
    switch (phase) {
    case QalixPhaseCompiling:
        text = QStringLiteral("Compiling...");
        break;
    case QalixPhaseCompiled:
        text = QStringLiteral("Executing...");
        break;
    case QalixPhaseCompilingFile:
        if (name == nullptr) return 1;
        text = QStringLiteral("Compiling %1 ...").arg(QString::fromLatin1(name));
        break;
    case statusPhase:
        text = QString::fromLatin1(name != nullptr ? name : "");
        break;
    default:
        return 1;
    }
    statusBar()->showMessage(text);
    return 1;
}

QString WaveAppView::statusText() const { return statusBar()->currentMessage(); }
