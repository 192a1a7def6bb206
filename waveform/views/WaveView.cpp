/*
 * Implements the shared behaviour of the single-waveform windows. Every operation first checks
 * holdsWaveform, so a view whose waveform the document has dropped does nothing or gives an empty
 * answer. Sample changes go through setExtent and replaceSamples into the waveform and, when
 * asked, on to the engine by publishToEngine. evaluateEquation works the other way: it screens
 * file-read equations with screenEquations, runs the equation in the engine and reads the result
 * back. Drawing runs redraw, then render (background, grid and trace into image_), then
 * restoreFigures, then a viewport update; paintEvent only copies image_.
 */
#include "waveform/views/WaveView.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "platform/views/VMessageBox.h"
#include "waveform/BusyScope.h"
#include "waveform/CommandText.h"
#include "waveform/DataPointList.h"
#include "waveform/EquationCheck.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveGrid.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveformStack.h"
#include "waveform/views/LinePort.h"

// The port draws into image_, which is declared before port_ and so exists when the port is built;
// the image gets its real size only in resizeEvent.
WaveView::WaveView(WaveModel& model, Waveform* waveform, QWidget* parent)
    : QAbstractScrollArea(parent),
      model_(model),
      waveform_(waveform),
      undo_(std::make_unique<WaveformStack>()),
      port_(std::make_unique<LinePort>(image_, Qt::white)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // The paint event copies the whole image: nothing needs erasing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The colours follow the port's background. On blue, the active trace is white and the
    // inactive one green; on any other background both are blue. A new view starts with the
    // inactive colour until it gains focus.
    backgroundColour_ = port_->background();
    const bool blue = backgroundColour_ == QColor(Qt::blue);
    activeTraceColour_ = blue ? QColor(Qt::white) : QColor(Qt::blue);
    inactiveTraceColour_ = blue ? QColor(Qt::green) : QColor(Qt::blue);
    traceColour_ = inactiveTraceColour_;
    zeroLineColour_ = QColor(Qt::cyan);
}

WaveView::~WaveView() = default;

bool WaveView::holdsWaveform() const { return model_.isReferenced(waveform_); }

DataPointList* WaveView::samples() const { return holdsWaveform() ? waveform_->samples() : nullptr; }

QMdiSubWindow* WaveView::frame() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

QPoint WaveView::toLogical(QPoint device) const {
    return waveform_ != nullptr ? LinePort::waveformLogical(*waveform_, device) : device;
}

void WaveView::setExtent(int first, int last, double lower, double upper, bool redrawAfter) {
    if (!holdsWaveform()) return;
    const Waveform::Limits l = waveform_->screenLimits();
    // Equal limits change nothing: the waveform is left as it is and only the requested redraw
    // happens.
    if (l.first == first && l.last == last && l.lower == lower && l.upper == upper) {
        if (redrawAfter) redraw();
        return;
    }
    BusyScope busy;
    waveform_->setViewRange(first, last, upper, lower);
    waveform_->setScreenLimits(first, last, lower, upper);
    // The samples keep what they held, cut or padded with 0.0 to the new length.
    const std::int64_t n = std::int64_t(last) - first + 1;
    std::unique_ptr<DataPointList> resized = DataPointList::make(std::max<std::int64_t>(n, 0));
    // When make returns null, no new list is set and the waveform keeps its old samples.
    if (resized) {
        if (const DataPointList* old = waveform_->samples()) old->copyRange(*resized, 0, old->count() - 1, 0);
        DataPointList* raw = resized.release();
        // setSamples with adopt set may keep the list itself; a false answer means it did not, so
        // the list is deleted here.
        if (!waveform_->setSamples(raw, 0, int(n - 1), true)) delete raw;
    }
    // A selection or cursor past the new end would name samples there are no more.
    if (first != l.first || last != l.last) waveform_->holdSelectionOnPoints();
    if (redrawAfter) redraw();
}

void WaveView::setIndexRange(int first, int last, bool redrawAfter) {
    if (!holdsWaveform()) return;
    const Waveform::Limits l = waveform_->screenLimits();
    setExtent(first, last, l.lower, l.upper, redrawAfter);
}

void WaveView::setValueRange(double lower, double upper, bool redrawAfter) {
    if (!holdsWaveform()) return;
    const Waveform::Limits l = waveform_->screenLimits();
    setExtent(l.first, l.last, lower, upper, redrawAfter);
}

void WaveView::showEquation(bool flag) {
    if (holdsWaveform()) waveform_->setHasEquation(flag);
}

void WaveView::waveformChanged(bool changed, bool) {
    if (holdsWaveform()) waveform_->setChanged(changed, true);
}

void WaveView::fitValueRange() {
    if (!holdsWaveform()) return;
    BusyScope busy;
    double lower = 0, upper = 0;
    // Nothing changes unless autoScale is set and sampleBounds reports bounds; the new range then
    // goes through setValueRange, which keeps the index range.
    if (waveform_->autoScale && waveform_->sampleBounds(lower, upper)) setValueRange(lower, upper, true);
}

bool WaveView::replaceSamples(bool adopt, DataPointList* list, int first, int last, bool publish, bool redrawAfter) {
    if (!holdsWaveform()) return false;
    // The list goes to the waveform before the redraw, so the repaint shows the new samples. A
    // publishing error is shown but does not change the answer, which only tells whether the
    // waveform took the list.
    const bool taken = waveform_->setSamples(list, first, last, adopt);
    if (redrawAfter) redraw();
    if (publish) {
        const std::string error = publishToEngine();
        if (!error.empty()) showError(error);
    }
    return taken;
}

std::string WaveView::publishToEngine() {
    // A missing waveform, sample list or engine gives the empty text, the same answer as success.
    if (!holdsWaveform() || waveform_->samples() == nullptr || model_.engine() == nullptr) return "";
    const char* error = model_.engine()->putVariable(*waveform_->samples(), waveform_->name());
    return error ? error : "";
}

bool WaveView::evaluateEquation(bool noRefresh, std::string* failure) {
    const auto report = [failure](const std::string& text) {
        if (failure != nullptr)
            *failure = text;
        else
            showError(text);
    };
    // With no waveform there is nothing to evaluate, which counts as success.
    if (!holdsWaveform()) return true;
    if (!waveform_->hasEquation() || waveform_->expression().empty()) {
        report("Invalid equation");
        return false;
    }
    // An equation from a document file is outside input: one expression, no statements.
    if (!CommandText::singleExpression(waveform_->expression())) {
        report(CommandText::notOneExpression);
        return false;
    }
    QalixSession* engine = model_.engine();
    // With no engine the answer is false, and nothing is reported.
    if (engine == nullptr) return false;
    // Refused by the user: the window keeps its samples, which the engine then holds too
    // (an undo may just have given them back), and nothing more is said.
    if (!screenEquations({this}).empty()) {
        publishToEngine();
        return false;
    }
    // The question's nested loop may have let the document drop the waveform, so it is checked
    // again before the run.
    if (!holdsWaveform()) return false;
    // An equation may run long, typed or read from a file: Stop ends it.
    const std::string name = waveform_->name();
    std::string error;
    // The result is stored in the engine under the waveform's name and read back from that
    // variable; the read is tried only when the run gave no error.
    if (const char* e = engine->evaluate(waveform_->expression(), name.c_str(), waveform_->autoUpdate != 0, true))
        error = e;
    std::unique_ptr<DataPointList> list;
    if (error.empty())
        if (const char* e = engine->getVariable(name, &list)) error = e;
    // The engine's run may have let the document drop the waveform meanwhile.
    if (!holdsWaveform()) return error.empty();
    if (error.empty()) {
        if (list) {
            const int n = list->count();
            const int first = waveform_->screenLimits().first;
            DataPointList* raw = list.release();
            // The engine's list replaces the samples from the current first index, without
            // publishing, since the engine already holds them. For first 0 and 1024 samples
            // against a last of 511, setIndexRange then widens the extent to 0 ... 1023.
            if (!replaceSamples(true, raw, first, n - 1, false, true)) delete raw;
            if (n - 1 != waveform_->screenLimits().last) setIndexRange(first, n - 1, true);
            showEquation(true);
            // noRefresh only skips marking the waveform changed; the samples and the equation flag
            // are set either way.
            if (!noRefresh) waveformChanged(true, true);
        } else {
            report("VMemory Allocation Error");
            return false;
        }
    } else if (engine->lastRunAborted()) {
        // The user stopped it: said on the status line only, whoever asked for the run.
        emit runStopped(QString::fromLatin1(error.c_str()));
    } else {
        report(error);
    }
    return error.empty();
}

std::string WaveView::stoppingName() const {
    // Only equations whose origin is File are screened; any other origin gives the empty name and
    // runs unasked.
    if (!holdsWaveform() || waveform_->equationOrigin() != Waveform::EquationOrigin::File) return "";
    QalixSession* engine = model_.engine();
    return engine != nullptr ? EquationCheck::stoppingName(waveform_->expression(), *engine) : "";
}

std::vector<WaveView*> WaveView::screenEquations(const std::vector<WaveView*>& views) {
    std::vector<WaveView*> stopped;
    std::string list;
    for (WaveView* v : views) {
        // Nulls and repeated views are skipped, so each view is named once in the question and
        // appears at most once in the answer.
        if (v == nullptr || std::find(stopped.begin(), stopped.end(), v) != stopped.end()) continue;
        const std::string name = v->stoppingName();
        if (name.empty()) continue;
        stopped.push_back(v);
        list += "\n" + v->waveform_->name() + " = " + v->waveform_->expression() + "   (" + name + ")";
    }
    // With nothing to screen, no question is asked, and the empty answer lets every equation run.
    if (stopped.empty()) return stopped;
    const bool one = stopped.size() == 1;
    const std::string text =
        std::string(one ? "This equation was" : "These equations were") + " read from a file and call" +
        (one ? "s" : "") + " what is neither a waveform nor a plain numeric function, give" + (one ? "s" : "") +
        " such a function a string (an option call), or change" + (one ? "s" : "") +
        " a variable with ++ or -- (named in brackets), which may run programs or change files or the engine's "
        "settings and variables:" +
        list + "\n\nEvaluate " + (one ? "it" : "them") + " anyway? No keeps the samples saved with " +
        (one ? "it." : "them.");
    WaveView* asking = stopped.front();
    // holdWindows on the first view brackets the box, so the windows stay while its nested loop
    // runs.
    asking->holdWindows(true);
    const bool yes = numora::VMessageBox::askYesNo(asking->window(), waveProductName, text, false);
    asking->holdWindows(false);
    if (!yes) {
        // The views may have lost their waveforms while the question was open.
        stopped.erase(std::remove_if(stopped.begin(), stopped.end(), [](WaveView* v) { return !v->holdsWaveform(); }),
                      stopped.end());
        return stopped;
    }
    // Only views that still hold their waveform are marked Allowed, so they are not asked about
    // again.
    for (WaveView* v : stopped)
        if (v->holdsWaveform()) v->waveform_->setEquationOrigin(Waveform::EquationOrigin::Allowed);
    return {};
}

void WaveView::pushUndo(const char* label) {
    if (!holdsWaveform()) return;
    undo_->push(*waveform_, label, timeCurrent());
    updateUndoRedoState();
}

// Undo possible and redo not gives 1; both give 3; neither gives 0.
void WaveView::updateUndoRedoState() { emit undoStateChanged((canUndo() ? 1 : 0) | (canRedo() ? 2 : 0)); }

// A view without a history answers false to both.
bool WaveView::canUndo() const { return undo_ && undo_->canUndo(); }

bool WaveView::canRedo() const { return undo_ && undo_->canRedo(); }

int WaveView::compareNames(const WaveView* other) const {
    // The answer is -1 whenever either side lacks a waveform; otherwise the waveforms' own
    // comparison decides.
    if (other == nullptr || other->waveform_ == nullptr || waveform_ == nullptr) return -1;
    return waveform_->compareNames(other->waveform_);
}

void WaveView::redraw() {
    if (paintHeld()) {
        redrawPending_ = true;
        return;
    }
    // The flag is cleared before rendering, so redrawIfPending does nothing until painting is held
    // again.
    redrawPending_ = false;
    render();
    restoreFigures();
    viewport()->update();
}

void WaveView::redrawIfPending() {
    if (redrawPending_) redraw();
}

void WaveView::render() {
    // The background fill comes first, so a view whose waveform is gone or cannot be mapped shows
    // a plain background.
    image_.fill(backgroundColour_);
    if (!holdsWaveform()) return;
    LinePort& p = *port_;
    if (!p.mapWaveform(*waveform_)) return;
    // The grid is drawn only when there are samples; the trace is always drawn, and the port is
    // closed after it.
    if (waveform_->sampleCount() > 0) drawGrid(p);
    p.drawTrace(waveform_->screenPoints(), traceColour_, LinePort::solid, LinePort::copy);
    p.close();
}

void WaveView::drawGrid(LinePort& p) {
    if (!holdsWaveform()) return;
    Setup* setup = model_.settings();
    // The settings are copied from the setup on each draw. Without a setup, the copy made last is
    // kept, mental mode is off and the frequency is 100.0.
    if (setup) setup->grid().copyTo(gridSettings_);
    GridLines grid = gridSettings_;
    // A view that shows no grid clears showGrid on the local copy only, leaving gridSettings_ as
    // it was; the zero line below is drawn in every case.
    if (!showsGrid()) grid.showGrid = 0;
    const WaveGrid lines(*waveform_, grid, setup != nullptr && setup->MentalMode == 1,
                         setup != nullptr ? setup->frequency() : 100.0);
    for (const WaveGrid::Line& l : lines.lines())
        p.drawLine(l.x1, l.y1, l.x2, l.y2, QColor::fromRgb(gridColour), LinePort::dotted, LinePort::copy);
    p.drawLine(0, lines.centreY(), Waveform::W - 1, lines.centreY(), zeroLineColour_, LinePort::solid, LinePort::copy);
}

void WaveView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.drawImage(0, 0, image_);
}

void WaveView::resizeEvent(QResizeEvent*) {
    const QSize size = viewport()->size();
    // The image is kept at least 1 x 1, so an empty viewport still has an image to render into;
    // the waveform's client rectangle follows plotArea, which derived views may change.
    image_ = QImage(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
    if (holdsWaveform()) {
        const QRect area = plotArea(size.width(), size.height());
        waveform_->setClientRect(area.x(), area.y(), area.width(), area.height());
    }
    redraw();
}

void WaveView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    traceColour_ = activeTraceColour_;
    // Focus gives the trace its active colour; the history's truncate(0) runs before the undo and
    // redo states are sent, so the signal reflects the truncated history.
    if (undo_) undo_->truncate(0);
    updateUndoRedoState();
    redraw();
}

void WaveView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    traceColour_ = inactiveTraceColour_;
    redraw();
}

void WaveView::mouseReleaseEvent(QMouseEvent* event) {
    // A left release brings the frame to the front and makes it the area's active window before
    // taking focus. A right release is passed on as rightButtonReleased, and other buttons do
    // nothing.
    if (event->button() == Qt::LeftButton) {
        if (QMdiSubWindow* f = frame()) {
            f->raise();
            if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
        }
        setFocus(Qt::MouseFocusReason);
    } else if (event->button() == Qt::RightButton) {
        emit rightButtonReleased(event->position().toPoint());
    }
}

void WaveView::closeEvent(QCloseEvent* event) {
    // Closing hides the window; the view and its waveform stay.
    event->ignore();
    // Without a frame the event is still ignored, and nothing is hidden.
    if (QMdiSubWindow* f = frame()) f->hide();
}
