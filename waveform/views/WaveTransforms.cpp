// The D&SP commands: the companion windows of a time waveform (real and imaginary part,
// amplitude and phase) computed by the engine's transform scripts, the switching between
// the windows of one waveform, which share one place, and the two operations that apply
// a new block size or block amplitude to every window.
//
// A companion is named after its time waveform with "_R", "_I", "_A" or "_P"; names are
// at most 32 characters, so a time waveform whose name is longer than 30 has none (its
// companions would otherwise take its own name).
#include "waveform/views/WaveTransforms.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>

#include "waveform/BusyScope.h"
#include "waveform/DataPointList.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/ViewSet.h"
#include "common/desktop/CommandActions.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveEditView.h"

namespace {

const char* const suffixes[ViewSet::slotCount] = {"", "_R", "_I", "_A", "_P"};
constexpr std::size_t longestTimeName = Waveform::maxNameLength - 2;

// The finite value range of a view's samples (a flat one widened by 1 each way), which a
// transform window with auto-scale set is fitted to: a spectrum's values have nothing to
// do with the block amplitude.
void fitToSamples(WaveEditView* v) {
    const DataPointList* s = v->waveform()->samples();
    double lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; s != nullptr && i < s->count(); ++i) {
        const double x = s->data()[i];
        if (!std::isfinite(x)) continue;
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    }
    if (!any) return;
    if (!(hi > lo)) {
        lo -= 1;
        hi += 1;
    }
    v->setValueRange(lo, hi, true);
}

bool shown(const WaveEditView* v) { return v != nullptr && v->frame() != nullptr && !v->frame()->isHidden(); }

// Command texts: time to real and imaginary, time to amplitude and phase, and each pair
// from the other.
std::string timeToPair(bool realPair, const std::string& time) {
    return realPair ? "wnorm(wfft(" + time + "))" : "norm2(rtp(wfft(" + time + ")))";
}

std::string pairToPair(bool realPair, const std::string& a, const std::string& b) {
    return realPair ? "wnorm(ptr([" + a + " " + b + "]))" : "norm2(rtp([" + a + " " + b + "]))";
}

}  // namespace

WaveTransforms::WaveTransforms(WaveModel& model, WaveWindows& windows, QObject* parent)
    : QObject(parent), model_(model), windows_(windows) {}

WaveEditView* WaveTransforms::makeFamilyView(ViewSet* set, int slot, WaveEditView* time) {
    Waveform* tw = time->waveform();
    Waveform* w = model_.newWaveform();
    if (w == nullptr) return nullptr;
    w->kind = slot;
    w->resetSamples();
    w->setName(tw->name() + suffixes[slot]);
    w->autoScale = tw->autoScale;
    return windows_.openFamilyView(set, slot, w);
}

bool WaveTransforms::refreshPairView(WaveEditView* first, WaveEditView* second, const std::string& text, int count,
                                     std::string* failure) {
    if (first == nullptr || second == nullptr || !first->holdsWaveform() || !second->holdsWaveform()) return false;
    first->setIndexRange(0, std::max(count - 1, 0), false);
    first->waveform()->setExpression(text);
    first->showEquation(true);
    first->redraw();
    if (!first->evaluate(true, failure) || !first->holdsWaveform() || !second->holdsWaveform()) return false;
    const DataPointList* result = first->waveform()->samples();
    if (result == nullptr || result->count() < 2) return false;
    std::unique_ptr<DataPointList> copy = DataPointList::make(result->count());
    if (!copy) return false;
    std::copy(result->data(), result->data() + result->count(), copy->data());
    const int n = copy->count(), h = n / 2;
    first->setIndexRange(0, h - 1, false);
    first->replaceSamples(false, copy.get(), 0, h - 1, false, true);
    second->setIndexRange(0, n - h - 1, false);
    second->replaceSamples(false, copy.get(), h, n - 1, false, true);
    for (WaveEditView* v : {first, second})
        if (v->waveform()->autoScale) fitToSamples(v);
    // The command left both halves in the first window's name: the engine holds each
    // window's own samples, which the other pair and the equations read.
    for (WaveEditView* v : {first, second})
        if (const std::string error = v->publishToEngine(); !error.empty()) {
            if (failure != nullptr)
                *failure = error;
            else
                showError(error);
            return false;
        }
    return true;
}

void WaveTransforms::refreshFamilies(const std::vector<WaveEditView*>& named,
                                     const std::vector<WaveEditView*>& evaluated,
                                     const std::function<void(WaveEditView*, const std::string&)>& failed) {
    std::vector<ViewSet*> sets;
    for (WaveEditView* v : named)
        if (v->holdsWaveform() && v->waveform()->kind != Waveform::TimeSignal && v->viewSet() != nullptr &&
            std::find(sets.begin(), sets.end(), v->viewSet()) == sets.end())
            sets.push_back(v->viewSet());
    // The engine reads every waveform of those sets as the document holds it; a time
    // waveform evaluated just now holds its result already (a relation among them).
    for (ViewSet* set : sets)
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot); v != nullptr && v->holdsWaveform() &&
                                                   std::find(evaluated.begin(), evaluated.end(), v) == evaluated.end())
                v->publishToEngine();
    // A pair is computed only by the texts the D&SP commands give it: from its time
    // waveform first, then from the other pair. Another text read from a file is not run.
    for (const bool fromTime : {true, false})
        for (ViewSet* set : sets)
            for (const bool realPair : {true, false}) {
                const int s1 = realPair ? ViewSet::realPart : ViewSet::amplitude;
                WaveEditView* first = set->view(s1);
                WaveEditView* second = set->view(s1 + 1);
                WaveEditView* time = set->view(ViewSet::time);
                if (first == nullptr || second == nullptr || time == nullptr || !first->holdsWaveform() ||
                    !second->holdsWaveform() || !time->holdsWaveform() ||
                    std::find(named.begin(), named.end(), first) == named.end())
                    continue;
                std::string wanted;
                if (fromTime) {
                    wanted = timeToPair(realPair, time->waveform()->name());
                } else {
                    const int o1 = realPair ? ViewSet::amplitude : ViewSet::realPart;
                    WaveEditView* a = set->view(o1);
                    WaveEditView* b = set->view(o1 + 1);
                    if (a != nullptr && b != nullptr && a->holdsWaveform() && b->holdsWaveform())
                        wanted = pairToPair(realPair, a->waveform()->name(), b->waveform()->name());
                }
                if (wanted.empty() || first->waveform()->expression() != wanted) continue;
                std::string why;
                if (!refreshPairView(first, second, wanted, first->waveform()->sampleCount(), &why)) {
                    failed(first, why);
                    continue;
                }
                if (!realPair) second->setValueRange(-180.0, 180.0, true);
            }
}

bool WaveTransforms::showPair(bool realPair, bool first) {
    WaveEditView* active = WaveEditView::activeView();
    if (active == nullptr || !active->holdsWaveform() || active->viewSet() == nullptr) {
        showError(WaveEditView::selectWaveformText);
        return true;
    }
    ViewSet* set = active->viewSet();
    const int k = active->waveform()->kind;
    const int s1 = realPair ? ViewSet::realPart : ViewSet::amplitude, s2 = s1 + 1;
    if (k == (first ? s1 : s2)) return true;
    WaveEditView* time = set->view(ViewSet::time);
    if (time == nullptr || !time->holdsWaveform()) return true;
    if (time->waveform()->name().size() > longestTimeName) {
        showError("The waveform's name is too long for its transform windows: at most 30 characters");
        return true;
    }
    BusyScope busy;
    for (int slot : {s1, s2})
        if (set->view(slot) == nullptr && makeFamilyView(set, slot, time) == nullptr) {
            showError("Couldn't allocate waveform");
            return true;
        }
    WaveEditView* v1 = set->view(s1);
    WaveEditView* v2 = set->view(s2);
    bool ok = true;
    if (k == Waveform::TimeSignal) {
        const int count = time->waveform()->sampleCount();
        time->setIndexRange(0, std::max(nextPowerOfTwo(count), 1) - 1, true);
        time->publishSamples();
        ok = refreshPairView(v1, v2, timeToPair(realPair, time->waveform()->name()), time->waveform()->sampleCount());
    } else {
        // From the other pair, when both of its windows exist.
        const int o1 = realPair ? ViewSet::amplitude : ViewSet::realPart, o2 = o1 + 1;
        WaveEditView* a = set->view(o1);
        WaveEditView* b = set->view(o2);
        if ((k == o1 || k == o2) && a != nullptr && b != nullptr && a->holdsWaveform() && b->holdsWaveform()) {
            a->publishSamples();
            b->publishSamples();
            ok = refreshPairView(v1, v2, pairToPair(realPair, a->waveform()->name(), b->waveform()->name()),
                                 a->waveform()->sampleCount());
        }
    }
    if (!realPair && v2 != nullptr && v2->holdsWaveform()) v2->setValueRange(-180.0, 180.0, true);
    if (!ok) {
        // The engine printed its error; the pair goes with its waveforms.
        windows_.dropFamilyViews(set, {s1, s2});
        return true;
    }
    WaveEditView* wanted = first ? v1 : v2;
    WaveEditView* other = first ? v2 : v1;
    if (QMdiSubWindow* from = active->frame()) wanted->frame()->setGeometry(from->geometry());
    wanted->frame()->show();
    wanted->frame()->raise();
    windows_.activateView(wanted);
    if (active != wanted) active->frame()->hide();
    if (other != wanted) other->frame()->hide();
    emit expressionApplies(false);
    return true;
}

bool WaveTransforms::showRealImagViews(bool real) { return showPair(true, real); }

bool WaveTransforms::showAmplitudePhaseViews(bool amplitude) { return showPair(false, amplitude); }

bool WaveTransforms::showTimeOrAmplitude() {
    if (actions_ != nullptr && actions_->action("dspToolCommand")->isChecked()) return showAmplitudePhaseViews(true);
    return showTimeView();
}

bool WaveTransforms::showTimeView() {
    WaveEditView* active = WaveEditView::activeView();
    if (active == nullptr || !active->holdsWaveform() || active->viewSet() == nullptr) {
        showError(WaveEditView::selectWaveformText);
        return true;
    }
    if (active->waveform()->kind == Waveform::TimeSignal) return true;
    WaveEditView* time = active->viewSet()->view(ViewSet::time);
    if (time == nullptr) return true;
    BusyScope busy;
    active->recomposePair();
    if (QMdiSubWindow* from = active->frame()) time->frame()->setGeometry(from->geometry());
    time->frame()->show();
    time->frame()->raise();
    windows_.activateView(time);
    active->frame()->hide();
    emit expressionApplies(true);
    return true;
}

void WaveTransforms::refreshTransforms() {
    // Sets may leave the list while an engine call yields: the list is taken first.
    std::vector<ViewSet*> sets;
    std::vector<WaveView*> times;
    for (const auto& set : windows_.viewSets()) {
        sets.push_back(set.get());
        if (WaveEditView* time = set->view(ViewSet::time);
            time != nullptr && time->holdsWaveform() && time->waveform()->hasEquation())
            times.push_back(time);
    }
    // Equations a file brought that read more than plain arithmetic are asked about once
    // for all; those refused keep their samples.
    const std::vector<WaveView*> refused = WaveView::screenEquations(times);
    for (ViewSet* set : sets) {
        if (std::none_of(windows_.viewSets().begin(), windows_.viewSets().end(),
                         [set](const auto& s) { return s.get() == set; }))
            continue;
        WaveEditView* time = set->view(ViewSet::time);
        if (time == nullptr || !time->holdsWaveform() || !time->waveform()->hasEquation() ||
            std::find(refused.begin(), refused.end(), time) != refused.end())
            continue;
        // A transform window the user edited is what the family holds now: the time
        // waveform is rebuilt from it when shown, not evaluated over it.
        if (!time->upToDate()) continue;
        // The equation may read the time vector t, which the new settings changed. Its
        // transform windows are computed again from the result, not dropped as stale as
        // after an edit; a failed or stopped run leaves them with the samples they follow.
        if (!time->evaluate(true)) continue;
        for (const bool realPair : {true, false}) {
            const int s1 = realPair ? ViewSet::realPart : ViewSet::amplitude;
            WaveEditView* a = set->view(s1);
            WaveEditView* b = set->view(s1 + 1);
            if (a == nullptr || b == nullptr) continue;
            // A pair out of sight, or one the engine could not compute, is stale and goes.
            if (!time->holdsWaveform() || !(shown(a) || shown(b)) ||
                !refreshPairView(a, b, timeToPair(realPair, time->waveform()->name()),
                                 time->waveform()->sampleCount())) {
                windows_.dropFamilyViews(set, {s1, s1 + 1});
                continue;
            }
            if (!realPair) b->setValueRange(-180.0, 180.0, true);
        }
    }
}

void WaveTransforms::applyAmplitude(int) {
    BusyScope busy;
    refreshTransforms();
    const double amplitude = model_.settings() != nullptr ? model_.settings()->amplitude() : 1.0;
    for (const auto& set : windows_.viewSets())
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot)) v->setAmplitudeScale(amplitude);
    applySampleTime();
    model_.setAllFlags(true);
    if (WaveEditView* v = WaveEditView::activeView()) v->redraw();
    emit statesChanged();
}

void WaveTransforms::applySampleTime() {
    const double interval =
        model_.settings() != nullptr ? model_.settings()->timeInterval() : Setup::defaultTimeInterval();
    for (const auto& set : windows_.viewSets())
        for (int slot = 0; slot < ViewSet::slotCount; ++slot)
            if (WaveEditView* v = set->view(slot); v != nullptr && v->holdsWaveform()) {
                v->waveform()->setSampleTime(interval);
                v->refreshReadouts();
            }
}

bool WaveTransforms::resizeWaveformViews(const int* mode) {
    const std::int32_t count = model_.settings() != nullptr ? model_.settings()->numDataPts() : 2048;
    std::int64_t growth = 0;
    for (const auto& set : windows_.viewSets())
        if (WaveEditView* t = set->view(ViewSet::time))
            if (t->holdsWaveform()) growth += count - t->waveform()->sampleCount();
    // enoughMemory adds the 131072 bytes itself; a shrinking block needs no more than them.
    if (24 * growth + 131072 > 0 && !enoughMemory(std::max<std::int64_t>(24 * growth, 0))) {
        showError("Not Enough Memory For New Size !");
        return false;
    }
    BusyScope busy;
    WaveEditView* remembered = WaveEditView::activeView();
    if (remembered != nullptr && remembered->holdsWaveform() && remembered->waveform()->kind != Waveform::TimeSignal &&
        remembered->viewSet() != nullptr)
        remembered = remembered->viewSet()->view(ViewSet::time);
    std::vector<ViewSet*> sets;
    for (const auto& set : windows_.viewSets()) sets.push_back(set.get());
    for (ViewSet* set : sets) {
        WaveEditView* t = set->view(ViewSet::time);
        if (t == nullptr) continue;
        if (!t->upToDate())
            for (int slot = ViewSet::realPart; slot < ViewSet::slotCount; ++slot)
                if (WaveEditView* companion = set->view(slot)) {
                    companion->recomposePair();
                    break;
                }
        const int before = t->holdsWaveform() ? t->waveform()->sampleCount() : count;
        if (mode != nullptr && *mode == 1)
            t->resample(0, count - 1);
        else
            t->setIndexRange(0, count - 1, false);
        // Transform windows computed from the old samples are stale: the pairs go, and the
        // time window comes back in the place of one that was shown. The engine holds the
        // new samples, as after an edit.
        if (t->holdsWaveform() && t->waveform()->sampleCount() != before) {
            t->waveformChanged(true, false);
            t->publishSamples();
        }
        t->redraw();
        if (QMdiSubWindow* f = t->frame()) f->show();
    }
    emit expressionApplies(true);
    if (remembered != nullptr) windows_.activateView(remembered);
    emit statesChanged();
    return true;
}
