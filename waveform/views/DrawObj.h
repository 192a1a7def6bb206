#pragma once
// DrawObj - a drawing tool that changes its view's waveform: it asks the view to hand the
// samples to the engine, to let the zoom window follow, and tells it that the waveform
// changed (with or without a repaint), and when a figure it drew is finished, which is one
// undo step as a freehand stroke is. The view connects these when it starts the tool.

#include "waveform/views/GraphicObj.h"

class DrawObj : public GraphicObj {
    Q_OBJECT

public:
    using GraphicObj::GraphicObj;

    void start(WaveEditView* view, Waveform* waveform, LinePort* port, QColor background, QColor trace, int mode,
               int style) override;
    bool changedWaveform() const { return changedWaveform_; }

signals:
    void publishRequested();
    void followRequested();
    void changed(bool redraw);
    // A figure that changed the waveform is finished; label names the undo step.
    void finished(const char* label);

protected:
    bool changedWaveform_ = false;
};
