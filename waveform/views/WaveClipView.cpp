#include "waveform/views/WaveClipView.h"

#include <QCloseEvent>

#include "waveform/DataPointList.h"
#include "waveform/WaveModel.h"

WaveClipView::WaveClipView(WaveModel& model, QWidget* parent) : WaveView(model, model.clipWaveform(), parent) {
    setObjectName(QStringLiteral("WaveClipView"));
    if (holdsWaveform()) waveform_->setName("clip");
}

void WaveClipView::setContents(const DataPointList& samples, int first, int last, const std::string& equation) {
    if (!holdsWaveform()) return;
    // The window shows the whole clipboard waveform, whatever it showed before: a copy that
    // keeps the limits it had (a first whole copy of a full block) sets no range itself.
    const Waveform::Limits l = waveform_->screenLimits();
    waveform_->setViewRange(l.first, l.last, l.upper, l.lower);
    waveform_->setSamples(const_cast<DataPointList*>(&samples), first, last, false);
    waveform_->setExpression(equation);
    redraw();
}

void WaveClipView::closeEvent(QCloseEvent* event) { event->ignore(); }
