// The waveform windows of the main window: opening, placing, cascading and tiling them,
// finding them, and the editing modes that change what a mouse action in them does.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "common/desktop/InputDialog.h"
#include "waveform/BusyScope.h"
#include "waveform/DataPointList.h"
#include "waveform/QalixSession.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/CubicSpline.h"
#include "waveform/views/Line.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

namespace {

// The Draw commands, by tool number.
const char* const toolCommands[3] = {"freehandCommand", "lineCommand", "curveCommand"};

bool shown(QWidget* view) {
    return view != nullptr && view->parentWidget() != nullptr && view->parentWidget()->isVisible();
}

}  // namespace

WaveEditView* WaveAppView::openEditWindow(Waveform* waveform, bool activate) {
    if (waveform == nullptr) return nullptr;
    auto set = std::make_unique<ViewSet>();
    auto* view = new WaveEditView(model_, waveform, clipView_, zoomView_, statusView_);
    attachView(view);
    QMdiSubWindow* frame = view->frame();
    set->setView(ViewSet::time, view);
    waveform->kind = Waveform::TimeSignal;
    view->setViewSet(set.get());
    frame->setGeometry(cascade_.x(), cascade_.y(), windowWidth, windowHeight);
    frame->show();
    frame->raise();
    view->redraw();
    if (activate) activateView(view);
    placeNext();
    viewSets_.push_back(std::move(set));
    return view;
}

void WaveAppView::attachView(WaveEditView* view) {
    connect(view, &WaveView::rightButtonReleased, this, &WaveAppView::onRightButton);
    connect(view, &WaveView::undoStateChanged, this, [this, view](int flags) {
        if (WaveEditView::activeView() == view) updateUndoRedoText(flags);
    });
    connect(view, &WaveEditView::domainChanged, this, &WaveAppView::enableExpression);
    connect(view, &WaveEditView::statesChanged, this, &WaveAppView::updateCommands);
    connect(view, &WaveEditView::familyStale, this,
            [this](ViewSet* set, const std::vector<int>& slotList) { dropFamilyViews(set, slotList); });
    connect(view, &WaveEditView::progressText, this, [this](const std::string& text) {
        if (progressBar_) progressBar_->setText(text);
    });
    connect(view, &WaveEditView::nestedLoop, this, &WaveAppView::nestedLoop);
    // The view learns the current drawing tool now and whenever it changes.
    view->setCurrentTool(drawingTool_.get());
    connect(this, &WaveAppView::currentToolChanged, view, &WaveEditView::setCurrentTool);
    view->setRelationsEnabled(relationsEnabled());
    QMdiSubWindow* frame = mdiArea()->addSubWindow(view);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
}

std::vector<const Waveform*> WaveAppView::openWindows(const std::vector<Waveform*>& waveforms) {
    static const char* const suffixes[ViewSet::slotCount] = {"", "_R", "_I", "_A", "_P"};
    // The time waveform a transform waveform belongs to, if the collection holds it.
    const auto sourceOf = [&waveforms](const Waveform* w) -> const Waveform* {
        if (w->kind <= Waveform::TimeSignal || w->kind >= ViewSet::slotCount) return nullptr;
        const std::string& name = w->name();
        const std::string suffix = suffixes[w->kind];
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return nullptr;
        const std::string timeName = name.substr(0, name.size() - suffix.size());
        for (const Waveform* t : waveforms)
            if (t != w && t->kind == Waveform::TimeSignal && t->name() == timeName) return t;
        return nullptr;
    };
    WaveEditView* last = nullptr;
    std::vector<Waveform*> family;
    std::vector<const Waveform*> unsourced;
    for (Waveform* w : waveforms) {
        if (w == nullptr) continue;
        if (sourceOf(w) != nullptr) {
            family.push_back(w);
            continue;
        }
        if (w->kind != Waveform::TimeSignal) unsourced.push_back(w);
        if (WaveEditView* v = openEditWindow(w, false)) last = v;
    }
    for (Waveform* w : family) {
        const Waveform* source = sourceOf(w);
        WaveEditView* time = findViewByName(source->name());
        ViewSet* set = time != nullptr ? time->viewSet() : nullptr;
        if (set != nullptr && set->view(w->kind) == nullptr) {
            openFamilyView(set, w->kind, w);
        } else {
            // A second waveform of the same name and kind: a window of its own.
            unsourced.push_back(w);
            if (WaveEditView* v = openEditWindow(w, false)) last = v;
        }
    }
    if (last != nullptr) {
        last->followZoom();
        activateView(last);
    }
    return unsourced;
}

void WaveAppView::activateView(WaveEditView* view) {
    if (view == nullptr) return;
    if (QMdiSubWindow* f = view->frame()) {
        f->show();
        f->raise();
        mdiArea()->setActiveSubWindow(f);
    }
    view->setFocus(Qt::OtherFocusReason);
}

WaveEditView* WaveAppView::findViewByName(const std::string& name) const {
    for (const auto& set : viewSets_)
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot))
                if (v->waveform() != nullptr && v->waveform()->nameEquals(name)) return v;
    return nullptr;
}

std::vector<WaveEditView*> WaveAppView::collectVisibleViews(bool includeMinimised) const {
    std::vector<WaveEditView*> views;
    for (const auto& set : viewSets_)
        for (int slot = 0; slot < ViewSet::slotCount; ++slot) {
            WaveEditView* v = set->view(slot);
            if (!shown(v)) continue;
            if (includeMinimised || !v->frame()->isMinimized()) views.push_back(v);
        }
    return views;
}

WaveEditView* WaveAppView::neighbourView(WaveEditView* view) const {
    if (view == nullptr || view->viewSet() == nullptr) return nullptr;
    auto it =
        std::find_if(viewSets_.begin(), viewSets_.end(), [view](const auto& s) { return s.get() == view->viewSet(); });
    if (it == viewSets_.end()) return nullptr;
    const std::size_t i = std::size_t(it - viewSets_.begin());
    ViewSet* candidate =
        i > 0 ? viewSets_[i - 1].get() : (i + 1 < viewSets_.size() ? viewSets_[i + 1].get() : viewSets_.front().get());
    if (candidate == view->viewSet()) return nullptr;
    for (int slot = 0; slot < ViewSet::slotCount; ++slot)
        if (shown(candidate->view(slot))) return candidate->view(slot);
    return candidate->view(ViewSet::time);
}

void WaveAppView::activateTopView() {
    if (!viewSets_.empty()) {
        ViewSet* set = viewSets_.back().get();
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (shown(set->view(slot))) {
                activateView(set->view(slot));
                return;
            }
    }
    activateWindow();
}

void WaveAppView::activateCurrent() {
    if (WaveEditView* v = WaveEditView::activeView()) {
        activateView(v);
        return;
    }
    activateTopView();
}

void WaveAppView::placeNext() {
    const QSize client = mdiArea()->viewport()->size();
    int h = client.height();
    if (shown(clipView_) || shown(zoomView_) || shown(statusView_)) h = h - int(h * 0.25);
    cascade_.next(client.width(), h);
}

bool WaveAppView::cascade() {
    leaveMode(0);
    const std::vector<WaveEditView*> views = collectVisibleViews(true);
    if (views.empty()) return true;
    const QSize client = mdiArea()->viewport()->size();
    resetCascade();
    for (WaveEditView* v : views) {
        v->frame()->setGeometry(cascade_.x(), cascade_.y(), windowWidth, windowHeight);
        v->redraw();
        cascade_.next(client.width(), client.height());
    }
    return true;
}

bool WaveAppView::tile() {
    leaveMode(0);
    const std::vector<WaveEditView*> views = collectVisibleViews(false);
    const int n = int(views.size());
    if (n == 0) return true;
    resetCascade();
    std::vector<int> counts;
    const int columns = WaveModel::tileRows(counts, n);
    const QSize client = mdiArea()->viewport()->size();
    const int w = client.width();
    int h = client.height();
    if (shown(clipView_) || shown(zoomView_) || shown(statusView_)) h = h - int(h * 0.25);
    const int columnWidth = w / columns;
    std::size_t next = 0;
    for (int i = 0; i < columns; ++i) {
        const int rowHeight = h / counts[std::size_t(i)];
        for (int j = 0; j < counts[std::size_t(i)] && next < views.size(); ++j, ++next) {
            views[next]->frame()->setGeometry(i * columnWidth, j * rowHeight, columnWidth, rowHeight);
            views[next]->redraw();
        }
    }
    return true;
}

WaveEditView* WaveAppView::createWaveform(const std::string& text, bool fetch) {
    BusyScope busy;
    std::string name = text;
    trimText(name);
    name = name.substr(0, Waveform::maxNameLength);
    name = name.substr(0, name.find(' '));
    if (name.empty() || !isIdentifierName(name) || !model_.checkName(name)) {
        showError(QalixSession::invalidNameText);
        return nullptr;
    }
    if (model_.findWaveform(name)) {
        showError("Waveform name already exists, try another one");
        return nullptr;
    }
    Waveform* w = model_.newWaveform();
    if (w == nullptr) {
        showError("Couldn't allocate waveform");
        return nullptr;
    }
    w->kind = Waveform::TimeSignal;
    w->setName(name);
    w->resetSamples();
    const Waveform::Limits l = w->screenLimits();
    int fetchedLast = -1;
    if (fetch && model_.engine() != nullptr) {
        std::unique_ptr<DataPointList> list;
        const int wanted = w->keepLength ? l.last - l.first + 1 : -1;
        if (const char* error = model_.engine()->getVariable(name, &list, wanted)) {
            showError(error);
        } else if (list) {
            fetchedLast = l.first + list->count() - 1;
            w->setSamples(list.get(), 0, list->count() - 1, false);
        }
    }
    WaveEditView* view = openEditWindow(w, true);
    if (view != nullptr && fetchedLast >= l.first) view->setIndexRange(l.first, fetchedLast, true);
    return view;
}

bool WaveAppView::askNewWaveform() {
    const std::int64_t points = model_.settings() != nullptr ? model_.settings()->numDataPts() : 2048;
    if (!enoughMemory(40 * points + 131072)) {
        showError("Not Enough Memory For New Waveform !");
        return true;
    }
    leaveMode(0);
    std::optional<std::string> name;
    {
        Hold hold(this);
        name = numora::InputDialog::ask("Enter a Waveform name:", "", this, 40, 40, {});
    }
    if (!name) return true;
    if (WaveEditView* view = createWaveform(*name, false)) {
        // The new window is the active one even when the main window is not active yet: a
        // window manager may give it the activation only after the name dialog is gone,
        // and the main window then activates the active view (changeEvent).
        WaveEditView::setActiveView(view);
        view->setFocus(Qt::OtherFocusReason);
        view->followZoom();
    }
    return true;
}

// ---- Modes ---------------------------------------------------------------------------

void WaveAppView::leaveMode(int kept) {
    if (model_.isDrawMode() && kept != 1) selectTool();
    if (model_.isZoomMode() && kept != 2) zoomInMode();
    if (model_.isInsertMode() && kept != 3) setInsertMode(false);
}

bool WaveAppView::drawCommand(int tool) {
    QAction* items[3] = {action(toolCommands[0]), action(toolCommands[1]), action(toolCommands[2])};
    if (tool < 0 || tool > 2) return true;
    if (currentTool_ >= 0 && currentTool_ != tool && items[currentTool_]->isChecked())
        items[currentTool_]->setChecked(false);
    currentTool_ = tool;
    if (!items[tool]->isChecked()) {
        static const char* const captions[] = {"FREEHAND", "LINE", "CURVE FITTING"};
        setStatusCaption(captions[tool]);
        setDrawingTool(tool == 0   ? nullptr
                       : tool == 1 ? std::unique_ptr<GraphicObj>(std::make_unique<Line>())
                                   : std::unique_ptr<GraphicObj>(std::make_unique<CubicSpline>()));
    }
    selectTool();
    return true;
}

void WaveAppView::setDrawingTool(std::unique_ptr<GraphicObj> tool) {
    // The views hear of the new tool before the old one goes.
    emit currentToolChanged(tool.get());
    drawingTool_ = std::move(tool);
}

void WaveAppView::nestedLoop(bool open) {
    if (open)
        ++holds_;
    else if (--holds_ == 0)
        scheduleDeferred();
}

void WaveAppView::selectTool() {
    if (currentTool_ >= 0) {
        QAction* item = action(toolCommands[currentTool_]);
        const bool checked = item->isChecked();
        if (checked) setStatusCaption("NORMAL");
        item->setChecked(!checked);
        model_.setDrawMode(!checked);
    }
    WaveEditView* active = WaveEditView::activeView();
    if (model_.isDrawMode()) {
        model_.setDrawMode(false);
        leaveMode(1);
        model_.setDrawMode(true);
        if (active != nullptr) {
            active->startTool(drawingTool_.get());
            if (active->viewport()->underMouse()) active->viewport()->setCursor(Qt::CrossCursor);
        }
    } else {
        if (active != nullptr) active->viewport()->setCursor(Qt::ArrowCursor);
        setDrawingTool(nullptr);
        leaveMode(1);
    }
}

bool WaveAppView::zoomInMode() {
    QAction* item = action("zoomInCommand");
    const bool was = item->isChecked();
    item->setChecked(!was);
    model_.setZoomMode(false);
    leaveMode(2);
    if (was) {
        setStatusCaption("NORMAL");
    } else {
        model_.setZoomMode(true);
        setStatusCaption("ZOOM");
        if (WaveEditView* active = WaveEditView::activeView()) active->zoomIn();
    }
    return true;
}

void WaveAppView::setInsertMode(bool on) {
    WaveEditView* active = WaveEditView::activeView();
    if (on) {
        model_.setInsertMode(true);
        if (active != nullptr && active->viewport()->underMouse()) active->viewport()->setCursor(Qt::CrossCursor);
        const Waveform* picked = model_.libraryWaveform();
        setStatusCaption(picked != nullptr ? picked->name() : "");
    } else {
        if (active != nullptr) active->viewport()->setCursor(Qt::ArrowCursor);
        model_.setInsertMode(false);
        setStatusCaption("NORMAL");
    }
}
