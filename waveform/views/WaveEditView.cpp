/*
 * Implements the waveform editing window. It draws the trace with a crosshair cursor, an inverted
 * selection and a frame band, and turns mouse and keys into cursor moves, selections, freehand
 * strokes, tool input, zooming and placing. It also keeps the status window, the zoom window and
 * the family's other windows in step. File-scope pointers record the active, focused and last
 * defocused windows: a window becomes active in focusInEvent, and while it is claiming that role,
 * current() already lets readouts and zoom follow it. Figures are drawn in exclusive-or mode and
 * tracked by flags, so show and hide calls pair up. Edits end with an undo step, and undo restores
 * whole snapshots.
 */
#include "waveform/views/WaveEditView.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "waveform/BusyScope.h"
#include "waveform/DataPointList.h"
#include "waveform/QalixSession.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveformStack.h"
#include "waveform/views/CubicSpline.h"
#include "waveform/views/LinePort.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveZoomView.h"
#include <cstdio>
#include <optional>
#include "common/desktop/InputDialog.h"
#include "platform/views/VClipboard.h"
#include "waveform/CommandText.h"
#include "waveform/NumberFormats.h"
#include "waveform/Setup.h"
#include "waveform/views/ExprInput.h"

namespace {

// Shared by all windows. QPointer makes each read as null once its window is destroyed.
QPointer<WaveEditView> activeEditView;
QPointer<WaveEditView> focusEditView;
// The window that last lost focus; the next window to gain focus clears its active band.
QPointer<WaveEditView> defocusedEditView;
// Set through setZoomFollows. When off, followZoom and horizontal scrolling leave the zoom window
// alone, but vertical scrolling still marks it.
bool zoomFollowSwitch = true;

// Both scroll bars run from 0 to scrollRange; setScrollBars maps positions in the waveform into
// this range.
constexpr int scrollRange = 20000;

}  // namespace

WaveEditView* WaveEditView::activeView() { return activeEditView; }

void WaveEditView::setActiveView(WaveEditView* view) { activeEditView = view; }

WaveEditView* WaveEditView::focusView() { return focusEditView; }

bool WaveEditView::zoomFollows() { return zoomFollowSwitch; }

void WaveEditView::setZoomFollows(bool on) { zoomFollowSwitch = on; }

WaveEditView::WaveEditView(WaveModel& model, Waveform* waveform, WaveClipView* clip, WaveZoomView* zoom,
                           StatusView* status, QWidget* parent)
    : WaveView(model, waveform, parent),
      clip_(clip),
      zoom_(zoom),
      status_(status),
      toolPort_(std::make_unique<LinePort>(image_, backgroundColour_)) {
    setObjectName(QStringLiteral("WaveEditView"));
    // The crosshair colour always differs from the background: cyan normally, red on a cyan
    // background.
    cursorColour_ = backgroundColour_ == QColor(Qt::cyan) ? QColor(Qt::red) : QColor(Qt::cyan);
    // The placing colours are the background's RGB exclusive-ored with blue and with green, so
    // they stand apart from the background on the exclusive-or port.
    placeColourA_ = QColor::fromRgb(backgroundColour_.rgb() ^ QColor(Qt::blue).rgb());
    placeColourB_ = QColor::fromRgb(backgroundColour_.rgb() ^ QColor(Qt::green).rgb());
    showEquation(waveform_ != nullptr && waveform_->hasEquation());
    // Single and page steps start at 1; setScrollBars sets the real steps when a view is zoomed.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setRange(0, scrollRange);
        bar->setSingleStep(1);
        bar->setPageStep(1);
    }
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &WaveEditView::horizontalScrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &WaveEditView::verticalScrolled);
    // A waveform that is already zoomed opens with scroll bars matching its view range.
    if (holdsWaveform() && waveform_->zoomed()) {
        const Waveform::ViewRange v = waveform_->viewRange();
        setScrollBars(v.first, v.last, v.top, v.bottom);
    }
    // The status window takes this window's units once it is the active one (setUnits).
    publishSamples();
    // The samples reach the engine at once, and the window's first undo step is labelled New.
    pushUndo("New");
}

// Clears the zoom window's followed pointer only if it points at this window.
WaveEditView::~WaveEditView() {
    if (zoom_ && zoom_->followed() == this) zoom_->setFollowed(nullptr);
}

bool WaveEditView::mapPort(LinePort& port) const { return holdsWaveform() && port.mapWaveform(*waveform_); }

QRect WaveEditView::plotArea(int w, int h) const { return QRect(margin, margin, w - 2 * margin, h - 2 * margin); }

// An empty text means the engine took the samples; any other text is shown as an error.
void WaveEditView::publishSamples() {
    const std::string error = publishToEngine();
    if (!error.empty()) showError(error);
}

// ---- Figures -------------------------------------------------------------------------

void WaveEditView::drawCrosshair() {
    // The crosshair is drawn in exclusive-or mode, so drawing it again erases it; showCursor and
    // hideCursor pair the calls through cursorShown_. The vertical line sits at the cursor trace
    // point's x, the horizontal line at cursorY.
    std::int32_t x = 0, y = 0;
    waveform_->screenPoint(waveform_->cursorIndex(), x, y);
    const int cy = waveform_->cursorY();
    LinePort& p = *port_;
    if (!mapPort(p)) return;
    p.drawLine(x, 0, x, Waveform::H - 1, cursorColour_, LinePort::solid, LinePort::exclusiveOr);
    p.drawLine(0, cy, Waveform::W - 1, cy, cursorColour_, LinePort::solid, LinePort::exclusiveOr);
    p.close();
    viewport()->update();
}

void WaveEditView::showCursor() {
    // No crosshair is drawn when there is no waveform or no trace points.
    if (cursorShown_ || !holdsWaveform() || waveform_->screenPointCount() == 0) return;
    drawCrosshair();
    cursorShown_ = true;
}

void WaveEditView::hideCursor() {
    if (!cursorShown_) return;
    cursorShown_ = false;
    if (holdsWaveform()) drawCrosshair();
}

// A selection whose screen rectangle has no width or height, or cannot be found or mapped, is not
// inverted, and highlightShown_ keeps its value.
void WaveEditView::invertHighlight() {
    std::int32_t s, e, y1, y2;
    waveform_->selection(s, e, y1, y2);
    Waveform::Rect r;
    if (!waveform_->traceRect(s, e, y1, y2, r) || r.left == r.right || r.top == r.bottom) return;
    LinePort& p = *port_;
    if (!mapPort(p)) return;
    p.invertRect(r.left, r.top, r.right, r.bottom);
    p.close();
    highlightShown_ = !highlightShown_;
    viewport()->update();
}

// removeHighlight and showHighlight share the same inversion; each runs it only when the flag says
// it is needed.
void WaveEditView::removeHighlight() {
    if (highlightShown_ && holdsWaveform()) invertHighlight();
}

void WaveEditView::showHighlight() {
    if (!highlightShown_ && holdsWaveform()) invertHighlight();
}

// The band is margin-1 pixels wide on each side; margin 6, for example, gives 5 pixels. It is
// green for the active window and white otherwise.
void WaveEditView::drawFrameBand() {
    const int w = image_.width(), h = image_.height();
    const QColor band = active_ ? QColor(Qt::green) : QColor(Qt::white);
    const int b = margin - 1;
    port_->fillDevice(QRect(0, 0, w, b), band);
    port_->fillDevice(QRect(0, h - b, w, b), band);
    port_->fillDevice(QRect(0, 0, b, h), band);
    port_->fillDevice(QRect(w - b, 0, b, h), band);
    // The outline just outside the plotting area.
    port_->fillDevice(QRect(b, b, w - 2 * b, 1), Qt::black);
    port_->fillDevice(QRect(b, h - b - 1, w - 2 * b, 1), Qt::black);
    port_->fillDevice(QRect(b, b, 1, h - 2 * b), Qt::black);
    port_->fillDevice(QRect(w - b - 1, b, 1, h - 2 * b), Qt::black);
}

// The frame band is painted over the image the base class has just rendered.
void WaveEditView::render() {
    WaveView::render();
    drawFrameBand();
}

// After a render, the flags say nothing is on screen.
void WaveEditView::restoreFigures() {
    // The new image shows none of the old figures: the selection and the crosshair are
    // drawn again, a placing rectangle and a tool's rubber band are forgotten.
    highlightShown_ = false;
    placeShown_ = false;
    if (GraphicObj* t = tool()) t->forgetFigures(this);
    if (!holdsWaveform()) return;
    showHighlight();
    // cursorShown_ is cleared before showCursor, so the crosshair is drawn onto the fresh image
    // instead of being taken as already there.
    if (cursorShown_) {
        cursorShown_ = false;
        showCursor();
    }
}

// ---- Cursor and readouts -------------------------------------------------------------

int WaveEditView::clampedTrace(int logicalX) const {
    const int count = waveform_->screenPointCount();
    return std::clamp(waveform_->traceIndexOf(logicalX), 0, std::max(count - 1, 0));
}

// Goes from the cursor's trace point to its screen x, then to a sample index; paste inserts before
// this sample.
int WaveEditView::cursorSample() const {
    std::int32_t x = 0, y = 0;
    waveform_->screenPoint(waveform_->cursorIndex(), x, y);
    return waveform_->xToIndex(x);
}

// claiming_ is set only during focusInEvent, so readouts and the zoom window can follow a window
// before activeEditView points at it.
bool WaveEditView::current() const { return activeEditView == this || claiming_; }

// Sets the active pointer first, so current() holds for followZoom and setUnits at once.
void WaveEditView::takeActive() {
    setActiveView(this);
    followZoom();
    setUnits();
}

void WaveEditView::refreshCursorReadouts() {
    // Readouts reach the status window only from the current window.
    if (!status_ || !holdsWaveform() || !current()) return;
    double value = 0;
    std::int32_t sample = 0;
    waveform_->xReadout(waveform_->cursorIndex(), value, sample);
    status_->setCursorX(sample, value);
    status_->setCursorValue(waveform_->valueReadout(waveform_->cursorY()));
}

void WaveEditView::refreshSelectionReadouts() {
    if (!status_ || !holdsWaveform() || !current()) return;
    const Waveform::SelectionInfo info = waveform_->selectionInfo();
    status_->setSelection(info.length, info.extent, info.rate);
    status_->setSelectionDifference(info.amplitude);
}

// Out-of-range values wrap rather than clamp: trace -1 becomes count-1 and count becomes 0, and y
// -1 becomes H-1 and H becomes 0. With resetSelection, the selection shrinks to the cursor point,
// and its readouts are hidden except in zoom mode.
void WaveEditView::moveCursor(int traceIndex, int y, bool resetSelection, bool keepHidden) {
    if (!holdsWaveform()) return;
    if (!keepHidden) hideCursor();
    const int count = waveform_->screenPointCount();
    if (traceIndex < 0)
        traceIndex = count - 1;
    else if (traceIndex >= count)
        traceIndex = 0;
    if (y < 0)
        y = Waveform::H - 1;
    else if (y >= Waveform::H)
        y = 0;
    waveform_->setCursorIndex(traceIndex);
    waveform_->setCursorY(y);
    showCursor();
    refreshCursorReadouts();
    if (resetSelection) {
        waveform_->selectRange(traceIndex, traceIndex, y, y);
        refreshSelectionReadouts();
        if (status_ && current() && !model_.isZoomMode()) status_->hideSelectionReadouts();
    }
}

// The selection edge at the cursor moves by the difference to (t, y). The old highlight is removed
// before the selection changes, so the inversion clears the rectangle that is actually on screen.
void WaveEditView::dragSelectionTo(int t, int y) {
    const int ci = waveform_->cursorIndex(), cy = waveform_->cursorY();
    if (t == ci && y == cy) return;
    std::int32_t left, right, top, bottom;
    waveform_->moveSelectionEdge(t - ci, y - cy, ci, cy, left, right, top, bottom);
    removeHighlight();
    waveform_->selectRange(left, right, top, bottom);
    if (status_) status_->showSelectionReadouts();
    refreshSelectionReadouts();
    showHighlight();
    moveCursor(t, y, false, false);
}

// Time waveforms read in us, V and MHz. Other kinds read x in MHz and rate in us, with values in
// degrees for phase and V otherwise.
void WaveEditView::setUnits() {
    if (!status_ || !holdsWaveform() || !current()) return;
    status_->showCursorReadouts();
    status_->setKind(waveform_->kind);
    if (waveform_->kind == Waveform::TimeSignal) {
        status_->setXUnit("us");
        status_->setValueUnit("V");
        status_->setRateUnit("MHz");
    } else {
        status_->setXUnit("MHz");
        status_->setRateUnit("us");
        status_->setValueUnit(waveform_->kind == Waveform::Phase ? "Deg" : "V");
    }
    refreshCursorReadouts();
    refreshSelectionReadouts();
}

void WaveEditView::refreshReadouts() {
    refreshCursorReadouts();
    refreshSelectionReadouts();
}

void WaveEditView::setAmplitudeScale(double value) {
    if (!holdsWaveform()) return;
    waveform_->setAmplitudeScale(value);
    refreshCursorReadouts();
}

// ---- Waveform changes ----------------------------------------------------------------

void WaveEditView::followZoom() {
    // The zoom window shows the active window only: a hidden or background window that
    // changes leaves it alone.
    if (!zoomFollowSwitch || !zoom_ || !holdsWaveform() || !current()) return;
    BusyScope busy;
    zoom_->follow(waveform_);
    zoom_->setFollowed(this);
}

// Mouse tracking is turned on so the tool gets moves with no button held. The tool draws on
// toolPort_ in this window's colours.
void WaveEditView::startTool(GraphicObj* t) {
    if (t == nullptr || !holdsWaveform()) return;
    viewport()->setMouseTracking(true);
    t->start(this, waveform_, toolPort_.get(), backgroundColour_, traceColour_, LinePort::copy, LinePort::solid);
}

// A tool's edit drops the equation mark like any other sample edit.
void WaveEditView::toolChanged(bool redrawAfter) {
    showEquation(false);
    waveformChanged(true, redrawAfter);
}

// Returns false only when the engine gives back no samples. No waveform, no engine, an error
// (which is shown) or a replace all return true. A list that replaceSamples refuses is deleted
// here.
bool WaveEditView::fetchFromEngine() {
    if (!holdsWaveform() || model_.engine() == nullptr) return true;
    std::unique_ptr<DataPointList> list;
    if (const char* error = model_.engine()->getVariable(waveform_->name(), &list)) {
        showError(error);
        return true;
    }
    if (!holdsWaveform()) return true;
    if (list == nullptr || list->count() == 0) return false;
    const Waveform::Limits l = waveform_->screenLimits();
    DataPointList* raw = list.release();
    if (!replaceSamples(true, raw, l.first, l.last, false, true)) delete raw;
    return true;
}

// Readouts are refreshed after any extent change; the zoom window follows only when the window is
// redrawn.
void WaveEditView::setExtent(int first, int last, double lower, double upper, bool redrawAfter) {
    BusyScope busy;
    WaveView::setExtent(first, last, lower, upper, redrawAfter);
    refreshReadouts();
    if (redrawAfter) followZoom();
}

// Sets the flag and the window title. Only a time waveform with the flag set and some text shows
// its expression: "name := text" with auto update and "name = text" without. With the flag set and
// no text, the title is left as it was.
void WaveEditView::showEquation(bool flag) {
    if (!holdsWaveform()) return;
    waveform_->setHasEquation(flag);
    const QString name = QString::fromLatin1(waveform_->name().c_str());
    if (!flag) {
        setWindowTitle(name);
        return;
    }
    if (waveform_->expression().empty()) return;
    if (waveform_->kind != Waveform::TimeSignal) {
        setWindowTitle(name);
        return;
    }
    const std::string title = waveform_->name() + (waveform_->autoUpdate ? " := " : " = ") + waveform_->expression();
    setWindowTitle(QString::fromLatin1(title.c_str()));
}

// True when the family has no time window or its time window is up to date.
bool WaveEditView::timeCurrent() const {
    const WaveEditView* t = viewSet_ != nullptr ? viewSet_->view(ViewSet::time) : nullptr;
    return t == nullptr || t->upToDate_;
}

// setChanged may report a correction, which needs a redraw when redrawing is asked for. A real
// change marks the family's other views stale: views 1 to 4 for a time waveform, 3 and 4 for a
// real or imaginary part, and 1 and 2 for any other kind. In the two pair cases the time window,
// view 0, is marked out of date too.
void WaveEditView::waveformChanged(bool changed, bool redrawAfter) {
    if (!holdsWaveform()) return;
    const bool corrected = waveform_->setChanged(changed, redrawAfter);
    if (corrected && redrawAfter) redraw();
    if (!changed) return;
    if (redrawAfter && waveform_->autoScale) fitValueRange();
    // The family's views computed from what this waveform was are stale now. A pair's
    // equation is held by its first window: an edit of either half leaves the pair without
    // one, so nothing computes the edited samples again (Open included).
    if (viewSet_ == nullptr) return;
    switch (waveform_->kind) {
    case Waveform::TimeSignal:
        emit familyStale(viewSet_, {1, 2, 3, 4});
        break;
    case Waveform::RealPart:
    case Waveform::ImaginaryPart:
        emit familyStale(viewSet_, {3, 4});
        if (WaveEditView* f = viewSet_->view(ViewSet::realPart)) f->showEquation(false);
        if (WaveEditView* t = viewSet_->view(0)) t->setUpToDate(false);
        break;
    default:
        emit familyStale(viewSet_, {1, 2});
        if (WaveEditView* f = viewSet_->view(ViewSet::amplitude)) f->showEquation(false);
        if (WaveEditView* t = viewSet_->view(0)) t->setUpToDate(false);
        break;
    }
}

// ---- Scroll bars ---------------------------------------------------------------------

void WaveEditView::setScrollBars(int first, int last, double top, double bottom) {
    // settingBars_ stays set while values are written, so horizontalScrolled and verticalScrolled
    // ignore the valueChanged signals this triggers.
    settingBars_ = true;
    const Waveform::Limits l = waveform_->screenLimits();
    const QSize client = viewport()->size();
    const double span = double(last) - first;
    auto hpos = [&](double index) { return waveform_->firstIndexToScroll(index - l.first, span); };
    // No step is smaller than one pixel's share of the range: with scrollRange 20000 and a
    // 400-pixel viewport, base is 50.
    int base = std::max(scrollRange / std::max(client.width(), 1), 1);
    int d = hpos(last) - hpos(first);
    QScrollBar* h = horizontalScrollBar();
    // The horizontal single step is one sample's distance and the page is half the view's width.
    // The vertical step below is an eighth of the view's height and its page is half.
    h->setSingleStep(std::max(hpos(first + 1.0) - hpos(first), base));
    h->setPageStep(std::max(d / 2, base));
    h->setValue(hpos(first));
    auto vpos = [&](double value) { return waveform_->valueToScroll(value, top, bottom); };
    base = std::max(scrollRange / std::max(client.height(), 1), 1);
    d = vpos(bottom) - vpos(top);
    QScrollBar* v = verticalScrollBar();
    v->setSingleStep(std::max(d / 8, base));
    v->setPageStep(std::max(d / 2, base));
    v->setValue(vpos(top));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    settingBars_ = false;
}

// Scroll bars are shown only while zoomed: setScrollBars turns them on and zoomOut turns them off.
void WaveEditView::hideScrollBars() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The selection shrinks to the cursor point before the view moves, so no highlight stays at the
// old position.
void WaveEditView::scrollTo(int first, int last, double top, double bottom, bool markZoom) {
    removeHighlight();
    const int ci = waveform_->cursorIndex(), cy = waveform_->cursorY();
    waveform_->selectRange(ci, ci, cy, cy);
    waveform_->zoomTo(first, last, top, bottom);
    redraw();
    if (markZoom && zoom_) zoom_->markWindow(first, last, top, bottom);
    refreshCursorReadouts();
}

void WaveEditView::horizontalScrolled(int position) {
    if (settingBars_ || !holdsWaveform()) return;
    const Waveform::Limits l = waveform_->screenLimits();
    const Waveform::ViewRange v = waveform_->viewRange();
    const int span = v.last - v.first;
    // The view's width is kept by clamping the end and deriving first from it. With limits
    // 0..1000, span 100 and a position giving 950, last is 1000 and first is 900.
    int first = std::clamp(waveform_->scrollToFirstIndex(position, span), l.first, l.last);
    const int last = std::clamp(first + span, l.first, l.last);
    first = last - span;
    scrollTo(first, last, v.top, v.bottom, zoomFollowSwitch);
}

// The zoom window's rectangle follows a vertical scroll whatever the follow switch.
void WaveEditView::verticalScrolled(int position) {
    if (settingBars_ || !holdsWaveform()) return;
    const Waveform::ViewRange v = waveform_->viewRange();
    double top = v.top, bottom = v.bottom;
    // scrollValues moves top and bottom to the bar's position; the index range stays the same.
    waveform_->scrollValues(position, top, bottom);
    scrollTo(v.first, v.last, top, bottom, true);
}

// ---- Mouse and keys ------------------------------------------------------------------

void WaveEditView::setDrawingShape(bool over) {
    // The cross cursor shows only in draw or placing mode while the mouse is over the viewport.
    const bool drawing = model_.isDrawMode() || model_.isInsertMode();
    viewport()->setCursor(drawing && over ? Qt::CrossCursor : Qt::ArrowCursor);
}

bool WaveEditView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Enter)
        setDrawingShape(true);
    else if (event->type() == QEvent::Leave)
        setDrawingShape(false);
    return WaveView::viewportEvent(event);
}

void WaveEditView::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts anything; the viewport is updated even when the window has no
    // trace.
    if (event->button() != Qt::LeftButton) return;
    viewport()->update();
    if (!holdsWaveform() || waveform_->screenPointCount() == 0) return;
    // buttonDown_ is set before the port mapping is tried, so the release still sees this press
    // when mapping fails.
    buttonDown_ = true;
    GraphicObj* t = tool();
    if (!mapPort(*toolPort_)) return;
    moved_ = false;
    const QPoint device = event->position().toPoint();
    const QPoint l = toolPort_->toLogical(device);
    const int trace = clampedTrace(l.x());
    const int y = std::clamp(l.y(), 0, Waveform::H - 1);
    removeHighlight();
    hideCursor();
    // paintLock_ stays set until the release, which then calls redrawIfPending.
    paintLock_ = true;
    if (model_.isDrawMode()) {
        drawStart_ = l;
        // Starting at the extreme ints lets the first segment's min and max set the range; the
        // release applies drawnFirst_..drawnLast_.
        drawnFirst_ = INT_MAX;
        drawnLast_ = INT_MIN;
        if (t) t->buttonDown(device);
    } else if (model_.isInsertMode()) {
        placeStart_ = device;
        placeShown_ = false;
    }
    // The crosshair is already hidden, so moveCursor skips hiding it and draws it at the press
    // point, with the selection reset there.
    moveCursor(trace, y, true, true);
}

void WaveEditView::mouseMoveEvent(QMouseEvent* event) {
    GraphicObj* t = tool();
    // Without a button held, only a tool takes the move.
    if (!holdsWaveform() || (event->buttons() == Qt::NoButton && t == nullptr)) return;
    moved_ = true;
    const QPoint device = event->position().toPoint();
    if (!mapPort(*toolPort_)) return;
    const QPoint l = toolPort_->toLogical(device);
    const int y = std::clamp(l.y(), 0, Waveform::H - 1);
    // In draw mode every move reaches the tool or the freehand stroke. The grid is then drawn on
    // the tool port, and the cursor follows the mouse with an empty selection.
    if (model_.isDrawMode()) {
        hideCursor();
        if (t)
            t->mouseMove(device, event->buttons());
        else if (event->buttons() & Qt::LeftButton)
            extendStroke(l.x(), l.y());
        if (mapPort(*toolPort_)) {
            drawGrid(*toolPort_);
            toolPort_->close();
        }
        moveCursor(clampedTrace(l.x()), y, true, true);
    } else if (!(event->buttons() & Qt::LeftButton)) {
        return;
    } else if (model_.isInsertMode()) {
        updatePlaceRect(device.x(), device.y());
    } else {
        dragSelectionTo(clampedTrace(l.x()), y);
    }
}

void WaveEditView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        rightButtonRelease(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    GraphicObj* t = tool();
    if (!t) toolPort_->close();
    // wasDown means only a release that ends a press in this window commits anything.
    const bool wasDown = buttonDown_;
    buttonDown_ = false;
    paintLock_ = false;
    if (wasDown && holdsWaveform()) {
        if (t) {
            t->buttonUp(event->position().toPoint());
        } else if (model_.isDrawMode()) {
            // A click without movement draws nothing and adds no undo step. With movement, the
            // drawn range is applied, sent to the engine and recorded as Draw.
            if (moved_) {
                BusyScope busy;
                waveform_->applyDrawnPoints(drawnFirst_, drawnLast_);
                waveformChanged(true, true);
                followZoom();
                publishSamples();
                pushUndo("Draw");
            }
        } else if (model_.isZoomMode()) {
            // In zoom mode, the release zooms into the selection dragged since the press.
            zoomIn();
        } else if (model_.isInsertMode() && moved_) {
            insertLibraryWaveform();
            followZoom();
        }
    }
    setDrawingShape(true);
    redrawIfPending();
    WaveView::mouseReleaseEvent(event);
}

void WaveEditView::rightButtonRelease(QPoint position) {
    // The tool gets the release first. The window emits rightButtonReleased only when the left
    // button is up and the tool did not use the release. Escape arrives here with point (0, 0).
    bool used = false;
    if (GraphicObj* t = tool()) {
        used = t->rightButtonUp(position);
        if (!buttonDown_) redraw();
    }
    if (!buttonDown_ && !used) emit rightButtonReleased(position);
    updateUndoRedoState();
}

// Arrows without shift move the cursor and wrap at the edges through moveCursor. With shift they
// grow the selection but stop at the edges: Shift+Left at trace 0 does nothing. Other keys go to
// the base class and are not accepted here.
void WaveEditView::keyPressEvent(QKeyEvent* event) {
    if (!holdsWaveform() || waveform_->screenPointCount() == 0) {
        WaveView::keyPressEvent(event);
        return;
    }
    const int ci = waveform_->cursorIndex(), cy = waveform_->cursorY();
    const int last = waveform_->screenPointCount() - 1;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        if (shift) {
            if ((step < 0 && ci > 0) || (step > 0 && ci < last)) dragSelectionTo(ci + step, cy);
        } else {
            removeHighlight();
            moveCursor(ci + step, cy, true, false);
        }
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        if (shift) {
            if ((step < 0 && cy > 0) || (step > 0 && cy < Waveform::H - 1)) dragSelectionTo(ci, cy + step);
        } else {
            removeHighlight();
            moveCursor(ci, cy + step, true, false);
        }
        break;
    }
    case Qt::Key_Escape:
        rightButtonRelease(QPoint(0, 0));
        break;
    default:
        WaveView::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- Focus ---------------------------------------------------------------------------

void WaveEditView::focusInEvent(QFocusEvent*) {
    if (QMdiSubWindow* f = frame()) f->raise();
    // Focus returning to the window that already has it only raises its frame.
    if (focusEditView == this) return;
    // From here on this view is the one the zoom and status windows follow.
    claiming_ = true;
    // The window that lost focus last loses its green band and is redrawn, unless it is this one.
    if (defocusedEditView && defocusedEditView != this) {
        defocusedEditView->active_ = false;
        defocusedEditView->redraw();
        defocusedEditView = nullptr;
    }
    traceColour_ = activeTraceColour_;
    setUnits();
    WaveEditView* previous = activeEditView;
    if (previous != this) followZoom();
    // When focus comes from another window holding a waveform, that window's stale time waveform
    // is rebuilt first. This window's undo history is then cut with truncate(0) and restarts from
    // a Focus step.
    if (previous && previous != this && previous->holdsWaveform()) {
        previous->recomposePair();
        undo_->truncate(0);
        pushUndo("Focus");
    }
    emit domainChanged(holdsWaveform() && waveform_->kind == Waveform::TimeSignal);
    GraphicObj* t = tool();
    if (previous && previous != this && dynamic_cast<CubicSpline*>(t) != nullptr) {
        // The curve in progress there ends; the second release reaches the application,
        // which ends drawing mode.
        previous->rightButtonRelease(QPoint(0, 0));
        previous->rightButtonRelease(QPoint(0, 0));
    } else if (t) {
        startTool(t);
    }
    if (activeEditView != this) followZoom();
    // The shared pointers are set only now, after claiming_ let setUnits and followZoom act early;
    // claiming_ is cleared before the redraw.
    active_ = true;
    activeEditView = this;
    focusEditView = this;
    claiming_ = false;
    redraw();
    showCursor();
    updateUndoRedoState();
}

void WaveEditView::focusOutEvent(QFocusEvent*) {
    viewport()->update();
    // The window keeps active_ until another window takes focus and clears it through
    // defocusedEditView.
    defocusedEditView = this;
}

// ---- Editing commands: undo and redo, the clipboard, zoom, the expression, resampling,
// rebuilding a time waveform from a component pair, and the two edits made with the
// mouse (freehand strokes and placing a library waveform).

namespace {

// Tells of a nested loop of the view for its life.
class NestedLoop {
public:
    // Each object emits exactly one true when made and one false when destroyed; deleting copies
    // keeps the two signals paired.
    explicit NestedLoop(WaveEditView* view) : view_(view) { emit view_->nestedLoop(true); }
    ~NestedLoop() { emit view_->nestedLoop(false); }
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

private:
    WaveEditView* view_;
};

}  // namespace

void WaveEditView::undo() {
    // A curve still being drawn is a step of its own first.
    if (GraphicObj* t = tool()) t->finishFigure();
    if (holdsWaveform() && undo_->canUndo()) restoreSnapshot(*undo_->undo());
}

// Like undo, it closes an unfinished tool figure before the stack moves.
void WaveEditView::redo() {
    if (GraphicObj* t = tool()) t->finishFigure();
    if (holdsWaveform() && undo_->canRedo()) restoreSnapshot(*undo_->redo());
}

void WaveEditView::restoreSnapshot(const Waveform& snapshot) {
    removeHighlight();
    // The snapshot's own window rectangle may be of another size than this window's now.
    const Waveform::Rect own = waveform_->clientRect();
    waveform_->assignWhole(snapshot);
    waveform_->setClientRect(own.left, own.top, own.right, own.bottom);
    // The cursor and the selection are the snapshot's: the status window reads them out.
    refreshReadouts();
    updateUndoRedoState();
    showEquation(waveform_->hasEquation());
    // Only a time waveform with an equation is evaluated again; any other snapshot keeps its
    // samples exactly as stored.
    if (waveform_->hasEquation() && waveform_->kind == Waveform::TimeSignal) {
        evaluate(false);
    } else {
        // A transform window's text yields both windows of its pair at once: its own
        // samples come back as they were, and its time waveform is up to date again when
        // it was so then (it is not rebuilt from them, which would only come near it).
        publishSamples();
        // The time window takes the up-to-date flag the undo stack holds for the restored step.
        if (waveform_->kind != Waveform::TimeSignal && viewSet_ != nullptr)
            if (WaveEditView* t = viewSet_->view(ViewSet::time); t != nullptr && t != this)
                t->upToDate_ = undo_->currentTimeCurrent();
    }
    redraw();
    followZoom();
}

// Removes the selected sample range; samplesEdited then refreshes everything and records Delete.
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

// The screen points are rebuilt from the edited samples before the cursor is set on them, and the
// undo step is added last.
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

// The delete still runs when copy copied nothing.
void WaveEditView::cut() {
    copy();
    deleteSelection();
}

void WaveEditView::copy() {
    if (!holdsWaveform() || waveform_->samples() == nullptr) return;
    std::int32_t first, last;
    double v1, v2;
    waveform_->selectionSamples(first, last, v1, v2);
    // Nothing is copied without a selection wider than one sample or without a clip window.
    if (!(last > first) || !clip_) return;
    BusyScope busy;
    const DataPointList& samples = *waveform_->samples();
    const std::string text = NumberFormats::clipboardText(
        samples, first, last, [this](int percent) { emit progressText(NumberFormats::percentText(percent)); });
    emit progressText("");
    const Waveform::Limits l = waveform_->screenLimits();
    // The clip window shows the range from index 0: copying 40..90 shows 0..50.
    clip_->setExtent(0, last - first, l.lower, l.upper, false);
    clip_->setContents(samples, first, last, waveform_->expression());
    numora::VClipboard::Formats formats{{numora::VClipboard::text, text}};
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
    // An unparsable or empty list changes nothing.
    if (!list || list->count() < 1) return;
    BusyScope busy;
    std::int32_t first, last;
    double v1, v2;
    waveform_->selectionSamples(first, last, v1, v2);
    removeHighlight();
    int after;
    // Take selection 5..30: it is deleted and the list is inserted after 4. For 5..7, the span is
    // under four steps, so nothing is deleted and the list goes in before 5.
    if (last > first) {
        if (last - first >= 4) waveform_->deleteSamples(first, last);
        after = first - 1;
    } else {
        after = cursorSample() - 1;
    }
    const int count = list->count();
    waveform_->insertSamples(*list, 0, count - 1, after);
    samplesEdited("Paste");
    if (clip_) {
        // The clip window shows the pasted list, scaled to ±amplitude from the settings or ±1
        // without them.
        const double a = model_.settings() != nullptr ? model_.settings()->amplitude() : 1.0;
        clip_->setExtent(0, count - 1, -a, a, false);
        clip_->setContents(*list, 0, count - 1, "");
    }
}

void WaveEditView::selectAll() {
    if (!holdsWaveform() || waveform_->screenPointCount() == 0) return;
    removeHighlight();
    const int count = waveform_->screenPointCount();
    // The cursor ends on the last trace point at the bottom row, and the selection spans every
    // trace point and row.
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
    // Zooming needs a selection wider than one sample with two different values.
    if (!(last > first) || v1 == v2) return;
    BusyScope busy;
    // For example, v1 -0.5 and v2 3.0 give top 3.0 and bottom -0.5.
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
    // Only a zoomed waveform is zoomed out; the view returns to the screen limits and the scroll
    // bars go.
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
    // Cancel, empty text, or losing the waveform during the dialog leaves everything as it was.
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
    // The old values are saved so a failed evaluation can restore exactly what was there,
    // including having no text at all.
    const bool had = waveform_->hasEquation(), hadText = waveform_->hasExpressionText();
    const std::string old = waveform_->expression();
    const std::uint8_t oldAuto = waveform_->autoUpdate;
    const Waveform::EquationOrigin oldOrigin = waveform_->equationOrigin();
    waveform_->setExpression(*text);
    waveform_->autoUpdate = autoUpdate ? 1 : 0;
    // What the user typed runs as typed.
    waveform_->setEquationOrigin(Waveform::EquationOrigin::Typed);
    showEquation(true);
    // Success records an Equation undo step; the lines after it run only when evaluation failed or
    // stopped.
    if (evaluate(false)) {
        pushUndo("Equation");
        return;
    }
    if (!holdsWaveform()) return;
    // Failed or stopped, the waveform keeps the samples it had and so the equation (or
    // none) and title that go with them: nothing saves or runs again what never ran.
    if (hadText)
        waveform_->setExpression(old);
    else
        waveform_->clearExpression();
    waveform_->autoUpdate = oldAuto;
    waveform_->setEquationOrigin(oldOrigin);
    showEquation(had);
}

// Only a successful evaluation of the active window moves the zoom window to the new samples.
bool WaveEditView::evaluate(bool noRefresh, std::string* failure) {
    const bool ok = evaluateEquation(noRefresh, failure);
    if (ok && activeView() == this) followZoom();
    return ok;
}

void WaveEditView::resample(int first, int last) {
    if (!holdsWaveform() || waveform_->samples() == nullptr) return;
    BusyScope busy;
    // The resampled list is kept by setSamples on success and deleted here when refused. If no
    // list can be made, even the index range stays.
    std::unique_ptr<DataPointList> list = waveform_->samples()->resampled(first, last);
    if (!list) return;
    DataPointList* raw = list.release();
    if (!waveform_->setSamples(raw, first, last, true)) delete raw;
    setIndexRange(first, last, true);
}

void WaveEditView::recomposePair() {
    if (viewSet_ == nullptr) return;
    WaveEditView* time = viewSet_->view(ViewSet::time);
    // Only a stale, existing time window is rebuilt.
    if (time == nullptr || time->upToDate_ || !holdsWaveform()) return;
    const int k = waveform_->kind;
    // The time window itself rebuilds nothing: it stays out of date until a transform
    // window of the pair hands over.
    if (k == Waveform::TimeSignal) return;
    WaveEditView *a = nullptr, *b = nullptr;
    const char* form = nullptr;
    const bool realPair = viewSet_->view(ViewSet::realPart) && viewSet_->view(ViewSet::imaginaryPart);
    // Real/imaginary windows, and amplitude/phase windows when a real/imaginary pair exists,
    // rebuild from that pair. Otherwise amplitude and phase rebuild through ptr.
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
        // Counts of 256 and 256 give the time window indices 0..511.
        const int n = a->waveform_->sampleCount() + b->waveform_->sampleCount();
        char text[200];
        std::snprintf(text, sizeof text, form, a->waveform_->name().c_str(), b->waveform_->name().c_str());
        Waveform* tw = time->waveform_;
        const Waveform::Limits l = tw->screenLimits();
        time->setExtent(0, n - 1, l.lower, l.upper, false);
        const std::string old = tw->expression();
        tw->setExpression(text);
        time->showEquation(true);
        time->evaluate(true);
        time->fitValueRange();
        // Its text comes back for the expression entry, but the samples, rebuilt from an
        // edited pair, follow it no longer: nothing evaluates it over them (Open included).
        if (time->holdsWaveform()) {
            tw->setExpression(old);
            time->showEquation(false);
        }
    }
    // Marked up to date even when no pair was usable, so focus changes do not retry until the
    // window is marked stale.
    time->upToDate_ = true;
}

void WaveEditView::extendStroke(int x, int y) {
    if (!holdsWaveform() || !mapPort(*toolPort_)) return;
    // For example, a previous point at trace 12 and the mouse at trace 18 give lo 12 and hi 18;
    // columns 11..19 are erased, 10..20 are redrawn, and the drawn range grows to cover 12..18.
    const int t1 = clampedTrace(drawStart_.x()), t2 = clampedTrace(x);
    const int lo = std::min(t1, t2), hi = std::max(t1, t2);
    drawnFirst_ = std::min(drawnFirst_, lo);
    drawnLast_ = std::max(drawnLast_, hi);
    toolPort_->eraseColumns(lo - 1, hi + 1, *waveform_);
    waveform_->drawPointLine(drawStart_.x(), x, drawStart_.y(), y);
    toolPort_->drawTraceRange(lo - 2, hi + 2, waveform_->screenPoints(), traceColour_, LinePort::solid, LinePort::copy);
    toolPort_->close();
    viewport()->update();
    showEquation(false);
    std::int32_t px = x, py = 0;
    waveform_->screenPoint(t2, px, py);
    drawStart_ = QPoint(px, y);
}

// Drawn in exclusive-or mode, so calling this again removes the preview; placeShown_ flips on each
// call to match. The frame is drawn even when no library waveform is picked.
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

// The old preview is removed and the cursor moves to its former corner. A new preview appears only
// for a rectangle with width and height.
void WaveEditView::updatePlaceRect(int x, int y) {
    if (!holdsWaveform()) return;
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

// Scales the library waveform into the rectangle in logical coordinates and records it as one undo
// step.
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
