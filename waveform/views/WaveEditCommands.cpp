// The editing commands of a waveform window: undo and redo, the clipboard, zoom, the
// expression, resampling, rebuilding a time waveform from a component pair, and the two
// edits made with the mouse (freehand strokes and placing a library waveform).
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/desktop/InputDialog.h"
#include "platform/views/VClipboard.h"
#include "waveform/BusyScope.h"
#include "waveform/CommandText.h"
#include "waveform/DataPointList.h"
#include "waveform/NumberFormats.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveformStack.h"
#include "waveform/views/ExprInput.h"
#include "waveform/views/LinePort.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

namespace {

// Tells of a nested loop of the view for its life.
class NestedLoop {
public:
    // Emits nestedLoop(true) when constructed and nestedLoop(false) when destroyed, so every
    // return path of the command holding it reports the loop's end. Copying is deleted so that no
    // copy emits a second false.
    explicit NestedLoop(WaveEditView* view) : view_(view) { emit view_->nestedLoop(true); }
    ~NestedLoop() { emit view_->nestedLoop(false); }
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

private:
    WaveEditView* view_;
};

}  // namespace

// Does nothing without a waveform or with nothing to undo. Otherwise the stack's snapshot replaces
// the waveform whole.
void WaveEditView::undo() {
    if (holdsWaveform() && undo_->canUndo()) restoreSnapshot(*undo_->undo());
}

void WaveEditView::redo() {
    if (holdsWaveform() && undo_->canRedo()) restoreSnapshot(*undo_->redo());
}

void WaveEditView::restoreSnapshot(const Waveform& snapshot) {
    removeHighlight();
    // The snapshot's own window rectangle may be of another size than this window's now.
    const Waveform::Rect own = waveform_->clientRect();
    waveform_->assignWhole(snapshot);
    waveform_->setClientRect(own.left, own.top, own.right, own.bottom);
    updateUndoRedoState();
    showEquation(waveform_->hasEquation());
    // A snapshot with an equation gets its samples back by evaluating again. One without an
    // equation has its stored samples sent to the engine as they are.
    if (waveform_->hasEquation())
        evaluate(false);
    else
        publishSamples();
    redraw();
    followZoom();
}

void WaveEditView::deleteSelection() {
    if (!holdsWaveform()) return;
    BusyScope busy;
    std::int32_t first, last;
    double v1, v2;
    waveform_->selectionSamples(first, last, v1, v2);
    removeHighlight();
    waveform_->deleteSamples(first, last);
    samplesEdited("Delete");
}

// Runs after every edit of the samples themselves. The screen points are rebuilt before the cursor
// is placed on them, and the undo step is pushed last, after the window and zoom window are
// updated.
void WaveEditView::samplesEdited(const char* label) {
    // The samples no longer follow the equation; the cursor comes back with an empty
    // selection, and the engine, the window and the zoom window follow.
    showEquation(false);
    waveformChanged(true, true);
    waveform_->computeScreenPoints();
    moveCursor(waveform_->cursorIndex(), waveform_->cursorY(), true, false);
    publishSamples();
    redraw();
    followZoom();
    pushUndo(label);
}

// copy returns early on an empty selection or with no clip window, but deleteSelection still runs.
void WaveEditView::cut() {
    copy();
    deleteSelection();
}

void WaveEditView::copy() {
    if (!holdsWaveform() || waveform_->samples() == nullptr) return;
    std::int32_t first, last;
    double v1, v2;
    waveform_->selectionSamples(first, last, v1, v2);
    // An empty selection (last not above first) or no clip window copies nothing and leaves both
    // the clipboard and the clip window alone.
    if (!(last > first) || !clip_) return;
    BusyScope busy;
    const DataPointList& samples = *waveform_->samples();
    const std::string text = NumberFormats::clipboardText(
        samples, first, last, [this](int percent) { emit progressText(NumberFormats::percentText(percent)); });
    emit progressText("");
    const Waveform::Limits l = waveform_->screenLimits();
    // The clip window shows the copied range based at index 0. For example, samples 100..250
    // become 0..150, shown within this window's value limits.
    clip_->setExtent(0, last - first, l.lower, l.upper, false);
    clip_->setContents(samples, first, last, waveform_->expression());
    numora::VClipboard::Formats formats{{numora::VClipboard::text, text}};
    // The exact list goes on the clipboard only when the clip window holds samples after
    // setContents. The text form is always offered.
    if (const DataPointList* held = clip_->samples()) formats[clipboardFormat] = held->toClipboard();
    if (!numora::VClipboard::set(formats)) showError("Clipboard copy failed");
    emit statesChanged();
}

void WaveEditView::paste() {
    if (!holdsWaveform() || waveform_->samples() == nullptr) return;
    std::unique_ptr<DataPointList> list;
    // The archived list (exact values) before the text; both come from outside.
    if (std::optional<std::string> archived = numora::VClipboard::get(clipboardFormat)) {
        list = DataPointList::fromClipboard(*archived);
        if (!list) {
            showError("The waveform on the clipboard is damaged; nothing was pasted.");
            return;
        }
    } else if (std::optional<std::string> text = numora::VClipboard::get(numora::VClipboard::text)) {
        list = NumberFormats::parseClipboardText(
            *text, [this](int percent) { emit progressText(NumberFormats::percentText(percent)); });
        emit progressText("");
    }
    // A list that failed to parse, or that is empty, leaves the waveform untouched.
    if (!list || list->count() < 1) return;
    BusyScope busy;
    std::int32_t first, last;
    double v1, v2;
    waveform_->selectionSamples(first, last, v1, v2);
    removeHighlight();
    int after;
    // With a selection, a wide one is replaced. For example, selection 10..20 is deleted and
    // insertion goes after 9, so the list starts at 10. A selection spanning fewer than four steps
    // is kept, and the list goes in front of it. With no selection, the list goes in before the
    // cursor's sample.
    if (last > first) {
        if (last - first >= 4) waveform_->deleteSamples(first, last);
        after = first - 1;
    } else {
        after = cursorSample() - 1;
    }
    const int count = list->count();
    waveform_->insertSamples(*list, 0, count - 1, after);
    samplesEdited("Paste");
    // The clip window then shows what was pasted, scaled to the settings' amplitude, or ±1 without
    // settings.
    if (clip_) {
        const double a = model_.settings() != nullptr ? model_.settings()->amplitude() : 1.0;
        clip_->setExtent(0, count - 1, -a, a, false);
        clip_->setContents(*list, 0, count - 1, "");
    }
}

void WaveEditView::selectAll() {
    // The cursor moves to the last trace point on the bottom row. The selection covers every trace
    // point and row, and its sample range is the screen limits with upper before lower.
    if (!holdsWaveform() || waveform_->screenPointCount() == 0) return;
    removeHighlight();
    const int count = waveform_->screenPointCount();
    moveCursor(count - 1, Waveform::H - 1, true, false);
    const Waveform::Limits l = waveform_->screenLimits();
    waveform_->setSelection(0, count - 1, 0, Waveform::H - 1);
    waveform_->setSelectionSamples(l.first, l.last, l.upper, l.lower);
    showHighlight();
    if (status_) status_->showSelectionReadouts();
    refreshSelectionReadouts();
}

void WaveEditView::zoomIn() {
    if (!holdsWaveform()) return;
    std::int32_t first, last;
    double v1, v2;
    waveform_->selectionSamples(first, last, v1, v2);
    // A selection only one sample wide, or with no height in value, is not zoomed.
    if (!(last > first) || v1 == v2) return;
    BusyScope busy;
    // Whichever way the selection was dragged, top is the larger value: v1 2.0 and v2 -1.0 give
    // top 2.0 and bottom -1.0.
    const double top = std::max(v1, v2), bottom = std::min(v1, v2);
    removeHighlight();
    setScrollBars(first, last, top, bottom);
    waveform_->zoomTo(first, last, top, bottom);
    moveCursor(0, 0, true, false);
    redraw();
    waveform_->setZoomed(true);
    if (zoomFollows() && zoom_) zoom_->markWindow(first, last, top, bottom);
    emit statesChanged();
}

void WaveEditView::zoomOut() {
    // Returns the view to the full screen limits and hides the scroll bars. If the zoom window
    // follows, its mark widens back to the whole range.
    if (!holdsWaveform() || !waveform_->zoomed()) return;
    removeHighlight();
    moveCursor(0, 0, true, false);
    hideScrollBars();
    const Waveform::Limits l = waveform_->screenLimits();
    waveform_->zoomTo(l.first, l.last, l.upper, l.lower);
    redraw();
    waveform_->setZoomed(false);
    refreshCursorReadouts();
    if (zoomFollows() && zoom_) zoom_->markWindow(l.first, l.last, l.upper, l.lower);
    emit statesChanged();
}

void WaveEditView::editEquation() {
    if (!holdsWaveform()) return;
    const char* prompt = "Enter an expression";
    bool autoUpdate = waveform_->autoUpdate != 0;
    std::optional<std::string> text;
    // The dialog runs a loop of its own while this command is on the stack.
    NestedLoop loop(this);
    if (relationsEnabled_) {
        std::optional<std::string> current;
        if (!waveform_->expression().empty()) current = waveform_->expression();
        text = ExprInput::ask(prompt, current, autoUpdate, "Auto Update", this);
    } else {
        text = numora::InputDialog::ask(prompt, waveform_->expression(), this, 10, 10, {});
        autoUpdate = false;
    }
    // A cancelled or empty entry ends the command with nothing changed. So does the window losing
    // its waveform while the dialog ran.
    if (!text || text->empty() || !holdsWaveform()) return;
    // Refused before anything changes: one expression only, on one engine line.
    if (!CommandText::singleExpression(*text)) {
        showError(CommandText::notOneExpression);
        return;
    }
    if (!QalixSession::commandFits(*text, waveform_->name().c_str(), autoUpdate)) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "The expression is too long: the engine reads lines of at most %zu characters",
                      QalixSession::maxLineChars);
        showError(message);
        return;
    }
    BusyScope busy;
    const bool had = waveform_->hasEquation();
    const std::string old = waveform_->expression();
    const std::uint8_t oldAuto = waveform_->autoUpdate;
    waveform_->setExpression(*text);
    waveform_->autoUpdate = autoUpdate ? 1 : 0;
    showEquation(true);
    // Success records the new equation as an undo step. On failure, an earlier different equation
    // is put back; in every other case the window loses its equation mark, including when the same
    // text was entered again.
    if (evaluate(false)) {
        pushUndo("Equation");
        return;
    }
    if (!holdsWaveform()) return;
    if (had && old != *text) {
        waveform_->setExpression(old);
        waveform_->autoUpdate = oldAuto;
        showEquation(true);
    } else {
        showEquation(false);
    }
}

// The zoom window follows the new samples only after a successful evaluation, and only for the
// active window.
bool WaveEditView::evaluate(bool noRefresh, std::string* failure) {
    const bool ok = evaluateEquation(noRefresh, failure);
    if (ok && activeView() == this) followZoom();
    return ok;
}

void WaveEditView::reevaluate() {
    BusyScope busy;
    evaluate(false);
}

void WaveEditView::resample(int first, int last) {
    if (!holdsWaveform() || waveform_->samples() == nullptr) return;
    BusyScope busy;
    // When setSamples accepts the new list it is not deleted here; when it refuses, it is deleted.
    // If no list can be made, even the index range stays as it was.
    std::unique_ptr<DataPointList> list = waveform_->samples()->resampled(first, last);
    if (!list) return;
    DataPointList* raw = list.release();
    if (!waveform_->setSamples(raw, first, last, true)) delete raw;
    setIndexRange(first, last, true);
}

void WaveEditView::recomposePair() {
    if (viewSet_ == nullptr) return;
    WaveEditView* time = viewSet_->view(ViewSet::time);
    // Runs only when the family's time window exists and is out of date.
    if (time == nullptr || time->upToDate_ || !holdsWaveform()) return;
    const int k = waveform_->kind;
    WaveEditView *a = nullptr, *b = nullptr;
    const char* form = nullptr;
    const bool realPair = viewSet_->view(ViewSet::realPart) && viewSet_->view(ViewSet::imaginaryPart);
    // Real or imaginary windows use the real/imaginary pair. So do amplitude/phase windows when a
    // real/imaginary pair also exists. Otherwise an amplitude/phase window uses its own pair
    // through ptr.
    if (k == Waveform::RealPart || k == Waveform::ImaginaryPart ||
        ((k == Waveform::Amplitude || k == Waveform::Phase) && realPair)) {
        a = viewSet_->view(ViewSet::realPart);
        b = viewSet_->view(ViewSet::imaginaryPart);
        form = "wnorm(wifft([%s %s]))";
    } else if (k == Waveform::Amplitude || k == Waveform::Phase) {
        a = viewSet_->view(ViewSet::amplitude);
        b = viewSet_->view(ViewSet::phase);
        form = "wnorm(wifft(ptr([%s %s])))";
    }
    if (a && b && a->holdsWaveform() && b->holdsWaveform() && time->holdsWaveform()) {
        BusyScope busy;
        a->publishSamples();
        b->publishSamples();
        // The time window's index range is the sum of both halves' counts. For example, 512 and
        // 512 give indices 0..1023.
        const int n = a->waveform_->sampleCount() + b->waveform_->sampleCount();
        char text[200];
        std::snprintf(text, sizeof text, form, a->waveform_->name().c_str(), b->waveform_->name().c_str());
        Waveform* tw = time->waveform_;
        const Waveform::Limits l = tw->screenLimits();
        time->setExtent(0, n - 1, l.lower, l.upper, false);
        // The built expression is set only for this one evaluation. The old text and equation flag
        // come back afterwards.
        const std::string old = tw->expression();
        const bool oldFlag = tw->hasEquation();
        tw->setExpression(text);
        time->showEquation(true);
        time->evaluate(true);
        time->fitValueRange();
        if (time->holdsWaveform()) {
            tw->setExpression(old);
            time->showEquation(oldFlag);
        }
    }
    // The time window is marked up to date even when no pair could be used, so this does not run
    // again until the window is marked stale.
    time->upToDate_ = true;
}

void WaveEditView::extendStroke(int x, int y) {
    if (!holdsWaveform() || !mapPort(*toolPort_)) return;
    const int t1 = clampedTrace(drawStart_.x()), t2 = clampedTrace(x);
    const int lo = std::min(t1, t2), hi = std::max(t1, t2);
    drawnFirst_ = std::min(drawnFirst_, lo);
    drawnLast_ = std::max(drawnLast_, hi);
    // Columns one either side of the segment are erased and two either side are redrawn. For
    // example, traces 35..40 erase 34..41 and redraw 33..42, so the joins to neighbouring segments
    // come back.
    toolPort_->eraseColumns(lo - 1, hi + 1, *waveform_);
    waveform_->drawPointLine(drawStart_.x(), x, drawStart_.y(), y);
    toolPort_->drawTraceRange(lo - 2, hi + 2, waveform_->screenPoints(), traceColour_, LinePort::solid, LinePort::copy);
    toolPort_->close();
    viewport()->update();
    showEquation(false);
    std::int32_t px = x, py = 0;
    waveform_->screenPoint(t2, px, py);
    // The next segment starts at the trace point's screen x rather than the raw mouse x, with the
    // mouse's y.
    drawStart_ = QPoint(px, y);
}

// Both figures are drawn in exclusive-or mode, so a second call over the same rectangle takes them
// off again. placeShown_ flips on each call to track this. The dotted frame is drawn even when no
// library waveform is picked.
void WaveEditView::drawPlacePreview() {
    Waveform* library = model_.libraryWaveform();
    const QRect r = placeRect_.normalized();
    if (library != nullptr &&
        toolPort_->setMapping(r.x(), r.y(), r.width(), r.height(), 0, 0, Waveform::W, Waveform::H))
        toolPort_->drawTrace(library->screenPoints(), placeColourA_, LinePort::solid, LinePort::exclusiveOr);
    if (toolPort_->open()) toolPort_->drawFrame(r, placeColourB_, LinePort::dotted, LinePort::exclusiveOr);
    toolPort_->close();
    placeShown_ = !placeShown_;
    viewport()->update();
}

void WaveEditView::updatePlaceRect(int x, int y) {
    if (!holdsWaveform()) return;
    // The old preview is removed first, and the cursor goes to its old corner. A new preview is
    // drawn only when the rectangle has both width and height; otherwise none is shown.
    if (placeShown_) {
        drawPlacePreview();
        const QPoint corner = toLogical(placeRect_.bottomRight());
        moveCursor(clampedTrace(corner.x()), std::clamp(corner.y(), 0, Waveform::H - 1), false, false);
    }
    placeRect_ = QRect(placeStart_, QPoint(x, y));
    if (x != placeStart_.x() && y != placeStart_.y())
        drawPlacePreview();
    else
        placeShown_ = false;
}

// Scales the library waveform into the dragged rectangle in logical coordinates and records the
// result as a single undo step.
void WaveEditView::insertLibraryWaveform() {
    Waveform* library = model_.libraryWaveform();
    if (!holdsWaveform() || library == nullptr) return;
    BusyScope busy;
    // Dragged either way, the rectangle's top holds the larger values.
    const QRect r = placeRect_.normalized();
    const QPoint a = toLogical(r.topLeft()), b = toLogical(r.bottomRight());
    Waveform::Rect rect;
    rect.left = a.x();
    rect.top = a.y();
    rect.right = b.x();
    rect.bottom = b.y();
    waveform_->placeScaled(library, rect);
    waveform_->computeScreenPoints();
    showEquation(false);
    waveformChanged(true, true);
    publishSamples();
    redraw();
    pushUndo("Insert library waveform");
}
