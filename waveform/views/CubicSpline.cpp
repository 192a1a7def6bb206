/*
 * Turns left-to-right clicks into a chain of spline fits. Each accepted point joins a window of at
 * most three, that window is fitted into the samples between the screen limits, and the changed
 * stretch of trace is redrawn. buttonDown snaps the click and calls addPoint, which calls apply.
 * mouseMove moves the rubber band, rightButtonUp ends the curve, and finishFigure emits its single
 * undo step.
 */
#include "waveform/views/CubicSpline.h"

#include <algorithm>

#include "platform/views/VBeep.h"
#include "waveform/BusyScope.h"
#include "waveform/CubicSplineInterp.h"
#include "waveform/Waveform.h"
#include "waveform/views/LinePort.h"
#include "waveform/views/WaveEditView.h"

CubicSpline::CubicSpline(QObject* parent) : DrawObj(parent), interp_(std::make_unique<CubicSplineInterp>()) {}

CubicSpline::~CubicSpline() = default;

void CubicSpline::finishFigure() {
    if (!figureChanged_) return;
    figureChanged_ = false;
    emit finished(figureLabel());
}

void CubicSpline::start(WaveEditView* view, Waveform* waveform, LinePort* port, QColor background, QColor trace,
                        int mode, int style) {
    // A curve left unfinished is finished in the view it was drawn in.
    finishFigure();
    // This must follow finishFigure: the base start moves the signal connections to the new view,
    // so otherwise the old curve's undo step would reach the wrong view.
    DrawObj::start(view, waveform, port, background, trace, mode, style);
    waiting_ = true;
    rubberShown_ = false;
    rubberColour_ = QColor::fromRgb(background.rgb() ^ QColor(Qt::green).rgb());
}

bool CubicSpline::mapPort() {
    return view_ && port_ != nullptr && view_->holdsWaveform() && port_->mapWaveform(*waveform_);
}

void CubicSpline::drawRubberBand() {
    // Each call draws the same line and flips rubberShown_, so a second call with mouse_ unchanged
    // takes the band away. mouseMove relies on this to erase the band before moving it.
    if (last_ < 0 || !mapPort()) return;
    const QPoint m = port_->toLogical(mouse_);
    port_->drawLine(points_[last_].x, points_[last_].y, m.x(), m.y(), rubberColour_, 0, 7);
    port_->close();
    rubberShown_ = !rubberShown_;
    view_->viewport()->update();
}

void CubicSpline::forgetFigures(WaveEditView* view) {
    // The view's picture was redrawn without the band, so the next drawRubberBand draws it rather
    // than taking it away.
    if (view == view_) rubberShown_ = false;
}

bool CubicSpline::buttonDown(QPoint device) {
    if (!view_ || !view_->holdsWaveform()) return false;
    buttonHeld_ = true;
    if (!mapPort()) return false;
    if (waiting_) {
        last_ = -1;
        waiting_ = false;
    }
    const QPoint l = port_->toLogical(device);
    const int count = waveform_->screenPointCount();
    // The trace index is clamped into the screen points. screenPoint then replaces x with that
    // point's x, while the mouse's own y is kept.
    const int trace = std::clamp(waveform_->traceIndexOf(l.x()), 0, std::max(count - 1, 0));
    std::int32_t x = l.x(), y = 0;
    waveform_->screenPoint(trace, x, y);
    if (rubberShown_) drawRubberBand();
    mouse_ = device;
    return addPoint({x, l.y()});
}

bool CubicSpline::addPoint(Point p) {
    // Points go from left to right.
    if (last_ >= 0 && points_[last_].x >= p.x) {
        numora::VBeep::beep();
        return false;
    }
    points_[++last_] = p;
    if (last_ >= 1) apply(last_ + 1);
    // Three points slide down to two. With x at 10, 40 and 70 the fit uses all three; then 40 and
    // 70 stay, and a next click at 100 fits 40, 70 and 100.
    if (last_ == 2) {
        points_[0] = points_[1];
        points_[1] = points_[2];
        last_ = 1;
    }
    return true;
}

bool CubicSpline::apply(int count) {
    BusyScope busy;
    emit publishRequested();
    if (!view_ || !view_->holdsWaveform()) return false;
    ControlPoint control[3];
    for (int i = 0; i < count; ++i) control[i] = {waveform_->xToIndex(points_[i].x), waveform_->yToValue(points_[i].y)};
    const Waveform::Limits l = waveform_->screenLimits();
    const std::int32_t code = interp_->fit(waveform_->samples(), {l.first, l.last}, control, count);
    // A failed fit only beeps; the screen points are still recomputed and redrawn from whatever
    // the samples now hold.
    if (code != Interpolation::ok) numora::VBeep::beep();
    waveform_->computeScreenPoints();
    if (mapPort()) {
        const int t0 = waveform_->traceIndexOf(points_[0].x), t1 = waveform_->traceIndexOf(points_[count - 1].x);
        port_->eraseColumns(t0 - 3, t1 + 3, *waveform_);
        port_->drawTraceRange(t0 - 5, t1 + 5, waveform_->screenPoints(), colour_, style_, mode_);
        port_->close();
        view_->viewport()->update();
    }
    emit changed(false);
    changedWaveform_ = true;
    figureChanged_ = true;
    return code == Interpolation::ok;
}

bool CubicSpline::mouseMove(QPoint device, Qt::MouseButtons) {
    if (!view_ || last_ < 0) return false;
    if (rubberShown_) drawRubberBand();
    mouse_ = device;
    drawRubberBand();
    return true;
}

bool CubicSpline::buttonUp(QPoint) {
    buttonHeld_ = false;
    return false;
}

bool CubicSpline::rightButtonUp(QPoint) {
    if (!view_ || buttonHeld_) return false;
    if (rubberShown_) drawRubberBand();
    if (port_ != nullptr) port_->close();
    if (waiting_) return false;
    // The last segment reaches the engine too, not only those before it.
    emit publishRequested();
    emit followRequested();
    if (waveform_ != nullptr && waveform_->autoScale && changedWaveform_) {
        emit changed(true);
        changedWaveform_ = false;
    }
    waiting_ = true;
    finishFigure();
    return true;
}
