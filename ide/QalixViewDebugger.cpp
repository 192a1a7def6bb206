// The debugger: runs with the engine's line and phase notices, the hold loop
// that runs the event loop inside the engine's debug-line callback, stepping,
// tracing into function files, animation, breakpoints and call frames.
//
// Everything runs on the GUI thread. While a program is held, the commands
// below run from the hold loop's event passes and talk to it only through
// the flags of DebuggerState.
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/desktop/InputDialog.h"
#include "ide/BPWindow.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "platform/system/DebugOutput.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"

namespace numora {
namespace {

using Key = DebuggerState::Key;

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Whether a file shown or entered is the one the engine names: the engine
// names a function by its base name, the windows keep full paths.
bool sameFile(const std::string& path, const std::string& name) {
    if (path.empty() || name.empty()) return false;
    return sameName(path, name) || sameName(StackWindow::baseName(path), StackWindow::baseName(name));
}

// Longest file name the Program window takes from the debugger.
constexpr size_t fileNameChars = 576;

}  // namespace

// --- engine callbacks ---

void QalixView::debugLineEntry(const char* file, int line, void* view) {
    static_cast<QalixView*>(view)->onDebugLine(file, line);
}

void QalixView::phaseEntry(const char* name, int phase, void* view) {
    static_cast<QalixView*>(view)->onCompileNotice(name, phase);
}

void QalixView::setStepMode(int value) {
    if (engine_ != nullptr) QalixSetOption(engine_, QalixStepMode, value, nullptr);
}

int QalixView::onDebugLine(const char* file, int line) {
    // Lines typed in a keyboard session are the user's, not the held program's.
    if (debug_.keyboardSession) return 1;
    if (variablesStale_) {
        variablesStale_ = false;
        if (debug_.variablesShown) refreshVariablesWindow();
    }
    if (postedStepKey_ != 0) dispatchStepKey();
    if (file != nullptr && line >= 1) {
        // The engine entered a function that lives in a program file. Its
        // statements are that file's lines: breakpoints and break positions
        // are looked up under the file, not under the function's name.
        if (frames_.count() > 0) debug_.currentFile = file;
        if (debug_.runMode != 2) {
            if (debug_.follow) {
                debug_.pendingFile = file;
            }
            debug_.follow = false;
            return 1;
        }
        if (program_->modified()) askSaveChanges(true);
        debug_.pendingFile.clear();
        debug_.follow = true;
        loadProgramFile(file, false);
        program_->selectLine(1);
    } else if (file == nullptr) {
        const bool repeated = line == lastDebugLine_ && debug_.currentFile == lastDebugFile_;
        lastDebugLine_ = line;
        lastDebugFile_ = debug_.currentFile;
        if (debug_.breakpointsEnabled && !repeated && breakpoints_->isBreakpoint(breakpointFile(), line, true))
            breakProgram(0);
        if (debug_.breakRequest) showBreakPosition();
        if (debug_.runMode == 0 || line < 1 || !debug_.follow) {
            debug_.breakRequest = false;
            return 1;
        }
        // A second statement on the line held last does not hold again.
        if (program_->isLineSelected(line) && !debug_.breakRequest) return 1;
        debug_.breakRequest = false;
        program_->setFocus();
        program_->selectLine(line);
    }
    if (debug_.runMode != 0) holdAtLine(file, line);
    return 1;
}

int QalixView::holdAtLine(const char*, int) {
    for (;;) {
        if (!debug_.animating) break;
        debug_.animationPause = true;
        animateTimer_->start(std::max(debug_.animationDelay, 0) * 1000);
        debug_.stepKey = 0;
        bool again = false;
        while (debug_.animationPause && !again) {
            updateToolBar();
            VNotifier::waitUntil([this] { return !debug_.animationPause || debug_.stepKey != 0; });
            switch (debug_.stepKey) {
            case 0: break;
            // Animate again ended the animation: the program runs on as after Continue.
            case Key::F3: debug_.stepKey = 0; break;
            case Key::F5:
                showBreakPosition();
                debug_.stepKey = 0;
                again = true;
                break;
            case Key::F6:
                abortProgram(0);
                debug_.stepKey = 0;
                return 1;
            default:
                postStepKey();
                debug_.stepKey = 0;
                break;
            }
        }
        if (!again) return 1;
    }

    debug_.inspectionRequest = false;
    showStatus(QStringLiteral("Numora - Waiting ..."));
    debug_.hold = true;
    ++holdCount_;
    while (debug_.hold) {
        if (debug_.inspectionRequest) {
            // A line given to the Interactive window (a Variables window edit)
            // is the whole session; the user stays where the edit was made.
            const bool givenLine = interactive_->hasPendingText();
            debug_.stepKey = 0;
            const int mode = debug_.runMode;
            const bool held = debug_.hold;
            debug_.runMode = 0;
            debug_.compiling = false;
            setStepMode(debug_.breakpointsEnabled ? 1 : 0);
            QalixGetValue(engine_, QalixInfoKeyboard, nullptr, nullptr);
            // A session that ended before reading the line leaves it to no one.
            interactive_->setPendingText(std::string());
            if (engine_ != nullptr && QalixGetError(engine_, nullptr) != 0) reportEngineError();
            setStepMode(mode);
            debug_.runMode = mode;
            debug_.hold = held;
            if (mode == 0) debug_.compiling = false;
            debug_.inspectionDone = true;
            if (debug_.stepKey != 0) {
                postStepKey();
                debug_.stepKey = 0;
            }
            debug_.inspectionRequest = false;
            if (givenLine)
                refreshVariablesWindow();
            else
                program_->setFocus();
            // The focus changes of the session's end pass while the request stays blocked.
            VNotifier::yield();
        }
        debug_.inspectionDone = false;
        updateToolBar();
        VNotifier::waitUntil([this] { return !debug_.hold || debug_.inspectionRequest; });
    }
    // A line given for this hold and not yet read is not run at a later one.
    interactive_->setPendingText(std::string());
    showStatus(QStringLiteral("Numora - Executing ..."));
    return 1;
}

int QalixView::onCompileNotice(const char* name, int phase) {
    switch (phase) {
    case QalixPhaseCompiling:
        showStatus(QStringLiteral("Compiling..."));
        debug_.compiling = true;
        break;
    case QalixPhaseCompiled:
        showStatus(QStringLiteral("Executing..."));
        debug_.compiling = false;
        break;
    case QalixPhaseStoppedOnError:
        breakProgram(0);
        onDebugLine(nullptr, -1);
        break;
    case QalixPhaseCompilingFile:
        if (name == nullptr) {
            debugPrintf("BUG: %s - %d\r\n", "QALIXDBG", 362);
            break;
        }
        compileNames_.emplace_back(name);
        showStatus(QStringLiteral("Compiling %1 ...").arg(QString::fromLatin1(name)));
        break;
    case QalixPhaseCompiledFile:
        if (!compileNames_.empty()) compileNames_.pop_back();
        if (!compileNames_.empty())
            showStatus(QStringLiteral("Compiling %1 ...").arg(QString::fromLatin1(compileNames_.back().c_str())));
        else
            showStatus(QStringLiteral("Executing..."));
        break;
    case QalixPhaseLeaving: leaveFunction(name); break;
    case QalixPhaseEntering: enterFunction(name); break;
    default: break;
    }
    return 1;
}

void QalixView::enterFunction(const char* name) {
    // The run's own text enters and leaves without a name; only named calls are frames.
    if (name == nullptr) return;
    const int line = engine_ != nullptr ? QalixGetValue(engine_, QalixInfoCurrentLine, nullptr, nullptr) : 0;
    frames_.pushFrame(*program_, debug_.currentFile, line, debug_.follow);
    if (debug_.variablesShown && debug_.lastCommand == 2) refreshVariablesWindow();
    debug_.currentFile = name;
    if (debug_.stackShown) refreshStackWindow();
}

void QalixView::leaveFunction(const char* name) {
    if (name == nullptr || frames_.count() == 0) return;
    std::string file;
    int line = 0;
    bool followed = false;
    frames_.popFrame(*program_, file, line, followed);
    debug_.follow = followed;
    debug_.currentFile = file;
    if (debug_.runMode != 0) {
        if (sameFile(program_->fileName(), name)) {
            if (program_->modified()) askSaveChanges(false);
            loadProgramFile(file, false);
            takeBreakRange();
            program_->selectLine(line);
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

void QalixView::takeBreakRange() {
    if (frames_.count() == 0) {
        if (const NumoStack::Frame* bottom = frames_.slot(0)) {
            ProgramWindow::RunRange r = program_->runRange();
            r.start = bottom->range.start;
            r.end = bottom->range.end;
            program_->setRunRange(r);
        }
    } else {
        program_->captureRunRange();
    }
}

void QalixView::showBreakPosition() {
    debug_.lastCommand = 1;
    const int line = engine_ != nullptr ? QalixGetValue(engine_, QalixInfoCurrentLine, nullptr, nullptr) : 0;
    if (running_) {
        if (!debug_.currentFile.empty() && !sameName(debug_.currentFile, program_->fileName())) {
            if (program_->modified()) askSaveChanges(true);
            loadProgramFile(debug_.currentFile, false);
            takeBreakRange();
        }
        program_->selectLine(line);
    }
    setStepMode(1);
    debug_.inspectionDone = false;
    debug_.runMode = 1;
    debug_.follow = true;
    if (frames_.count() > 0) {
        for (int i = 0; i < frames_.count(); ++i) frames_.frame(i)->followed = true;
        refreshStackWindow();
        stackFrame_->show();
        stackFrame_->raise();
        stack_->moveCursor(QTextCursor::End);
        debug_.stackShown = true;
    }
    if (debug_.variablesShown) refreshVariablesWindow();
}

// --- run states ---

void QalixView::setRunMode(int key, int mode, int option) {
    debug_.animating = false;
    debug_.animationPause = false;
    animateTimer_->stop();
    debug_.runMode = mode;
    if (mode == 0) debug_.compiling = false;
    setStepMode(option);
    debug_.stepKey = key;
    updateToolBar();
}

void QalixView::releaseHold(int key, int mode, int option) {
    debug_.runMode = mode;
    debug_.hold = false;
    if (mode == 0) debug_.compiling = false;
    setStepMode(option);
    debug_.stepKey = key;
    updateToolBar();
}

void QalixView::postStepKey() {
    // The key comes back as its command through the event loop, or at the
    // run's next line notice if that comes first.
    postedStepKey_ = debug_.stepKey;
    QTimer::singleShot(0, this, [this] { dispatchStepKey(); });
}

void QalixView::dispatchStepKey() {
    const int key = postedStepKey_;
    postedStepKey_ = 0;
    // A step key belongs to the run it was posted for.
    if (!running_) return;
    switch (key) {
    case Key::F3: animate(1); break;
    case Key::F5: breakProgram(1); break;
    case Key::F6: abortProgram(1); break;
    case Key::F7: traceInto(1); break;
    case Key::F8: stepOver(1); break;
    case Key::F9: continueProgram(1); break;
    default: break;
    }
}

void QalixView::forwardToKeyboard(int key) {
    // Ctrl+Z ends the engine's keyboard session; the key acts once the program holds again.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(interactive_, &press);
    debug_.stepKey = key;
    interactive_->viewport()->update();
}

void QalixView::onAnimateTimer() { debug_.animationPause = false; }

void QalixView::reactivate(QMdiSubWindow* sub) {
    if (sub != nullptr && mdiArea()->subWindowList().contains(sub)) mdiArea()->setActiveSubWindow(sub);
}

// --- commands ---

bool QalixView::runProgram(int item) {
    QMdiSubWindow* active = mdiArea()->activeSubWindow();
    debug_.follow = false;
    debug_.compiling = false;
    debug_.lastCommand = debug_.breakpointsEnabled ? 1 : 0;
    if (debug_.debuggerOn) {
        debug_.runMode = debug_.breakpointsEnabled ? 1 : 0;
        setStepMode(debug_.runMode);
    }
    if (engine_ != nullptr) QalixSetOption(engine_, QalixDebugNotify, debug_.debuggerOn ? 1 : 0, nullptr);
    if (item != 0) {
        program_->setFocus();
        debug_.currentFile = program_->fileName();
        runProgramText();
    } else {
        debug_.currentFile.clear();
        if (runInteractive() == 4096) return true;
        debug_.currentFile = program_->fileName();
        if (debug_.stackShown) refreshStackWindow();
    }
    reactivate(active);
    return true;
}

bool QalixView::stepOver(int item) { return step(item, Key::F8, 1); }

bool QalixView::traceInto(int item) { return step(item, Key::F7, 2); }

// Step over (key F8, mode 1) and Trace into (F7, mode 2) differ only in those.
bool QalixView::step(int item, int key, int mode) {
    debug_.lastCommand = mode;
    if (debug_.keyboardSession) {
        forwardToKeyboard(key);
    } else if (debug_.hold) {
        releaseHold(key, mode, mode);
    } else if (debug_.animating) {
        setRunMode(key, mode, mode);
    } else if (running_) {
        debug_.follow = true;
        setStepMode(mode);
        debug_.runMode = mode;
        debug_.hold = true;
    } else {
        debug_.stepKey = key;
        postStepKey();
        debug_.stepKey = 0;
        debug_.follow = true;
        debug_.runMode = mode;
        setStepMode(mode);
        runProgram(item);
        debug_.runMode = 0;
        debug_.compiling = false;
        setStepMode(debug_.breakpointsEnabled ? 1 : 0);
    }
    return true;
}

bool QalixView::breakProgram(int) {
    debug_.lastCommand = 1;
    if (debug_.keyboardSession) {
        forwardToKeyboard(Key::F5);
    } else if (debug_.hold) {
        releaseHold(Key::F5, 1, 1);
    } else if (debug_.animating) {
        setRunMode(debug_.animationPause ? int(Key::F5) : debug_.stepKey, 1, 1);
    } else {
        setStepMode(1);
        debug_.runMode = 1;
        debug_.breakRequest = true;
    }
    return true;
}

bool QalixView::continueProgram(int) {
    debug_.lastCommand = 0;
    const int option = debug_.breakpointsEnabled ? 1 : 0;
    if (debug_.keyboardSession)
        forwardToKeyboard(Key::F9);
    else if (debug_.hold)
        releaseHold(Key::F9, 0, option);
    else if (debug_.animating)
        setRunMode(debug_.stepKey, 0, option);
    else
        updateToolBar();
    return true;
}

bool QalixView::animate(int) {
    debug_.lastCommand = 2;
    if (debug_.keyboardSession) {
        forwardToKeyboard(Key::F3);
        return true;
    }
    if (!debug_.hold && debug_.animating) {
        setRunMode(Key::F3, 0, debug_.breakpointsEnabled ? 1 : 0);
        return true;
    }
    // While the program runs freely the item is not offered.
    if (running_ && !debug_.hold) return true;
    const QPoint at = programPosition();
    const std::string offered = std::to_string(debug_.animationDelay).substr(0, 15);
    const std::optional<std::string> answer =
        InputDialog::ask("Animate Delay (sec.) :", offered, this, at.x(), at.y(), [this] { return outputAbort_; });
    if (!answer) return true;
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
    if (held) return true;

    QMdiSubWindow* active = mdiArea()->activeSubWindow();
    program_->setFocus();
    if (!program_->textCursor().hasSelection()) program_->selectAll();
    debug_.currentFile = program_->fileName();
    runProgramText();
    debug_.runMode = 0;
    debug_.compiling = false;
    setStepMode(debug_.breakpointsEnabled ? 1 : 0);
    debug_.animating = false;
    reactivate(active);
    return true;
}

bool QalixView::abortProgram(int) {
    outputAbort_ = true;
    debug_.lastCommand = 0;
    if (debug_.keyboardSession) {
        forwardToKeyboard(Key::F6);
        return true;
    }
    QMdiSubWindow* active = mdiArea()->activeSubWindow();
    const int option = debug_.breakpointsEnabled ? 1 : 0;
    if (debug_.hold) {
        debug_.stepKey = Key::F6;
    } else if (debug_.animating) {
        if (debug_.animationPause) {
            // The animation's wait sees F6 and aborts from there.
            setRunMode(Key::F6, 0, option);
            return true;
        }
        setRunMode(debug_.stepKey, 0, option);
    }
    if (running_ && engine_ != nullptr) QalixAbort(engine_);
    if (frames_.count() > 0) {
        std::string file;
        int line = 0;
        bool followed = false;
        frames_.frameAt(0, *program_, file, line, followed);
        debug_.follow = followed;
        if (!file.empty() && !sameName(file, program_->fileName())) {
            loadProgramFile(file, true);
            program_->selectLine(line);
        }
    }
    debug_.follow = false;
    debug_.hold = false;
    debug_.inspectionDone = false;
    reactivate(active);
    return true;
}

// --- breakpoints ---

std::string QalixView::breakpointFile() const {
    return debug_.currentFile.empty() ? std::string("untitled") : debug_.currentFile;
}

namespace {
std::string programFileOf(const ProgramWindow& p) { return p.fileName().empty() ? "untitled" : p.fileName(); }
}  // namespace

bool QalixView::setBreakpoint(int) { return changeBreakpoint(true); }

bool QalixView::resetBreakpoint(int) { return changeBreakpoint(false); }

// Adds or removes the caret line's breakpoint; breakpoints stay enabled while any is left.
bool QalixView::changeBreakpoint(bool add) {
    const int line = program_->caretLine();
    if (line < 1) return true;
    QMdiSubWindow* active = mdiArea()->activeSubWindow();
    if (add)
        breakpoints_->addBreakpoint(programFileOf(*program_), line);
    else
        breakpoints_->removeBreakpoint(programFileOf(*program_), line);
    debug_.breakpointsEnabled = !breakpoints_->entries().empty();
    debug_.runMode = debug_.breakpointsEnabled ? 1 : 0;
    setStepMode(debug_.runMode);
    if (debug_.runMode == 0) debug_.compiling = false;
    reactivate(active);
    return true;
}

bool QalixView::toggleBreakpoints(int) {
    debug_.breakpointsEnabled = !debug_.breakpointsEnabled;
    setStepMode(debug_.breakpointsEnabled ? 1 : 0);
    return true;
}

bool QalixView::isBreakpoint(int line) const {
    return breakpoints_->isBreakpoint(programFileOf(*program_), line, false);
}

bool QalixView::toggleDebugger(int) {
    QMdiSubWindow* active = mdiArea()->activeSubWindow();
    debug_.debuggerOn = !debug_.debuggerOn;
    setDebugMenuShown(debug_.debuggerOn);
    if (debug_.debuggerOn) {
        debug_.breakpointsEnabled = true;
    } else {
        stackFrame_->hide();
        breakpointsFrame_->hide();
        if (variablesFrame_ != nullptr) variablesFrame_->hide();
        debug_.stackShown = debug_.breakpointsShown = debug_.variablesShown = false;
        debug_.breakpointsEnabled = false;
    }
    updateToolBar();
    reactivate(active);
    return true;
}

// --- windows ---

void QalixView::createDebugWindows() {
    stack_ = new StackWindow;
    stackFrame_ = addChild(stack_, QStringLiteral("Stack"), 0.25, 0, 0.5, 0.5);
    // Closing these windows hides them; the debugger refills them.
    stackFrame_->setAttribute(Qt::WA_DeleteOnClose, false);
    stackFrame_->hide();
    stack_->setActivationHandler([this] { setActiveWindow(stack_, 4, 0, false, true, false); });
    breakpoints_ = new BPWindow;
    breakpointsFrame_ = addChild(breakpoints_, QStringLiteral("Breakpoints"), 0.3, 0.1, 0.5, 0.5);
    breakpointsFrame_->setAttribute(Qt::WA_DeleteOnClose, false);
    breakpointsFrame_->hide();
    breakpoints_->setShowLineHandler([this](const std::string& file, int line) {
        loadProgramFile(file, false);
        program_->selectLine(line);
    });
    // Taking the Interactive window while the program is held opens a keyboard
    // session in the program's scope.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == interactive_) requestInspection();
    });
    breakpoints_->setActivationHandler([this] {
        if (mdiArea()->activeSubWindow() != breakpointsFrame_)
            setActiveWindow(breakpoints_, 5, 0, false, false, false);
    });
}

bool QalixView::loadProgramFile(const std::string& file, bool keepRange) {
    const ProgramWindow::RunRange range = program_->runRange();
    if (!file.empty()) {
        const std::string name = file.substr(0, fileNameChars);
        if (program_->loadFile(name) != ProgramWindow::Done)
            VMessageBox::showError(this, "Numora", "Error Loading File " + name);
        else
            programFrame_->setWindowTitle(QStringLiteral("Program :  ") + QString::fromLatin1(name.c_str()));
    }
    debug_.currentFile = program_->fileName();
    if (keepRange) program_->setRunRange(range);
    if (debug_.stackShown) refreshStackWindow();
    return true;
}

void QalixView::refreshStackWindow() { stack_->listFrames(frames_, debug_.currentFile); }

void QalixView::refreshVariablesWindow() { variables_->refresh(); }

void QalixView::showStackWindow() {
    refreshStackWindow();
    debug_.stackShown = true;
    stackFrame_->show();
    stackFrame_->raise();
}

void QalixView::showBreakpointsWindow() {
    breakpoints_->refreshList();
    debug_.breakpointsShown = true;
    breakpointsFrame_->show();
    breakpointsFrame_->raise();
}

void QalixView::showVariablesWindow() {
    refreshVariablesWindow();
    debug_.variablesShown = true;
    variablesFrame_->show();
    variablesFrame_->raise();
}

void QalixView::requestInspection() {
    if (debug_.hold && !debug_.inspectionDone && !debug_.keyboardSession) debug_.inspectionRequest = true;
}

}  // namespace numora
