#pragma once
// Line - the line tool: the curve tool with straight segments between consecutive clicks,
// in any order along the waveform.

#include "waveform/views/CubicSpline.h"

class Line : public CubicSpline {
    Q_OBJECT

public:
    explicit Line(QObject* parent = nullptr);

protected:
    bool addPoint(Point p) override;
    const char* figureLabel() const override { return "Line"; }
};
