#include "ide/QalixView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QTimer>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMenu.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"

namespace numora {

QalixView::QalixView()
    : VMdiFrame(QStringLiteral("Numora ")),
      interactive_(new InteractiveWindow),
      output_(new OutputWindow),
      program_(new ProgramWindow),
      startup_(new VDeferredStartup([this] { runStartup(); }, this)) {
    setGeometry(20, 20, 500, 300);
    addChild(output_, QStringLiteral("Output"), 0.5, 0, 0.5, 1);
    interactiveFrame_ = addChild(interactive_, QStringLiteral("Interactive"), 0, 0.5, 0.5, 0.5);
    programFrame_ = addChild(program_, QStringLiteral("Program"), 0, 0, 0.5, 0.5);
    // Closing the Program window hides it; the program it holds stays.
    programFrame_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Made in the body: its first table reads the display settings.
    variables_ = new VarWindow(this);
    variablesFrame_ = addChild(variables_, QStringLiteral("Variables"), 0.35, 0.15, 0.5, 0.5);
    variablesFrame_->setAttribute(Qt::WA_DeleteOnClose, false);
    variablesFrame_->hide();
    variables_->setRunner([this](const std::string& text) { runCommandText(text); });
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub != nullptr && sub == variablesFrame_) variables_->activated();
    });
    program_->setRunState([this] { return running_; });
    interactive_->setRunHandler([this] { runInteractive(); });
    interactive_->setTitleHandler([this](const QString& t) { interactiveFrame_->setWindowTitle(t); });
    createDebugWindows();
    // What F1 and help mode (Shift+F1) show of each window.
    program_->setWhatsThis(QStringLiteral("Program: the program being written. Run (F2) runs the selection, or all "
                                          "of the text; the right button sets and resets breakpoints."));
    interactive_->setWhatsThis(QStringLiteral("Interactive: a statement typed and ended with Enter runs at once; Enter "
                                              "on an earlier line runs it again. Ctrl+Y stops a run."));
    output_->setWhatsThis(QStringLiteral("Output: what the programs print and the values they show."));
    variables_->setWhatsThis(QStringLiteral("Variables: the variables of the current scope. Choose one to see its "
                                            "value; a cell typed over is assigned when you leave it."));
    stack_->setWhatsThis(QStringLiteral("Stack: the open calls, each with the line it was called from."));
    breakpoints_->setWhatsThis(QStringLiteral("Breakpoints: choose an entry to remove it; a double click shows its "
                                              "line."));
    animateTimer_ = new QTimer(this);
    animateTimer_->setSingleShot(true);
    connect(animateTimer_, &QTimer::timeout, this, [this] { onAnimateTimer(); });
    setCloseGuard([this] { return allowClose(); });

    InitQalix(&engine_);
    QalixSetCallBack(engine_, QalixPrint, this, reinterpret_cast<void*>(&QalixView::onPrint));
    QalixSetCallBack(engine_, QalixYield, this, reinterpret_cast<void*>(&QalixView::onYield));
    QalixSetCallBack(engine_, QalixHostCommand, this, reinterpret_cast<void*>(&QalixView::onHostCommand));
    QalixSetCallBack(engine_, QalixText, this, reinterpret_cast<void*>(&QalixView::onText));
    QalixSetCallBack(engine_, QalixKeyboardLine, this, reinterpret_cast<void*>(&QalixView::onKeyboardLine));
    QalixSetCallBack(engine_, QalixInputRequest, this, reinterpret_cast<void*>(&QalixView::onInputRequest));
    QalixSetCallBack(engine_, QalixPause, this, reinterpret_cast<void*>(&QalixView::onPause));
    QalixSetCallBack(engine_, QalixDebugLine, this, reinterpret_cast<void*>(&QalixView::debugLineEntry));
    QalixSetCallBack(engine_, QalixPhaseNotice, this, reinterpret_cast<void*>(&QalixView::phaseEntry));
    // The IDE formats values itself, so it keeps the diary of what it shows.
    QalixSetCallBack(engine_, QalixDiary, this, reinterpret_cast<void*>(&QalixView::diaryEntry));
    // The yield before each statement is what lets Abort reach a running loop.
    QalixSetOption(engine_, QalixDebugNotify, 1, nullptr);
    buildMenus();
    qApp->installEventFilter(this);
    interactive_->setFocus();
    // A saved layout overrides the built-in one; a missing file is no error.
    loadSetup(0);
    // Twice, as the start-up has always been posted; it runs once.
    startup_->post();
    startup_->post();
}

QalixView::~QalixView() {
    qApp->removeEventFilter(this);
    // Children going away must not activate the Variables window of a closed engine.
    disconnect(mdiArea(), nullptr, this, nullptr);
    dropMenus();
    disconnect(focusWatch_);
    if (engine_ != nullptr) CloseQalix(engine_);
    diaryFile_.close();
}

bool QalixView::allowClose() {
    if (running_) {
        VMessageBox::showWarning(this, std::string(), "Cannot close - program still running !");
        return false;
    }
    if (engine_ == nullptr) return true;
    if (program_->modified()) {
        const VMessageBox::Answer a = VMessageBox::askYesNoCancel(this, "Numora", "Save Changes?");
        if (a == VMessageBox::Answer::Cancel) return false;
        if (a == VMessageBox::Answer::Yes) {
            saveFile(0);
            // A save that failed or was not given a name keeps the program and the IDE.
            if (program_->modified()) return false;
        }
        program_->setModified(false);
    }
    CloseQalix(engine_);
    engine_ = nullptr;
    menuBar()->clear();
    // The item that invoked Exit may still be on the stack.
    for (VMenu*& p : popups_) {
        if (p != nullptr) p->deleteLater();
        p = nullptr;
    }
    diaryFile_.close();
    diaryOn_ = false;
    return true;
}

bool QalixView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Y || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    // Keyboard mode types Ctrl+Y into the Interactive window as any other key.
    if (interactive_->keyboardMode() && (w == interactive_ || interactive_->isAncestorOf(w))) return false;
    // A run waiting for a further typed line ends with no more text.
    interactive_->cancelWait();
    if (running_) abortProgram(0);
    return true;
}

void QalixView::beginBusy() {
    outputAbort_ = false;
    debug_.breakRequest = false;
    debug_.hold = false;
    lastDebugLine_ = 0;
    interactive_->setInputEnabled(false);
    onHostCommand(53, this, 0, 0, 0);
    running_ = true;
    if (debug_.stackShown) refreshStackWindow();
    updateToolBar();
}

void QalixView::endBusy(int code) {
    if (!debug_.animating) {
        setStepMode(0);
        debug_.runMode = 0;
        debug_.compiling = false;
        if (debug_.breakpointsEnabled) {
            setStepMode(1);
            debug_.runMode = 1;
        }
    }
    // Following ends with the run: a break position shown for an error must
    // not make the next run hold at every line.
    debug_.follow = false;
    debug_.breakRequest = false;
    debug_.hold = false;
    running_ = false;
    if (variablesStale_) {
        variablesStale_ = false;
        if (debug_.variablesShown) variables_->refresh();
    }
    onHostCommand(54, this, 0, 0, 0);
    interactive_->setInputEnabled(true);
    updateToolBar();
    if (code == 4096) {
        // The program asked to leave: the IDE closes as Exit does, asking first.
        close();
        return;
    }
    if (code != 0) reportEngineError();
    interactive_->setFocus();
}

void QalixView::reportEngineError() {
    if (engine_ == nullptr) return;
    char text[QALIX_ERROR_TEXT_BYTES] = {};
    QalixGetError(engine_, text);
    VMessageBox::showError(this, std::string(), text);
}

int QalixView::runInteractive() {
    if (running_ || engine_ == nullptr) return -1;
    beginBusy();
    QalixSetCallBack(engine_, QalixSourceLine, interactive_, reinterpret_cast<void*>(&InteractiveWindow::lineReader));
    QalixValueRecord last{};
    int result = 0;
    const int code = QalixEvaluate(engine_, &last, &result);
    endBusy(code);
    return code;
}

int QalixView::runScript(const std::string& text, int firstLine) {
    if (running_ || engine_ == nullptr) return -1;
    beginBusy();
    QalixSetCallBack(engine_, QalixSourceLine, nullptr, nullptr);
    const int code = QalixScript(engine_, text.c_str(), firstLine, 1);
    endBusy(code);
    return code;
}

int QalixView::openProgram(const std::string& path) {
    if (running_) return -1;
    const int code = program_->loadFile(path);
    if (code == ProgramWindow::Done) programFrame_->show();
    return code;
}

int QalixView::saveProgram(const std::string& path) {
    if (running_) return -1;
    return program_->saveFile(path);
}

int QalixView::runProgramText() {
    if (running_ || engine_ == nullptr) return -1;
    program_->captureRunRange();
    int firstLine = 0;
    const std::string text = program_->runText(firstLine);
    const int code = runScript(text, firstLine);
    if (code != 4096) program_->resetRunRange();
    return code;
}

const char* QalixView::aboutText() { return "Numora\r\nNumerical computing environment"; }

void QalixView::runStartup() {
    showAbout(10000);
    if (engine_ == nullptr) return;
    // The start-up script runs without the debugger, and only when one is
    // found on the search path: the bare word would otherwise show the value
    // of an undefined name.
    debug_.debuggerOn = false;
    runScript("if exist('startup') == 2, startup, end", 0);
    if (engine_ == nullptr) return;
    interactive_->setFocus();
    debug_.debuggerOn = true;
    setDebugMenuShown(true);
    QalixSetOption(engine_, QalixDebugNotify, 1, nullptr);
}

QPoint QalixView::programPosition() const { return programFrame_->mapToGlobal(QPoint(0, 0)); }

void QalixView::onInputRequest(char* buf, void* view) {
    if (buf != nullptr) static_cast<QalixView*>(view)->answerInput(buf);
}

void QalixView::answerInput(char* buf) {
    // The request: prompt, a zero byte, then the option letter.
    const std::string prompt(buf, strnlen(buf, replyChars));
    const char letter = buf[prompt.size() + 1];
    std::string reply;
    if (letter == 'f') {
        reply = VFileDialog::openFile(this, "Select A Numora Program:", "*.*", prompt).value_or(std::string());
    } else if (letter == 'm') {
        VMessageBox::show(this, "Input", prompt);
    } else if (letter == 'y') {
        reply.assign(1, VMessageBox::askYesNo(this, "Input", prompt) ? '1' : '0');
    } else {
        const QPoint at = programPosition();
        reply = InputDialog::ask(prompt, std::string(), this, at.x(), at.y(), [this] { return outputAbort_; })
                    .value_or(std::string());
    }
    // Replies are cut to what the engine's request buffer holds.
    const size_t n = std::min(reply.size(), size_t(replyChars));
    std::memcpy(buf, reply.data(), n);
    buf[n] = '\0';
}

void QalixView::onPause(int seconds, void* view, int code, const char* caption, const char* text) {
    auto* v = static_cast<QalixView*>(view);
    if (code == 0) {
        const QPoint at = v->programPosition();
        const int ms = seconds > 0 ? seconds * 1000 : 0;
        AboutBox::showWaiting(caption != nullptr ? caption : "", text != nullptr ? text : "", v, ms, at.x(), at.y(), 85,
                              38, [v] { return v->outputAbort_; });
    }
}

void QalixView::abort() {
    outputAbort_ = true;
    if (running_ && engine_ != nullptr) QalixAbort(engine_);
}

void QalixView::showResult(const QalixValueRecord* rec, const char* text) {
    outputAbort_ = false;
    format_.show(
        rec, text,
        [this](const std::string& piece) {
            output_->writeText(piece, 1);
            toDiary(piece);
        },
        [this] {
            VNotifier::yield();
            return !outputAbort_;
        });
}

void QalixView::toDiary(const std::string& text) {
    if (!diaryOn_ || !diaryFile_.isOpen() || text.empty()) return;
    diaryFile_.write(text.data(), int(text.size()));
    diaryFile_.flush();
}

void QalixView::diaryEntry(const char* text, void* view) { static_cast<QalixView*>(view)->onDiary(text); }

bool QalixView::openDiary() {
    diaryFile_.setName(diaryName_.c_str());
    diaryFile_.setMode("ab");
    diaryOn_ = diaryFile_.open() != nullptr;
    if (!diaryOn_) VMessageBox::showError(this, "Error Writing Diary", "Could not open diary file");
    return diaryOn_;
}

void QalixView::onDiary(const char* text) {
    const std::string word = text != nullptr ? text : "";
    if (word.empty()) {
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
        diaryName_ = word.substr(0, diaryNameChars);
        diaryFile_.close();
        openDiary();
    }
}

int QalixView::onPrint(int, QalixValueRecord* rec, const char* text, void* view) {
    static_cast<QalixView*>(view)->showResult(rec, text);
    return 0;
}

int QalixView::onYield(int, void* view) {
    auto* v = static_cast<QalixView*>(view);
    // A tight loop yields once per pass; spacing the passes keeps the windows
    // a turn every few milliseconds without the loop paying a pass per statement.
    const auto now = std::chrono::steady_clock::now();
    if (now - v->lastYield_ < yieldSpacing) return 0;
    v->lastYield_ = now;
    VNotifier::yield();
    return 0;
}

void QalixView::onText(const char* text, void* view) {
    auto* v = static_cast<QalixView*>(view);
    if (text == nullptr) return;
    v->output_->appendText(text);
    if (!v->format_.compact) v->output_->flush(true);
    v->toDiary(v->format_.compact ? std::string(text) : std::string(text) + "\r\n");
}

void QalixView::onHostCommand(int code, void* view, int, int, int) {
    auto* v = static_cast<QalixView*>(view);
    if (code == 9) {
        v->format_.compact = true;
    } else if (code == 10) {
        v->format_.compact = false;
    } else if (code < 50) {
        v->format_.mode = code < 0 ? 1 : code;
    } else if (code == 51) {
        v->output_->clearText();
    } else if (code == 52) {
        v->output_->home();
    } else if (code == 53) {
        if (v->nesting_ == 0) v->setStatusText(QStringLiteral("Numora - Executing ..."));
        ++v->nesting_;
    } else if (code == 54) {
        if (v->nesting_ > 0) --v->nesting_;
        if (v->nesting_ == 0) v->setStatusText(QStringLiteral("Ready"));
    }
}

int QalixView::onKeyboardLine(char* buf, void* view) {
    auto* v = static_cast<QalixView*>(view);
    InteractiveWindow* w = v->interactive_;
    if (buf == nullptr) return 0;
    if (buf[0] == 1 && buf[1] == 0) {
        if (w->keyboardMode())
            w->enterNested();
        else
            w->setKeyboardMode(true);
        v->debug_.keyboardSession = true;
        v->interactiveFrame_->show();
        return 0;
    }
    if (buf[0] == 2 && buf[1] == 0) {
        if (w->leaveNested() <= 0) {
            w->setKeyboardMode(false);
            v->debug_.keyboardSession = false;
        }
        return 0;
    }
    // A line the IDE gave runs where the user is; only a typed line needs the window.
    if (!w->hasPendingText()) w->setFocus();
    return w->readLine(buf);
}

}  // namespace numora
