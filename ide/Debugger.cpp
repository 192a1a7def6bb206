#include "ide/Debugger.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/desktop/InputDialog.h"
#include "ide/BPWindow.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramCommands.h"
#include "ide/ProgramWindow.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/PathText.h"
#include "platform/views/VMdiFrame.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"

namespace numora {
namespace {

using Key = DebuggerState::Key;

// Whether a file shown or entered is the one the engine names: the engine
// names a function by its base name, the windows keep full paths.
bool sameFile(const std::string& path, const std::string& name) {
    if (path.empty() || name.empty()) return false;
    return equalsCaseBlind(path, name) || equalsCaseBlind(StackWindow::baseName(path), StackWindow::baseName(name));
}

// The functions a program text defines, named as the engine names them when it splits the
// text it runs into its functions: a line that begins with the word function (in any case)
// opens one, named by the first name after its '=', or after the word when it has none.
std::vector<std::string> functionsDefinedBy(const std::string& text) {
    const auto nameStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    std::vector<std::string> names;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(at, end - at);
        if (line.size() >= 8 && equalsCaseBlind(line.substr(0, 8), "function")) {
            const std::string_view rest = line.substr(8);
            const size_t eq = rest.find('=');
            size_t k = eq != std::string_view::npos ? eq + 1 : 1;
            while (k < rest.size() && !nameStart(rest[k])) ++k;
            size_t n = k;
            while (n < rest.size() && (nameStart(rest[n]) || std::isdigit(static_cast<unsigned char>(rest[n])) != 0))
                ++n;
            if (n > k) names.emplace_back(rest.substr(k, n - k));
        }
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return names;
}

// Longest file name the Program window takes from the debugger.
constexpr size_t fileNameChars = 576;

// Why a line given while a program runs (a cell edit) was not run.
constexpr const char* editPending = "The previous change is still being made; this one was not.";
constexpr const char* editWhileRunning = "The program is running; the change was not made.";
constexpr const char* editNotRun = "The program went on before the change could be made; it was not made.";

// Holds the debugger flag off while the IDE runs text of its own.
class DebuggerHeldOff {
public:
    explicit DebuggerHeldOff(DebuggerState& d) : d_(d), was_(d.debuggerOn) { d_.debuggerOn = false; }
    ~DebuggerHeldOff() { d_.debuggerOn = was_; }
    DebuggerHeldOff(const DebuggerHeldOff&) = delete;
    DebuggerHeldOff& operator=(const DebuggerHeldOff&) = delete;

private:
    DebuggerState& d_;
    bool was_;
};

}  // namespace

Debugger::Debugger(IdeEngineHost* session, const Windows& windows, ProgramCommands* files, QObject* parent)
    : QObject(parent), session_(session), w_(windows), files_(files), animateTimer_(new QTimer(this)) {
    animateTimer_->setSingleShot(true);
    connect(animateTimer_, &QTimer::timeout, this, [this] { debug_.animationPause = false; });
    connect(session_, &IdeEngineHost::runStarted, this, &Debugger::onRunStarted);
    connect(session_, &IdeEngineHost::runEnded, this, &Debugger::onRunEnded);
    connect(session_, &IdeEngineHost::keyboardSessionChanged, this, &Debugger::onKeyboardSession);
    connect(session_, &IdeEngineHost::keyboardLineRequested, this, &Debugger::onKeyboardLineRequested);
    connect(session_, &IdeEngineHost::debugLine, this, &Debugger::onDebugLine);
    connect(session_, &IdeEngineHost::phaseNotice, this, &Debugger::onPhase);
    connect(w_.program, &ProgramWindow::setBreakpointRequested, this, &Debugger::setBreakpoint);
    connect(w_.program, &ProgramWindow::resetBreakpointRequested, this, &Debugger::resetBreakpoint);
    connect(w_.breakpoints, &BPWindow::showLineRequested, this, [this](const std::string& file, int line) {
        loadProgramFile(file, false);
        w_.program->selectLine(line);
    });
    connect(w_.variables, &VarWindow::assignmentRequested, this, &Debugger::runCellEdit);
    connect(w_.interactive, &InteractiveWindow::givenLineRead, this, &Debugger::onGivenLineRead);
    // Taking the Interactive window while the program is held opens a keyboard
    // session in the program's scope.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == w_.interactive) requestInspection();
    });
}

void Debugger::setStepMode(int value) {
    if (session_->engine() != nullptr) QalixSetOption(session_->engine(), QalixStepMode, value, nullptr);
}

// --- the run's bracket ---

void Debugger::onRunStarted() {
    debug_.breakRequest = false;
    // A step over asked in the run before is over: its call's return holds nothing now.
    debug_.pendingFile.clear();
    debug_.hold = false;
    lastDebugLine_ = 0;
    errorShown_ = false;
    if (debug_.stackShown) refreshStackWindow();
    emit stateChanged();
}

void Debugger::onRunEnded(int) {
    if (!debug_.animating) {
        debug_.runMode = breakpointOption();
        setStepMode(debug_.runMode);
        debug_.compiling = false;
    }
    // Following ends with the run: a break position shown for an error must
    // not make the next run hold at every line.
    debug_.follow = false;
    debug_.pendingFile.clear();
    debug_.breakRequest = false;
    debug_.hold = false;
    // An edit the run ended before reading is told of, and the next one is taken.
    editWaitingKey_ = 0;
    if (!editText_.empty()) {
        w_.interactive->setPendingText(std::string());
        refuseEdit(editNotRun);
    }
    errorShown_ = false;
    // The scope the window showed (a held function's) ends with the run: it
    // shows the workspace again, so no edit goes there by a name it no longer has.
    variablesStale_ = false;
    if (debug_.variablesShown) refreshVariablesWindow();
    emit stateChanged();
}

void Debugger::onKeyboardSession(bool open) {
    debug_.keyboardSession = open;
    // A line given to a session that ended is over. Not read, it waits for the
    // hold's next session when the hold loop ran this one; a program's own
    // session leaves it nowhere to run: refused.
    if (!open && givenInSession_) {
        if (editGiven_ && !inspecting_) {
            w_.interactive->setPendingText(std::string());
            editGiven_ = false;
            refuseEdit(editNotRun);
        }
        givenLineDone();
    }
    emit stateChanged();
}

void Debugger::onGivenLineRead() {
    if (!editGiven_) return;
    editGiven_ = false;
    editRetried_ = false;
    // Shown as it goes to the engine, so the Output window never tells of an edit that did not run.
    if (editEchoed_) session_->showResult(nullptr, editText_.c_str());
    editText_.clear();
}

void Debugger::onKeyboardLineRequested() {
    if (givenInSession_ && !w_.interactive->hasPendingText()) givenLineDone();
}

void Debugger::givenLineDone() {
    givenInSession_ = false;
    givenRunning_ = false;
    const std::string error = std::move(givenError_);
    givenError_.clear();
    if (!error.empty()) VMessageBox::showError(w_.program->window(), std::string(), error);
    refreshVariablesWindow();
}

// --- engine callbacks ---

void Debugger::onDebugLine(const char* file, int line) {
    // The first line of a function a run of its file defined: the engine knows no file for
    // it, the debugger does.
    const bool enteredDefined = std::exchange(enteredDefined_, false);
    // Lines typed in a keyboard session are the user's, not the held program's.
    if (debug_.keyboardSession) return;
    errorShown_ = false;
    variablesFilled_ = false;
    if (variablesStale_) {
        variablesStale_ = false;
        if (debug_.variablesShown) refreshVariablesWindow();
    }
    if (postedStepKey_ != 0) dispatchStepKey();
    ProgramWindow* program = w_.program;
    const std::string definedFile = enteredDefined ? debug_.currentFile : std::string();
    if (file == nullptr && !definedFile.empty()) file = definedFile.c_str();
    if (file != nullptr && line >= 1) {
        // The engine entered a function that lives in a program file. Its
        // statements are that file's lines: breakpoints and break positions
        // are looked up under the file, not under the function's name.
        if (frames_.count() > 0) debug_.currentFile = file;
        if (debug_.runMode != 2) {
            // Stepping over the call: holding resumes in the caller once it returns.
            if (debug_.follow && debug_.runMode == 1) debug_.pendingFile = file;
            debug_.follow = false;
            return;
        }
        debug_.pendingFile.clear();
        debug_.follow = true;
        // A function of the text the Program window shows is there already, as it ran.
        if (!equalsCaseBlind(file, program->fileName())) {
            if (program->modified()) files_->askSaveChanges(true);
            loadProgramFile(file, false);
        }
        program->selectLine(line);
    } else if (file == nullptr) {
        const bool repeated = line == lastDebugLine_ && debug_.currentFile == lastDebugFile_;
        lastDebugLine_ = line;
        lastDebugFile_ = debug_.currentFile;
        if (debug_.breakpointsEnabled && !repeated && w_.breakpoints->isBreakpoint(breakpointFile(), line, true)) {
            showBehindInUse(frameOf(w_.breakpoints));
            debug_.breakpointsShown = true;
            breakProgram();
        }
        if (debug_.breakRequest) showBreakPosition();
        if (debug_.runMode == 0 || line < 1 || !debug_.follow) {
            debug_.breakRequest = false;
            return;
        }
        // A second statement on the line held last does not hold again.
        if (program->isLineSelected(line) && !debug_.breakRequest) return;
        debug_.breakRequest = false;
        focusProgram();
        program->selectLine(line);
    }
    if (debug_.runMode != 0) holdAtLine();
}

void Debugger::holdAtLine() {
    for (;;) {
        // The window follows the program to every line it stands at.
        if (debug_.variablesShown && !variablesFilled_) refreshVariablesWindow();
        if (!debug_.animating) break;
        debug_.animationPause = true;
        animateTimer_->start(std::max(debug_.animationDelay, 0) * 1000);
        debug_.stepKey = 0;
        bool again = false;
        while (debug_.animationPause && !again) {
            emit stateChanged();
            VNotifier::waitUntil([this] { return !debug_.animationPause || debug_.stepKey != 0; });
            switch (debug_.stepKey) {
            case 0:
                break;
            // Animate again ended the animation: the program runs on as after Continue.
            case Key::F3:
                debug_.stepKey = 0;
                break;
            case Key::F5:
                showBreakPosition();
                debug_.stepKey = 0;
                again = true;
                break;
            case Key::F6:
                abortProgram();
                debug_.stepKey = 0;
                return;
            default:
                postStepKey();
                debug_.stepKey = 0;
                break;
            }
        }
        if (!again) return;
    }

    debug_.inspectionRequest = false;
    emit statusText(QStringLiteral("Numora - Waiting ..."));
    debug_.hold = true;
    ++holdCount_;
    // A cell edit waiting for the hold is run before the hold ends.
    while (debug_.hold || editQueued()) {
        if (debug_.inspectionRequest || editQueued()) inspect();
        debug_.inspectionDone = false;
        emit stateChanged();
        VNotifier::waitUntil([this] { return !debug_.hold || debug_.inspectionRequest || editQueued(); });
    }
    emit statusText(QStringLiteral("Numora - Executing ..."));
}

void Debugger::inspect() {
    InteractiveWindow* in = w_.interactive;
    // A cell edit is the whole session: the end mark closes it after the line,
    // and the user stays where the edit was made.
    const bool edit = editQueued();
    if (edit) {
        in->setPendingText(commandLine(editText_, 2) + "\n" + char(26));
        editGiven_ = true;
    }
    debug_.stepKey = 0;
    const int mode = debug_.runMode;
    const bool held = debug_.hold;
    debug_.runMode = 0;
    debug_.compiling = false;
    setStepMode(breakpointOption());
    inspecting_ = true;
    givenRunning_ = edit;
    givenError_.clear();
    QalixGetValue(session_->engine(), QalixInfoKeyboard, nullptr, nullptr);
    inspecting_ = false;
    givenRunning_ = false;
    const bool failed = session_->engine() != nullptr && QalixGetError(session_->engine(), nullptr) != 0;
    if (failed) session_->reportError();
    // The session printed the refusal of the given line; it is reported as a run's error is.
    if (!givenError_.empty()) {
        VMessageBox::showError(w_.program->window(), std::string(), givenError_);
        givenError_.clear();
    }
    // An edit the session ended before reading (a command ended it as the edit
    // came) waits for a session of its own; one the engine cannot take now is
    // refused.
    bool again = false;
    if (editGiven_) {
        in->setPendingText(std::string());
        editGiven_ = false;
        again = !failed && !editRetried_;
        editRetried_ = again;
        if (!again) refuseEdit(editNotRun);
    } else {
        editRetried_ = false;
    }
    setStepMode(mode);
    debug_.runMode = mode;
    debug_.hold = held;
    if (mode == 0) debug_.compiling = false;
    debug_.inspectionDone = true;
    // A command given while the edit waited, or during the session, acts once
    // the edit has run; the latest one counts.
    const int waitingKey = std::exchange(editWaitingKey_, 0);
    if (debug_.stepKey == 0) debug_.stepKey = waitingKey;
    if (again) {
        editWaitingKey_ = debug_.stepKey;
    } else if (debug_.stepKey != 0) {
        postStepKey();
    }
    debug_.stepKey = 0;
    debug_.inspectionRequest = false;
    if (edit)
        refreshVariablesWindow();
    else
        focusProgram();
    // The focus changes of the session's end pass while the request stays blocked.
    VNotifier::yield();
}

void Debugger::onPhase(const char* name, int phase) {
    switch (phase) {
    case QalixPhaseCompiling:
        emit statusText(QStringLiteral("Compiling..."));
        debug_.compiling = true;
        break;
    case QalixPhaseCompiled:
        emit statusText(QStringLiteral("Executing..."));
        debug_.compiling = false;
        break;
    case QalixPhaseStoppedOnError:
        // A line of a keyboard session failed, not the program: the session
        // reports it and goes on, and a held program stays at its line.
        if (givenRunning_ && givenError_.empty() && !w_.interactive->hasPendingText())
            givenError_ = session_->errorText();
        if (inspecting_ || givenRunning_) break;
        // Typed text is in no file: the break position stays at the line the error
        // names, and the levels it passes on its way out do not move it.
        if (errorShown_) break;
        breakProgram();
        onDebugLine(nullptr, -1);
        errorShown_ = interactiveRun_ && !debug_.keyboardSession;
        break;
    case QalixPhaseCompilingFile:
        if (name == nullptr) {
            debugPrintf("BUG: %s - %d\r\n", "QALIXDBG", 362);
            break;
        }
        compileNames_.emplace_back(name);
        emit statusText(QStringLiteral("Compiling %1 ...").arg(QString::fromLatin1(name)));
        break;
    case QalixPhaseCompiledFile:
        if (!compileNames_.empty()) compileNames_.pop_back();
        if (!compileNames_.empty())
            emit statusText(QStringLiteral("Compiling %1 ...").arg(QString::fromLatin1(compileNames_.back().c_str())));
        else
            emit statusText(QStringLiteral("Executing..."));
        break;
    case QalixPhaseLeaving:
        leaveFunction(name);
        break;
    case QalixPhaseEntering:
        enterFunction(name);
        break;
    default:
        break;
    }
}

void Debugger::enterFunction(const char* name) {
    // The run's own text enters and leaves without a name; only named calls are frames.
    if (name == nullptr) return;
    errorShown_ = false;
    QalixProgram* engine = session_->engine();
    const int line = engine != nullptr ? QalixGetValue(engine, QalixInfoCurrentLine, nullptr, nullptr) : 0;
    frames_.pushFrame(*w_.program, debug_.currentFile, line, debug_.follow);
    if (debug_.variablesShown && debug_.lastCommand == 2) refreshVariablesWindow();
    // A function the engine loads from its file names the file in its first line's notice;
    // one a run of its file defined is in that file too.
    const auto defined = definedIn_.find(name);
    enteredDefined_ = defined != definedIn_.end();
    debug_.currentFile = enteredDefined_ ? defined->second : std::string(name);
    if (debug_.stackShown) refreshStackWindow();
}

void Debugger::leaveFunction(const char* name) {
    if (name == nullptr || frames_.count() == 0) return;
    ProgramWindow* program = w_.program;
    std::string file;
    int line = 0;
    bool followed = false;
    frames_.popFrame(*program, file, line, followed);
    debug_.follow = followed;
    debug_.currentFile = file;
    // An error leaving a call made from typed text keeps the Program window at its line.
    QalixProgram* engine = session_->engine();
    const bool keepErrorLine = interactiveRun_ && engine != nullptr && QalixGetError(engine, nullptr) != 0;
    if (debug_.runMode != 0 && !keepErrorLine) {
        if (sameFile(program->fileName(), name)) {
            if (program->modified()) files_->askSaveChanges(false);
            loadProgramFile(file, false);
            takeBreakRange();
            program->selectLine(line);
            // The callee's scope is still the engine's while it reports leaving:
            // the window is refilled at the caller's next line.
            if (debug_.variablesShown && debug_.lastCommand != 0) variablesStale_ = true;
        } else if (!debug_.pendingFile.empty() && sameFile(debug_.pendingFile, name)) {
            debug_.follow = true;
            debug_.pendingFile.clear();
        }
    }
    if (debug_.stackShown) refreshStackWindow();
}

void Debugger::takeBreakRange() {
    ProgramWindow* program = w_.program;
    if (frames_.count() == 0) {
        if (const NumoStack::Frame* bottom = frames_.slot(0)) {
            ProgramWindow::RunRange r = program->runRange();
            r.start = bottom->range.start;
            r.end = bottom->range.end;
            program->setRunRange(r);
        }
    } else {
        program->captureRunRange();
    }
}

void Debugger::showBreakPosition() {
    debug_.lastCommand = 1;
    QalixProgram* engine = session_->engine();
    ProgramWindow* program = w_.program;
    const int line = engine != nullptr ? QalixGetValue(engine, QalixInfoCurrentLine, nullptr, nullptr) : 0;
    // A line of the typed text is none of the Program window's.
    if (session_->running() && !(interactiveRun_ && debug_.currentFile.empty())) {
        if (!debug_.currentFile.empty() && !equalsCaseBlind(debug_.currentFile, program->fileName())) {
            if (program->modified()) files_->askSaveChanges(true);
            loadProgramFile(debug_.currentFile, false);
            takeBreakRange();
        }
        program->selectLine(line);
    }
    setStepMode(1);
    debug_.inspectionDone = false;
    debug_.runMode = 1;
    debug_.follow = true;
    if (frames_.count() > 0) {
        for (int i = 0; i < frames_.count(); ++i) frames_.frame(i)->followed = true;
        refreshStackWindow();
        showBehindInUse(frameOf(w_.stack));
        w_.stack->moveCursor(QTextCursor::End);
        debug_.stackShown = true;
    }
    if (debug_.variablesShown) refreshVariablesWindow();
}

// --- run states ---

void Debugger::setRunMode(int key, int mode, int option) {
    debug_.animating = false;
    debug_.animationPause = false;
    animateTimer_->stop();
    debug_.runMode = mode;
    if (mode == 0) debug_.compiling = false;
    setStepMode(option);
    debug_.stepKey = key;
    emit stateChanged();
}

void Debugger::releaseHold(int key, int mode, int option) {
    debug_.runMode = mode;
    debug_.hold = false;
    if (mode == 0) debug_.compiling = false;
    setStepMode(option);
    debug_.stepKey = key;
    emit stateChanged();
}

void Debugger::postStepKey() {
    // The key comes back as its command through the event loop, or at the
    // run's next line notice if that comes first.
    postedStepKey_ = debug_.stepKey;
    QTimer::singleShot(0, this, [this] { dispatchStepKey(); });
}

void Debugger::dispatchStepKey() {
    const int key = postedStepKey_;
    postedStepKey_ = 0;
    // A step key belongs to the run it was posted for.
    if (!session_->running()) return;
    switch (key) {
    case Key::F3:
        animate();
        break;
    case Key::F5:
        breakProgram();
        break;
    case Key::F6:
        abortProgram();
        break;
    case Key::F7:
        traceInto();
        break;
    case Key::F8:
        stepOver();
        break;
    case Key::F9:
        continueProgram();
        break;
    default:
        break;
    }
}

void Debugger::forwardToKeyboard(int key) {
    // Ctrl+Z ends the engine's keyboard session; the key acts once the program holds again.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(w_.interactive, &press);
    debug_.stepKey = key;
    w_.interactive->viewport()->update();
}

QMdiSubWindow* Debugger::frameOf(QWidget* w) {
    return w != nullptr ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

QMdiSubWindow* Debugger::activeChild() const { return w_.area->activeSubWindow(); }

bool Debugger::isOwnFrame(const QMdiSubWindow* sub) const {
    const QWidget* own[] = {w_.program, w_.interactive, w_.stack, w_.breakpoints, w_.variables, w_.output};
    return std::find(std::begin(own), std::end(own), sub->widget()) != std::end(own);
}

void Debugger::reactivate(QMdiSubWindow* sub) {
    if (sub == nullptr || !w_.area->subWindowList().contains(sub)) return;
    // Activating a child raises it; what of the engine's stood in front of it goes back there.
    const QList<QMdiSubWindow*> order = w_.area->subWindowList(QMdiArea::StackingOrder);
    QList<QMdiSubWindow*> inFront;
    for (qsizetype k = order.indexOf(sub) + 1; k < order.size(); ++k)
        if (!isOwnFrame(order[k]) && order[k]->isVisible()) inFront.push_back(order[k]);
    w_.area->setActiveSubWindow(sub);
    // The keyboard too, unless it is there already (a box the run showed may have had it).
    QWidget* inner = sub->widget();
    if (inner != nullptr && sub->isVisible() && !sub->isAncestorOf(QApplication::focusWidget())) inner->setFocus();
    for (QMdiSubWindow* f : inFront) f->raise();
}

void Debugger::showBehindInUse(QMdiSubWindow* frame) {
    // In view, but the window in use keeps the keyboard and stays in front of it.
    QMdiSubWindow* active = activeChild();
    VMdiFrame::showChildBehind(frame);
    if (active != nullptr && active != frame && active->isVisible())
        frame->stackUnder(active);
    else
        frame->raise();
}

void Debugger::focusProgram() {
    if (QMdiSubWindow* f = frameOf(w_.program); f != nullptr && f->isHidden()) f->show();
    w_.program->setFocus();
}

// --- commands ---

int Debugger::runProgramText() {
    ProgramWindow* program = w_.program;
    if (session_->running() || session_->engine() == nullptr) return -1;
    program->captureRunRange();
    int firstLine = 0;
    const std::string text = program->runText(firstLine);
    // The functions the text defines live in the Program window's file (in none when it
    // has no name): the debugger shows them there as it shows a function file's.
    for (const std::string& name : functionsDefinedBy(text)) {
        if (program->fileName().empty())
            definedIn_.erase(name);
        else
            definedIn_[name] = program->fileName();
    }
    const int code = session_->runScript(text, firstLine);
    if (code != 4096) program->resetRunRange();
    return code;
}

void Debugger::runProgram() { run(true); }

void Debugger::runInteractive() { run(false); }

void Debugger::runOrAbort() {
    if (session_->running())
        abortProgram();
    else
        runProgram();
}

void Debugger::breakOrContinue() {
    if (session_->running() && (debug_.hold || debug_.keyboardSession))
        continueProgram();
    else
        breakProgram();
}

void Debugger::run(bool fromProgram) {
    QMdiSubWindow* active = activeChild();
    debug_.follow = false;
    debug_.compiling = false;
    debug_.lastCommand = debug_.breakpointsEnabled ? 1 : 0;
    if (debug_.debuggerOn) {
        debug_.runMode = breakpointOption();
        setStepMode(debug_.runMode);
    }
    // Typed lines keep the statement notices on whatever the debugger's state:
    // their yields are what let Ctrl+Y and Abort reach a typed loop.
    if (QalixProgram* engine = session_->engine())
        QalixSetOption(engine, QalixDebugNotify, debug_.debuggerOn || !fromProgram ? 1 : 0, nullptr);
    if (fromProgram) {
        focusProgram();
        debug_.currentFile = w_.program->fileName();
        runProgramText();
    } else {
        debug_.currentFile.clear();
        interactiveRun_ = true;
        const int code = session_->runInteractive();
        interactiveRun_ = false;
        if (code == 4096) return;
        debug_.currentFile = w_.program->fileName();
        if (debug_.stackShown) refreshStackWindow();
    }
    reactivate(active);
}

void Debugger::stepOver() { step(Key::F8, 1); }

void Debugger::traceInto() { step(Key::F7, 2); }

// Step over (key F8, mode 1) and Trace into (F7, mode 2) differ only in those.
void Debugger::step(int key, int mode) {
    debug_.lastCommand = mode;
    if (debug_.keyboardSession) {
        forwardToKeyboard(key);
    } else if (debug_.hold) {
        if (!waitsForEdit(key)) releaseHold(key, mode, mode);
    } else if (debug_.animating) {
        setRunMode(key, mode, mode);
    } else if (session_->running()) {
        // The engine tells the calls it runs before the step is taken: they were made
        // while nothing was followed.
        setStepMode(mode);
        debug_.follow = true;
        debug_.runMode = mode;
        debug_.hold = true;
    } else {
        debug_.stepKey = key;
        postStepKey();
        debug_.stepKey = 0;
        debug_.follow = true;
        debug_.runMode = mode;
        setStepMode(mode);
        runProgram();
        debug_.runMode = 0;
        debug_.compiling = false;
        setStepMode(breakpointOption());
    }
}

void Debugger::breakProgram() {
    debug_.lastCommand = 1;
    if (debug_.keyboardSession) {
        forwardToKeyboard(Key::F5);
    } else if (debug_.hold) {
        if (!waitsForEdit(Key::F5)) releaseHold(Key::F5, 1, 1);
    } else if (debug_.animating) {
        setRunMode(debug_.animationPause ? int(Key::F5) : debug_.stepKey, 1, 1);
    } else {
        setStepMode(1);
        debug_.runMode = 1;
        debug_.breakRequest = true;
    }
}

void Debugger::continueProgram() {
    debug_.lastCommand = 0;
    // The step over a call that Continue ends holds nothing when the call returns.
    debug_.pendingFile.clear();
    const int option = breakpointOption();
    if (debug_.keyboardSession)
        forwardToKeyboard(Key::F9);
    else if (debug_.hold) {
        if (!waitsForEdit(Key::F9)) releaseHold(Key::F9, 0, option);
    } else if (debug_.animating)
        setRunMode(debug_.stepKey, 0, option);
    else
        emit stateChanged();
}

void Debugger::animate() {
    debug_.lastCommand = 2;
    if (debug_.keyboardSession) {
        forwardToKeyboard(Key::F3);
        return;
    }
    if (!debug_.hold && debug_.animating) {
        setRunMode(Key::F3, 0, breakpointOption());
        return;
    }
    // While the program runs freely the item is not offered.
    if (session_->running() && !debug_.hold) return;
    if (waitsForEdit(Key::F3)) return;
    const QPoint at = session_->dialogPosition();
    const std::string offered = std::to_string(debug_.animationDelay).substr(0, 15);
    const std::optional<std::string> answer =
        InputDialog::ask("Animate Delay (sec.) :", offered, w_.program->window(), at.x(), at.y(),
                         [this] { return session_->outputAborted(); });
    if (!answer) return;
    debug_.animationDelay = std::max(0, std::atoi(answer->c_str()));
    const bool held = debug_.hold;
    debug_.hold = false;
    debug_.animating = true;
    debug_.follow = true;
    debug_.animationPause = false;
    debug_.runMode = 2;
    setStepMode(2);
    debug_.compiling = false;
    debug_.stepKey = Key::F3;
    // Held: the hold loop goes on as the animation's wait.
    if (held) return;

    QMdiSubWindow* active = activeChild();
    ProgramWindow* program = w_.program;
    focusProgram();
    if (!program->textCursor().hasSelection()) program->selectAll();
    debug_.currentFile = program->fileName();
    runProgramText();
    debug_.runMode = 0;
    debug_.compiling = false;
    setStepMode(breakpointOption());
    debug_.animating = false;
    reactivate(active);
}

void Debugger::abortProgram() {
    session_->abortOutput();
    debug_.lastCommand = 0;
    if (debug_.keyboardSession) {
        forwardToKeyboard(Key::F6);
        // The hold loop's session: the key acts from the hold once the session is over.
        if (inspecting_) return;
        // The program's own prompt has no hold to come back to: the run ends here, the
        // abort standing for the suspended program when its session closes.
        debug_.stepKey = 0;
    }
    QMdiSubWindow* active = activeChild();
    const int option = breakpointOption();
    if (waitsForEdit(Key::F6)) return;
    if (debug_.hold) {
        debug_.stepKey = Key::F6;
    } else if (debug_.animating) {
        if (debug_.animationPause) {
            // The animation's wait sees F6 and aborts from there.
            setRunMode(Key::F6, 0, option);
            return;
        }
        setRunMode(debug_.stepKey, 0, option);
    }
    session_->abort();
    if (frames_.count() > 0) {
        std::string file;
        int line = 0;
        bool followed = false;
        frames_.frameAt(0, *w_.program, file, line, followed);
        debug_.follow = followed;
        if (!file.empty() && !equalsCaseBlind(file, w_.program->fileName())) {
            loadProgramFile(file, true);
            w_.program->selectLine(line);
        }
    }
    debug_.follow = false;
    debug_.hold = false;
    debug_.inspectionDone = false;
    reactivate(active);
}

// --- breakpoints ---

int Debugger::breakpointOption() const {
    return debug_.breakpointsEnabled && !w_.breakpoints->entries().empty() ? 1 : 0;
}

std::string Debugger::breakpointFile() const {
    return debug_.currentFile.empty() ? std::string("untitled") : debug_.currentFile;
}

void Debugger::setBreakpoint() { changeBreakpoint(true); }

void Debugger::resetBreakpoint() { changeBreakpoint(false); }

// Adds or removes the caret line's breakpoint; breakpoints stay enabled while any is left.
void Debugger::changeBreakpoint(bool add) {
    const int line = w_.program->caretLine();
    if (line < 1) return;
    QMdiSubWindow* active = activeChild();
    if (add)
        w_.breakpoints->addBreakpoint(w_.program->listedFile(), line);
    else
        w_.breakpoints->removeBreakpoint(w_.program->listedFile(), line);
    debug_.breakpointsEnabled = !w_.breakpoints->entries().empty();
    const int option = breakpointOption();
    setStepMode(option);
    debug_.runMode = option;
    if (debug_.runMode == 0) debug_.compiling = false;
    reactivate(active);
    emit stateChanged();
}

void Debugger::toggleBreakpoints() {
    debug_.breakpointsEnabled = !debug_.breakpointsEnabled;
    setStepMode(breakpointOption());
    emit stateChanged();
}

bool Debugger::isBreakpoint(int line) const { return w_.breakpoints->hasBreakpoint(w_.program->listedFile(), line); }

void Debugger::toggleDebugger() {
    QMdiSubWindow* active = activeChild();
    debug_.debuggerOn = !debug_.debuggerOn;
    if (debug_.debuggerOn) {
        debug_.breakpointsEnabled = true;
    } else {
        frameOf(w_.stack)->hide();
        frameOf(w_.breakpoints)->hide();
        frameOf(w_.variables)->hide();
        debug_.stackShown = debug_.breakpointsShown = debug_.variablesShown = false;
        debug_.breakpointsEnabled = false;
    }
    emit stateChanged();
    reactivate(active);
}

// --- runs the IDE makes itself ---

int Debugger::runWithoutDebugger(const std::string& text) {
    DebuggerHeldOff off(debug_);
    return session_->runScript(text, 0);
}

void Debugger::runStartup(const std::string& text) {
    debug_.debuggerOn = false;
    session_->runScript(text, 0);
    if (session_->engine() == nullptr) return;
    // The keyboard goes to the Interactive window, unless a maximised window
    // fills the area (a layout saved so): that one keeps it, and its state.
    QMdiSubWindow* active = activeChild();
    if (active != nullptr && active->isMaximized())
        reactivate(active);
    else
        w_.interactive->setFocus();
    debug_.debuggerOn = true;
    QalixSetOption(session_->engine(), QalixDebugNotify, 1, nullptr);
    emit stateChanged();
}

void Debugger::runCommandText(const std::string& text) { give(text, false); }

void Debugger::runCellEdit(const std::string& statement) { give(statement, true); }

std::string Debugger::commandLine(const std::string& text, size_t room) {
    // One line of the Interactive window, with room left for what ends it.
    std::string line = text.substr(0, InteractiveWindow::lineChars - room);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

bool Debugger::editQueued() const { return !editText_.empty() && !editGiven_; }

bool Debugger::waitsForEdit(int key) {
    if (!debug_.hold || !editQueued()) return false;
    editWaitingKey_ = key;
    emit stateChanged();
    return true;
}

void Debugger::refuseEdit(const char* why) {
    editText_.clear();
    editGiven_ = editRetried_ = false;
    VMessageBox::showWarning(w_.program->window(), "Numora", why);
}

void Debugger::give(const std::string& text, bool echo) {
    InteractiveWindow* in = w_.interactive;
    if (!session_->running()) {
        if (echo) session_->showResult(nullptr, text.c_str());
        // The text becomes the last line of the Interactive window, run from its start.
        const std::string t = in->text();
        const std::string lead = !t.empty() && t.back() != '\n' ? "\n" : "";
        const int end = int(t.size());
        in->replaceRange(end, end, lead + commandLine(text, 1) + "\n");
        in->setCaret(end + int(lead.size()));
        runInteractive();
        return;
    }
    // One change at a time: the one before has yet to run, or to finish.
    if (!editText_.empty() || givenInSession_ || givenRunning_) {
        VMessageBox::showWarning(w_.program->window(), "Numora", editPending);
        return;
    }
    // Any run in progress but a held one, or one in a keyboard session, is never re-entered.
    if (!debug_.keyboardSession && !debug_.hold) {
        VMessageBox::showWarning(w_.program->window(), "Numora", editWhileRunning);
        return;
    }
    editText_ = text;
    editEchoed_ = echo;
    editGiven_ = false;
    editRetried_ = false;
    if (debug_.keyboardSession) {
        // An open session takes the line as the next one it reads, in the program's scope.
        givenError_.clear();
        givenInSession_ = givenRunning_ = true;
        editGiven_ = true;
        in->giveLine(commandLine(text, 2) + "\n");
        return;
    }
    // A held program takes it in its own scope: the hold loop opens a keyboard
    // session that reads it, and the end mark ends the session after it, so
    // the program stays held.
    debug_.inspectionRequest = true;
    emit stateChanged();
}

// --- the Program window's file and the debugger's windows ---

void Debugger::programFileChanged(const std::string& path) {
    debug_.currentFile = path;
    // The Stack window's last line names the current file.
    if (!session_->running() && debug_.stackShown) refreshStackWindow();
}

void Debugger::programReset() { debug_.inspectionDone = false; }

void Debugger::activeWindowChanged(int kind) {
    if (kind == 3 && session_->running() && debug_.hold && !debug_.inspectionDone) requestInspection();
}

bool Debugger::loadProgramFile(const std::string& file, bool keepRange) {
    ProgramWindow* program = w_.program;
    const ProgramWindow::RunRange range = program->runRange();
    if (!file.empty()) {
        const std::string name = file.substr(0, fileNameChars);
        if (program->loadFile(name) != ProgramWindow::Done)
            VMessageBox::showError(program->window(), "Numora", "Error Loading File " + name);
        else
            files_->setProgramTitle(name);
    }
    debug_.currentFile = program->fileName();
    if (keepRange) program->setRunRange(range);
    if (debug_.stackShown) refreshStackWindow();
    return true;
}

void Debugger::refreshStackWindow() { w_.stack->listFrames(frames_, debug_.currentFile); }

void Debugger::refreshVariablesWindow() {
    w_.variables->refresh();
    variablesFilled_ = true;
}

void Debugger::showStackWindow() {
    refreshStackWindow();
    debug_.stackShown = true;
    VMdiFrame::restoreChild(frameOf(w_.stack));
}

void Debugger::showBreakpointsWindow() {
    w_.breakpoints->refreshList();
    debug_.breakpointsShown = true;
    VMdiFrame::restoreChild(frameOf(w_.breakpoints));
}

void Debugger::showVariablesWindow() {
    refreshVariablesWindow();
    debug_.variablesShown = true;
    VMdiFrame::restoreChild(frameOf(w_.variables));
}

void Debugger::layoutRead(bool stackShown, bool breakpointsShown, bool variablesShown) {
    debug_.stackShown = stackShown;
    if (stackShown) refreshStackWindow();
    debug_.breakpointsShown = breakpointsShown;
    debug_.variablesShown = variablesShown;
}

void Debugger::requestInspection() {
    if (debug_.hold && !debug_.inspectionDone && !debug_.keyboardSession) debug_.inspectionRequest = true;
}

}  // namespace numora
