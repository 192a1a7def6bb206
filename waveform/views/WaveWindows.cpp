/*
 * Keeps the document's edit windows in families (ViewSet), one per time waveform, with slots for
 * its transform windows, and owns their MDI frames. Windows open through attach, which connects
 * the view's signals and adds the frame with this object as its close filter. openEditWindow
 * starts a family, openFamilyView adds a hidden member, and openWindows rebuilds families from a
 * loaded collection by name suffix. Removal takes two steps: removeViewSet and dropFamilyViews
 * hide windows and queue them, and runDeferred deletes them, with retired waveforms, only once
 * neither the engine host nor a nested loop counted by nestedLoop is in use.
 */
#include "waveform/views/WaveWindows.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>

#include <algorithm>

#include "common/desktop/EngineHost.h"
#include "waveform/BusyScope.h"
#include "waveform/DataPointList.h"
#include "waveform/QalixSession.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

namespace {

// A view counts as shown when its parent, the MDI frame, is visible; a null view or one without a
// frame is not shown.
bool shown(QWidget* view) {
    return view != nullptr && view->parentWidget() != nullptr && view->parentWidget()->isVisible();
}

void hideFrame(WaveEditView* v) {
    if (v == nullptr) return;
    // The active view is cleared before hiding, so no hidden window stays the active one.
    if (WaveEditView::activeView() == v) WaveEditView::setActiveView(nullptr);
    if (QWidget* f = v->frame()) f->hide();
}

}  // namespace

WaveWindows::WaveWindows(WaveModel& model, QMdiArea* area, QObject* parent)
    : QObject(parent), model_(model), area_(area) {}

WaveWindows::~WaveWindows() = default;

void WaveWindows::setBottomViews(WaveClipView* clip, WaveZoomView* zoom, StatusView* status) {
    clipView_ = clip;
    zoomView_ = zoom;
    statusView_ = status;
}

bool WaveWindows::eventFilter(QObject* watched, QEvent* event) {
    // Only Close events of frames holding the active edit view are acted on; every event is passed
    // on unchanged.
    if (event->type() == QEvent::Close) {
        auto* frame = qobject_cast<QMdiSubWindow*>(watched);
        auto* view = frame != nullptr ? qobject_cast<WaveEditView*>(frame->widget()) : nullptr;
        // Looked at once the close is done (a close may be refused).
        if (view != nullptr && view == WaveEditView::activeView())
            QMetaObject::invokeMethod(
                this, [this, closed = QPointer<WaveEditView>(view)] { activeClosed(closed); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void WaveWindows::activeClosed(WaveEditView* closed) {
    // A deleted view, a view still shown (the close was refused) or one no longer active leaves
    // everything unchanged.
    if (closed == nullptr || shown(closed) || WaveEditView::activeView() != closed) return;
    // The window on top becomes the active one; with none, the zoom and status windows
    // show nothing rather than the closed window.
    WaveEditView* next = nullptr;
    // StackingOrder lists frames from bottom to top, so walking it backwards finds the topmost
    // shown view other than the closed one.
    const QList<QMdiSubWindow*> frames = area_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = frames.rbegin(); it != frames.rend() && next == nullptr; ++it)
        if (auto* v = qobject_cast<WaveEditView*>((*it)->widget()); v != nullptr && v != closed && shown(v)) next = v;
    if (next != nullptr) {
        activateView(next);
        // If activating did not make next the active view, takeActive makes it so directly.
        if (WaveEditView::activeView() != next) next->takeActive();
    } else {
        WaveEditView::setActiveView(nullptr);
        if (zoomView_) zoomView_->detach();
        if (statusView_) {
            statusView_->hideCursorReadouts();
            statusView_->hideSelectionReadouts();
        }
    }
    // activeChanged is sent in both branches.
    emit activeChanged();
}

void WaveWindows::attach(WaveEditView* view) {
    // A stale family goes with its waveforms (once no engine call uses them).
    connect(view, &WaveEditView::familyStale, this,
            [this](ViewSet* set, const std::vector<int>& slotList) { dropFamilyViews(set, slotList); });
    connect(view, &WaveEditView::nestedLoop, this, &WaveWindows::nestedLoop);
    // viewMade is sent before the frame exists, so receivers see the view before it has a frame.
    emit viewMade(view);
    QMdiSubWindow* frame = area_->addSubWindow(view);
    // Closing a frame must not delete it: frames and views are deleted only by runDeferred,
    // deleteViewSet and closeAll.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->installEventFilter(this);
}

WaveWindows::Hold::Hold(WaveWindows* windows) : windows_(windows) {
    // A Hold counts one nested loop for its lifetime; a null windows pointer makes it do nothing.
    if (windows_) windows_->nestedLoop(true);
}

WaveWindows::Hold::~Hold() {
    if (windows_) windows_->nestedLoop(false);
}

bool WaveWindows::inUse() const { return (host_ != nullptr && host_->busy()) || holds_ > 0; }

void WaveWindows::nestedLoop(bool open) {
    // When the last open loop ends, the count is back at zero and the work queued meanwhile is
    // posted.
    if (open)
        ++holds_;
    else if (--holds_ == 0)
        scheduleDeferred();
}

void WaveWindows::closeWhenFree() {
    // The close is only requested: runDeferred emits closeDue once nothing is in use.
    closePending_ = true;
    scheduleDeferred();
}

void WaveWindows::closeAll() {
    while (!viewSets_.empty()) removeViewSet(viewSets_.back().get());
    for (std::unique_ptr<ViewSet>& set : setsToRemove_) deleteViewSet(set.get());
    setsToRemove_.clear();
    for (const QPointer<WaveEditView>& v : viewsToRemove_)
        if (v) {
            QWidget* f = v->frame();
            // Deleting the frame deletes the view with it, as its child; a view without a frame is
            // deleted by itself.
            delete (f != nullptr ? f : static_cast<QWidget*>(v.data()));
        }
    viewsToRemove_.clear();
}

void WaveWindows::removeViewSet(ViewSet* set) {
    auto it = std::find_if(viewSets_.begin(), viewSets_.end(), [set](const auto& s) { return s.get() == set; });
    // A set not in the list, for example one already removed, is ignored, so a second call does
    // nothing.
    if (it == viewSets_.end()) return;
    std::unique_ptr<ViewSet> owned = std::move(*it);
    viewSets_.erase(it);
    // The set leaves viewSets_ at once, so lookups no longer find its windows; every slot is
    // hidden now, while deletion waits for runDeferred.
    for (int slot = 0; slot < ViewSet::slotCount; ++slot) hideFrame(owned->view(slot));
    setsToRemove_.push_back(std::move(owned));
    scheduleDeferred();
}

void WaveWindows::dropFamilyViews(ViewSet* set, const std::vector<int>& slotList) {
    // A set no longer in viewSets_ is ignored.
    if (std::none_of(viewSets_.begin(), viewSets_.end(), [set](const auto& s) { return s.get() == set; })) return;
    // A window shown in the time window's place leaves it to the time window again, so no
    // waveform of the document is left without a window.
    QMdiSubWindow* place = nullptr;
    bool wasActive = false;
    for (int slot : slotList) {
        WaveEditView* v = set->view(slot);
        // The time slot is never dropped. place records the first dropped window that was visible,
        // whose geometry the time window may take.
        if (v == nullptr || slot == ViewSet::time) continue;
        if (place == nullptr && v->frame() != nullptr && !v->frame()->isHidden()) place = v->frame();
        wasActive = wasActive || WaveEditView::activeView() == v;
        Waveform* w = v->waveform();
        set->setView(slot, nullptr);
        hideFrame(v);
        viewsToRemove_.push_back(v);
        // The waveform is deleted only while the document still holds it and it is neither the
        // clipboard's nor the zoom window's waveform.
        if (model_.isReferenced(w) && w != model_.clipWaveform() && w != model_.zoomWaveform())
            model_.deleteWaveform(w);
    }
    bool familyShown = false;
    // familyShown tells whether any remaining member of the family, the time window included,
    // still has a visible frame.
    for (int slot = 0; slot < ViewSet::slotCount; ++slot)
        if (WaveEditView* v = set->view(slot); v != nullptr && v->frame() != nullptr && !v->frame()->isHidden())
            familyShown = true;
    WaveEditView* time = set->view(ViewSet::time);
    // The time window takes the dropped window's geometry and is shown only when a dropped window
    // was visible and nothing of the family remains visible. It becomes active if a dropped window
    // was active; otherwise it is only redrawn.
    if (place != nullptr && !familyShown && time != nullptr && time->frame() != nullptr) {
        time->frame()->setGeometry(place->geometry());
        time->frame()->show();
        if (wasActive)
            activateView(time);
        else
            time->redraw();
    }
    scheduleDeferred();
}

void WaveWindows::clearDocument() {
    while (!viewSets_.empty()) removeViewSet(viewSets_.back().get());
    WaveEditView::setActiveView(nullptr);
    model_.clear();
    scheduleDeferred();
}

void WaveWindows::deleteViewSet(ViewSet* set) {
    // Deletes each slot's frame with its view, or a frameless view alone; the ViewSet itself is
    // freed by the unique_ptr that owns it.
    for (int slot = 0; slot < ViewSet::slotCount; ++slot)
        if (WaveEditView* v = set->view(slot)) {
            QWidget* f = v->frame();
            delete (f != nullptr ? f : static_cast<QWidget*>(v));
        }
}

WaveEditView* WaveWindows::openFamilyView(ViewSet* set, int slot, Waveform* waveform) {
    auto* view = new WaveEditView(model_, waveform, clipView_, zoomView_, statusView_);
    attach(view);
    // Not a window of the list: it is shown in its time window's place when chosen.
    view->frame()->setGeometry(-windowWidth - 1, cascade_.y(), windowWidth, windowHeight);
    view->frame()->hide();
    set->setView(slot, view);
    view->setViewSet(set);
    return view;
}

WaveEditView* WaveWindows::openEditWindow(Waveform* waveform, bool activate) {
    if (waveform == nullptr) return nullptr;
    auto set = std::make_unique<ViewSet>();
    auto* view = new WaveEditView(model_, waveform, clipView_, zoomView_, statusView_);
    attach(view);
    QMdiSubWindow* frame = view->frame();
    // Every window opened here becomes the time window of a new family, and its waveform's kind is
    // set to TimeSignal whatever it was.
    set->setView(ViewSet::time, view);
    waveform->kind = Waveform::TimeSignal;
    view->setViewSet(set.get());
    frame->setGeometry(cascade_.x(), cascade_.y(), windowWidth, windowHeight);
    frame->show();
    frame->raise();
    view->redraw();
    if (activate) activateView(view);
    // placeNext moves the cascade on for the next window; the set joins viewSets_ last, which
    // makes it the top set for activateTopView.
    placeNext();
    viewSets_.push_back(std::move(set));
    return view;
}

std::vector<const Waveform*> WaveWindows::openWindows(const std::vector<Waveform*>& waveforms) {
    // suffixes is indexed by a waveform's kind, which must lie above TimeSignal and below
    // slotCount to be looked up.
    static const char* const suffixes[ViewSet::slotCount] = {"", "_R", "_I", "_A", "_P"};
    // The time waveform a transform waveform belongs to, if the collection holds it.
    const auto sourceOf = [&waveforms](const Waveform* w) -> const Waveform* {
        // A waveform whose kind picks "_A" and whose name is "sig_A" has as its source the
        // collection's time waveform "sig"; a name without the suffix, or one that is only the
        // suffix, has none.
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
    // The first pass opens every waveform without a source as a new family, so the second pass can
    // find each family's time window by name.
    for (Waveform* w : waveforms) {
        if (w == nullptr) continue;
        // A window draws its samples, each column from its least to its greatest, not the
        // points the file kept.
        w->refreshScreenPoints();
        if (sourceOf(w) != nullptr) {
            family.push_back(w);
            continue;
        }
        // A waveform with a transform kind but no source opens as a time window (openEditWindow
        // sets its kind) and is listed in the answer.
        if (w->kind != Waveform::TimeSignal) unsourced.push_back(w);
        if (WaveEditView* v = openEditWindow(w, false)) last = v;
    }
    for (Waveform* w : family) {
        const Waveform* source = sourceOf(w);
        WaveEditView* time = findViewByName(source->name());
        ViewSet* set = time != nullptr ? time->viewSet() : nullptr;
        // A family member takes its slot only when the time window exists and the slot is still
        // free.
        if (set != nullptr && set->view(w->kind) == nullptr) {
            openFamilyView(set, w->kind, w);
            // A pair without its equation was edited: the time waveform is rebuilt from it
            // when shown, as before the document was saved.
            if ((w->kind == Waveform::RealPart || w->kind == Waveform::Amplitude) && !w->hasEquation())
                time->setUpToDate(false);
        } else {
            // A second waveform of the same name and kind: a window of its own.
            unsourced.push_back(w);
            if (WaveEditView* v = openEditWindow(w, false)) last = v;
        }
    }
    // The last window opened follows the zoom window and is activated; when no window was opened,
    // nothing is activated.
    if (last != nullptr) {
        last->followZoom();
        activateView(last);
    }
    return unsourced;
}

void WaveWindows::activateView(WaveEditView* view) {
    if (view == nullptr) return;
    if (QMdiSubWindow* f = view->frame()) {
        f->show();
        f->raise();
        area_->setActiveSubWindow(f);
    }
    // Focus is set even on a view that has no frame.
    view->setFocus(Qt::OtherFocusReason);
}

WaveEditView* WaveWindows::findViewByName(const std::string& name) const {
    // Every slot of every set is searched in list order, and the first name match wins.
    for (const auto& set : viewSets_)
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot))
                if (v->waveform() != nullptr && v->waveform()->nameEquals(name)) return v;
    return nullptr;
}

std::vector<WaveEditView*> WaveWindows::collectVisibleViews(bool includeMinimised) const {
    std::vector<WaveEditView*> views;
    for (const auto& set : viewSets_)
        for (int slot = 0; slot < ViewSet::slotCount; ++slot) {
            WaveEditView* v = set->view(slot);
            if (!shown(v)) continue;
            // With includeMinimised false, minimised frames are left out; views come in set order,
            // then slot order.
            if (includeMinimised || !v->frame()->isMinimized()) views.push_back(v);
        }
    return views;
}

WaveEditView* WaveWindows::neighbourView(WaveEditView* view) const {
    if (view == nullptr || view->viewSet() == nullptr) return nullptr;
    auto it =
        std::find_if(viewSets_.begin(), viewSets_.end(), [view](const auto& s) { return s.get() == view->viewSet(); });
    if (it == viewSets_.end()) return nullptr;
    const std::size_t i = std::size_t(it - viewSets_.begin());
    // The candidate is the set before this one, or the next one when this is first. When this is
    // the only set, front is this set itself and the answer is null.
    ViewSet* candidate =
        i > 0 ? viewSets_[i - 1].get() : (i + 1 < viewSets_.size() ? viewSets_[i + 1].get() : viewSets_.front().get());
    if (candidate == view->viewSet()) return nullptr;
    for (int slot = 0; slot < ViewSet::slotCount; ++slot)
        if (shown(candidate->view(slot))) return candidate->view(slot);
    // When no member is shown, the candidate's time view is answered, though it is hidden, or
    // null.
    return candidate->view(ViewSet::time);
}

void WaveWindows::activateTopView() {
    if (!viewSets_.empty()) {
        // The last set is the one added most recently, and its first shown slot becomes active;
        // with no sets, or none shown, the main window is activated instead.
        ViewSet* set = viewSets_.back().get();
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (shown(set->view(slot))) {
                activateView(set->view(slot));
                return;
            }
    }
    area_->window()->activateWindow();
}

void WaveWindows::activateCurrent() {
    if (WaveEditView* v = WaveEditView::activeView()) {
        activateView(v);
        return;
    }
    activateTopView();
}

void WaveWindows::placeNext() {
    const QSize client = area_->viewport()->size();
    int h = client.height();
    // A shown bottom window reserves a quarter of the height: for a client height of 800, the
    // cascade steps within 600.
    if (shown(clipView_) || shown(zoomView_) || shown(statusView_)) h = h - int(h * 0.25);
    cascade_.next(client.width(), h);
}

bool WaveWindows::cascade() {
    // Minimised windows are cascaded too, within the full client height, unlike placeNext; the
    // answer is always true.
    const std::vector<WaveEditView*> views = collectVisibleViews(true);
    if (views.empty()) return true;
    const QSize client = area_->viewport()->size();
    resetCascade();
    for (WaveEditView* v : views) {
        v->frame()->setGeometry(cascade_.x(), cascade_.y(), windowWidth, windowHeight);
        v->redraw();
        cascade_.next(client.width(), client.height());
    }
    return true;
}

bool WaveWindows::tile() {
    const std::vector<WaveEditView*> views = collectVisibleViews(false);
    const int n = int(views.size());
    if (n == 0) return true;
    resetCascade();
    std::vector<int> counts;
    // tileRows fills counts with the rows of each column and answers the number of columns.
    const int columns = WaveModel::tileRows(counts, n);
    const QSize client = area_->viewport()->size();
    const int w = client.width();
    int h = client.height();
    if (shown(clipView_) || shown(zoomView_) || shown(statusView_)) h = h - int(h * 0.25);
    // For a 1200 x 800 client with a bottom window shown and two columns of two rows each, h is
    // 600, each column is 600 wide and each row 300 high.
    const int columnWidth = w / columns;
    std::size_t next = 0;
    for (int i = 0; i < columns; ++i) {
        const int rowHeight = h / counts[std::size_t(i)];
        // next < views.size() stops the loop when counts add up to more rows than there are views.
        for (int j = 0; j < counts[std::size_t(i)] && next < views.size(); ++j, ++next) {
            views[next]->frame()->setGeometry(i * columnWidth, j * rowHeight, columnWidth, rowHeight);
            views[next]->redraw();
        }
    }
    return true;
}

WaveEditView* WaveWindows::createWaveform(const std::string& text, bool fetch) {
    BusyScope busy;
    std::string name = text;
    // After trimText, the name is cut to maxNameLength and then at its first space, so "wave one"
    // becomes "wave".
    trimText(name);
    name = name.substr(0, Waveform::maxNameLength);
    name = name.substr(0, name.find(' '));
    if (name.empty() || !isIdentifierName(name) || !model_.checkName(name)) {
        showError(QalixSession::invalidNameText);
        return nullptr;
    }
    // A name the document already has is refused, after the checks above.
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
    if (fetch && model_.engine() != nullptr) {
        const Waveform::Limits l = w->screenLimits();
        std::unique_ptr<DataPointList> list;
        // With keepLength, the waveform's current length is asked for; otherwise -1 is passed.
        const int wanted = w->keepLength ? l.last - l.first + 1 : -1;
        if (const char* error = model_.engine()->getVariable(name, &list, wanted)) {
            // A read error is shown, but the window still opens, with the reset samples.
            showError(error);
        } else if (list) {
            // The variable's whole length is the waveform's extent before its window is
            // made: the window's first undo entry is the waveform as it opens.
            const int n = list->count();
            w->setScreenLimits(l.first, l.first + n - 1, l.lower, l.upper);
            w->setViewRange(l.first, l.first + n - 1, l.upper, l.lower);
            DataPointList* raw = list.release();
            if (!w->setSamples(raw, 0, n - 1, true)) delete raw;
        }
    } else if (model_.engine() != nullptr && w->samples() != nullptr) {
        // The engine holds every waveform under its name: a name it takes no variable of
        // (a word of its language) makes no window, and the engine says why.
        if (const char* error = model_.engine()->putVariable(*w->samples(), name)) {
            std::string text = error;
            trimText(text);
            if (text.empty()) text = "The engine could not store a variable named " + name + ": choose another name";
            model_.deleteWaveform(w);
            showError(text);
            return nullptr;
        }
    }
    // Every waveform that passes the checks gets an active window as the time window of a new
    // family.
    return openEditWindow(w, true);
}

void WaveWindows::scheduleDeferred() {
    const bool pending =
        closePending_ || !setsToRemove_.empty() || !viewsToRemove_.empty() || model_.retiredCount() > 0;
    if (deferredPosted_ || !pending) return;
    deferredPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { runDeferred(); }, Qt::QueuedConnection);
}

void WaveWindows::runDeferred() {
    // The flag is cleared first, so a request made during this run can post another.
    deferredPosted_ = false;
    // Still in use: the next outermost return (or the end of the nested loop) posts again.
    if (inUse()) return;
    // The lists are moved out before any deletion, so entries added while deleting stay in the
    // members for a later run. Views go before sets, then the model's retired waveforms are
    // released, and closeDue comes last.
    const std::vector<QPointer<WaveEditView>> views = std::move(viewsToRemove_);
    viewsToRemove_.clear();
    for (const QPointer<WaveEditView>& v : views)
        if (v) {
            QWidget* f = v->frame();
            delete (f != nullptr ? f : static_cast<QWidget*>(v.data()));
        }
    std::vector<std::unique_ptr<ViewSet>> sets = std::move(setsToRemove_);
    setsToRemove_.clear();
    for (std::unique_ptr<ViewSet>& set : sets) deleteViewSet(set.get());
    model_.releaseRetired();
    if (closePending_) {
        closePending_ = false;
        emit closeDue();
    }
}
