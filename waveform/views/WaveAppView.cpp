#include "waveform/views/WaveAppView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "platform/system/ProfileFile.h"
#include "platform/system/ProfileLocation.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VMessageBox.h"
#include "platform/views/VNotifier.h"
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
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

namespace {

WaveAppView* currentAppView = nullptr;

const char* const aboutText = "Tracewright\r\nWaveform editor of the Numora system";
const char* const aboutVersion = "Version 2.20";
const char* const aboutNotice = "Waveforms drawn, computed and stored\r\nthrough the Numora engine\r\nand its scripts";

// Message boxes raised below the windows (the document, the settings, the engine session)
// come here and go to the desktop's replaceable boxes, holding window deletions back while
// a box is up.
int showBox(void* context, const char* text, const char* caption, unsigned style) {
    auto* view = static_cast<WaveAppView*>(context);
    WaveAppView::Hold hold(view);
    const std::string t = text ? text : "", c = caption ? caption : "";
    switch (style & numora::mbButtonMask) {
    case numora::mbYesNo:
        return numora::VMessageBox::askYesNo(view, c, t) ? numora::mbResultYes : numora::mbResultNo;
    case numora::mbYesNoCancel:
        switch (numora::VMessageBox::askYesNoCancel(view, c, t)) {
        case numora::VMessageBox::Answer::Yes: return numora::mbResultYes;
        case numora::VMessageBox::Answer::No: return numora::mbResultNo;
        default: return numora::mbResultCancel;
        }
    default:
        numora::VMessageBox::show(view, c, t);
        return numora::mbResultOk;
    }
}

void waitCursor(bool waiting) {
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace

WaveAppView::Hold::Hold(WaveAppView* view) : view_(view) {
    if (view_)
        ++view_->holds_;
}

WaveAppView::Hold::~Hold() {
    if (view_ && --view_->holds_ == 0)
        view_->scheduleDeferred();
}

WaveAppView::Places WaveAppView::Places::standard() {
    return {QalixSession::defaultProgramFiles(), Setup::defaultSettingsPath(), ""};
}

WaveAppView* WaveAppView::current() {
    return currentAppView;
}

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
    model_.connectEngine(places_.programFiles, places_.cataloguePath);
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
    session->statusHook = [this](const std::string& text) { setStatusText(QString::fromLatin1(text.c_str())); };
    session->idleHook = [this] { scheduleDeferred(); };

    clipView_ = new WaveClipView(model_);
    zoomView_ = new WaveZoomView(model_);
    statusView_ = new StatusView(model_);
    addChild(clipView_, QStringLiteral("Clipboard"), 0.0, 0.75, 0.3, 0.25);
    addChild(zoomView_, QStringLiteral("Zoom"), 0.3, 0.75, 0.3, 0.25);
    addChild(statusView_, QStringLiteral("Status"), 0.6, 0.75, 0.4, 0.25);
    for (QWidget* w : {static_cast<QWidget*>(clipView_), static_cast<QWidget*>(zoomView_),
                       static_cast<QWidget*>(statusView_)})
        bottomFrame(w)->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(clipView_, &WaveView::rightButtonReleased, this, &WaveAppView::onRightButton);
    connect(zoomView_, &WaveView::rightButtonReleased, this, &WaveAppView::onRightButton);
    connect(statusView_, &StatusView::rightButtonReleased, this, &WaveAppView::onRightButton);
    setStatusCaption("NORMAL");

    debugView_ = new numora::OutputWindow;
    QMdiSubWindow* debugFrame = addChild(debugView_, QStringLiteral("Debug"), 0.0, 0.6, 1.0, 0.4);
    debugFrame->setAttribute(Qt::WA_DeleteOnClose, false);
    debugFrame->hide();

    // The yield keeps the windows alive while a command runs; the other callbacks (print,
    // pause, input, diary, phase, debug line, variable changed) come with the commands.
    QalixSetCallBack(engineHandle_, QalixYield, this, reinterpret_cast<void*>(&WaveAppView::onYield));
    // The yield before each statement keeps the windows alive while a command runs.
    QalixSetOption(engineHandle_, QalixDebugNotify, 1, nullptr);

    buildActions();
    connect(zoomView_, &WaveZoomView::hidden, this, [this] { action(zoomWindowCommand)->setChecked(false); });
    connect(statusView_, &StatusView::hidden, this, [this] { action(statusWindowCommand)->setChecked(false); });

    Setup* setup = model_.settings();
    std::string problem;
    if (setup != nullptr && !setup->load(places_.settingsFile, &problem))
        numora::VMessageBox::show(this, productName,
                                  "The settings in " + places_.settingsFile + " were not loaded: " + problem + ".");
    // No waveform window is open yet, so a loaded size or frequency has nothing to resize.

    mdiArea()->viewport()->installEventFilter(this);
    setCloseGuard([this] { return allowClose(); });
    resetCascade();
    show();
    startupBoxShown_ = false;
    startupFlag_ = true;
}

WaveAppView::~WaveAppView() {
    if (startupFlag_)
        numora::writeUserProfileString(productName, "EnableRelations", enableRelations_ != 0 ? "1" : "0");
    onMainWindowClosed();
    if (QalixSession* session = model_.engine()) {
        session->statusHook = nullptr;
        session->idleHook = nullptr;
        session->commandStateHook = nullptr;
    }
    if (engineHandle_ != nullptr) {
        QalixSetCallBack(engineHandle_, QalixYield, nullptr, nullptr);
    }
    setBusyCursorHook(nullptr);
    numora::setMessageBoxHook(previousBoxHook_);
    if (currentAppView == this)
        currentAppView = nullptr;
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
    if (startupBoxShown_ || model_.settings() == nullptr)
        return;
    numora::AboutBox::showProduct(productName, aboutText, aboutVersion, aboutNotice, this, 5000);
    DspStartupDialog::run(this, *model_.settings());
    model_.engine()->setOutputOptions(model_.settings()->OverflowControl, model_.settings()->amplitude());
    if (statusView_)
        statusView_->applyMode();
    startupBoxShown_ = true;
}

int WaveAppView::runStartup(int) {
    if (engineHandle_ == nullptr)
        return 1;
    QalixSetOption(engineHandle_, QalixNamedFlag, reinterpret_cast<intptr_t>("RowColMulOK"), "1");
    // A missing script is the engine's own error, which it prints.
    model_.engine()->evaluate("startup");
    enableRelations_ =
        textToInt32(numora::ProfileFile::readString(places_.settingsFile, "Setup", "EnableRelations", "1"));
    return 1;
}

// ---- Engine callbacks ----------------------------------------------------------------

int WaveAppView::onYield(int, void*) {
    // A pass of the event loop costs far more than a statement: at most one every 2 ms.
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < 2)
        return 0;
    numora::VNotifier::yield();
    since.restart();
    return 0;
}

// ---- Closing and deferred work -------------------------------------------------------

bool WaveAppView::engineBusy() const {
    return model_.engine() != nullptr && model_.engine()->busy();
}

bool WaveAppView::inUse() const {
    return engineBusy() || holds_ > 0;
}

bool WaveAppView::allowClose() {
    if (inUse()) {
        // The run still uses the windows: the close follows when it has returned, and
        // the run is asked to stop.
        closePending_ = true;
        if (engineBusy())
            QalixAbort(engineHandle_);
        return false;
    }
    onMainWindowClosed();
    return true;
}

void WaveAppView::scheduleDeferred() {
    if (deferredPosted_ || (!closePending_ && setsToRemove_.empty() && familyToRemove_.empty()))
        return;
    deferredPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { runDeferred(); }, Qt::QueuedConnection);
}

void WaveAppView::runDeferred() {
    deferredPosted_ = false;
    // Still in use: the next outermost return (or the end of the nested loop) posts again.
    if (inUse())
        return;
    const std::vector<std::pair<ViewSet*, int>> family = std::move(familyToRemove_);
    familyToRemove_.clear();
    for (const auto& [set, slot] : family)
        deleteFamilyView(set, slot);
    const std::vector<ViewSet*> sets = std::move(setsToRemove_);
    setsToRemove_.clear();
    for (ViewSet* set : sets)
        deleteViewSet(set);
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void WaveAppView::onMainWindowClosed() {
    while (!viewSets_.empty())
        deleteViewSet(viewSets_.back().get());
    setsToRemove_.clear();
    familyToRemove_.clear();
    for (QWidget* w : {static_cast<QWidget*>(clipView_), static_cast<QWidget*>(zoomView_),
                       static_cast<QWidget*>(statusView_)})
        if (QMdiSubWindow* f = bottomFrame(w))
            delete f;
    delete progressBar_;
    drawingTool_.reset();
    emit closed();
}

void WaveAppView::removeViewSet(ViewSet* set) {
    if (set == nullptr)
        return;
    setsToRemove_.push_back(set);
    scheduleDeferred();
}

void WaveAppView::dropFamilyViews(ViewSet* set, std::initializer_list<int> slotList) {
    if (set == nullptr)
        return;
    for (int slot : slotList)
        if (set->view(slot) != nullptr)
            familyToRemove_.push_back({set, slot});
    scheduleDeferred();
}

void WaveAppView::deleteViewSet(ViewSet* set) {
    auto it = std::find_if(viewSets_.begin(), viewSets_.end(), [set](const auto& s) { return s.get() == set; });
    if (it == viewSets_.end())
        return;
    std::unique_ptr<ViewSet> owned = std::move(*it);
    viewSets_.erase(it);
    for (int slot = 0; slot < ViewSet::slotCount; ++slot)
        if (WaveEditView* v = owned->view(slot)) {
            QWidget* f = v->frame();
            delete (f != nullptr ? f : v);
        }
}

void WaveAppView::deleteFamilyView(ViewSet* set, int slot) {
    if (std::none_of(viewSets_.begin(), viewSets_.end(), [set](const auto& s) { return s.get() == set; }))
        return;
    WaveEditView* v = set->view(slot);
    if (v == nullptr || slot == ViewSet::time)
        return;
    Waveform* w = v->waveform();
    set->setView(slot, nullptr);
    QWidget* f = v->frame();
    delete (f != nullptr ? f : v);
    if (model_.isReferenced(w))
        model_.deleteWaveform(w);
}

// ---- Bottom windows, status, progress ------------------------------------------------

void WaveAppView::setStatusCaption(const std::string& text) {
    if (statusView_)
        statusView_->setModeCaption(text);
}

void WaveAppView::toggleBottomWindow(Command c, QWidget* view) {
    QMdiSubWindow* f = bottomFrame(view);
    if (f == nullptr)
        return;
    if (action(c)->isChecked()) {
        f->show();
        f->raise();
    } else {
        f->hide();
    }
}

bool WaveAppView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdiArea()->viewport() && event->type() == QEvent::Resize)
        onResized();
    return VMdiFrame::eventFilter(watched, event);
}

void WaveAppView::onResized() {
    if (resizing_ > 0)
        return;
    ++resizing_;
    const int bottom = mdiArea()->viewport()->height();
    for (QWidget* w : {static_cast<QWidget*>(clipView_), static_cast<QWidget*>(statusView_),
                       static_cast<QWidget*>(zoomView_)})
        if (QMdiSubWindow* f = bottomFrame(w))
            f->move(f->x(), bottom - f->height());
    --resizing_;
}

void WaveAppView::changeEvent(QEvent* event) {
    VMdiFrame::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (QApplication::focusWidget() == nullptr || QApplication::focusWidget() == this))
        activateCurrent();
}

void WaveAppView::onRightButton(QPoint) {
    leaveMode(0);
}

void WaveAppView::progress(int n) {
    if (n == -1) {
        delete progressBar_;
        progressBar_ = new AbortBar(mdiArea()->geometry(), this, QStringLiteral("Progress"));
        connect(progressBar_, &AbortBar::cancelled, this, [this] {
            if (engineHandle_ != nullptr)
                QalixAbort(engineHandle_);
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
    action(undoCommand)->setEnabled(canUndo_);
    action(undoCommand)->setStatusTip(QStringLiteral("Undo %1").arg(QString::fromLatin1(undoLabel ? undoLabel : "")));
    action(redoCommand)->setStatusTip(QStringLiteral("Redo %1").arg(QString::fromLatin1(redoLabel ? redoLabel : "")));
}

bool WaveAppView::enableExpression(bool on) {
    expressionEnabled_ = on;
    action(expressionCommand)->setEnabled(on);
    return true;
}
