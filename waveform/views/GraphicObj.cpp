/*
 * Stores the binding start receives for subclasses to draw with; view_ is a QPointer, so view
 * answers null once that view is destroyed.
 */
#include "waveform/views/GraphicObj.h"

#include "waveform/views/WaveEditView.h"

void GraphicObj::start(WaveEditView* view, Waveform* waveform, LinePort* port, QColor background, QColor trace,
                       int mode, int style) {
    view_ = view;
    waveform_ = waveform;
    port_ = port;
    background_ = background;
    colour_ = trace;
    mode_ = mode;
    style_ = style;
}

WaveEditView* GraphicObj::view() const { return view_; }
