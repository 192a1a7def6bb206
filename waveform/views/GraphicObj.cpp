#include "waveform/views/GraphicObj.h"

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
