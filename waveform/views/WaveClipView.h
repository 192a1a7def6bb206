#pragma once
// WaveClipView - the clipboard window: the document's clipboard waveform "clip", which the
// editing windows fill on copy and paste. It shows no grid, is never handed to the engine,
// and cannot be closed.

#include <string>

#include "waveform/views/WaveView.h"

class WaveClipView : public WaveView {
    Q_OBJECT

public:
    explicit WaveClipView(WaveModel& model, QWidget* parent = nullptr);

    // The clipboard waveform takes a copy of samples first ... last and the equation text.
    void setContents(const DataPointList& samples, int first, int last, const std::string& equation);

protected:
    bool showsGrid() const override { return false; }
    void closeEvent(QCloseEvent* event) override;
};
