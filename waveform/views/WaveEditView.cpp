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

namespace {

QPointer<WaveEditView> activeEditView;
QPointer<WaveEditView> focusEditView;
QPointer<WaveEditView> defocusedEditView;
bool zoomFollowSwitch = true;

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
    cursorColour_ = backgroundColour_ == QColor(Qt::cyan) ? QColor(Qt::red) : QColor(Qt::cyan);
    placeColourA_ = QColor::fromRgb(backgroundColour_.rgb() ^ QColor(Qt::blue).rgb());
    placeColourB_ = QColor::fromRgb(backgroundColour_.rgb() ^ QColor(Qt::green).rgb());
    showEquation(waveform_ != nullptr && waveform_->hasEquation());
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setRange(0, scrollRange);
        bar->setSingleStep(1);
        bar->setPageStep(1);
    }
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &WaveEditView::horizontalScrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &WaveEditView::verticalScrolled);
    if (holdsWaveform() && waveform_->zoomed()) {
        const Waveform::ViewRange v = waveform_->viewRange();
        setScrollBars(v.first, v.last, v.top, v.bottom);
    }
    setUnits();
    if (status_) status_->showCursorReadouts();
    publishSamples();
    pushUndo("New");
}

WaveEditView::~WaveEditView() {
    if (zoom_ && zoom_->followed() == this) zoom_->setFollowed(nullptr);
}

bool WaveEditView::mapPort(LinePort& port) const { return holdsWaveform() && port.mapWaveform(*waveform_); }

QRect WaveEditView::plotArea(int w, int h) const { return QRect(margin, margin, w - 2 * margin, h - 2 * margin); }

void WaveEditView::publishSamples() {
    const std::string error = publishToEngine();
    if (!error.empty()) showError(error);
}

// ---- Figures -------------------------------------------------------------------------

void WaveEditView::drawCrosshair() {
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
    if (cursorShown_ || !holdsWaveform() || waveform_->screenPointCount() == 0) return;
    drawCrosshair();
    cursorShown_ = true;
}

void WaveEditView::hideCursor() {
    if (!cursorShown_) return;
    cursorShown_ = false;
    if (holdsWaveform()) drawCrosshair();
}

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

void WaveEditView::removeHighlight() {
    if (highlightShown_ && holdsWaveform()) invertHighlight();
}

void WaveEditView::showHighlight() {
    if (!highlightShown_ && holdsWaveform()) invertHighlight();
}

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

void WaveEditView::render() {
    WaveView::render();
    drawFrameBand();
}

void WaveEditView::restoreFigures() {
    // The new image shows none of the old figures: the selection and the crosshair are
    // drawn again, a placing rectangle and a tool's rubber band are forgotten.
    highlightShown_ = false;
    placeShown_ = false;
    if (GraphicObj* t = tool()) t->forgetFigures(this);
    if (!holdsWaveform()) return;
    showHighlight();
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

int WaveEditView::cursorSample() const {
    std::int32_t x = 0, y = 0;
    waveform_->screenPoint(waveform_->cursorIndex(), x, y);
    return waveform_->xToIndex(x);
}

void WaveEditView::refreshCursorReadouts() {
    if (!status_ || !holdsWaveform()) return;
    double value = 0;
    std::int32_t sample = 0;
    waveform_->xReadout(waveform_->cursorIndex(), value, sample);
    status_->setCursorX(sample, value);
    status_->setCursorValue(waveform_->valueReadout(waveform_->cursorY()));
}

void WaveEditView::refreshSelectionReadouts() {
    if (!status_ || !holdsWaveform()) return;
    const Waveform::SelectionInfo info = waveform_->selectionInfo();
    status_->setSelection(info.length, info.extent, info.rate);
    status_->setSelectionDifference(info.amplitude);
}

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
        if (status_ && !model_.isZoomMode()) status_->hideSelectionReadouts();
    }
}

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

void WaveEditView::setUnits() {
    if (!status_ || !holdsWaveform()) return;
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

void WaveEditView::setAmplitudeScale(double value) {
    if (!holdsWaveform()) return;
    waveform_->setAmplitudeScale(value);
    refreshCursorReadouts();
}

// ---- Waveform changes ----------------------------------------------------------------

void WaveEditView::followZoom() {
    if (!zoomFollowSwitch || !zoom_ || !holdsWaveform()) return;
    BusyScope busy;
    zoom_->follow(waveform_);
    zoom_->setFollowed(this);
}

void WaveEditView::startTool(GraphicObj* t) {
    if (t == nullptr || !holdsWaveform()) return;
    viewport()->setMouseTracking(true);
    t->start(this, waveform_, toolPort_.get(), backgroundColour_, traceColour_, LinePort::copy, LinePort::solid);
}

void WaveEditView::toolChanged(bool redrawAfter) {
    showEquation(false);
    waveformChanged(true, redrawAfter);
}

void WaveEditView::fetchFromEngine() {
    if (!holdsWaveform() || model_.engine() == nullptr) return;
    std::unique_ptr<DataPointList> list;
    if (const char* error = model_.engine()->getVariable(waveform_->name(), &list)) {
        showError(error);
        return;
    }
    if (!holdsWaveform()) return;
    const Waveform::Limits l = waveform_->screenLimits();
    DataPointList* raw = list.release();
    if (!replaceSamples(true, raw, l.first, l.last, false, true)) delete raw;
}

void WaveEditView::setExtent(int first, int last, double lower, double upper, bool redrawAfter) {
    BusyScope busy;
    WaveView::setExtent(first, last, lower, upper, redrawAfter);
    if (redrawAfter) followZoom();
}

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

void WaveEditView::waveformChanged(bool changed, bool redrawAfter) {
    if (!holdsWaveform()) return;
    const bool corrected = waveform_->setChanged(changed, redrawAfter);
    if (corrected && redrawAfter) redraw();
    if (!changed) return;
    if (redrawAfter && waveform_->autoScale) fitValueRange();
    // The family's views computed from what this waveform was are stale now.
    if (viewSet_ == nullptr) return;
    switch (waveform_->kind) {
    case Waveform::TimeSignal:
        emit familyStale(viewSet_, {1, 2, 3, 4});
        break;
    case Waveform::RealPart:
    case Waveform::ImaginaryPart:
        emit familyStale(viewSet_, {3, 4});
        if (WaveEditView* t = viewSet_->view(0)) t->setUpToDate(false);
        break;
    default:
        emit familyStale(viewSet_, {1, 2});
        if (WaveEditView* t = viewSet_->view(0)) t->setUpToDate(false);
        break;
    }
}

// ---- Scroll bars ---------------------------------------------------------------------

void WaveEditView::setScrollBars(int first, int last, double top, double bottom) {
    settingBars_ = true;
    const Waveform::Limits l = waveform_->screenLimits();
    const QSize client = viewport()->size();
    const double span = double(last) - first;
    auto hpos = [&](double index) { return waveform_->firstIndexToScroll(index - l.first, span); };
    int base = std::max(scrollRange / std::max(client.width(), 1), 1);
    int d = hpos(last) - hpos(first);
    QScrollBar* h = horizontalScrollBar();
    h->setSingleStep(std::max(hpos(first + 1.0) - hpos(first), base));
    h->setPageStep(std::max(d / 2, base));
    h->setValue(hpos(first));
    const double vspan = top - bottom;
    auto vpos = [&](double value) { return waveform_->valueToScroll(value, vspan); };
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

void WaveEditView::hideScrollBars() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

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
    int first = std::clamp(waveform_->scrollToFirstIndex(position, span), l.first, l.last);
    const int last = std::clamp(first + span, l.first, l.last);
    first = last - span;
    scrollTo(first, last, v.top, v.bottom, zoomFollowSwitch);
}

// The zoom window's rectangle follows a vertical scroll whatever the follow switch.
void WaveEditView::verticalScrolled(int position) {
    if (settingBars_ || !holdsWaveform()) return;
    const Waveform::Limits l = waveform_->screenLimits();
    const Waveform::ViewRange v = waveform_->viewRange();
    const double span = v.top - v.bottom;
    const double lo = std::min(l.lower, l.upper), hi = std::max(l.lower, l.upper);
    double bottom = std::clamp(waveform_->scrollToBottomValue(position, span), lo, hi);
    const double top = std::clamp(bottom + span, lo, hi);
    bottom = top - span;
    scrollTo(v.first, v.last, top, bottom, true);
}

// ---- Mouse and keys ------------------------------------------------------------------

void WaveEditView::setDrawingShape(bool over) {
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
    if (event->button() != Qt::LeftButton) return;
    viewport()->update();
    if (!holdsWaveform() || waveform_->screenPointCount() == 0) return;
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
    paintLock_ = true;
    if (model_.isDrawMode()) {
        drawStart_ = l;
        drawnFirst_ = INT_MAX;
        drawnLast_ = INT_MIN;
        if (t) t->buttonDown(device);
    } else if (model_.isInsertMode()) {
        placeStart_ = device;
        placeShown_ = false;
    }
    moveCursor(trace, y, true, true);
}

void WaveEditView::mouseMoveEvent(QMouseEvent* event) {
    GraphicObj* t = tool();
    if (!holdsWaveform() || (event->buttons() == Qt::NoButton && t == nullptr)) return;
    moved_ = true;
    const QPoint device = event->position().toPoint();
    if (!mapPort(*toolPort_)) return;
    const QPoint l = toolPort_->toLogical(device);
    const int y = std::clamp(l.y(), 0, Waveform::H - 1);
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
    const bool wasDown = buttonDown_;
    buttonDown_ = false;
    paintLock_ = false;
    if (wasDown && holdsWaveform()) {
        if (t) {
            t->buttonUp(event->position().toPoint());
        } else if (model_.isDrawMode()) {
            if (moved_) {
                BusyScope busy;
                waveform_->applyDrawnPoints(drawnFirst_, drawnLast_);
                waveformChanged(true, true);
                followZoom();
                publishSamples();
                pushUndo("Draw");
            }
        } else if (model_.isZoomMode()) {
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
    bool used = false;
    if (GraphicObj* t = tool()) {
        used = t->rightButtonUp(position);
        if (!buttonDown_) redraw();
    }
    if (!buttonDown_ && !used) emit rightButtonReleased(position);
    updateUndoRedoState();
}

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
    if (focusEditView == this) return;
    if (defocusedEditView && defocusedEditView != this) {
        defocusedEditView->active_ = false;
        defocusedEditView->redraw();
        defocusedEditView = nullptr;
    }
    traceColour_ = activeTraceColour_;
    setUnits();
    WaveEditView* previous = activeEditView;
    if (previous != this) followZoom();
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
    active_ = true;
    activeEditView = this;
    focusEditView = this;
    redraw();
    showCursor();
    updateUndoRedoState();
}

void WaveEditView::focusOutEvent(QFocusEvent*) {
    viewport()->update();
    defocusedEditView = this;
}
