#include "waveform/views/WaveZoomView.h"

#include <QCloseEvent>
#include <algorithm>
#include <cstdint>

#include "waveform/WaveModel.h"
#include "waveform/views/LinePort.h"
#include "waveform/views/WaveEditView.h"

WaveZoomView::WaveZoomView(WaveModel& model, QWidget* parent) : WaveView(model, model.zoomWaveform(), parent) {
    setObjectName(QStringLiteral("WaveZoomView"));
    if (holdsWaveform()) waveform_->setName("zoom");
    rectColour_ = QColor::fromRgb(backgroundColour_.rgb() ^ QColor(Qt::green).rgb());
}

void WaveZoomView::follow(Waveform* source) {
    if (!holdsWaveform() || !model_.isReferenced(source)) return;
    const Waveform::Limits l = source->screenLimits();
    waveform_->setScreenLimits(l.first, l.last, l.lower, l.upper);
    waveform_->setViewRange(l.first, l.last, l.upper, l.lower);
    // The source's own list, shared: the zoom window computes its own points over the
    // whole extent whether or not the source is zoomed.
    waveform_->shareSamples(source->sharedSamples(), l.first, l.last);
    redraw();
    const Waveform::ViewRange v = source->viewRange();
    markWindow(v.first, v.last, v.top, v.bottom);
}

void WaveZoomView::drawRect() {
    port_->drawFrame(zoomRect_, rectColour_, LinePort::solid, LinePort::exclusiveOr);
    rectShown_ = !rectShown_;
}

void WaveZoomView::markWindow(int first, int last, double largest, double smallest) {
    if (!holdsWaveform()) return;
    // In 64 bits, each edge held to just around the drawing space: the window may come
    // from a damaged document and lie anywhere, and the rectangle stays one Qt can hold.
    const auto near = [](std::int32_t v, int size) { return std::clamp<std::int64_t>(v, -1, size); };
    const std::int64_t x = near(waveform_->indexToX(first), Waveform::W);
    const std::int64_t y = near(waveform_->valueToY(largest), Waveform::H);
    const std::int64_t w = std::max<std::int64_t>(near(waveform_->indexToX(last), Waveform::W) - x + 1, minWidth_);
    const std::int64_t h = std::max<std::int64_t>(near(waveform_->valueToY(smallest), Waveform::H) - y + 1, minHeight_);
    if (w < 1 || h < 1) return;
    if (!port_->mapWaveform(*waveform_)) return;
    if (rectShown_) drawRect();
    zoomRect_ = QRect(int(x), int(y), int(w), int(h));
    drawRect();
    port_->close();
    window_ = {first, last, largest, smallest};
    viewport()->update();
}

void WaveZoomView::detach() {
    followed_ = nullptr;
    zoomRect_ = QRect(0, 0, Waveform::W, Waveform::H);
    window_ = Window{};
    if (holdsWaveform()) waveform_->shareSamples(nullptr, 0, 0);
    redraw();
}

void WaveZoomView::restoreFigures() {
    rectShown_ = false;
    if (!holdsWaveform() || waveform_->sampleCount() == 0) return;
    if (!port_->mapWaveform(*waveform_)) return;
    drawRect();
    port_->close();
}

void WaveZoomView::resizeEvent(QResizeEvent* event) {
    WaveView::resizeEvent(event);
    const QSize size = viewport()->size();
    // Three device pixels in logical units, at least one.
    minWidth_ = std::max(1, 3 * Waveform::W / std::max(size.width(), 1));
    minHeight_ = std::max(1, 3 * Waveform::H / std::max(size.height(), 1));
    if (holdsWaveform() && waveform_->sampleCount() > 0)
        markWindow(window_.first, window_.last, window_.largest, window_.smallest);
}

void WaveZoomView::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (QWidget* f = parentWidget()) f->hide();
    emit hidden();
}
