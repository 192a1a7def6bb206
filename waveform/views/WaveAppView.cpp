#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveDrawing.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "platform/system/ProfileFile.h"
#include "platform/system/ProfileLocation.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VClipboard.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/WaveformStack.h"
#include "waveform/views/AbortBar.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/GraphicObj.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveDocument.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveEngineHost.h"
#include "waveform/views/WaveTransfers.h"
#include "waveform/views/WaveTransforms.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveZoomView.h"

namespace {

WaveAppView* currentAppView = nullptr;

const char* const aboutText = "Tracewright\r\nWaveform editor of the Numora system";
const char* const aboutVersion = "Version 2.20";
const char* const aboutNotice = "Waveforms drawn, computed and stored\r\nthrough the Numora engine\r\nand its scripts";

// Message boxes raised below the windows (the document, the settings, the engine session)
// come here and go to the desktop's replaceable boxes with the buttons and icon asked for,
// holding window deletions back while a box is up. One raised without a caption (the
// engine's WAVE reader, say) is the editor's own.
int showBox(void* context, const char* text, const char* caption, unsigned style) {
    auto* view = static_cast<WaveAppView*>(context);
    WaveAppView::Hold hold(view);
    const char* shown = caption != nullptr && *caption != '\0' ? caption : WaveAppView::productName;
    return numora::VMessageBox::showStyled(view, shown, text, style);
}

void waitCursor(bool waiting) {
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace

WaveAppView::Places WaveAppView::Places::standard() {
    return {QalixSession::defaultProgramFiles(), Setup::defaultSettingsPath(), "", ""};
}

WaveAppView* WaveAppView::current() { return currentAppView; }

WaveAppView::WaveAppView(WaveModel& model, int characterHeight, const Places& places)
    : VMdiFrame(QString::fromLatin1(productName)), model_(model), places_(places) {
    setObjectName(QStringLiteral("WaveAppView"));
    if (const QScreen* s = screen()) {
        const QRect g = s->availableGeometry();
        setGeometry(g.x() + int(g.width() * 0.1), g.y() + int(g.height() * 0.1), int(g.width() * 0.9),
                    int(g.height() * 0.9));
    }
    statusLineHeight_ = characterHeight + 12;
    previousBoxHook_ = numora::setMessageBoxHook(&showBox, this);
    setBusyCursorHook(&waitCursor);
    host_ = new WaveEngineHost(this, nullptr, this);
    windows_ = new WaveWindows(model_, mdiArea(), this);
    windows_->setEngineHost(host_);
    host_->makeEngine();
    model_.connectEngine(host_->engine(), places_.programFiles, places_.cataloguePath);
    model_.setLibraryDirectory(places_.libraryFolder);
    QalixSession* session = model_.engine();
    if (session == nullptr || session->handle() == nullptr) {
        // Nothing runs without an engine: the program says so and ends.
        numora::VMessageBox::show(this, productName, "The engine could not be started; Tracewright ends.");
        return;
    }
    engineHandle_ = session->handle();
    currentAppView = this;
    startup_ = new numora::VDeferredStartup([this] { runStartup(0); }, this);
    startup_->post();
    session->statusHook = [this](const std::string& text) {
        host_->onPhase(text.c_str(), WaveEngineHost::statusPhase);
    };
    // The session's engine calls are the host's busy state.
    session->callHook = [this](bool begins) {
        if (begins)
            host_->callBegins();
        else
            host_->callEnds();
    };
    session->idleHook = [this] {
        windows_->scheduleDeferred();
        updateCommands();
    };
    session->commandStateHook = [this] { updateCommands(); };

    clipView_ = new WaveClipView(model_);
    zoomView_ = new WaveZoomView(model_);
    statusView_ = new StatusView(model_);
    addChild(clipView_, QStringLiteral("Clipboard"), 0.0, 0.75, 0.3, 0.25);
    addChild(zoomView_, QStringLiteral("Zoom"), 0.3, 0.75, 0.3, 0.25);
    addChild(statusView_, QStringLiteral("Status"), 0.6, 0.75, 0.4, 0.25);
    for (QWidget* w :
         {static_cast<QWidget*>(clipView_), static_cast<QWidget*>(zoomView_), static_cast<QWidget*>(statusView_)})
        bottomFrame(w)->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(clipView_, &WaveView::rightButtonReleased, this, &WaveAppView::onRightButton);
    connect(zoomView_, &WaveView::rightButtonReleased, this, &WaveAppView::onRightButton);
    connect(statusView_, &StatusView::rightButtonReleased, this, &WaveAppView::onRightButton);
    windows_->setBottomViews(clipView_, zoomView_, statusView_);
    drawing_ = new WaveDrawing(model_, statusView_, this);
    transforms_ = new WaveTransforms(model_, *windows_, this);
    drawing_->setStatusCaption("NORMAL");

    debugView_ = new numora::OutputWindow;
    QMdiSubWindow* debugFrame = addChild(debugView_, QStringLiteral("Debug"), 0.0, 0.6, 1.0, 0.4);
    debugFrame->setAttribute(Qt::WA_DeleteOnClose, false);
    debugFrame->hide();

    host_->setOutput(debugView_);
    host_->registerEditorCallbacks();

    transfers_ = new WaveTransfers(model_, *this, this);
    document_ = new WaveDocument(model_, *windows_, *drawing_, *transforms_, *this, this, productName);
    document_->setBottomViews(zoomView_, statusView_);
    actions_ = new WaveActions(this, {this, document_, windows_, drawing_, transforms_, transfers_});
    drawing_->setActions(actions_);
    transforms_->setActions(actions_);
    connectWork();

    Setup* setup = model_.settings();
    std::string problem;
    if (setup != nullptr && !setup->load(places_.settingsFile, &problem))
        numora::VMessageBox::show(this, productName,
                                  "The settings in " + places_.settingsFile + " were not loaded: " + problem + ".");
    // No waveform window is open yet, so a loaded size or frequency has nothing to resize.

    mdiArea()->viewport()->installEventFilter(this);
    setCloseGuard([this] { return allowClose(); });
    windows_->resetCascade();
    show();
    startupBoxShown_ = false;
    startupFlag_ = true;
    updateCommands();
}

void WaveAppView::connectWork() {
    connect(windows_, &WaveWindows::viewMade, this, &WaveAppView::connectView);
    connect(transforms_, &WaveTransforms::statesChanged, this, &WaveAppView::updateCommands);
    connect(transforms_, &WaveTransforms::expressionApplies, this, &WaveAppView::enableExpression);
    connect(windows_, &WaveWindows::closeDue, this, &QWidget::close);
    connect(windows_, &WaveWindows::activeChanged, this, &WaveAppView::updateCommands);
    connect(host_, &WaveEngineHost::statusLineText, this, &WaveAppView::showStatusLine);
    connect(host_, &WaveEngineHost::variableRecomputed, document_, &WaveDocument::onEngineVariableChanged);
    connect(document_, &WaveDocument::titleChanged, this, &QWidget::setWindowTitle);
    // The host's boxes and dialogs run nested loops: windows stay meanwhile.
    connect(host_, &WaveEngineHost::boxOpened, windows_, [this] { windows_->nestedLoop(true); });
    connect(host_, &WaveEngineHost::boxClosed, windows_, [this] { windows_->nestedLoop(false); });
    // A command first ends the current editing mode, unless it decides about the modes
    // itself; after it every command's state is brought up to date.
    connect(actions_, &WaveActions::running, this, [this](const QString& command) {
        if (!WaveActions::keepsMode(command)) drawing_->leaveMode(0);
        // A stop stays told until the user gives another command (Stop itself is none);
        // then the line no longer tells it, whether or not that command runs the engine
        // (a running command's own text stays).
        if (command != QLatin1String("stopCommand") && !stoppedText_.isEmpty()) {
            if (ownStatusText() == stoppedText_) setStatusText(QString());
            stoppedText_.clear();
        }
    });
    connect(actions_, &WaveActions::executed, this, &WaveAppView::updateCommands);
    connect(actions_, &WaveActions::popupOpening, this,
            [this](int popup) { updateMenuItems(WaveActions::Popup(popup)); });
    // Closing a bottom window hides it; its mark follows.
    connect(zoomView_, &WaveZoomView::hidden, this, [this] { action("zoomWindowCommand")->setChecked(false); });
    connect(statusView_, &StatusView::hidden, this, [this] { action("statusWindowCommand")->setChecked(false); });
    // Paste follows what the desktop's clipboard holds.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &WaveAppView::updateCommands);
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, [this] {
        if (QMdiSubWindow* f = bottomFrame(debugView_)) action("debugWindowCommand")->setChecked(!f->isHidden());
        updateCommands();
    });
}

WaveAppView::~WaveAppView() {
    // The children go after this class's part is gone: nothing they signal may reach it.
    QObject::disconnect(mdiArea(), nullptr, this, nullptr);
    if (actions_ != nullptr) QObject::disconnect(actions_, nullptr, this, nullptr);
    if (startupFlag_) numora::writeUserProfileString(productName, "EnableRelations", enableRelations_ != 0 ? "1" : "0");
    onMainWindowClosed();
    if (QalixSession* session = model_.engine()) {
        session->statusHook = nullptr;
        session->idleHook = nullptr;
        session->commandStateHook = nullptr;
        session->callHook = nullptr;
    }
    QObject::disconnect(host_, nullptr, this, nullptr);
    if (document_ != nullptr) QObject::disconnect(host_, nullptr, document_, nullptr);
    host_->unregisterCallbacks();
    // The model's session lets go of the engine before the host closes it.
    model_.detachEngine();
    host_->closeEngine();
    setBusyCursorHook(nullptr);
    numora::setMessageBoxHook(previousBoxHook_);
    if (currentAppView == this) currentAppView = nullptr;
}

QMdiSubWindow* WaveAppView::bottomFrame(QWidget* view) const {
    return view != nullptr ? qobject_cast<QMdiSubWindow*>(view->parentWidget()) : nullptr;
}

// ---- Start-up ------------------------------------------------------------------------

void WaveAppView::showStartup() {
    show();
    if (const QScreen* s = screen()) {
        const QSize size = s->size();
        move(size.width() / 2 - width() / 2, size.height() / 2 - height() / 2);
    }
    if (startupBoxShown_ || model_.settings() == nullptr) return;
    numora::AboutBox::showProduct(productName, aboutText, aboutVersion, aboutNotice, this, 5000);
    DspStartupDialog::run(this, *model_.settings());
    model_.engine()->setOutputOptions(model_.settings()->OverflowControl, model_.settings()->amplitude());
    if (statusView_) statusView_->applyMode();
    startupBoxShown_ = true;
}

bool WaveAppView::about() {
    Hold hold(this);
    numora::AboutBox::showProduct(productName, aboutText, aboutVersion, aboutNotice, this, 0);
    return true;
}

int WaveAppView::runStartup(int) {
    if (engineHandle_ == nullptr) return 1;
    QalixSetOption(engineHandle_, QalixNamedFlag, reinterpret_cast<intptr_t>("RowColMulOK"), "1");
    // A missing script is the engine's own error, which it prints.
    model_.engine()->evaluate("startup");
    enableRelations_ =
        textToInt32(numora::ProfileFile::readString(places_.settingsFile, "Setup", "EnableRelations", "1"));
    for (const auto& set : windows_->viewSets())
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot)) v->setRelationsEnabled(relationsEnabled());
    updateCommands();
    return 1;
}

// ---- Closing and deferred work -------------------------------------------------------

bool WaveAppView::engineBusy() const { return host_ != nullptr && host_->busy(); }

bool WaveAppView::allowClose() {
    if (windows_->inUse()) {
        // The run still uses the windows: the close follows when it has returned, and
        // the run is asked to stop.
        windows_->closeWhenFree();
        host_->setClosing(true);
        if (engineBusy()) {
            // Stopped as Stop stops it: the status line tells, no box holds the close up.
            stopRequested_ = true;
            QalixAbort(engineHandle_);
        }
        return false;
    }
    onMainWindowClosed();
    return true;
}

void WaveAppView::onMainWindowClosed() {
    windows_->closeAll();
    for (QWidget* w :
         {static_cast<QWidget*>(clipView_), static_cast<QWidget*>(zoomView_), static_cast<QWidget*>(statusView_)})
        if (QMdiSubWindow* f = bottomFrame(w)) delete f;
    delete progressBar_;
    if (drawing_ != nullptr) drawing_->dropTool();
    // Told once: the destructor lets go of the windows again, but the window closed before.
    if (closedTold_) return;
    closedTold_ = true;
    emit closed();
}

// ---- Bottom windows, status, progress ------------------------------------------------

bool WaveAppView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdiArea()->viewport()) {
        if (event->type() == QEvent::Resize) onResized();
        // The main window's own grey area: its right button ends the editing mode too.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            onRightButton(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return VMdiFrame::eventFilter(watched, event);
}

void WaveAppView::onResized() {
    if (resizing_ > 0) return;
    ++resizing_;
    const int bottom = mdiArea()->viewport()->height();
    for (QWidget* w :
         {static_cast<QWidget*>(clipView_), static_cast<QWidget*>(statusView_), static_cast<QWidget*>(zoomView_)})
        if (QMdiSubWindow* f = bottomFrame(w)) f->move(f->x(), bottom - f->height());
    --resizing_;
}

void WaveAppView::changeEvent(QEvent* event) {
    VMdiFrame::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (QApplication::focusWidget() == nullptr || QApplication::focusWidget() == this))
        windows_->activateCurrent();
}

void WaveAppView::onRightButton(QPoint) { drawing_->leaveMode(0); }

void WaveAppView::showStatusLine(const QString& text) {
    // A run that ends well clears the line: back to the stop it follows, while that is held.
    setStatusText(text.isEmpty() && !stoppedText_.isEmpty() ? stoppedText_ : text);
}

void WaveAppView::progress(int n) {
    if (n == -1) {
        delete progressBar_;
        progressBar_ = new AbortBar(mdiArea()->geometry(), this, QStringLiteral("Progress"));
        connect(progressBar_, &AbortBar::cancelled, this, [this] {
            if (engineHandle_ != nullptr) QalixAbort(engineHandle_);
        });
    } else if (n == -2) {
        delete progressBar_;
    } else if (progressBar_) {
        progressBar_->setPercent(n);
    }
}

void WaveAppView::updateUndoRedoText(int flags) {
    canUndo_ = (flags & 1) != 0;
    canRedo_ = (flags & 2) != 0;
    WaveEditView* v = WaveEditView::activeView();
    const WaveformStack* history = v != nullptr ? v->undoHistory() : nullptr;
    const char* undoLabel = history != nullptr ? history->undoLabel() : nullptr;
    const char* redoLabel = history != nullptr ? history->redoLabel() : nullptr;
    actions_->setUndoTexts(QString::fromLatin1(undoLabel ? undoLabel : ""),
                           QString::fromLatin1(redoLabel ? redoLabel : ""));
    updateCommands();
}

bool WaveAppView::enableExpression(bool on) {
    expressionEnabled_ = on;
    updateCommands();
    return true;
}

// ---- Command states ------------------------------------------------------------------

WaveActions::State WaveAppView::commandState() const {
    WaveActions::State s;
    QalixSession* engine = model_.engine();
    // Events reach the window in the middle of a command only through the engine's yield.
    s.running = engineBusy();
    s.abortable = engine != nullptr && engine->busy() && engine->abortable();
    WaveEditView* v = WaveEditView::activeView();
    s.active = v != nullptr;
    s.waveform = v != nullptr && v->holdsWaveform();
    s.shown = !windows_->collectVisibleViews(true).empty();
    const Waveform* w = s.waveform ? v->waveform() : nullptr;
    s.timeView = w == nullptr || w->kind == Waveform::TimeSignal;
    s.transformable = w != nullptr && (w->kind != Waveform::TimeSignal || w->isPowerOfTwo());
    // What the active window last reported: with none, nothing can be undone.
    s.canUndo = s.active && canUndo_;
    s.canRedo = s.active && canRedo_;
    const auto held = [](const char* format) {
        const std::optional<std::string> bytes = numora::VClipboard::get(format);
        return bytes && !bytes->empty();
    };
    s.clipboard = held(WaveEditView::clipboardFormat) || held(numora::VClipboard::text);
    s.zoomedIn = w != nullptr && w->zoomed();
    s.expression = expressionEnabled_;
    return s;
}

QString WaveAppView::statusText() const { return statusBar()->currentMessage(); }

void WaveAppView::updateCommands() {
    if (actions_ != nullptr) actions_->apply(commandState());
}

void WaveAppView::updateMenuItems(WaveActions::Popup popup) {
    // The rules hold all the time (while an engine command runs every item but those of
    // the windows, the help and Exit is greyed); a popup opened while the busy state is on
    // otherwise has every item greyed, until the next command brings them back.
    updateCommands();
    if (busyCount() > 0 && !engineBusy())
        for (QAction* a : actions_->popup(popup)->actions()) a->setEnabled(false);
}
