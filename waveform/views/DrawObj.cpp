#include "waveform/views/DrawObj.h"

#include "waveform/views/WaveEditView.h"

void DrawObj::start(WaveEditView* view, Waveform* waveform, LinePort* port, QColor background, QColor trace, int mode,
                    int style) {
    // The notices go to the view the tool now works in, and to no other.
    if (view_) disconnect(this, nullptr, view_, nullptr);
    GraphicObj::start(view, waveform, port, background, trace, mode, style);
    if (view == nullptr) return;
    connect(this, &DrawObj::publishRequested, view, &WaveEditView::publishSamples);
    connect(this, &DrawObj::followRequested, view, &WaveEditView::followZoom);
    connect(this, &DrawObj::changed, view, &WaveEditView::toolChanged);
    connect(this, &DrawObj::finished, view, &WaveEditView::pushUndo);
}
