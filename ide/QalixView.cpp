#include "ide/QalixView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cstdio>

#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/Debugger.h"
#include "ide/EditCommands.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/Numorahelp.h"
#include "ide/ProgramCommands.h"
#include "ide/ProgramWindow.h"
#include "ide/SetupFile.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VMessageBox.h"

namespace numora {

QalixView::QalixView() : VMdiFrame(QStringLiteral("Numora ")) {
    setGeometry(20, 20, 500, 300);
    startup_ = new VDeferredStartup([this] { runStartup(); }, this);
    createWindows();
    createWork();
    connectWork();
    setCloseGuard([this] { return allowClose(); });
    qApp->installEventFilter(this);
    updateActions();
    updateEditActions();
    interactive_->setFocus();
    // A saved layout overrides the built-in one; a missing file is no error.
    loadSetup(false);
    // Twice, as the start-up has always been posted; it runs once.
    startup_->post();
    startup_->post();
}

QalixView::~QalixView() {
    qApp->removeEventFilter(this);
    // The windows go after this body, while focus still moves among them:
    // nothing of the view may hear of it, and no child may activate the
    // Variables window of a closed engine.
    const QObject* sources[] = {qApp,     mdiArea(), session_,     edit_,  files_,      debugger_,
                                actions_, program_,  interactive_, stack_, breakpoints_};
    for (const QObject* o : sources) disconnect(o, nullptr, this, nullptr);
    disconnect(qApp, nullptr, edit_, nullptr);
    disconnect(qApp, nullptr, debugger_, nullptr);
    session_->closeEngine();
}

void QalixView::createWindows() {
    output_ = new OutputWindow;
    interactive_ = new InteractiveWindow;
    program_ = new ProgramWindow;
    outputFrame_ = addChild(output_, QStringLiteral("Output"), 0.5, 0, 0.5, 1);
    interactiveFrame_ = addChild(interactive_, QStringLiteral("Interactive"), 0, 0.5, 0.5, 0.5);
    programFrame_ = addChild(program_, QStringLiteral("Program"), 0, 0, 0.5, 0.5);
    stack_ = new StackWindow;
    stackFrame_ = addChild(stack_, QStringLiteral("Stack"), 0.25, 0, 0.5, 0.5);
    breakpoints_ = new BPWindow;
    breakpointsFrame_ = addChild(breakpoints_, QStringLiteral("Breakpoints"), 0.3, 0.1, 0.5, 0.5);
    // Closing a window hides it: the engine session and the debugger keep
    // writing to them, the program the Program window holds stays, and the
    // Window menu shows them again as they were.
    for (QMdiSubWindow* f : {outputFrame_, interactiveFrame_, programFrame_, stackFrame_, breakpointsFrame_})
        f->setAttribute(Qt::WA_DeleteOnClose, false);
    for (QMdiSubWindow* f : {stackFrame_, breakpointsFrame_}) f->hide();
    // What F1 and help mode (Shift+F1) show of each window.
    program_->setWhatsThis(
        QStringLiteral("Program: the program being written. Run (F2) runs the selection, or all "
                       "of the text; the right button sets and resets breakpoints."));
    interactive_->setWhatsThis(
        QStringLiteral("Interactive: a statement typed and ended with Enter runs at once; Enter "
                       "on an earlier line runs it again. Ctrl+Y stops a run."));
    output_->setWhatsThis(QStringLiteral("Output: what the programs print and the values they show."));
    stack_->setWhatsThis(QStringLiteral("Stack: the open calls, each with the line it was called from."));
    breakpoints_->setWhatsThis(
        QStringLiteral("Breakpoints: choose an entry to remove it; a double click shows its "
                       "line."));
}

void QalixView::createWork() {
    session_ = new IdeEngineHost(interactive_, output_, this, this);
    session_->setDialogPlace(programFrame_);
    // Made after the session: its first table reads the display settings.
    variables_ = new VarWindow(session_);
    variablesFrame_ = addChild(variables_, QStringLiteral("Variables"), 0.35, 0.15, 0.5, 0.5);
    variablesFrame_->setAttribute(Qt::WA_DeleteOnClose, false);
    variablesFrame_->hide();
    variables_->setWhatsThis(
        QStringLiteral("Variables: the variables of the current scope. Choose one to see its "
                       "value; a cell typed over is assigned when you leave it."));
    edit_ = new EditCommands(session_, program_, output_, interactive_, this);
    files_ = new ProgramCommands(session_, program_, edit_, this);
    debugger_ = new Debugger(session_, {program_, interactive_, stack_, breakpoints_, variables_, output_, mdiArea()},
                             files_, this);
    actions_ = new IdeActions(this, {this, files_, edit_, debugger_});
    program_->setBreakpointList(breakpoints_);
}

void QalixView::connectWork() {
    // The run's bracket: the windows follow the run state.
    connect(session_, &IdeEngineHost::runStarted, program_, [this] { program_->setRunning(true); });
    connect(session_, &IdeEngineHost::runStarted, this, [this] {
        updateActions();
        updateEditActions();
    });
    connect(session_, &IdeEngineHost::runEnded, program_, [this] { program_->setRunning(false); });
    connect(session_, &IdeEngineHost::runEnded, this, &QalixView::onRunEnded);
    connect(session_, &IdeEngineHost::statusText, this, [this](const QString& t) { setStatusText(t); });
    connect(session_, &IdeEngineHost::displayChanged, this, &QalixView::updateActions);
    connect(session_, &IdeEngineHost::keyboardSessionChanged, this, [this](bool open) {
        if (open) interactiveFrame_->show();
    });

    // The debugger and the files tell of their changes; the actions follow.
    connect(debugger_, &Debugger::stateChanged, this, &QalixView::updateActions);
    connect(debugger_, &Debugger::statusText, this, &QalixView::showStatus);
    connect(files_, &ProgramCommands::programFileChanged, debugger_, &Debugger::programFileChanged);
    connect(files_, &ProgramCommands::programReset, debugger_, &Debugger::programReset);
    connect(files_, &ProgramCommands::commandReady, debugger_, &Debugger::runWithoutDebugger);
    connect(program_, &ProgramWindow::textChanged, this, &QalixView::updateActions);
    connect(program_, &ProgramWindow::cursorPositionChanged, this, &QalixView::updateActions);
    connect(program_, &ProgramWindow::fileChanged, this, &QalixView::updateActions);
    connect(breakpoints_, &BPWindow::breakpointsChanged, this, &QalixView::updateActions);

    // The child windows report taking the focus for the Edit commands.
    connect(edit_, &EditCommands::activeWindowChanged, this, &QalixView::updateEditActions);
    connect(edit_, &EditCommands::activeWindowChanged, debugger_, &Debugger::activeWindowChanged);
    connect(stack_, &StackWindow::activated, edit_,
            [this] { edit_->setActiveWindow(stack_, EditCommands::Stack, false, true, false); });
    // The Breakpoints window tells of taking the focus, or of its frame becoming
    // the active child, unless the Edit commands already act on it.
    const auto breakpointsActive = [this] {
        if (edit_->activeWindow() != breakpoints_)
            edit_->setActiveWindow(breakpoints_, EditCommands::Breakpoints, false, false, false);
    };
    connect(breakpoints_, &BPWindow::activated, edit_, breakpointsActive);
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, [this, breakpointsActive](QMdiSubWindow* sub) {
        if (sub != nullptr && sub == breakpointsFrame_) breakpointsActive();
        if (sub == nullptr || sub != variablesFrame_) return;
        edit_->setActiveWindow(variables_, EditCommands::Variables, false, true, false);
        variables_->listVariables();
    });
    // Icons stay findable whichever window becomes active.
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, &QalixView::queueIconsInFront);
    // Enter runs as the Run command does: the window typed in has the keyboard again afterwards.
    connect(interactive_, &InteractiveWindow::runRequested, debugger_, &Debugger::runInteractive);
    connect(interactive_, &InteractiveWindow::titleChanged, interactiveFrame_, &QMdiSubWindow::setWindowTitle);
    connect(interactive_, &InteractiveWindow::keyboardModeChanged, this, &QalixView::updateActions);
    // Ctrl+Y is typed input where the Interactive window serves keyboard mode.
    connect(qApp, &QApplication::focusChanged, this, &QalixView::updateActions);

    // The actions run their members; the states are brought up to date after each.
    connect(actions_, &IdeActions::executed, this, &QalixView::updateActions);
    connect(actions_, &IdeActions::popupOpening, this, [this](int p) { updatePopup(IdeActions::Popup(p)); });
}

QalixProgram* QalixView::engine() const { return session_->engine(); }

bool QalixView::running() const { return session_->running(); }

// ---- states ----

void QalixView::updateActions() {
    // After Exit nothing is offered any more.
    if (actions_ == nullptr || engine() == nullptr) return;
    const DebuggerState& d = debugger_->state();
    IdeActions::State s;
    s.running = running();
    s.held = s.running && (d.hold || d.keyboardSession);
    s.text = !program_->document()->isEmpty();
    s.debuggerOn = d.debuggerOn;
    s.breakpointsEnabled = d.breakpointsEnabled;
    s.caretLine = program_->caretLine();
    s.atBreakpoint = s.caretLine > 0 && debugger_->isBreakpoint(s.caretLine);
    s.displayMode = session_->formatter().mode;
    s.compact = session_->formatter().compact;
    s.statusBar = !statusBar()->isHidden();
    s.toolBar = !actions_->toolBar()->isHidden();
    s.stopIsInput = interactive_->keyboardMode() && QApplication::focusWidget() == interactive_;
    actions_->apply(s);
}

void QalixView::updateEditActions() {
    if (actions_ == nullptr) return;
    actions_->applyEdit(running(), edit_->canEdit(), edit_->canCopy(), edit_->canPaste());
}

void QalixView::updatePopup(IdeActions::Popup p) {
    updateActions();
    if (p != IdeActions::EditMenu) return;
    updateEditActions();
    if (running()) return;
    // As the popup opens the active window tells its capabilities again; Undo
    // then follows whether it can undo.
    edit_->restoreFocus();
    actions_->action("Undo")->setEnabled(edit_->canUndo());
}

// ---- the run's end, closing and start-up ----

void QalixView::onRunEnded(int code) {
    updateActions();
    updateEditActions();
    if (code == 4096) {
        // The program asked to leave: the IDE closes as Exit does, asking first.
        close();
        return;
    }
    if (code == 0) return;
    session_->reportError();
    // The keyboard goes back to the active window, the one the user typed in.
    edit_->restoreFocus();
}

bool QalixView::allowClose() {
    if (running()) {
        VMessageBox::showWarning(this, std::string(), "Cannot close - program still running !");
        return false;
    }
    if (engine() == nullptr) return true;
    if (program_->modified()) {
        const VMessageBox::Answer a = VMessageBox::askYesNoCancel(this, "Numora", "Save Changes?");
        if (a == VMessageBox::Answer::Cancel) return false;
        if (a == VMessageBox::Answer::Yes) {
            files_->saveFile();
            // A save that failed or was not given a name keeps the program and the IDE.
            if (program_->modified()) return false;
        }
        program_->setModified(false);
    }
    session_->closeEngine();
    // The item that invoked Exit may still be on the stack.
    menuBar()->clear();
    return true;
}

void QalixView::exitApp() { close(); }

void QalixView::stop() {
    interactive_->cancelWait();
    if (running()) debugger_->abortProgram();
}

const char* QalixView::aboutText() { return "Numora\r\nNumerical computing environment"; }

void QalixView::runStartup() {
    showAbout(10000);
    if (engine() == nullptr) return;
    // The start-up script runs without the debugger, and only when one is
    // found on the search path: the bare word would otherwise show the value
    // of an undefined name.
    debugger_->runStartup("if exist('startup') == 2, startup, end");
    // The window given the keyboard came to the front; icons stay findable.
    raiseMinimisedChildren();
}

void QalixView::queueIconsInFront() {
    // The area raises a window after telling of its activation or its state.
    QMetaObject::invokeMethod(this, &QalixView::keepIconsInFront, Qt::QueuedConnection);
}

bool QalixView::eventFilter(QObject* watched, QEvent* event) {
    // A window no longer maximised leaves the icons it covered behind the windows.
    if (event->type() == QEvent::WindowStateChange) {
        const auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (sub != nullptr && sub->mdiArea() == mdiArea() && (change->oldState() & Qt::WindowMaximized) != 0 &&
            !sub->isMaximized())
            queueIconsInFront();
    }
    // The frame places its children as they first open.
    if (event->type() != QEvent::ShortcutOverride) return VMdiFrame::eventFilter(watched, event);
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QAction* a : actions_->keyed())
        if (a->isEnabled() && a->shortcut() == pressed) return true;
    return false;
}

// ---- Window ----

void QalixView::cascade() { cascadeChildren(); }

void QalixView::tile() { mdiArea()->tileSubWindows(); }

void QalixView::arrange() {
    int x = 0;
    const int bottom = mdiArea()->viewport()->height();
    for (QMdiSubWindow* sub : mdiArea()->subWindowList()) {
        if (!sub->isMinimized() || !sub->isVisible()) continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void QalixView::showAndRaise(QWidget* window) {
    auto* f = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (f == nullptr) return;
    restoreChild(f);
    window->setFocus();
}

void QalixView::toggleStatusBar() { statusBar()->setVisible(statusBar()->isHidden()); }

void QalixView::toggleToolBar() { actions_->toolBar()->setVisible(actions_->toolBar()->isHidden()); }

void QalixView::showStatus(const QString& text) {
    if (!statusBar()->isHidden()) setStatusText(text);
}

// ---- Help ----

void QalixView::showHelp() {
    Numorahelp browser(engine(), this);
    browser.exec();
    edit_->restoreFocus();
}

void QalixView::about() { showAbout(0); }

void QalixView::showAbout(int milliseconds) {
    // The engine writes its version texts into at least 77 bytes.
    char version[96] = {};
    if (engine() != nullptr) QalixGetValue(engine(), QalixInfoVersion, version, nullptr);
    version[sizeof version - 1] = '\0';
    std::string text = aboutText();
    text += "\r\nVersion ";
    text += version;
    AboutBox::showModal("Numora", text, this, milliseconds);
}

void QalixView::showMemory() {
    char text[96];
    std::snprintf(text, sizeof text, "Free Memory : %li bytes\r\nFree Resources : %i%s", 1048576L, 100, " %");
    VMessageBox::show(this, "Numora", text);
}

// ---- the layout file ----

namespace {

constexpr char setupFileName[] = "numora.cfg";

SetupFile::WindowRecord recordOf(const QMdiSubWindow* frame) {
    SetupFile::WindowRecord r;
    if (frame == nullptr) return r;
    // Kept within what the reader accepts, so a saved file always reads back.
    const std::int32_t c = SetupFile::maxCoordinate;
    // A minimised or maximised window keeps the place it is restored to.
    const QRect g = VMdiFrame::normalGeometry(frame);
    r.x = std::clamp(g.x(), -c, c);
    r.y = std::clamp(g.y(), -c, c);
    r.width = std::clamp(g.width(), 0, c);
    r.height = std::clamp(g.height(), 0, c);
    r.visible = frame->isHidden() ? 0 : 1;
    r.minimized = frame->isMinimized() ? 1 : 0;
    r.maximized = frame->isMaximized() ? 1 : 0;
    return r;
}

// Puts a window where its record says, shown or hidden; its minimised or
// maximised state comes once every window stands in its place.
void placeRecord(QMdiSubWindow* frame, const SetupFile::WindowRecord& r) {
    if (frame == nullptr) return;
    // The file's placement replaces the built-in fractions the frame would apply when first shown.
    frame->setProperty("frameFractions", QVariant());
    if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
    frame->setGeometry(r.x, r.y, r.width, r.height);
    if (r.visible != 0) {
        frame->show();
        frame->update();
    } else {
        frame->hide();
    }
}

}  // namespace

// The file is decoded whole before anything is applied, so a damaged file
// leaves the layout as it was.
bool QalixView::loadSetup(bool report) {
    SetupFile f;
    const char* refusal = nullptr;
    switch (SetupFile::read(setupFileName, f)) {
    case SetupFile::Status::Ok:
        break;
    case SetupFile::Status::Missing:
        refusal = "Configuration file not found !";
        break;
    case SetupFile::Status::BadHeader:
        refusal = "Invalid configuration file !";
        break;
    case SetupFile::Status::BadVersion:
        refusal = "Configuration file version mismatch!";
        break;
    case SetupFile::Status::Damaged:
        refusal = "Invalid configuration file !";
        break;
    }
    if (refusal != nullptr) {
        if (report) VMessageBox::showError(this, "Numora", refusal);
        return false;
    }

    session_->hostCommand(f.displayMode);
    session_->hostCommand(f.compact != 0 ? 9 : 10);
    session_->formatter().digits = f.digits;
    session_->formatter().precision = f.precision;

    move(f.mainX, f.mainY);
    resize(f.mainWidth, f.mainHeight);
    update();
    placeRecord(programFrame_, f.program);
    placeRecord(interactiveFrame_, f.interactive);
    placeRecord(outputFrame_, f.output);
    actions_->toolBar()->setVisible(f.toolBar != 0);
    statusBar()->setVisible(f.status != 0);
    placeRecord(stackFrame_, f.stack);
    placeRecord(breakpointsFrame_, f.breakpoints);
    breakpoints_->readArchive(f);
    placeRecord(variablesFrame_, f.variables);
    applyStates({{programFrame_, f.program},
                 {interactiveFrame_, f.interactive},
                 {outputFrame_, f.output},
                 {stackFrame_, f.stack},
                 {breakpointsFrame_, f.breakpoints},
                 {variablesFrame_, f.variables}});
    debugger_->layoutRead(f.stack.visible != 0, f.breakpoints.visible != 0, f.variables.visible != 0);
    keyboardAfterLayout();
    updateActions();
    return true;
}

void QalixView::keyboardAfterLayout() {
    QMdiArea* area = mdiArea();
    const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::StackingOrder);
    // A maximised window is the active one already, and keeps the keyboard.
    for (const QMdiSubWindow* sub : order)
        if (sub->isVisible() && sub->isMaximized()) return;
    // As after the start-up: the Interactive window, or, when it is hidden or
    // an icon, the front-most window that shows; never an icon.
    QMdiSubWindow* to = nullptr;
    if (interactiveFrame_->isVisible() && !interactiveFrame_->isMinimized()) {
        to = interactiveFrame_;
    } else {
        for (qsizetype k = order.size(); k-- > 0 && to == nullptr;)
            if (order[k]->isVisible() && !order[k]->isMinimized()) to = order[k];
    }
    if (to == nullptr) return;
    area->setActiveSubWindow(to);
    if (to->widget() != nullptr) to->widget()->setFocus();
    // The window raised, icons stay in front of it.
    raiseMinimisedChildren();
}

void QalixView::applyStates(std::initializer_list<std::pair<QMdiSubWindow*, SetupFile::WindowRecord>> records) {
    // While the states are set no window takes another's maximised state by
    // becoming active, as the area otherwise has it.
    QMdiArea* area = mdiArea();
    const bool moves = !area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    // A minimised window shows as its icon, in front of the windows it would
    // otherwise lie behind (minimising comes after hiding: a hidden one shows minimised).
    for (const auto& [frame, r] : records)
        if (r.minimized != 0) frame->showMinimized();
    raiseMinimisedChildren();
    // A maximised window is the active one, as it was when saved, and has the
    // keyboard, so no window that takes it later takes the state over.
    QMdiSubWindow* maximised = nullptr;
    for (const auto& [frame, r] : records)
        if (r.maximized != 0) {
            frame->showMaximized();
            maximised = frame;
        }
    if (maximised != nullptr) {
        area->setActiveSubWindow(maximised);
        maximised->raise();
        if (maximised->widget() != nullptr) maximised->widget()->setFocus();
    }
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !moves);
}

bool QalixView::saveSetup() {
    SetupFile f;
    const ResultFormatter& format = session_->formatter();
    // Display modes past the Format items' range format as the general one, which the file can hold.
    f.displayMode = format.mode >= 0 && format.mode <= SetupFile::maxDisplayMode ? format.mode : 0;
    f.compact = format.compact ? 1 : 0;
    f.digits = std::clamp(format.digits, 1, int(SetupFile::maxDigits));
    f.precision = format.precision;
    const std::int32_t c = SetupFile::maxCoordinate;
    f.mainX = std::clamp(pos().x(), -c, c);
    f.mainY = std::clamp(pos().y(), -c, c);
    f.mainWidth = std::clamp(width(), 0, c);
    f.mainHeight = std::clamp(height(), 0, c);
    f.program = recordOf(programFrame_);
    f.interactive = recordOf(interactiveFrame_);
    f.output = recordOf(outputFrame_);
    f.toolBar = actions_->toolBar()->isHidden() ? 0 : 1;
    f.status = statusBar()->isHidden() ? 0 : 1;
    f.stack = recordOf(stackFrame_);
    f.breakpoints = recordOf(breakpointsFrame_);
    breakpoints_->writeArchive(f);
    f.variables = recordOf(variablesFrame_);
    if (!f.write(setupFileName)) VMessageBox::showError(this, "Numora", "Could not save configuration file !");
    return true;
}

}  // namespace numora
